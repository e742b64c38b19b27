/*
 * Free Direct3D 9 helpers for scene setup. They fill fixed-function material and light structures,
 * and load textures and vertex shaders from files after the engine's own file checks. They also
 * edit texel data in place and derive view and rotation transforms for cube maps, a cursor arcball
 * and frustum tests. No state is shared between them; results come back as HRESULTs or matrices,
 * and a loaded texture is also handed to the resource manager singleton.
 */
#include "Engine/Scene/Camera/DXSceneUtil.h"

#include "Engine/Graphics/DdsImageCheck.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Graphics/ShaderFile.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Culling/FrustumPlanes.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/FloatMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace
{
// One cube-map face's look direction and up vector, for a camera at the origin.
struct SCubeFaceView
{
    D3DXVECTOR3 Look;
    D3DXVECTOR3 Up;
};

// Indexed by face in the order +X, −X, +Y, −Y, +Z, −Z, which matches D3DCUBEMAP_FACES; the ±Y
// faces use a Z up vector because a Y up would be parallel to their look direction.
const SCubeFaceView kCubeFaceViews[] = {
    {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
    {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
};

// The key in the texel layout of the format; false for a format without a colour key form.
bool ConvertColorKey(D3DFORMAT format, D3DCOLOR key, uint32_t& texel)
{
    const uint32_t red = (key >> 16) & 0xFF;
    const uint32_t green = (key >> 8) & 0xFF;
    const uint32_t blue = key & 0xFF;
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
        // The 32-bit form uses the key unchanged, alpha included, so a texel only matches when its
        // alpha equals the key's as well.
        texel = key;
        return true;
    case D3DFMT_A1R5G5B5:
        // The alpha bit is forced on and each channel keeps its top five bits: key 0xFFFF00FF
        // gives 0x8000 | 31<<10 | 0<<5 | 31 = 0xFC1F.
        texel = 0x8000 | (red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3);
        return true;
    case D3DFMT_A4R4G4B4:
        // The alpha nibble is forced to 0xF and each channel keeps its top four bits, so the same
        // key gives 0xF000 | 0xF<<8 | 0 | 0xF = 0xFF0F.
        texel = 0xF000 | (red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4);
        return true;
    default:
        return false;
    }
}

// Texel is the storage type of one texel. Rows are stepped by the locked pitch, which may exceed
// Width times the texel size, and every texel equal to the key becomes zero, which is fully
// transparent black.
template <typename Texel>
void ClearKeyedTexels(const D3DLOCKED_RECT& locked, const D3DSURFACE_DESC& desc, Texel key)
{
    for (uint32_t y = 0; y < desc.Height; ++y)
    {
        Texel* row = reinterpret_cast<Texel*>(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch);
        std::replace(row, row + desc.Width, key, Texel(0));
    }
}
}  // namespace

namespace DXUtil
{
// Zeroing first leaves Specular, Emissive and Power at 0; Ambient is a copy of Diffuse.
void InitMaterial(D3DMATERIAL9& material, float red, float green, float blue, float alpha)
{
    material = D3DMATERIAL9{};
    material.Diffuse = D3DCOLORVALUE{red, green, blue, alpha};
    material.Ambient = material.Diffuse;
}

// Direction is the normalised position, so (0, 3, 4) gives (0, 0.6, 0.8). The struct is zeroed
// first, so attenuation and spot fields are 0.
void InitLight(D3DLIGHT9& light, D3DLIGHTTYPE type, float x, float y, float z)
{
    light = D3DLIGHT9{};
    light.Type = type;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    light.Position = D3DVECTOR{x, y, z};
    const D3DXVECTOR3 position(x, y, z);
    D3DXVec3Normalize(reinterpret_cast<D3DXVECTOR3*>(&light.Direction), &position);
    light.Range = 1000.0f;
}

HRESULT CreateTextureFromFile(IDirect3DDevice9* device, const char* fileName, IDirect3DTexture9** texture,
                              D3DFORMAT format)
{
    // A null name, or one refused by AcceptDdsFile, returns D3DXERR_INVALIDDATA without reaching
    // D3DX.
    if (!fileName || !AcceptDdsFile(fileName))
        return D3DXERR_INVALIDDATA;
    // D3DX_DEFAULT keeps the file's size and builds a full mip chain; the managed pool lets the
    // runtime restore the texture after a device reset.
    const HRESULT hr = D3DXCreateTextureFromFileExA(device, fileName, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                    format, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE,
                                                    D3DX_FILTER_TRIANGLE, 0, nullptr, nullptr, texture);
    // Only an exact S_OK registers the texture, so any other success code returns without
    // registering it.
    if (hr == S_OK)
        CResourceManager::GetInstance()->AddTexture(*texture);
    return hr;
}

HRESULT SetColorKey(IDirect3DTexture9* texture, D3DCOLOR colorKey)
{
    D3DSURFACE_DESC desc{};
    if (!texture || FAILED(texture->GetLevelDesc(0, &desc)))
        return E_FAIL;
    uint32_t key = 0;
    // A format with no key form returns E_FAIL before any lock, leaving the texels untouched.
    if (!ConvertColorKey(desc.Format, colorKey, key))
        return E_FAIL;
    D3DLOCKED_RECT locked{};
    // Only mip level 0 is locked and edited; lower levels keep their keyed texels.
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0)))
        return E_FAIL;
    // The key was built in the format's own layout, so the 16-bit cast drops only zero upper bits.
    if (desc.Format == D3DFMT_A8R8G8B8)
        ClearKeyedTexels<uint32_t>(locked, desc, key);
    else
        ClearKeyedTexels<uint16_t>(locked, desc, static_cast<uint16_t>(key));
    texture->UnlockRect(0);
    return S_OK;
}

HRESULT CreateVertexShaderFromFile(IDirect3DDevice9* device, const char* fileName, IDirect3DVertexShader9** shader)
{
    ComRef<ID3DXBuffer> code;
    // Missing and Refused map to distinct HRESULTs; any other result passes the assembled code to
    // the device.
    const EShaderFile file = AssembleShaderFile(fileName, EShaderStage::Vertex, code);
    if (file == EShaderFile::Missing)
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if (file == EShaderFile::Refused)
        return D3DXERR_INVALIDDATA;
    return device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), shader);
}

D3DXMATRIX* GetCubeMapViewMatrix(D3DXMATRIX* matrix, DWORD face)
{
    // An out-of-range face gives the identity matrix rather than reading past the table.
    if (face >= std::size(kCubeFaceViews))
        return D3DXMatrixIdentity(matrix);
    const D3DXVECTOR3 eye(0, 0, 0);
    return D3DXMatrixLookAtLH(matrix, &eye, &kCubeFaceViews[face].Look, &kCubeFaceViews[face].Up);
}

D3DXQUATERNION GetRotationFromCursor(HWND window, float radius)
{
    POINT cursor{};
    RECT client{};
    GetCursorPos(&cursor);
    ScreenToClient(window, &cursor);
    GetClientRect(window, &client);
    // The cursor is mapped to [-1, 1] across the client area, with y growing downward; a cursor
    // outside the client area gives values beyond that range.
    const float sx = 2.0f * cursor.x / (client.right - client.left) - 1.0f;
    const float sy = 2.0f * cursor.y / (client.bottom - client.top) - 1.0f;
    // The exact centre returns the identity rotation, avoiding a zero-length axis below.
    if (sx == 0.0f && sy == 0.0f)
        return D3DXQUATERNION(0, 0, 0, 1);

    const float d = SqrtF(sx * sx + sy * sy);
    // Inside radius/√2 the point lies on the sphere, and outside it on the sheet z = r²/(2d); both
    // give r/√2 at the boundary. With radius 0.8 and a cursor at the right edge (d = 1), z = 0.64
    // / 2 = 0.32.
    const float sz = d < radius * 0.7071067811865476f ? std::sqrt(radius * radius - d * d)
                                                       : radius * radius / (2.0f * d);
    const D3DXVECTOR3 point(sx, sy, sz);
    const D3DXVECTOR3 top(0, 0, radius);
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &point, &top);
    const D3DXVECTOR3 chord = top - point;
    // For two points on the sphere the chord is 2r·sin(θ/2), so 2·asin(chord / 2r) recovers the
    // angle θ between them; the clamp keeps asin in its domain for points on the outer sheet.
    const float t = std::clamp(D3DXVec3Length(&chord) / (2.0f * radius), -1.0f, 1.0f);
    D3DXQUATERNION rotation;
    D3DXQuaternionRotationAxis(&rotation, &axis, 2.0f * std::asin(t));
    return rotation;
}
}  // namespace DXUtil

namespace DXUtil
{
bool IsCubeCornerInFrustum(Camera& camera, const D3DXVECTOR3& centre, float half)
{
    // The planes are refreshed before testing, then the function returns true at the first of the
    // eight corners (centre ± half on each axis) that lies inside; faces and interior are not
    // tested.
    const FrustumPlanes& planes = camera.UpdateFrustumPlanes();
    for (const float sx : {-1.0f, 1.0f})
        for (const float sy : {-1.0f, 1.0f})
            for (const float sz : {-1.0f, 1.0f})
                if (IsPointInFrustum(planes, centre + D3DXVECTOR3(sx * half, sy * half, sz * half)))
                    return true;
    return false;
}
}  // namespace DXUtil
