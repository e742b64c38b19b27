// The language table holds every text of the settings program's dialogs in every language, and
// every translated format expects the same arguments as the English one.
#include "Engine/Utils/Translator.h"
#include "SettingsResources.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <vector>

namespace
{
// Every language the table must hold; each test repeats its checks for each one.
const char* const kLanguages[] = {"ru", "en", "de", "fr"};

// Accepts WM_INITDIALOG and handles nothing else, so the controls keep the texts the resource
// gives them.
INT_PTR CALLBACK IdleDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

// The caption and the control texts of a dialog resource, as the translator will meet them.
std::vector<std::string> DialogTexts(int resourceId)
{
    std::vector<std::string> texts;
    // Built from this executable's own resources and destroyed again. A missing resource yields an
    // empty list, which the test asserts against.
    const HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId), nullptr,
                                           IdleDialogProc, 0);
    if (dialog == nullptr)
        return texts;
    char text[1024];
    // The buffer keeps at most 1023 characters of each text.
    GetWindowTextA(dialog, text, sizeof(text));
    texts.push_back(text);
    // Walks only the dialog's direct children, from the top of the Z order; children of controls
    // are not visited.
    for (HWND child = GetTopWindow(dialog); child; child = GetWindow(child, GW_HWNDNEXT))
    {
        GetWindowTextA(child, text, sizeof(text));
        texts.push_back(text);
    }
    DestroyWindow(dialog);
    return texts;
}

// A translator of its own in that language, on the settings dialog's text block.
std::unique_ptr<CTranslator> MakeTranslator(const char* language)
{
    // A fresh translator per language, so no language's selection carries over into another's
    // checks.
    auto translator = std::make_unique<CTranslator>("", IDR_LANGUAGES);
    // These failures are expected rather than asserted, so the translator is still returned and
    // each lookup below reports on its own.
    EXPECT_TRUE(translator->SetLanguage(language)) << language;
    EXPECT_TRUE(translator->SetTextBlock("Screensaver Settings Dialog"));
    return translator;
}

// The printf conversions of a format, in order.
std::vector<std::string> Conversions(const std::string& format)
{
    // Matches flags, width, precision and the conversion letter, and counts %% too. For example,
    // "Sounds volume: %.01i%%" gives %.01i, then %%.
    static const std::regex conversion("%[-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z%]");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(format.begin(), format.end(), conversion); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}
}  // namespace

TEST(DialogTexts, EveryControlTextIsTranslatedInEveryLanguage)
{
    // Each dialog's texts are gathered once, then looked up in every language.
    for (const int resourceId : {IDD_SETTINGS, IDD_PLAYLIST})
    {
        const std::vector<std::string> texts = DialogTexts(resourceId);
        ASSERT_FALSE(texts.empty()) << resourceId;
        for (const char* language : kLanguages)
        {
            const auto translator = MakeTranslator(language);
            for (const std::string& text : texts)
            {
                // Trackbars and lists carry no text of their own that the user sees.
                if (text.empty() || text == "Slider3")
                    continue;
                std::string translation;
                EXPECT_TRUE(translator->FindTranslation(text, translation)) << language << ": " << text;
            }
        }
    }
}

TEST(DialogTexts, TranslatedFormatsTakeTheSameArguments)
{
    // The English formats that contain conversions. Each translation must keep the same
    // conversions in the same order, or the arguments passed for the English text would be read as
    // the wrong types.
    const char* const formats[] = {
        "%s %s Configuration",
        "Gamma control: %.2f",
        "Sounds volume: %.01i%%",
        "Music volume: %.01i%%",
        "Graphics quality: %s",
        "Multi-monitor: %s master",
        "Can't start the screensaver! Error code: %u. Please try to restart your computer.",
    };
    for (const char* language : kLanguages)
    {
        const auto translator = MakeTranslator(language);
        for (const char* format : formats)
        {
            std::string translation;
            EXPECT_TRUE(translator->FindTranslation(format, translation)) << language << ": " << format;
            // Comparing the sequences catches a dropped, swapped or retyped conversion, and a lost
            // %% as well.
            EXPECT_EQ(Conversions(format), Conversions(translation)) << language << ": " << format;
        }
    }
}

TEST(DialogTexts, MessagesAndNamesAreTranslatedInEveryLanguage)
{
    // Error texts, list entries and file-filter names, looked up by their English text.
    const char* const texts[] = {
        "Error!",
        "Can't find the main file! Please reinstall screensaver.",
        "Error writing to the system registry. Please NOTE: You need to have sufficient administrative rights to "
        "run this program successfully.",
        "Minimal", "Low", "Middle", "High", "Maximal",
        "5:4 (most LCDs 17-19\")", "4:3 (CRT, most LCDs 15, 20-21\")", "16:9 (widescreen LCDs)",
        "16:10 (most widescreen LCDs)", "Autodetect",
        "All supported files", "Playlist Files", "(missing)",
    };
    for (const char* language : kLanguages)
    {
        const auto translator = MakeTranslator(language);
        for (const char* text : texts)
        {
            std::string translation;
            EXPECT_TRUE(translator->FindTranslation(text, translation)) << language << ": " << text;
        }
    }
}
