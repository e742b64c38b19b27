/*
 * Collects a pass's render state, texture stage, sampler, texture, transform and shader constant
 * entries, and its shader variants, as an effect is built. Each entry points either at a shared
 * effect variable or, when none is given, at a new local variable of the entry's kind. For state
 * entries, that local variable holds the literal. RebindVariables later swaps each named variable
 * for the table's entry of the same name. Stage and sampler numbers are checked against
 * kStageCount before an entry is stored. Semantic names are OR'ed into a mask of required stream
 * bits.
 */
#include "Engine/Effects/Pass.h"

#include "Engine/Utils/Log.h"

#include <array>

namespace
{
struct SStreamName
{
    const char* pName;
    uint32_t uBit;
};

// Semantic names map to stream bits here; the comparison is exact and case-sensitive.
constexpr std::array<SStreamName, 5> kStreamNames = {{
    {"Position", kStreamPosition},
    {"Normal", kStreamNormal},
    {"TexCoord", kStreamTexCoord},
    {"Tangent", kStreamTangent},
    {"Binormal", kStreamBinormal},
}};

// An unknown name falls back to the Position bit, so a semantic such as "Color" adds only
// kStreamPosition to the mask.
uint32_t GetStreamBit(const std::string& semanticName)
{
    for (const SStreamName& stream : kStreamNames)
        if (semanticName == stream.pName)
            return stream.uBit;
    return kStreamPosition;
}

// The device manager caches 8 texture stages and samplers; a higher number would reach past them.
bool IsStageInRange(const char* what, DWORD stage)
{
    // A number that is too large is logged with the valid range and refused; the caller returns
    // false and stores nothing.
    if (stage < Pass::kStageCount)
        return true;
    LogPrint(GlobalLog, "Error: %s %u is out of range (0 to %u); the entry is skipped.\n", what,
             static_cast<unsigned>(stage), static_cast<unsigned>(Pass::kStageCount - 1));
    return false;
}

// The entry's variable, or a new local variable of the kind holding the literal.
EffectVariablePtr VariableOrLiteral(const EffectVariablePtr& variable, LocalVariableKind kind, DWORD literal)
{
    // When a variable is given, the literal is ignored and the entry shares that variable.
    if (variable)
        return variable;
    EffectVariablePtr local = MakeLocalVariable(kind);
    local->SetDWORD(literal);
    return local;
}

// No literal is stored here: the new local variable keeps whatever MakeLocalVariable gives a
// variable of that kind.
EffectVariablePtr VariableOrLocal(const EffectVariablePtr& variable, LocalVariableKind kind)
{
    return variable ? variable : MakeLocalVariable(kind);
}

// Makes a new local variable of the given kind and assigns the passed value into it.
EffectVariablePtr CopyToLocal(const EffectVariable& value, LocalVariableKind kind)
{
    EffectVariablePtr local = MakeLocalVariable(kind);
    *local = value;
    return local;
}

// A null variable stays null. So does a variable whose name is missing from the table, or whose
// table entry has no variable: each keeps its current variable.
void Rebind(EffectVariablePtr& variable, const EffectVariableTable& table)
{
    if (!variable)
        return;
    const auto found = table.find(variable->GetName());
    if (found != table.end() && found->second.pVariable)
        variable = found->second.pVariable;
}

template <typename Entries>
void RebindEntries(Entries& entries, const EffectVariableTable& table)
{
    for (auto& entry : entries)
        Rebind(entry.pVariable, table);
}

template <typename Variants>
void RebindMatchVariables(Variants& variants, const EffectVariableTable& table)
{
    for (auto& variant : variants)
        Rebind(variant.pMatchVariable, table);
}
}  // namespace

// Assigning a default Pass drops every entry and shader variant and clears the required stream
// mask.
void Pass::Reset()
{
    *this = Pass();
}

bool Pass::AddTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD literal, const EffectVariablePtr& variable)
{
    if (!IsStageInRange("texture stage", stage))
        return false;
    // The literal reaches the entry only through a new local variable, and only when no variable
    // is given.
    m_TextureStageStates.push_back({stage, state, VariableOrLiteral(variable, LocalVariableKind::TextureStageState, literal)});
    return true;
}

bool Pass::AddSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD literal, const EffectVariablePtr& variable)
{
    if (!IsStageInRange("sampler", sampler))
        return false;
    m_SamplerStates.push_back({sampler, state, VariableOrLiteral(variable, LocalVariableKind::SamplerState, literal)});
    return true;
}

// Render states have no stage number, so they are stored without a range check.
void Pass::AddRenderState(D3DRENDERSTATETYPE state, DWORD literal, const EffectVariablePtr& variable)
{
    m_RenderStates.push_back({state, VariableOrLiteral(variable, LocalVariableKind::RenderState, literal)});
}

// A texture entry with no variable gets an empty local Texture variable.
bool Pass::AddTexture(DWORD stage, const EffectVariablePtr& variable)
{
    if (!IsStageInRange("texture stage", stage))
        return false;
    m_Textures.push_back({stage, VariableOrLocal(variable, LocalVariableKind::Texture)});
    return true;
}

void Pass::AddTransform(D3DTRANSFORMSTATETYPE state, const EffectVariablePtr& variable)
{
    m_Transforms.push_back({state, VariableOrLocal(variable, LocalVariableKind::Transformation)});
}

void Pass::AddPixelShaderConstant(int32_t startRegister, ShaderConstantKind kind, int32_t elementCount,
                                  const EffectVariablePtr& variable)
{
    m_PixelShaderConstants.push_back(
        {startRegister, kind, VariableOrLocal(variable, LocalVariableKind::PixelShaderConstant), elementCount});
}

void Pass::AddVertexShaderConstant(int32_t startRegister, ShaderConstantKind kind, int32_t elementCount,
                                   const EffectVariablePtr& variable)
{
    m_VertexShaderConstants.push_back(
        {startRegister, kind, VariableOrLocal(variable, LocalVariableKind::VertexShaderConstant), elementCount});
}

// The Value forms copy the value into a new local variable and store an element count of 0, unlike
// the variable forms, which store the count the caller gives.
void Pass::AddPixelShaderConstantValue(int32_t startRegister, ShaderConstantKind kind, const EffectVariable& value)
{
    m_PixelShaderConstants.push_back({startRegister, kind, CopyToLocal(value, LocalVariableKind::PixelShaderConstant), 0});
}

void Pass::AddVertexShaderConstantValue(int32_t startRegister, ShaderConstantKind kind, const EffectVariable& value)
{
    m_VertexShaderConstants.push_back({startRegister, kind, CopyToLocal(value, LocalVariableKind::VertexShaderConstant), 0});
}

// Variants are appended in call order; the match variable may be null.
void Pass::AddPixelShader(IDirect3DPixelShader9* shader, DWORD matchValue, const EffectVariablePtr& matchVariable)
{
    m_PixelShaders.push_back({matchValue, matchVariable, ComRef<IDirect3DPixelShader9>(shader)});
}

void Pass::AddVertexShader(IDirect3DVertexShader9* shader, IDirect3DVertexDeclaration9* declaration, DWORD matchValue,
                           const EffectVariablePtr& matchVariable)
{
    m_VertexShaders.push_back({matchValue, matchVariable, ComRef<IDirect3DVertexShader9>(shader),
                               ComRef<IDirect3DVertexDeclaration9>(declaration)});
}

// Bits are only added to the existing mask, so calling this again keeps the earlier streams; only
// Reset clears the mask.
void Pass::SetRequiredStreams(const std::vector<std::string>& semanticNames)
{
    for (const std::string& name : semanticNames)
        m_uRequiredStreams |= GetStreamBit(name);
}

// Every entry list and both shader variant match variables are rebound; the shader and declaration
// objects are left as they are.
void Pass::RebindVariables(const EffectVariableTable& table)
{
    RebindEntries(m_TextureStageStates, table);
    RebindEntries(m_SamplerStates, table);
    RebindEntries(m_RenderStates, table);
    RebindEntries(m_Textures, table);
    RebindEntries(m_Transforms, table);
    RebindEntries(m_PixelShaderConstants, table);
    RebindEntries(m_VertexShaderConstants, table);
    RebindMatchVariables(m_PixelShaders, table);
    RebindMatchVariables(m_VertexShaders, table);
}
