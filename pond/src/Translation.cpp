// The renderer's translator reads the language table from its resource 111.
#include "Engine/Translator.h"

CTranslator GlobalTranslator("", 111);
