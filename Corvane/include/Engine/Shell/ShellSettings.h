// The renderer's side of the user's settings: the typed settings tree of the product key, the
// shell's own table of defaults, the reading of the key over the declared defaults, the interface
// language and the translation of the shell's texts. The application owns one; its ReadSettings
// declares the defaults (the product's own declaration replaces the shell's) and then calls Load:
//   settings.DeclareShellDefaults();   // or the product's declaration on settings.Values()
//   settings.Load();
#pragma once

#include "Engine/Utils/MakerKey.h"
#include "Engine/Utils/Node.h"

#include <string>

// "Software\Brightmoor\<full product name>", the product key of the settings.
std::string ProductKeyOf(const std::string& fullProductName);

// The developer switches count as on only with the exact text "1".
bool IsMakerSwitchOn(const char* name);

// Lets the next TranslateText choose the language again (tests start from a fresh process state).
void ForgetShellTranslationChoice();

class CShellSettings
{
public:
    // The full product name names the product key; it is borrowed, so that the key follows a name
    // the product sets after construction.
    explicit CShellSettings(const std::string& fullProductName);

    Node& Values() { return m_Settings; }
    const Node& Values() const { return m_Settings; }
    std::string GetProductKey() const { return ProductKeyOf(m_FullProductName); }

    // The shell's settings, all integers, each replacing what its entry held.
    void DeclareShellDefaults();
    // Reads the product key over the tree; "Warning: Can't load m_Settings!" and the declared
    // values stay when the key cannot be read.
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
    const std::string& m_FullProductName;
    Node m_Settings;
};
