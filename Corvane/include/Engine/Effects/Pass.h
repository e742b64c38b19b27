// One pass of a technique: everything one draw call needs from the device. Render, texture-stage and
// sampler states, stage textures, transforms, shader constants and the vertex and pixel shader
// variants (the first whose match variable holds its match value is used). Every entry reads its
// value through a shared effect variable when the pass is applied, so whoever writes the variable
// changes what the next Apply sends. The effect loader builds a pass with Reset and the adders;
// drawing code brackets Apply with CDeviceManager::PushStates and PopStates.
#pragma once

#include "Engine/Effects/EffectVariable.h"
#include "Engine/Effects/EffectVariableTable.h"
#include "Engine/Utils/ComRef.h"

#include <d3d9.h>

#include <cstdint>
#include <string>
#include <vector>

// The Type of a shader constant; the codes are kept in the pass's entries.
enum class ShaderConstantKind : int32_t
{
    Float4 = 0,
    Matrix = 1,
    MatrixArray = 2,
    MatrixArray4x3 = 3,
    Float4Array = 4,
};

struct TextureStageStateEntry
{
    DWORD uStage;
    D3DTEXTURESTAGESTATETYPE eState;
    EffectVariablePtr pVariable;
};

struct SamplerStateEntry
{
    DWORD uSampler;
    D3DSAMPLERSTATETYPE eState;
    EffectVariablePtr pVariable;
};

struct RenderStateEntry
{
    D3DRENDERSTATETYPE eState;
    EffectVariablePtr pVariable;
};

struct TextureEntry
{
    DWORD uStage;
    EffectVariablePtr pVariable;
};

struct TransformEntry
{
    D3DTRANSFORMSTATETYPE eState;
    EffectVariablePtr pVariable;
};

// A pixel or vertex shader constant. The element count is what the description declared (ArraySize
// or 1, three rows per 4x3 matrix, 0 for a literal); applying reads the variable's own counts.
struct ShaderConstantEntry
{
    int32_t iStartRegister;
    ShaderConstantKind eKind;
    EffectVariablePtr pVariable;
    int32_t iElementCount;
};
using PixelShaderConstantEntry = ShaderConstantEntry;
using VertexShaderConstantEntry = ShaderConstantEntry;

// A variant without a match variable always matches.
struct PixelShaderVariant
{
    DWORD uMatchValue;
    EffectVariablePtr pMatchVariable;
    ComRef<IDirect3DPixelShader9> pShader;
};

struct VertexShaderVariant
{
    DWORD uMatchValue;
    EffectVariablePtr pMatchVariable;
    ComRef<IDirect3DVertexShader9> pShader;
    ComRef<IDirect3DVertexDeclaration9> pDeclaration;
};

// Vertex streams a pass's vertex shaders read, one bit each.
enum RequiredStreamBit : uint32_t
{
    kStreamPosition = 1u << 0,
    kStreamNormal = 1u << 1,
    kStreamTexCoord = 1u << 2,
    kStreamTangent = 1u << 3,
    kStreamBinormal = 1u << 4,
};

class Pass
{
public:
    // Texture stages and samplers the device manager caches: 0 to 7.
    static constexpr DWORD kStageCount = 8;

    // Empties every list (releasing variables, shaders and declarations) and clears the streams.
    void Reset();

    // With a variable the entry shares it; without one the literal goes into a local variable of
    // the entry's kind. Stage and sampler numbers of 8 and above are refused with a log line (the
    // device caches have 8 stages); false then.
    bool AddTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD literal, const EffectVariablePtr& variable);
    bool AddSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD literal, const EffectVariablePtr& variable);
    void AddRenderState(D3DRENDERSTATETYPE state, DWORD literal, const EffectVariablePtr& variable);
    // Without a variable the stage gets a local texture variable holding no texture.
    bool AddTexture(DWORD stage, const EffectVariablePtr& variable);
    // Without a variable the transform reads an untouched local variable: the identity.
    void AddTransform(D3DTRANSFORMSTATETYPE state, const EffectVariablePtr& variable);

    void AddPixelShaderConstant(int32_t startRegister, ShaderConstantKind kind, int32_t elementCount, const EffectVariablePtr& variable);
    void AddVertexShaderConstant(int32_t startRegister, ShaderConstantKind kind, int32_t elementCount, const EffectVariablePtr& variable);
    // A literal constant: a local copy of the whole value variable, element count 0.
    void AddPixelShaderConstantValue(int32_t startRegister, ShaderConstantKind kind, const EffectVariable& value);
    void AddVertexShaderConstantValue(int32_t startRegister, ShaderConstantKind kind, const EffectVariable& value);

    // The pass takes references of its own; the caller keeps and releases its own.
    void AddPixelShader(IDirect3DPixelShader9* shader, DWORD matchValue, const EffectVariablePtr& matchVariable);
    void AddVertexShader(IDirect3DVertexShader9* shader, IDirect3DVertexDeclaration9* declaration, DWORD matchValue,
                         const EffectVariablePtr& matchVariable);

    // Sets the stream bit of each semantic name ("Position", "Normal", "TexCoord", "Tangent",
    // "Binormal", case-sensitive; any other name counts as Position). Bits are only ever set.
    void SetRequiredStreams(const std::vector<std::string>& semanticNames);
    uint32_t GetRequiredStreams() const { return m_uRequiredStreams; }
    bool NeedsTangentStream() const { return (m_uRequiredStreams & kStreamTangent) != 0; }

    // Sends the pass to the device of the device manager: states through its caches, textures,
    // shaders and constants directly. No allocation and no lookup by name; nothing without a device.
    void Apply() const;

    // Points every entry whose variable's name the table holds at the table's variable; local
    // variables keep their entries. A technique copy rebinds its passes to its own variables.
    void RebindVariables(const EffectVariableTable& table);

private:
    std::vector<TextureStageStateEntry> m_TextureStageStates;
    std::vector<SamplerStateEntry> m_SamplerStates;
    std::vector<RenderStateEntry> m_RenderStates;
    std::vector<TextureEntry> m_Textures;
    std::vector<TransformEntry> m_Transforms;
    std::vector<PixelShaderVariant> m_PixelShaders;
    std::vector<VertexShaderVariant> m_VertexShaders;
    std::vector<PixelShaderConstantEntry> m_PixelShaderConstants;
    std::vector<VertexShaderConstantEntry> m_VertexShaderConstants;
    uint32_t m_uRequiredStreams = 0;
};
