#include "InterfaceLanguage.h"

#include "Engine/ProductSettings.h"
#include "Engine/Registry.h"
#include "Engine/Translator.h"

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
