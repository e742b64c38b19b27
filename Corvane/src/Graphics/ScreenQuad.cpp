// The screen quad of DXUtil::DrwaRect and the device gamma ramp.
#include "Engine/Graphics/DXUtilHelpers.h"

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ScreenDrawStates.h"
#include "Engine/Utils/Singleton.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;
constexpr UINT kQuadStride = 24;
// The texture as it is: the quad's vertices carry no colour.
constexpr SScreenDrawStates kQuadStates = {EScreenColour::kTexture, false, false, D3DTEXF_NONE};

// Made at the first draw and kept as a singleton; after a device loss the pools put the same data
// into new Direct3D buffers.
struct QuadBuffers : singleton<QuadBuffers>
{
    QuadBuffers()
        : vertices(CBufferManager<IDirect3DVertexBuffer9*>::GetInstance()->Allocate(
              96, kQuadFvf, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, true, "DXUtil::DrwaRect")),
          indices(CBufferManager<IDirect3DIndexBuffer9*>::GetInstance()->Allocate(
              12, D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true, "DXUtil::DrwaRect"))
    {
        const uint16_t order[6] = {0, 1, 2, 2, 1, 3};
        std::memcpy(indices->GetData(true), order, sizeof(order));
    }

    const std::shared_ptr<CManagedVertexBuffer> vertices;
    const std::shared_ptr<CManagedIndexBuffer> indices;
};

// The device's ramp as the first call found it, kept for the process.
struct KeptGammaRamp : singleton<KeptGammaRamp>
{
    bool read = false;
    // As the device gave it, and as the curves work on it.
    D3DGAMMARAMP original = {};
    D3DGAMMARAMP ramp = {};
};
} // namespace

namespace DXUtil
{
void DrwaRect(IDirect3DDevice9* device, int width, int height, IDirect3DBaseTexture9* texture,
              IDirect3DPixelShader9* pixelShader)
{
    if (!device)
        return;
    const QuadBuffers* const buffers = QuadBuffers::GetInstance();
    if (!buffers)
        return;
    const QuadBuffers& quad = *buffers;
    const float w = float(width) - 0.5f;
    const float h = float(height) - 0.5f;
    const float corners[4][6] = {{-0.5f, -0.5f, 0, 1, 0, 0}, {w, -0.5f, 0, 1, 1, 0}, {-0.5f, h, 0, 1, 0, 1},
                                 {w, h, 0, 1, 1, 1}};
    std::memcpy(quad.vertices->GetData(true), corners, sizeof(corners));
    quad.vertices->Upload();
    quad.indices->Upload();
    IDirect3DVertexBuffer9* vertexBuffer = quad.vertices->GetBuffer();
    IDirect3DIndexBuffer9* indexBuffer = quad.indices->GetBuffer();
    if (!vertexBuffer || !indexBuffer)
        return;

    device->SetStreamSource(0, vertexBuffer, quad.vertices->GetOffset(), kQuadStride);
    device->SetIndices(indexBuffer);
    device->SetFVF(kQuadFvf);
    ApplyScreenDrawStates(*CDeviceManager::GetInstance(), device, texture, kQuadStates);
    if (pixelShader)
        device->SetPixelShader(pixelShader);

    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
}

void ApplyGammaRamp(IDirect3DDevice9* device, GammaCurve curve, double parameter)
{
    KeptGammaRamp* const keptRamp = KeptGammaRamp::GetInstance();
    if (!device || !curve || !keptRamp)
        return;
    KeptGammaRamp& kept = *keptRamp;
    if (!kept.read)
    {
        device->GetGammaRamp(0, &kept.original);
        kept.ramp = kept.original;
        // The low byte moves into the high byte, kept to 16 bits.
        for (WORD* channel : {kept.ramp.red, kept.ramp.green, kept.ramp.blue})
            for (int i = 0; i < 256; ++i)
                channel[i] = WORD(channel[i] << 8);
        kept.read = true;
    }
    D3DGAMMARAMP ramp = kept.ramp;
    for (WORD* channel : {ramp.red, ramp.green, ramp.blue})
        for (int i = 2; i < 256; ++i)
            channel[i] = WORD(curve(channel[i], parameter));
    device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
}

void RestoreGammaRamp(IDirect3DDevice9* device)
{
    KeptGammaRamp* const keptRamp = KeptGammaRamp::GetInstance();
    if (!device || !keptRamp || !keptRamp->read)
        return;
    device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &keptRamp->original);
    // The next change starts from the device's own ramp again.
    keptRamp->read = false;
}

int GammaLinear(uint16_t entry, double parameter)
{
    return int(entry * parameter);
}

int GammaPower(uint16_t entry, double parameter)
{
    return int(std::pow(entry * (1.0 / 65535), 1.0 / parameter) * 65535);
}

D3DXVECTOR3 ProjectToScreen(const D3DXVECTOR3& point)
{
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    D3DVIEWPORT9 viewport = {};
    if (IDirect3DDevice9* device = manager.GetDevice())
        device->GetViewport(&viewport);
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, static_cast<const D3DXMATRIX*>(manager.GetTransform(D3DTS_VIEW)),
                       static_cast<const D3DXMATRIX*>(manager.GetTransform(D3DTS_PROJECTION)));
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &point, &viewProjection);
    return D3DXVECTOR3((clip.x / clip.w * 0.5f + 0.5f) * float(viewport.Width),
                       (0.5f - clip.y / clip.w * 0.5f) * float(viewport.Height), clip.z);
}
} // namespace DXUtil
