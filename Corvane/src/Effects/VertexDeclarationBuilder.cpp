/*
 * Builds a Direct3D vertex element array from a Declaration element. Read clears the previous
 * result and walks the Stream children, ReadStream walks their Register children, and ReadRegister
 * turns each accepted register into an element. The stream number, byte offset and per-usage
 * counts are members carried between these calls, so an element's place depends on every register
 * read before it in the same declaration. Refused registers only add messages.
 */
#include "VertexDeclarationBuilder.h"

#include "EffectKeywords.h"
#include "EffectXml.h"

#include <cstdio>

namespace
{
// One declaration type: its name in the effect file, its Direct3D type, and its size in bytes,
// which sets how far the next element's offset moves.
struct SDeclType
{
    const char* pName;
    D3DDECLTYPE eType;
    WORD uSize;
};

// COLOR stands for D3DDECLTYPE_D3DCOLOR, the one name that differs from Direct3D's.
constexpr SDeclType kDeclTypes[] = {
    {"COLOR", D3DDECLTYPE_D3DCOLOR, 4}, {"FLOAT1", D3DDECLTYPE_FLOAT1, 4}, {"FLOAT2", D3DDECLTYPE_FLOAT2, 8},
    {"FLOAT3", D3DDECLTYPE_FLOAT3, 12}, {"FLOAT4", D3DDECLTYPE_FLOAT4, 16}, {"SHORT2", D3DDECLTYPE_SHORT2, 4},
    {"SHORT4", D3DDECLTYPE_SHORT4, 8},  {"UBYTE4", D3DDECLTYPE_UBYTE4, 4},
};

// Built once from kDeclTypes, so a type's name and its size come from the same row.
const CKeywordTable& DeclTypes()
{
    static const CKeywordTable table = [] {
        std::map<std::string, DWORD> types;
        for (const SDeclType& type : kDeclTypes)
            types.emplace(type.pName, type.eType);
        return CKeywordTable(types);
    }();
    return table;
}

const CKeywordTable& DeclUsages()
{
    static const CKeywordTable table{
        {"BINORMAL", D3DDECLUSAGE_BINORMAL}, {"BLENDINDICES", D3DDECLUSAGE_BLENDINDICES},
        {"BLENDWEIGHT", D3DDECLUSAGE_BLENDWEIGHT}, {"COLOR", D3DDECLUSAGE_COLOR},
        {"NORMAL", D3DDECLUSAGE_NORMAL}, {"POSITION", D3DDECLUSAGE_POSITION},
        {"TANGENT", D3DDECLUSAGE_TANGENT}, {"TEXCOORD", D3DDECLUSAGE_TEXCOORD},
    };
    return table;
}

// Zero for a type not in the table; ReadRegister only asks about types the table found.
WORD DeclTypeSize(DWORD type)
{
    for (const SDeclType& declType : kDeclTypes)
        if (declType.eType == static_cast<D3DDECLTYPE>(type))
            return declType.uSize;
    return 0;
}

// "%i" as the C library reads it; -1 when absent or unreadable.
int ReadRegisterNumber(const TiXmlElement& reg)
{
    const char* const text = reg.Attribute("Number");
    int number = -1;
    // sscanf reads a leading number and ignores what follows, so "3x" gives 3, and "0x10" is read
    // as hex; a written -1 is taken as absent too.
    if (!text || std::sscanf(text, "%i", &number) != 1)
        return -1;
    return number;
}
}  // namespace

void CVertexDeclarationBuilder::Read(const TiXmlElement& declaration, CLoaderMessages& messages)
{
    m_Elements.clear();
    m_Semantics.clear();
    m_UsageCounts.clear();
    m_uStream = 0;
    ForEachChildElement(declaration, [&](const TiXmlElement& child) {
        if (IsElementNamed(child, "Stream"))
            ReadStream(child, messages);
        return true;
    });
    // The end marker is added even when no register was accepted, so HasDeclaration is true after
    // any Read.
    m_Elements.push_back(D3DDECL_END());
}

void CVertexDeclarationBuilder::ReadStream(const TiXmlElement& stream, CLoaderMessages& messages)
{
    // Offsets restart in each stream; the usage counts do not.
    m_uOffset = 0;
    ForEachChildElement(stream, [&](const TiXmlElement& child) {
        if (IsElementNamed(child, "Register"))
            ReadRegister(child, messages);
        return true;
    });
    ++m_uStream;
}

void CVertexDeclarationBuilder::ReadRegister(const TiXmlElement& reg, CLoaderMessages& messages)
{
    const char* const semantics = reg.Attribute("Semantics");
    if (!semantics)
    {
        messages.Add("Error in Declaration->Stream->Register->Semantics: empty value\n");
        return;
    }
    // The number names the shader's input register; elements reach the inputs by usage.
    if (ReadRegisterNumber(reg) == -1)
    {
        messages.Add("Error in Declaration->Stream->Register->Number: Find %s; Expected Integer\n",
                     AttributeText(reg, "Number").c_str());
        return;
    }
    const std::string typeText = AttributeText(reg, "Type");
    std::string typeExpected;
    std::string usageExpected;
    const DWORD type = DeclTypes().Find(typeText, typeExpected);
    const DWORD usage = DeclUsages().Find(semantics, usageExpected);
    // Type and usage are both looked up before either is refused, and the code takes a non-empty
    // expected text as a refusal, so one register can add two messages.
    if (!typeExpected.empty())
        messages.Add("Error in Declaration->Stream->Register->Type: Find %s; Expected one of: %s\n", typeText.c_str(),
                     typeExpected.c_str());
    if (!usageExpected.empty())
        messages.Add("Error in Declaration->Stream->Register->Semantic: Find %s; Expected one of: %s\n", semantics,
                     usageExpected.c_str());
    if (typeExpected.empty() && usageExpected.empty())
    {
        // The usage index counts this usage over the whole declaration, so a TEXCOORD in stream 0
        // gets index 0 and one in stream 1 gets 1. The offset grows by the type's size: a FLOAT3
        // at 0 puts the next element at 12.
        BYTE& usageIndex = m_UsageCounts[static_cast<BYTE>(usage)];
        m_Elements.push_back({m_uStream, m_uOffset, static_cast<BYTE>(type), D3DDECLMETHOD_DEFAULT,
                              static_cast<BYTE>(usage), usageIndex});
        ++usageIndex;
        m_uOffset = static_cast<WORD>(m_uOffset + DeclTypeSize(type));
    }
    // Refused types or usages also reach this point, so the semantics list can be longer than the
    // element list.
    m_Semantics.emplace_back(semantics);
}
