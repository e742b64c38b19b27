/*
 * Holds one effect variable's value under a type fixed by the first scalar setter. SetDWORD,
 * SetVector, SetMatrix and SetTexture write only while the type is undefined or already theirs.
 * The two array setters replace any type and keep the caller's pointer with a count clamped to the
 * array size. Print writes the value to the global log in a layout chosen by the type.
 * MakeLocalVariable builds variables with an empty effect name, named after a LocalVariableKind
 * through kLocalKindNames.
 */
#include "Engine/Effects/EffectVariable.h"

#include "EffectErrors.h"
#include "Engine/Utils/Log.h"

#include <algorithm>
#include <array>

namespace
{
// Pairs a kind with the variable name it gets; GetLocalVariableName searches these pairs in order.
struct SLocalKindName
{
    LocalVariableKind eKind;
    const char* pName;
};

// Seven entries, one for each kind listed; a kind missing here gets an empty name.
constexpr std::array<SLocalKindName, 7> kLocalKindNames = {{
    {LocalVariableKind::TextureStageState, "LocalTextureStageState"},
    {LocalVariableKind::SamplerState, "LocalSamplerState"},
    {LocalVariableKind::RenderState, "LocalRenderState"},
    {LocalVariableKind::Texture, "LocalTexture"},
    {LocalVariableKind::PixelShaderConstant, "LocalPixelShaderConstant"},
    {LocalVariableKind::VertexShaderConstant, "LocalVertexShaderConstant"},
    {LocalVariableKind::Transformation, "LocalTransformationVariable"},
}};

// Rows 1 to 3 of a matrix as the log shows them, one message a row, indented under the label of
// row 0; the last row closes the parenthesis and leaves the line open.
void PrintLowerMatrixRows(const D3DXMATRIX& matrix, const char* innerRowFormat, const char* lastRowFormat)
{
    // r covers rows 1 to 3: rows 1 and 2 use innerRowFormat, which ends in a newline, and row 3
    // uses lastRowFormat, so a matrix takes four log messages counting row 0.
    for (int r = 1; r < 4; ++r)
        LogPrint(GlobalLog, r < 3 ? innerRowFormat : lastRowFormat, matrix.m[r][0], matrix.m[r][1], matrix.m[r][2],
                 matrix.m[r][3]);
}
}  // namespace

// Null names become empty strings. The matrix starts as identity, so GetMatrix on a variable that
// was never given a matrix returns identity.
EffectVariable::EffectVariable(const char* name, const char* effectName)
    : m_strName(name ? name : ""), m_strEffectName(effectName ? effectName : "")
{
    D3DXMatrixIdentity(&m_Matrix);
}

void EffectVariable::SetDWORD(DWORD value)
{
    // Once typed, a write of another type is silently dropped: SetDWORD(5) then SetVector leaves
    // TVDWORD holding 5.
    if (m_eType != TVUndefined && m_eType != TVDWORD)
        return;
    m_eType = TVDWORD;
    m_uDWORD = value;
}

void EffectVariable::SetVector(const D3DXVECTOR4& value)
{
    if (m_eType != TVUndefined && m_eType != TVVector)
        return;
    m_eType = TVVector;
    m_Vector = value;
}

void EffectVariable::SetMatrix(const D3DXMATRIX& value)
{
    if (m_eType != TVUndefined && m_eType != TVMatrix)
        return;
    m_eType = TVMatrix;
    m_Matrix = value;
}

void EffectVariable::SetTexture(IDirect3DBaseTexture9* texture)
{
    if (m_eType != TVUndefined && m_eType != TVTexture)
        return;
    m_eType = TVTexture;
    m_pTexture = texture;
}

void EffectVariable::SetMatrixArray(const D3DXMATRIX* matrices, uint32_t count)
{
    // No type check here: an array setter replaces any earlier type. The pointer is stored, not
    // copied, so the caller's storage must outlive every use of the variable.
    m_eType = TVMatrixArray;
    m_pMatrixArray = matrices;
    m_uMatrixCount = ClampToArraySize(count, "float4x4 matrix");
}

void EffectVariable::SetVectorArray(const D3DXVECTOR4* rows, uint32_t count)
{
    m_eType = TVVectorArray;
    m_pVectorArray = rows;
    m_uVectorCount = ClampToArraySize(count, "float4 vector");
}

// Returns the smaller of count and the array size, and logs a line when it clamps. For example, a
// count of 10 with an array size of 4 logs "(10 > 4)" and returns 4. With an array size of 0,
// every nonzero count becomes 0.
uint32_t EffectVariable::ClampToArraySize(uint32_t count, const char* elementKind) const
{
    if (count > m_uArraySize)
        LogPrint(GlobalLog, "Error: constant %s array too big (%u > %u) [%s: %s]\n", elementKind, count, m_uArraySize,
                 m_strEffectName.c_str(), m_strName.c_str());
    return std::min(count, m_uArraySize);
}

void EffectVariable::Print() const
{
    switch (m_eType)
    {
    case TVUndefined:
        LogPrint(GlobalLog, "TVUndefined:?;");
        break;
    case TVDWORD:
        // The DWORD is cast to int, so 0xFFFFFFFF prints as -1.
        LogPrint(GlobalLog, "TVDWORD:%i", static_cast<int>(m_uDWORD));
        break;
    case TVVector:
        LogPrint(GlobalLog, "TVVector:(%f, %f, %f, %f)", m_Vector.x, m_Vector.y, m_Vector.z, m_Vector.w);
        break;
    case TVMatrix:
        // Row 0 opens the parenthesis after the label and ends in a newline; rows 1 to 3 come from
        // PrintLowerMatrixRows, indented to line up under it.
        LogPrint(GlobalLog, "TVMatrix:(%f, %f, %f, %f\n", m_Matrix._11, m_Matrix._12, m_Matrix._13, m_Matrix._14);
        PrintLowerMatrixRows(m_Matrix, "          %f, %f, %f, %f\n", "          %f, %f, %f, %f)");
        break;
    case TVTexture:
        LogPrint(GlobalLog, "TVTexture:(-----)");
        break;
    case TVMatrixArray:
        PrintMatrixArray();
        break;
    case TVVectorArray:
        PrintVectorArray();
        break;
    default:
        // A type value outside the listed ones is reported as an effect error instead of being
        // printed.
        LogEffectError(kEffectLineUnknownVariableType);
        break;
    }
}

void EffectVariable::PrintMatrixArray() const
{
    // The null check prints nothing for a null array even when the count is nonzero. Each entry
    // ends without a newline, so entry i+1 follows straight after the closing parenthesis of entry
    // i.
    for (uint32_t i = 0; i < m_uMatrixCount && m_pMatrixArray; ++i)
    {
        const D3DXMATRIX& matrix = m_pMatrixArray[i];
        LogPrint(GlobalLog, "TVMatrixArray[%i]:(%f, %f, %f, %f\n", static_cast<int>(i), matrix._11, matrix._12,
                 matrix._13, matrix._14);
        PrintLowerMatrixRows(matrix, "                  %f, %f, %f, %f\n", "                  %f, %f, %f, %f)");
    }
}

void EffectVariable::PrintVectorArray() const
{
    // Same guard as for matrices; each entry is one message, and consecutive entries run on with
    // no separator.
    for (uint32_t i = 0; i < m_uVectorCount && m_pVectorArray; ++i)
    {
        const D3DXVECTOR4& row = m_pVectorArray[i];
        LogPrint(GlobalLog, "TVVectorArray[%i]:(%f, %f, %f, %f)", static_cast<int>(i), row.x, row.y, row.z, row.w);
    }
}

// Searches the table in order; a kind without an entry gets an empty string, not null.
const char* GetLocalVariableName(LocalVariableKind kind)
{
    for (const SLocalKindName& entry : kLocalKindNames)
        if (entry.eKind == kind)
            return entry.pName;
    return "";
}

EffectVariablePtr MakeLocalVariable(LocalVariableKind kind)
{
    // Local variables have an empty effect name. Texture locals are fixed as TVTexture with a null
    // texture, so any later non-texture setter on them is ignored.
    auto variable = std::make_shared<EffectVariable>(GetLocalVariableName(kind), "");
    // Applying a stage whose texture is a literal sets no texture on it.
    if (kind == LocalVariableKind::Texture)
        variable->SetTexture(nullptr);
    return variable;
}
