/*
 * Names a format from the format table, with a fixed fallback text.
 */
#include "Engine/Graphics/FormatNames.h"

#include "Graphics/FormatTable.h"

const char* GetFormatName(D3DFORMAT format)
{
    const SFormatRecord* const record = FindFormatRecord(format);
    return record ? record->pName : "UNKNOWN FORMAT";
}
