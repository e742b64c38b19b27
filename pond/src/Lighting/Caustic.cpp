/*
 * Renders a caustic pattern into its own render target and then projects that target onto scene
 * objects. Init must succeed first: it creates the target, loads the vertex shader and builds a
 * grey brightness texture. After that, BeginRender and EndRender wrap the drawing of the water
 * grid, seen from a view placed along the light. SetTextureProjection then sets up fixed-function
 * stages that lay the result over objects, blended as two times caustic times scene. The view and
 * projection matrices that BeginRender builds are kept in members and reused by
 * SetTextureProjection, so the projection always follows the most recent BeginRender.
 */
#include "Lighting/Caustic.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ShaderFile.h"
#include "Engine/Graphics/TexMap.h"
#include "Engine/Graphics/TextureTexels.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Utils/Log.h"

#include <d3dx9.h>

#include <algorithm>
#include <string>

namespace
{
// The water vertex: position, normal, texture coordinate and the wave's own coordinate.
const D3DVERTEXELEMENT9 kCausticVertexElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    D3DDECL_END(),
};

// The eye stands this far back from the centre along the light.
constexpr float kEyeDistance = 400.0f;

// Shader registers.
constexpr UINT kWorldRegister = 0;
// Each matrix fills four registers, so the world matrix takes c0 to c3, view-projection c4 to c7
// and the normal transform c10 to c13; the single-vector constants sit between and after them.
constexpr UINT kViewProjectionRegister = 4;
constexpr UINT kRefractionRegister = 8;
constexpr UINT kLightRegister = 9;
constexpr UINT kNormalTransformRegister = 10;
constexpr UINT kColourScaleRegister = 14;
constexpr UINT kNormalScaleRegister = 15;

// Rows of device state that the projection applies in a loop, so each state change is a table
// entry rather than a separate call.
struct StageState
{
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
};

struct SamplerState
{
    DWORD sampler;
    D3DSAMPLERSTATETYPE type;
    DWORD value;
};

struct RenderState
{
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// Stage 0 projects the caustic from camera-space positions; stage 1 takes the colour so far and the
// alpha of the object's own map.
const StageState kProjectionStages[] = {
    {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
    {1, D3DTSS_COLORARG1, D3DTA_CURRENT},
    {1, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
    {1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
    {2, D3DTSS_COLOROP, D3DTOP_DISABLE},
    {2, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
    {0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION},
    {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2},
};

// Clamping makes positions outside the projected area take the edge texels instead of repeating
// the pattern.
const SamplerState kProjectionSamplers[] = {
    {0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
    {0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
};

// 2 x caustic x scene: the neutral grey leaves the scene as it is.
const RenderState kProjectionBlend[] = {
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR},
    {D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR},
    {D3DRS_ALPHATESTENABLE, TRUE},
    {D3DRS_FOGCOLOR, CCaustic::kNeutralGrey},
};

// Returns the texture of the map's current frame. A null map, a map with no textures or a frame
// index outside the list all give null, and SetTextureProjection then binds no texture to stage 1.
IDirect3DBaseTexture9* FrameTexture(Map* map)
{
    if (!map || map->GetTextureCount() == 0)
        return nullptr;
    const int32_t frame = map->GetFrameIndex();
    if (frame < 0 || size_t(frame) >= map->GetTextureCount())
        return nullptr;
    return map->GetTextures()[frame];
}

// D3DX matrices are row-major, so after transposing, register i of a four-register constant holds
// column i of the original matrix.
D3DXMATRIX Transposed(const D3DXMATRIX& matrix)
{
    D3DXMATRIX result;
    D3DXMatrixTranspose(&result, &matrix);
    return result;
}
}  // namespace

// Drops the shader objects and the brightness texture, then has the target release its own
// resources.
CCaustic::~CCaustic()
{
    m_pVertexShader.Reset();
    m_pVertexDeclaration.Reset();
    m_pBrightnessTexture.Reset();
    m_Target.ReleaseResources();
}

// Clears the ready flag before doing anything, so a failed Init, even one that repeats an earlier
// good one, makes BeginRender and SetTextureProjection refuse to run. A failure of the render
// target returns false without a log line; the other two failures do write one.
bool CCaustic::Init(float brightStart, uint32_t width, uint32_t height, float brightStep)
{
    m_bInitialised = false;
    m_pDevice = m_Manager.GetDevice();
    if (FAILED(m_Target.Init(m_pDevice, false, width, height, false)))
        return false;
    if (!LoadVertexShader())
    {
        LogPrint(GlobalLog, "FAILED to load caustic vertex shader\n");
        return false;
    }
    if (FAILED(CreateBrightnessTexture(brightStart, brightStep)))
    {
        LogPrint(GlobalLog, "FAILED to create caustic texture\n");
        return false;
    }
    m_bInitialised = true;
    return true;
}

// Needs the device that Init took; without it nothing is loaded.
bool CCaustic::LoadVertexShader()
{
    if (!m_pDevice)
        return false;
    m_pVertexShader.Reset();
    m_pVertexDeclaration.Reset();

    // A shader file in the working folder is a tuning aid: one that does not work gives way to the
    // program's own, with a line that says why.
    ComRef<ID3DXBuffer> fileCode;
    // The file is used only if it assembles and the device accepts it. Any other result from the
    // file falls through to the shader of the same name built into the executable's resources.
    if (AssembleShaderFile(kShaderName, EShaderStage::Vertex, fileCode) == EShaderFile::Assembled)
    {
        if (CreateShaderObjects(*fileCode.Get()))
            return true;
        LogShaderFileRefusal(kShaderName, "the device refuses the assembled shader");
    }

    ComRef<ID3DXBuffer> code;
    ComRef<ID3DXBuffer> errors;
    const HRESULT assembled =
        D3DXAssembleShaderFromResourceA(GetModuleHandleA(nullptr), kShaderName, nullptr, nullptr, 0, &code, &errors);
    // A failed resource assembly logs the name and the assembler's messages, and leaves both
    // shader objects empty.
    if (FAILED(assembled) || !code)
    {
        LogPrint(GlobalLog, "FAILED to load caustic vertex shader %s\n", kShaderName);
        LogPrint(GlobalLog, "%s\n", ShaderMessageText(errors.Get()).c_str());
        return false;
    }
    return CreateShaderObjects(*code.Get());
}

// Both objects are reset first, so nothing from an earlier attempt survives. The result is true
// only when the shader and the declaration are both created.
bool CCaustic::CreateShaderObjects(ID3DXBuffer& code)
{
    m_pVertexShader.Reset();
    m_pVertexDeclaration.Reset();
    return SUCCEEDED(m_pDevice->CreateVertexShader(static_cast<const DWORD*>(code.GetBufferPointer()), &m_pVertexShader)) &&
           SUCCEEDED(m_pDevice->CreateVertexDeclaration(kCausticVertexElements, &m_pVertexDeclaration));
}

HRESULT CCaustic::CreateBrightnessTexture(float start, float step)
{
    m_pBrightnessTexture.Reset();
    // A level count of 0 asks D3DX for the full mip chain of the square texture.
    const HRESULT created = D3DXCreateTexture(m_pDevice, kBrightnessTextureSize, kBrightnessTextureSize, 0, 0,
                                              D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &m_pBrightnessTexture);
    if (FAILED(created))
        return created;
    // The texel writer wraps values above 1, which would turn the brightest levels dark.
    const TexelGenerator grey = [start, step](D3DXVECTOR3& colour, uint32_t level, uint32_t, uint32_t) {
        // The grey depends only on the level argument. For example, start 0.2 and step 0.1 give
        // 0.5 at level 3, and step 0.5 would give 1.7 there, which is clamped to 1.
        const float g = std::clamp(float(level) * step + start, 0.0f, 1.0f);
        colour = D3DXVECTOR3(g, g, g);
    };
    GenerateTextureTexels(m_pBrightnessTexture.Get(), grey);
    return created;
}

// Fails with E_FAIL before Init has succeeded, and passes on any failure from the target. On
// success the target stays bound until EndRender.
HRESULT CCaustic::BeginRender(const D3DXVECTOR3& centre, const D3DXVECTOR3& lightDirection)
{
    if (!m_bInitialised)
        return E_FAIL;
    const HRESULT begun = m_Target.BeginRender();
    if (FAILED(begun))
        return begun;
    m_pDevice->SetVertexShader(m_pVertexShader.Get());
    m_pDevice->SetVertexDeclaration(m_pVertexDeclaration.Get());

    // A zero z scale flattens depth. The caustic is therefore a parallel projection,
    // m_fProjectionWidth by m_fProjectionHeight, with no perspective.
    D3DXMatrixScaling(&m_Projection, m_fProjectionWidth, m_fProjectionHeight, 0.0f);
    const D3DXVECTOR3 eye = centre - kEyeDistance * lightDirection;
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&m_View, &eye, &centre, &up);
    // Uses m_View and m_Projection, so it must come after both are built just above.
    SetShaderConstants(lightDirection);

    // The brightness greys feed stage 0 while the water is drawn into the target.
    m_pDevice->SetTexture(0, m_pBrightnessTexture.Get());
    return begun;
}

void CCaustic::SetShaderConstants(const D3DXVECTOR3& lightDirection) const
{
    // The water grid is in world space: the world and the normal transform are the identity.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXMATRIX normalTransform;
    // The inverse of the identity is the identity, so both of these matrices reach the shader
    // unchanged.
    D3DXMatrixInverse(&normalTransform, nullptr, &identity);
    const D3DXMATRIX viewProjection = Transposed(m_View * m_Projection);
    // The shader reads bottom height and refraction from x and y of c8. The light direction goes
    // into c9 with w set to 0.
    const float refraction[4] = {m_fBottomHeight, m_fRefraction, 0.0f, 0.0f};
    const float light[4] = {lightDirection.x, lightDirection.y, lightDirection.z, 0.0f};
    const float normalScale[4] = {m_fNormalScale, m_fNormalScale, 1.0f, 1.0f};
    // A fixed colour scale of 0.5 in c14.x. The normal scale is applied to x and y of c15, while z
    // and w stay at 1.
    const float colourScale[4] = {0.5f, 0.0f, 0.0f, 0.0f};

    m_pDevice->SetVertexShaderConstantF(kWorldRegister, Transposed(identity), 4);
    m_pDevice->SetVertexShaderConstantF(kViewProjectionRegister, viewProjection, 4);
    m_pDevice->SetVertexShaderConstantF(kRefractionRegister, refraction, 1);
    m_pDevice->SetVertexShaderConstantF(kLightRegister, light, 1);
    m_pDevice->SetVertexShaderConstantF(kNormalTransformRegister, Transposed(normalTransform), 4);
    m_pDevice->SetVertexShaderConstantF(kNormalScaleRegister, normalScale, 1);
    m_pDevice->SetVertexShaderConstantF(kColourScaleRegister, colourScale, 1);
}

// Ends the target's pass; the drawn caustic is then what GetTexture returns.
HRESULT CCaustic::EndRender()
{
    return m_Target.EndRender();
}

IDirect3DTexture9* CCaustic::GetTexture()
{
    return m_Target.GetTexture();
}

// Takes effect only at the next BeginRender, which builds m_Projection from these sizes.
void CCaustic::SetProjectionSize(float width, float height)
{
    m_fProjectionWidth = width;
    m_fProjectionHeight = height;
}

// Does nothing before Init has succeeded or without a camera. A null map is allowed: stage 1 then
// gets coordinate set 0, no transform and wrap addressing.
void CCaustic::SetTextureProjection(const Camera* camera, Map* map)
{
    if (!m_bInitialised || !camera)
        return;
    // Looked up before any state is set; may be null.
    IDirect3DBaseTexture9* const mapTexture = FrameTexture(map);

    D3DXMATRIX cameraToWorld;
    D3DXMatrixInverse(&cameraToWorld, nullptr, &camera->GetViewMatrix());
    D3DXMATRIX toTexture;
    D3DXMATRIX scaling;
    D3DXMATRIX translation;
    D3DXMatrixScaling(&scaling, 0.5f, -0.5f, 0.0f);
    D3DXMatrixTranslation(&translation, 0.5f, 0.5f, 0.0f);
    // Takes camera-space positions, as stage 0 generates them, back to world space, through the
    // caustic view and projection, and then into texture space. The last two steps map projected
    // (x, y) to (0.5x + 0.5, 0.5 - 0.5y): (-1, -1) becomes (0, 1), (0, 0) becomes (0.5, 0.5) and
    // (1, 1) becomes (1, 0).
    toTexture = cameraToWorld * m_View * m_Projection * scaling * translation;
    CDeviceManager& manager = m_Manager;
    manager.SetTransform(D3DTS_TEXTURE0, &toTexture);

    // The fixed table runs first. The stage 1 coordinate index, transform flags and addressing
    // below depend on the object's own map.
    for (const StageState& s : kProjectionStages)
        manager.SetTextureStageState(s.stage, s.type, s.value);
    for (const SamplerState& s : kProjectionSamplers)
        manager.SetSamplerState(s.sampler, s.type, s.value);
    manager.SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, map ? map->GetTexCoordIndex() : 0);
    manager.SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, map ? map->GetTransformFlags() : DWORD(D3DTTFF_DISABLE));
    manager.SetSamplerState(1, D3DSAMP_ADDRESSU, map ? map->GetAddressU() : DWORD(D3DTADDRESS_WRAP));
    manager.SetSamplerState(1, D3DSAMP_ADDRESSV, map ? map->GetAddressV() : DWORD(D3DTADDRESS_WRAP));

    // Stage 0 samples the caustic drawn between BeginRender and EndRender; stage 1 samples the map
    // frame found above.
    m_pDevice->SetTexture(0, GetTexture());
    m_pDevice->SetTexture(1, mapTexture);
    m_pDevice->SetPixelShader(nullptr);

    // With the blend this table sets, the output is source times destination twice. A texel of
    // neutral grey, 0.5, leaves the scene colour as it was, and fog fades toward that same grey,
    // so fogged areas show no caustic.
    for (const RenderState& s : kProjectionBlend)
        manager.SetRenderState(s.state, s.value);
}
