/*
 * Reads the Language value under the product settings key, converts it to a tag, and sets it and
 * the settings dialog's text block on the translator.
 */
#include "InterfaceLanguage.h"

#include "Product/ProductSettings.h"
#include "Engine/Utils/Registry.h"
#include "Engine/Utils/Translator.h"

std::string GetInterfaceLanguage()
{
    std::string stored;
    RegistryReadString(HKEY_LOCAL_MACHINE, kProductSettingsKey, "Language", stored, true);
    return LanguageTagFromStoredText(stored);
}

void UseInterfaceLanguage()
{
    GlobalTranslator.SetLanguage(GetInterfaceLanguage());
    GlobalTranslator.SetTextBlock("Screensaver Settings Dialog");
}
