// The language of the settings program's texts, as the user chose it in the product's key.
#pragma once

#include <string>

// "de", "fr", "ru" or "en".
std::string GetInterfaceLanguage();

// Makes that language and the settings dialog's text block current for every later translation.
void UseInterfaceLanguage();
