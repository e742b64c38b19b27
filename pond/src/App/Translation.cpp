// The renderer's translator reads the language table from its resource 111.
#include "Engine/Utils/Translator.h"

CTranslator GlobalTranslator("", 111);
