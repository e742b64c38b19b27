// Pass::Apply on a real Direct3D 9 device: the states, textures, transforms, shaders and shader
// constants read back from the device are the pass's, and a quad drawn with it has the colour its
// pixel shader constant says.
#include "Engine/Effects/Pass.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/ComRef.h"
#include "TestDevice.h"

#include <d3dx9.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Vertex shader that multiplies each position by the 4x4 matrix in c0 to c3. The test uploads an
// identity matrix there, so the quad's corners go straight to clip space.
const char kVertexShader[] =
    "vs_2_0\n"
    "dcl_position v0\n"
    "m4x4 oPos, v0, c0\n";

// Pixel shader that outputs c0 as it is, so every drawn pixel has the colour held by the variable
// uploaded to pixel constant 0.
const char kPixelShader[] =
    "ps_2_0\n"
    "mov oC0, c0\n";

// Pixel shader that defines its own opaque red in c1 and ignores c0, so a red pixel shows that
// this variant was applied rather than kPixelShader.
const char kOtherPixelShader[] =
    "ps_2_0\n"
    "def c1, 1, 0, 0, 1\n"
    "mov oC0, c1\n";

// Fixture helpers report problems with EXPECT and return an empty ComRef, so each test checks its
// objects with ASSERT_TRUE before it goes on.
class PassOnDevice : public CTestDeviceFixture
{
protected:
    // The byte code of an assembled shader; the test fails when it does not assemble.
    ComRef<ID3DXBuffer> Assemble(const char* source)
    {
        ComRef<ID3DXBuffer> code;
        ComRef<ID3DXBuffer> errors;
        // An empty include, macro list and flags assemble the text as it is; code receives the
        // byte code and errors receives any assembler messages.
        const HRESULT hr = D3DXAssembleShader(source, static_cast<UINT>(strlen(source)), nullptr, nullptr, 0, &code, &errors);
        // On failure this prints the assembler's message text, or the shader source when no
        // message buffer came back; code then stays empty.
        EXPECT_TRUE(SUCCEEDED(hr)) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : source);
        return code;
    }

    // Pointer to a device member that creates a shader of type Shader from byte code. It lets one
    // MakeShader serve both CreatePixelShader and CreateVertexShader.
    template <typename Shader>
    using CreateShader = HRESULT (STDMETHODCALLTYPE IDirect3DDevice9::*)(const DWORD*, Shader**);

    template <typename Shader>
    ComRef<Shader> MakeShader(const char* source, CreateShader<Shader> create)
    {
        ComRef<Shader> shader;
        const ComRef<ID3DXBuffer> code = Assemble(source);
        // Creation is skipped when assembly gave no byte code, so the returned ComRef stays empty
        // and the caller's ASSERT_TRUE stops the test.
        if (code)
        {
            EXPECT_EQ(D3D_OK, (Device()->*create)(static_cast<const DWORD*>(code->GetBufferPointer()), &shader));
        }
        return shader;
    }

    ComRef<IDirect3DPixelShader9> MakePixelShader(const char* source)
    {
        return MakeShader(source, &IDirect3DDevice9::CreatePixelShader);
    }

    ComRef<IDirect3DVertexShader9> MakeVertexShader(const char* source)
    {
        return MakeShader(source, &IDirect3DDevice9::CreateVertexShader);
    }

    ComRef<IDirect3DVertexDeclaration9> MakePositionDeclaration()
    {
        // One stream 0 element: three floats at offset 0 used as POSITION. It matches dcl_position
        // v0 and the 12-byte corners of DrawQuad.
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
            D3DDECL_END(),
        };
        ComRef<IDirect3DVertexDeclaration9> declaration;
        EXPECT_EQ(D3D_OK, Device()->CreateVertexDeclaration(elements, &declaration));
        return declaration;
    }

    DWORD RenderState(D3DRENDERSTATETYPE state)
    {
        // If the getter does not write the output, this starting value is what comes back, so it
        // cannot equal any value the test expects.
        DWORD value = 0xDEADBEEF;
        Device()->GetRenderState(state, &value);
        return value;
    }

    DWORD TextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state)
    {
        DWORD value = 0xDEADBEEF;
        Device()->GetTextureStageState(stage, state, &value);
        return value;
    }

    // The texture bound to the stage (no reference kept).
    IDirect3DBaseTexture9* BoundTexture(DWORD stage)
    {
        // ComRef releases the reference GetTexture adds, so the returned pointer is used only to
        // compare addresses.
        ComRef<IDirect3DBaseTexture9> texture;
        Device()->GetTexture(stage, &texture);
        return texture.Get();
    }

    void DrawQuad()
    {
        // Triangle strip order (-1,-1), (-1,1), (1,-1), (1,1) gives two triangles covering the
        // whole clip-space square at depth 0.5. With an identity transform, every back-buffer
        // pixel takes the pixel shader's colour.
        const float corners[4][3] = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}};
        // The target is cleared to opaque black and the depth to 1 first, so an earlier draw
        // cannot leave its colour at the sampled pixel.
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        // ASSERT inside a void helper returns only from DrawQuad, not from the test, which then
        // goes on to read back the buffer.
        ASSERT_EQ(D3D_OK, Device()->BeginScene());
        // Stride sizeof(corners[0]) is 12 bytes, one FLOAT3 as the declaration describes.
        Device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, sizeof(corners[0]));
        Device()->EndScene();
    }
};

// Checks the bytes at shifts 0, 8 and 16 (blue, green and red) and ignores the top (alpha) byte.
// Each channel may differ by up to 2 to absorb float-to-8-bit rounding. For example, 0.5 × 255 =
// 127.5 may land on 0x7F or 0x80, and both pass against 0x80.
bool NearColour(uint32_t pixel, uint32_t expected)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > 2)
            return false;
    return true;
}
}  // namespace

TEST_F(PassOnDevice, TheDeviceHoldsWhatThePassApplied)
{
    ComRef<IDirect3DTexture9> texture;
    // A 4x4, single-level managed texture that is only bound and compared by address; neither
    // pixel shader samples it.
    ASSERT_EQ(D3D_OK, Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
    const ComRef<IDirect3DVertexShader9> vertexShader = MakeVertexShader(kVertexShader);
    const ComRef<IDirect3DVertexDeclaration9> declaration = MakePositionDeclaration();
    const ComRef<IDirect3DPixelShader9> pixelShader = MakePixelShader(kPixelShader);
    ASSERT_TRUE(vertexShader && declaration && pixelShader);

    const auto alphaRef = std::make_shared<EffectVariable>("AlphaRef", "Test");
    const auto diffuse = std::make_shared<EffectVariable>("Diffuse", "Test");
    const auto transform = std::make_shared<EffectVariable>("DiffuseTransformMatrix", "Test");
    const auto world = std::make_shared<EffectVariable>("WorldViewProjectionMatrix", "Test");
    const auto colour = std::make_shared<EffectVariable>("Colour", "Test");
    // ALPHAREF is added with value 0 but with this variable, so Apply sends the variable's 0x40
    // instead (checked below).
    alphaRef->SetDWORD(0x40);
    diffuse->SetTexture(texture.Get());
    D3DXMATRIX scale;
    // Scaling by 2 and 3 gives a matrix that differs from the identity the device holds by
    // default, so the read-back shows the pass's transform.
    D3DXMatrixScaling(&scale, 2, 3, 1);
    transform->SetMatrix(scale);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    world->SetMatrix(identity);
    // Expected pixel: 0.25 × 255 ≈ 0x40, 0.5 × 255 ≈ 0x80, 0.75 × 255 ≈ 0xBF, which is the
    // 0x4080BF checked after the draw.
    colour->SetVector(D3DXVECTOR4(0.25f, 0.5f, 0.75f, 1.0f));

    Pass pass;
    pass.AddRenderState(D3DRS_ZENABLE, D3DZB_FALSE, nullptr);
    pass.AddRenderState(D3DRS_CULLMODE, D3DCULL_NONE, nullptr);
    pass.AddRenderState(D3DRS_ALPHAREF, 0, alphaRef);
    pass.AddTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1, nullptr);
    pass.AddSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP, nullptr);
    pass.AddTexture(0, diffuse);
    pass.AddTransform(D3DTS_TEXTURE0, transform);
    // A Matrix constant of count 1 at register 0 fills four vector registers, c0 to c3, which is
    // why four are read back below.
    pass.AddVertexShaderConstant(0, ShaderConstantKind::Matrix, 1, world);
    pass.AddPixelShaderConstant(0, ShaderConstantKind::Float4, 1, colour);
    pass.AddVertexShader(vertexShader.Get(), declaration.Get(), 0, nullptr);
    pass.AddPixelShader(pixelShader.Get(), 0, nullptr);

    // A stage changed before: the pass resets its texture coordinates.
    CDeviceManager::GetInstance()->SetTextureStageState(3, D3DTSS_TEXCOORDINDEX, 1);
    // The state cache is saved before Apply, so PopStates at the end can bring back the states as
    // they were before the pass.
    CDeviceManager::GetInstance()->PushStates();
    pass.Apply();

    EXPECT_EQ(static_cast<DWORD>(D3DZB_FALSE), RenderState(D3DRS_ZENABLE));
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_NONE), RenderState(D3DRS_CULLMODE));
    EXPECT_EQ(0x40u, RenderState(D3DRS_ALPHAREF));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_SELECTARG1), TextureStageState(0, D3DTSS_COLOROP));
    // The pass sets only stage 0, so Apply switches off stage 1, both colour and alpha, to keep
    // later stages out of the result.
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), TextureStageState(1, D3DTSS_COLOROP));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), TextureStageState(1, D3DTSS_ALPHAOP));
    // The earlier index of 1 on stage 3 was reset to the stage's own number, 3.
    EXPECT_EQ(3u, TextureStageState(3, D3DTSS_TEXCOORDINDEX));
    DWORD address = 0;
    Device()->GetSamplerState(0, D3DSAMP_ADDRESSU, &address);
    EXPECT_EQ(static_cast<DWORD>(D3DTADDRESS_CLAMP), address);
    EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(texture.Get()), BoundTexture(0));
    // The stage after the pass's last one has its texture unbound.
    EXPECT_EQ(nullptr, BoundTexture(1));

    D3DXMATRIX deviceTransform;
    ASSERT_EQ(D3D_OK, Device()->GetTransform(D3DTS_TEXTURE0, &deviceTransform));
    // The matrix comparison is exact, so the transform must reach the device unchanged from the
    // variable.
    EXPECT_EQ(scale, deviceTransform);

    ComRef<IDirect3DVertexShader9> boundVertexShader;
    ComRef<IDirect3DPixelShader9> boundPixelShader;
    ComRef<IDirect3DVertexDeclaration9> boundDeclaration;
    Device()->GetVertexShader(&boundVertexShader);
    Device()->GetPixelShader(&boundPixelShader);
    Device()->GetVertexDeclaration(&boundDeclaration);
    EXPECT_EQ(vertexShader.Get(), boundVertexShader.Get());
    EXPECT_EQ(pixelShader.Get(), boundPixelShader.Get());
    EXPECT_EQ(declaration.Get(), boundDeclaration.Get());

    float vertexConstants[16] = {};
    float pixelConstant[4] = {};
    Device()->GetVertexShaderConstantF(0, vertexConstants, 4);
    Device()->GetPixelShaderConstantF(0, pixelConstant, 1);
    // All 16 floats of c0 to c3 are compared byte for byte with the identity the variable holds.
    EXPECT_EQ(0, memcmp(vertexConstants, &identity, sizeof(vertexConstants)));
    EXPECT_EQ(0, memcmp(pixelConstant, &colour->GetVector(), sizeof(pixelConstant)));

    DrawQuad();
    // ReadBackBuffer gives an empty image when it cannot read the target, and the ASSERT then
    // stops before Pixel is used.
    const CTestImage image = TestDevice().ReadBackBuffer();
    ASSERT_FALSE(image.IsEmpty());
    // On failure, the pixel read back is printed in hex for comparison with 0x4080BF.
    EXPECT_TRUE(NearColour(image.Pixel(128, 128), 0x4080BF)) << std::hex << image.Pixel(128, 128);

    // Popping restores the cached states; shaders and textures are the caller's to change.
    CDeviceManager::GetInstance()->PopStates();
    // Cull mode is back to CCW, the value the cache held at PushStates, even though the pass set
    // NONE.
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_CCW), RenderState(D3DRS_CULLMODE));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_MODULATE), TextureStageState(0, D3DTSS_COLOROP));
}

TEST_F(PassOnDevice, TheMatchVariableChoosesThePixelShader)
{
    const ComRef<IDirect3DVertexShader9> vertexShader = MakeVertexShader(kVertexShader);
    const ComRef<IDirect3DVertexDeclaration9> declaration = MakePositionDeclaration();
    const ComRef<IDirect3DPixelShader9> constantColour = MakePixelShader(kPixelShader);
    const ComRef<IDirect3DPixelShader9> red = MakePixelShader(kOtherPixelShader);
    ASSERT_TRUE(vertexShader && declaration && constantColour && red);

    const auto world = std::make_shared<EffectVariable>("WorldViewProjectionMatrix", "Test");
    const auto colour = std::make_shared<EffectVariable>("Colour", "Test");
    const auto choice = std::make_shared<EffectVariable>("Choice", "Test");
    colour->SetVector(D3DXVECTOR4(0, 1, 0, 1));

    Pass pass;
    pass.AddRenderState(D3DRS_ZENABLE, D3DZB_FALSE, nullptr);
    pass.AddRenderState(D3DRS_CULLMODE, D3DCULL_NONE, nullptr);
    pass.AddVertexShaderConstant(0, ShaderConstantKind::Matrix, 1, world);
    pass.AddPixelShaderConstant(0, ShaderConstantKind::Float4, 1, colour);
    pass.AddVertexShader(vertexShader.Get(), declaration.Get(), 0, nullptr);
    // Two pixel-shader variants keyed on the choice variable: value 0 selects the constant-colour
    // shader and value 1 selects the red one.
    pass.AddPixelShader(constantColour.Get(), 0, choice);
    pass.AddPixelShader(red.Get(), 1, choice);

    // With choice at 1, Apply binds the red shader, so the pixel reads 0xFF0000.
    choice->SetDWORD(1);
    pass.Apply();
    DrawQuad();
    EXPECT_TRUE(NearColour(TestDevice().ReadBackBuffer().Pixel(100, 100), 0xFF0000));

    // With choice at 0, the constant-colour shader outputs c0 = (0, 1, 0, 1), which is green,
    // 0x00FF00.
    choice->SetDWORD(0);
    pass.Apply();
    DrawQuad();
    EXPECT_TRUE(NearColour(TestDevice().ReadBackBuffer().Pixel(100, 100), 0x00FF00));
}
