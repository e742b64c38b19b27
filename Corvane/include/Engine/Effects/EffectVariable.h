// The typed value slot through which the renderer feeds an effect: a state value, a vector or
// matrix shader constant, a texture, or an array of matrices or vectors. A technique names its
// variables; every entry of a pass reads one variable each time the pass is applied, and whoever
// drives a value (a material, the application, a mesh's bones) holds the same shared variable and
// writes into it. Writing never reaches the device. Literal values of a pass live in anonymous
// "local" variables of the same class.
#pragma once

#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <memory>
#include <string>

// The codes are also the print labels.
enum EffectVariableType : int32_t
{
    TVUndefined = 0,
    TVDWORD = 1,
    TVVector = 2,
    TVMatrix = 3,
    TVTexture = 4,
    TVMatrixArray = 5,
    TVVectorArray = 6,
};

class EffectVariable
{
public:
    // Type TVUndefined: DWORD 0, vector (0, 0, 0, 0), identity matrix, no texture, empty arrays,
    // ArraySize 0.
    EffectVariable(const char* name, const char* effectName);

    // Typed once: an undefined variable takes the setter's type, a variable of that type takes the
    // value, a variable of any other type stays as it is, silently.
    void SetDWORD(DWORD value);
    void SetVector(const D3DXVECTOR4& value);
    void SetMatrix(const D3DXMATRIX& value);
    // Not a counted reference: the caller keeps the texture alive while passes read it.
    void SetTexture(IDirect3DBaseTexture9* texture);
    // The array setters switch any variable to their array type. The data are not copied: the
    // caller's storage must stay valid until the passes that read it have been applied. A count
    // above ArraySize is logged and clamped to it.
    void SetMatrixArray(const D3DXMATRIX* matrices, uint32_t count);
    void SetVectorArray(const D3DXVECTOR4* rows, uint32_t count);

    // Each getter gives its own field whatever the type.
    EffectVariableType GetType() const { return m_eType; }
    DWORD GetDWORD() const { return m_uDWORD; }
    const D3DXVECTOR4& GetVector() const { return m_Vector; }
    const D3DXMATRIX& GetMatrix() const { return m_Matrix; }
    IDirect3DBaseTexture9* GetTexture() const { return m_pTexture; }
    const D3DXMATRIX* GetMatrixArray() const { return m_pMatrixArray; }
    uint32_t GetMatrixArrayCount() const { return m_uMatrixCount; }
    const D3DXVECTOR4* GetVectorArray() const { return m_pVectorArray; }
    uint32_t GetVectorArrayCount() const { return m_uVectorCount; }
    // The capacity an array constant declares: matrices, or float4 rows (three per 4x3 matrix).
    uint32_t GetArraySize() const { return m_uArraySize; }
    void SetArraySize(uint32_t size) { m_uArraySize = size; }

    std::string GetName() const { return m_strName; }
    const std::string& GetEffectName() const { return m_strEffectName; }
    void SetEffectName(const char* effectName) { m_strEffectName = effectName; }

    // Writes the value to the log without ending the line (callers that list variables add it).
    void Print() const;

private:
    // The count, or ArraySize after logging that the array is too big.
    uint32_t ClampToArraySize(uint32_t count, const char* elementKind) const;
    void PrintMatrixArray() const;
    void PrintVectorArray() const;

    DWORD m_uDWORD = 0;
    D3DXVECTOR4 m_Vector{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXMATRIX m_Matrix;
    IDirect3DBaseTexture9* m_pTexture = nullptr;
    EffectVariableType m_eType = TVUndefined;
    std::string m_strName;
    std::string m_strEffectName;
    const D3DXMATRIX* m_pMatrixArray = nullptr;
    uint32_t m_uMatrixCount = 0;
    const D3DXVECTOR4* m_pVectorArray = nullptr;
    uint32_t m_uVectorCount = 0;
    uint32_t m_uArraySize = 0;
};

using EffectVariablePtr = std::shared_ptr<EffectVariable>;

// The kinds of anonymous variable that hold a literal of a pass entry; each is named after its kind
// ("LocalRenderState", ...) and belongs to no technique.
enum class LocalVariableKind
{
    TextureStageState,
    SamplerState,
    RenderState,
    Texture,
    PixelShaderConstant,
    VertexShaderConstant,
    Transformation,
};

// A new local variable of the kind: a texture local already holds a null texture, the others are
// undefined.
EffectVariablePtr MakeLocalVariable(LocalVariableKind kind);
const char* GetLocalVariableName(LocalVariableKind kind);
