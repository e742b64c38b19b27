// The settings program's translator reads the language table from its resource.
#include "Engine/Utils/Translator.h"
#include "SettingsResources.h"

CTranslator GlobalTranslator("", IDR_LANGUAGES);
