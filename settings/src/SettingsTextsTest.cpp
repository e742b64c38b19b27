/*
 * Checks the formatted settings texts against the translator. It checks the exact English texts
 * first. For each other language it checks the exact texts in that language's code page where they
 * are listed, and otherwise only that the numbers and product name come through. CLanguage
 * switches the shared GlobalTranslator for one scope and sets English again when it ends.
 */
#include "SettingsTexts.h"

#include "Engine/Utils/Translator.h"

#include <gtest/gtest.h>

namespace
{
// Selects a language of the table for one test and goes back to English afterwards.
class CLanguage
{
public:
    explicit CLanguage(const char* tag)
    {
        GlobalTranslator.SetLanguage(tag);
        // Selects the settings dialog's block of the table along with the language, so the lookups
        // find that block's texts.
        GlobalTranslator.SetTextBlock("Screensaver Settings Dialog");
    }
    ~CLanguage() { GlobalTranslator.SetLanguage("en"); }
};

// The table's texts arrive in the language's code page.
std::string InCodepage(const char* utf8, unsigned codepage)
{
    return Utf8ToCodepage(utf8, codepage);
}
}  // namespace

TEST(SettingsTexts, LabelsInEnglish)
{
    // Declared before cases, so every text in the table below is formatted while English is
    // selected.
    const CLanguage english("en");
    const struct
    {
        std::string text;
        const char* expected;
    } cases[] = {
        {FormatDialogTitle(), "Pondwick 3D Screensaver 2.1 Configuration"},
        {FormatGammaLabel(0), "Gamma control: 0.50"},
        {FormatGammaLabel(50), "Gamma control: 1.00"},
        {FormatGammaLabel(75), "Gamma control: 1.25"},
        {FormatGammaLabel(100), "Gamma control: 1.50"},
        {FormatSoundsVolumeLabel(70), "Sounds volume: 70%"},
        {FormatSoundsVolumeLabel(0), "Sounds volume: 0%"},
        {FormatMusicVolumeLabel(100), "Music volume: 100%"},
        {FormatQualityLabel(0), "Graphics quality: Minimal"},
        {FormatQualityLabel(1), "Graphics quality: Low"},
        {FormatQualityLabel(2), "Graphics quality: Middle"},
        {FormatQualityLabel(3), "Graphics quality: High"},
        {FormatQualityLabel(4), "Graphics quality: Maximal"},
        {FormatQualityLabel(-3), "Graphics quality: Minimal"},
        {FormatQualityLabel(9), "Graphics quality: Maximal"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.text);
}

TEST(SettingsTexts, LabelsInTheOtherLanguages)
{
    const struct
    {
        const char* language;
        unsigned codepage;
        const char* title;
        const char* gamma;
        const char* sounds;
        const char* quality;
    } cases[] = {
        {"de", 1252, "Pondwick 3D Screensaver 2.1 Konfiguration", "Gammakorrektur: 1.25", "Soundlautstärke: 80%",
         "Grafikqualität: Niedrig"},
        {"fr", 1252, nullptr, nullptr, nullptr, nullptr},
        {"ru", 1251, nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.language);
        // Made inside the loop, so each language is switched back to English before the next case
        // starts.
        const CLanguage language(c.language);
        // fr and ru list no exact texts (null title), so only the checks after this block run for
        // them.
        if (c.title)
        {
            // Expected texts are written here in UTF-8 and converted to the language's code page
            // (1252 for German) before the comparison.
            EXPECT_EQ(InCodepage(c.title, c.codepage), FormatDialogTitle());
            EXPECT_EQ(InCodepage(c.gamma, c.codepage), FormatGammaLabel(75));
            EXPECT_EQ(InCodepage(c.sounds, c.codepage), FormatSoundsVolumeLabel(80));
            EXPECT_EQ(InCodepage(c.quality, c.codepage), FormatQualityLabel(1));
        }
        // Every language formats its own words around the same numbers.
        EXPECT_NE(std::string::npos, FormatGammaLabel(75).find("1.25"));
        EXPECT_NE(std::string::npos, FormatSoundsVolumeLabel(80).find("80%"));
        EXPECT_NE(std::string::npos, FormatDialogTitle().find("Pondwick 3D Screensaver 2.1"));
        // Levels 1 and 2 must still read differently after translation.
        EXPECT_NE(FormatQualityLabel(1), FormatQualityLabel(2));
    }
}
