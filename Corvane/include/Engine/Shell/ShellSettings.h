// The renderer's side of the user's settings: the typed settings tree of the product key, the
// shell's own table of defaults, the reading of the key over the declared defaults, the interface
// language and the translation of the shell's texts. The application owns one; its ReadSettings
// declares the defaults (the product's own declaration replaces the shell's) and then calls Load:
//   settings.DeclareShellDefaults();   // or the product's declaration on settings.Values()
//   settings.Load();
#pragma once

#include "Engine/Utils/MakerKey.h"
#include "Engine/Utils/Node.h"

#include <functional>
#include <string>

// The developer switches count as on only with the exact text "1".
bool IsMakerSwitchOn(const char* name);

// The interface language of the stored "Language" value: "de", "fr" or "ru" for exactly the texts
// "3: de", "3: fr" and "3: ru"; "en" for anything else, a missing value included.
std::string LanguageTagFromStoredText(const std::string& text);

// Lets the next TranslateText choose the language again (tests start from a fresh process state).
void ForgetShellTranslationChoice();

class CShellSettings
{
public:
    // productKey: HKEY_LOCAL_MACHINE key of the settings.
    explicit CShellSettings(std::string productKey);

    Node& Values() { return m_Settings; }
    const Node& Values() const { return m_Settings; }
    const std::string& GetProductKey() const { return m_strProductKey; }

    // The shell's settings, all integers, each replacing what its entry held.
    void DeclareShellDefaults();
    // What the product checks of the stored values read over its declared defaults: a value of
    // the wrong kind or out of its range gets its default back, with a log line.
    using LoadCheck = std::function<void(Node& settings, const Node& defaults)>;
    void SetLoadCheck(LoadCheck check) { m_LoadCheck = std::move(check); }
    // Reads the product key over the tree, then the product's check; "Warning: Can't load
    // m_Settings!" and the declared values stay when the key cannot be read.
    void Load();
    // The setting's integer; 0 when it is unset or of another type.
    int GetInt(const std::string& key);

    // A plain REG_SZ value of the product key; empty when absent.
    std::string ReadProductValue(const char* name) const;
    // "de", "fr" or "ru" for exactly "3: de", "3: fr" or "3: ru" in "Language", else "en".
    std::string GetLanguage() const;
    // The first call of the process selects the language and the "Screensaver" text block.
    std::string TranslateText(const std::string& text) const;

private:
    std::string m_strProductKey;
    Node m_Settings;
    LoadCheck m_LoadCheck;
};
