// The shell's settings against a product key of the test's own: defaults under the stored values,
// the warning for a missing key, the language rule and the translation it chooses.
#include "Engine/Shell/ShellSettings.h"

#include "Engine/Utils/Registry.h"
#include "LogCapture.h"
#include "TestProductIdentity.h"

#include <gtest/gtest.h>

namespace
{
const std::string kFullProductName = "ShellSettingsTest 3D Screensaver";

// Deletes the test's product key before and after each test, and forgets the translation choice.
// Stored values and a chosen language therefore do not carry over to other tests.
class ShellSettings : public ::testing::Test
{
protected:
    ShellSettings() { DeleteKey(); }
    ~ShellSettings() override
    {
        DeleteKey();
        ForgetShellTranslationChoice();
    }

    void Store(const char* name, const std::string& text)
    {
        // An ASSERT failure here returns only from Store; the test goes on.
        ASSERT_EQ(S_OK, RegistryWriteString(HKEY_LOCAL_MACHINE, TestProductKeyOf(kFullProductName), name, text,
                                            RegistryView::Force64));
    }
    static void DeleteKey() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, TestProductKeyOf(kFullProductName).c_str()); }

    const std::string m_strName = kFullProductName;
    // m_strName is declared first, so it is built before this member uses it.
    CShellSettings m_Settings{TestProductKeyOf(m_strName)};
};
}  // namespace


// Typed texts such as "2: 70" are read as ints. UseDesktopRes is stored but has no default.
// CurMonitor is neither stored nor declared and still reads as 0.
TEST_F(ShellSettings, StoredValuesGoOverTheShellDefaults)
{
    Store("GammaControl", "2: 70");
    Store("UseDesktopRes", "2: 1");
    m_Settings.DeclareShellDefaults();
    // The capture starts after Store and DeclareShellDefaults, so only Load's lines count.
    const CLogCapture log;
    m_Settings.Load();
    EXPECT_FALSE(log.Contains("Can't load"));

    const struct
    {
        const char* key;
        int value;
    } expected[] = {
        {"EnableMultiMonitorMode", 1}, {"ShowBlackScreens", 1},   {"ShowFPS", 0},
        {"GammaControl", 70},          {"DisableOnMouseActivate", 1}, {"SoundsVolumePercentage", 100},
        {"MusicVolumePercentage", 100}, {"DisableSound", 0},      {"DisableMusic", 0},
        {"MonitorAspectRatio", 4},     {"WidescreenMode", 0},     {"HighQualityTextures", 1},
        {"UseDesktopRes", 1},          {"CurMonitor", 0},
    };
    for (const auto& e : expected)
        EXPECT_EQ(e.value, m_Settings.GetInt(e.key)) << e.key;
}

// Nothing is stored, so Load cannot open the key, logs the warning and leaves GammaControl at its
// default of 50.
TEST_F(ShellSettings, MissingKeyKeepsTheDefaultsWithAWarning)
{
    m_Settings.DeclareShellDefaults();
    const CLogCapture log;
    m_Settings.Load();
    EXPECT_TRUE(log.Contains("Warning: Can't load m_Settings!\n"));
    EXPECT_EQ(50, m_Settings.GetInt("GammaControl"));
}

TEST_F(ShellSettings, LanguageComesOnlyFromTheExactTypedText)
{
    const struct
    {
        const char* stored;
        const char* language;
    } cases[] = {{"3: de", "de"}, {"3: fr", "fr"}, {"3: ru", "ru"}, {"3: DE", "en"},
                 {"de", "en"},    {"3: de ", "en"}, {"3: es", "en"}};
    for (const auto& c : cases)
    {
        // Each case overwrites the same value, so the cases run in sequence on one key.
        Store("Language", c.stored);
        EXPECT_EQ(c.language, m_Settings.GetLanguage()) << c.stored;
    }
    // With the value gone, the read gives an empty text and so "en".
    DeleteKey();
    EXPECT_EQ("en", m_Settings.GetLanguage());
}

TEST_F(ShellSettings, FirstTranslationChoosesTheLanguageAndTheShellTexts)
{
    // Clears a choice that an earlier TranslateText in this process may have made.
    ForgetShellTranslationChoice();
    Store("Language", "3: de");
    EXPECT_EQ("Fehler!", m_Settings.TranslateText("Error!"));
    EXPECT_EQ("Die Ressourcendatei wurde nicht gefunden! Bitte installieren Sie den Bildschirmschoner neu.",
              m_Settings.TranslateText("Can't find the resource file! Please reinstall screensaver."));
    // The shell's block holds the tray texts, the settings dialog's block does not.
    EXPECT_EQ("- Hilfe", m_Settings.TranslateText("- Help"));

    // Chosen once a process: a later change counts from the next start.
    Store("Language", "3: fr");
    // Still German: the choice made by the first call holds.
    EXPECT_EQ("Fehler!", m_Settings.TranslateText("Error!"));
}

// Tests the mapping alone, with no registry. "2: 3" shows that another prefix is not accepted.
TEST(ShellSettingsLanguage, LanguageTagOnlyFromTheExactTypedText)
{
    const struct
    {
        const char* stored;
        const char* tag;
    } cases[] = {
        {"3: de", "de"}, {"3: fr", "fr"}, {"3: ru", "ru"}, {"3: en", "en"}, {"fr", "en"},
        {"3: fr ", "en"}, {"3: FR", "en"}, {"2: 3", "en"}, {"", "en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.tag, LanguageTagFromStoredText(c.stored)) << c.stored;
}
