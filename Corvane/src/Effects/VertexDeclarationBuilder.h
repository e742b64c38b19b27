// The vertex declaration an effect load builds from a Declaration element: one element per Register
// of each Stream, at consecutive offsets within its stream, numbered per usage across the whole
// declaration, and the end marker. It lives from one Declaration to the next, across passes and
// techniques, so a later vertex shader of the same load without a Declaration of its own uses it.
//
//   <Declaration><Stream>
//     <Register Number="0" Type="FLOAT3" Semantics="POSITION"/>
//     <Register Number="1" Type="FLOAT2" Semantics="TEXCOORD"/>
//   </Stream></Declaration>
#pragma once

#include "LoaderMessages.h"

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TiXmlElement;

class CVertexDeclarationBuilder
{
public:
    // Replaces what was built before by the declaration of the element; refused registers are
    // recorded in the messages and left out.
    void Read(const TiXmlElement& declaration, CLoaderMessages& messages);

    // False until a Declaration has been read in this load: there is no element array yet.
    bool HasDeclaration() const { return !m_Elements.empty(); }
    // The elements with the end marker; valid while HasDeclaration.
    const D3DVERTEXELEMENT9* GetElements() const { return m_Elements.data(); }
    // The Semantics texts as written, refused registers among them once they got past their
    // Semantics and Number checks.
    const std::vector<std::string>& GetSemantics() const { return m_Semantics; }

private:
    void ReadStream(const TiXmlElement& stream, CLoaderMessages& messages);
    void ReadRegister(const TiXmlElement& reg, CLoaderMessages& messages);

    std::vector<D3DVERTEXELEMENT9> m_Elements;
    std::vector<std::string> m_Semantics;
    std::map<BYTE, BYTE> m_UsageCounts;
    WORD m_uStream = 0;
    WORD m_uOffset = 0;
};
