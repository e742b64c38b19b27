/*
 * Makes a material whose device record is all zero, and draws a texture as a screen rectangle
 * placed by tuning parameters under a name prefix. Enable is read first, and a zero value returns
 * before X, Y, Width, Height and Alpha are registered with their defaults. Once enabled, those
 * five are read even when the texture is null, so they exist for editing before anything can be
 * drawn.
 */
#include "Engine/Scene/Graph/SceneHelpers.h"

#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DXUtil.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Tuning/TuningControl.h"

#include <iterator>

namespace
{
struct SOverlayParameter
{
    const char* pName;
    float fDefault;
};

constexpr SOverlayParameter kOverlayParameters[] = {
    {"X", 200.0f}, {"Y", 10.0f}, {"Width", 300.0f}, {"Height", 300.0f}, {"Alpha", 255.0f},
};
}  // namespace

std::unique_ptr<Material> CreateDefaultMaterial()
{
    std::unique_ptr<Material> material = std::make_unique<Material>();
    material->GetDeviceMaterial() = D3DMATERIAL9{};
    return material;
}

void DrawOverlayElement(TuningControl& tuning, IDirect3DTexture9* texture, const std::string& name)
{
    // "Debug.Shadow" and "Debug.Shadow." both give the prefix "Debug.Shadow."; an empty name gives
    // ".".
    const std::string prefix = !name.empty() && name.back() == '.' ? name : name + ".";
    if (*tuning.GetValuePointer(prefix + "Enable") == 0.0f)
        return;
    int values[std::size(kOverlayParameters)];
    // Values are truncated toward zero, so an X of 10.7 places the rectangle at 10.
    for (size_t i = 0; i < std::size(kOverlayParameters); ++i)
        values[i] = static_cast<int>(
            *tuning.GetValuePointerWithDefault(prefix + kOverlayParameters[i].pName, kOverlayParameters[i].fDefault));
    if (!texture)
        return;
    ComRef<IDirect3DDevice9> device;
    if (FAILED(texture->GetDevice(&device)) || !device)
        return;
    const int x = values[0];
    const int y = values[1];
    // With the defaults the rectangle runs from (200, 10) to (500, 310).
    const RECT rect{x, y, x + values[2], y + values[3]};
    // The Alpha parameter, 255 by default, is passed as the constant alpha.
    DXUtil::DrawTexturedRect(device.Get(), rect, texture, static_cast<DWORD>(values[4]), D3DBLEND_SRCALPHA,
                             D3DBLEND_INVSRCALPHA, true, 0xFFFFFFFF);
}
