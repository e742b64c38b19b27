// The test programs translate like the renderer: from its resource number of the language table.
#include "Engine/Utils/Translator.h"

CTranslator GlobalTranslator("", 111);
