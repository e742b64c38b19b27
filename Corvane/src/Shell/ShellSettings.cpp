/*
 * Keeps the shell's settings tree. Defaults are declared first. Load then lays the values stored
 * under the product key in HKEY_LOCAL_MACHINE over them, and passes the result, with a copy of the
 * defaults, to an optional check. The language tag comes from the key's "Language" text. The
 * translation's language and text block are set by the first TranslateText of a process. A
 * file-level flag keeps that choice until ForgetShellTranslationChoice clears it.
 */
#include "Engine/Shell/ShellSettings.h"

#include "Engine/Utils/Log.h"
#include "Engine/Utils/MakerKey.h"
#include "Engine/Utils/Registry.h"
#include "Engine/Utils/Translator.h"

namespace
{
struct ShellDefault
{
    const char* key;
    int value;
};

// Load keeps these values wherever the key stores none, so DeclareShellDefaults must run before
// Load.
const ShellDefault kShellDefaults[] = {
    {"EnableMultiMonitorMode", 1},
    {"ShowBlackScreens", 1},
    {"ShowFPS", 0},
    {"GammaControl", 50},
    {"DisableOnMouseActivate", 1},
    {"SoundsVolumePercentage", 100},
    {"MusicVolumePercentage", 100},
    {"DisableSound", 0},
    {"DisableMusic", 0},
    {"MonitorAspectRatio", 4},
    {"WidescreenMode", 0},
    {"HighQualityTextures", 1},
};

// The shell's texts are one block of the language table.
const char kShellTextBlock[] = "Screensaver";

// The language and the text block are chosen once a process; a later change of "Language" counts
// from the next start.
bool g_bTranslationChosen = false;

// Language and block are both set before the flag marks the choice as made.
void ChooseTranslation(const std::string& language)
{
    GlobalTranslator.SetLanguage(language);
    GlobalTranslator.SetTextBlock(kShellTextBlock);
    g_bTranslationChosen = true;
}
}  // namespace

// Only the exact texts "3: de", "3: fr" and "3: ru" give a tag; "3: DE", "3: de " or an empty
// value give "en".
std::string LanguageTagFromStoredText(const std::string& text)
{
    for (const char* tag : {"de", "fr", "ru"})
    {
        if (text == std::string("3: ") + tag)
            return tag;
    }
    return "en";
}

void ForgetShellTranslationChoice()
{
    g_bTranslationChosen = false;
}

// Only the exact text "1" is on; "0", "true" and an empty value are off.
bool IsMakerSwitchOn(const char* name)
{
    return ReadMakerValue(name) == "1";
}

CShellSettings::CShellSettings(std::string productKey) : m_strProductKey(std::move(productKey)) {}

void CShellSettings::DeclareShellDefaults()
{
    for (const ShellDefault& entry : kShellDefaults)
        m_Settings.Get(entry.key) = NodeValue(entry.value);
}

void CShellSettings::Load()
{
    // Copied before loading, so the check can compare loaded values with the declared defaults.
    const Node defaults = m_Settings;
    // On failure the tree still holds the declared defaults.
    if (!m_Settings.LoadFromRegistry(HKEY_LOCAL_MACHINE, GetProductKey()))
        LogPrint(GlobalLog, "Warning: Can't load m_Settings!\n");
    if (m_LoadCheck)
        m_LoadCheck(m_Settings, defaults);
}

int CShellSettings::GetInt(const std::string& key)
{
    return m_Settings.Get(key).GetInt();
}

std::string CShellSettings::ReadProductValue(const char* name) const
{
    std::string value;
    RegistryReadString(HKEY_LOCAL_MACHINE, GetProductKey(), name, value, true);
    return value;
}

std::string CShellSettings::GetLanguage() const
{
    return LanguageTagFromStoredText(ReadProductValue("Language"));
}

std::string CShellSettings::TranslateText(const std::string& text) const
{
    // A later change of "Language" is not seen until the choice is forgotten.
    if (!g_bTranslationChosen)
        ChooseTranslation(GetLanguage());
    return Translate(text);
}
