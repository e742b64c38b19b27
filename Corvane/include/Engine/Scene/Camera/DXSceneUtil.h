// The second Direct3D utility unit beside DXUtil.h: initialisers for Direct3D materials and lights,
// a texture and a vertex shader from files, a colour key on a texture, the view matrix of a cube-map
// face and a virtual trackball rotation from the cursor. The mouse arc ball and the look-at camera
// of the same unit are ArcBall.h and ViewCamera.h.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

class Camera;

namespace DXUtil
{
// Everything 0, then diffuse = ambient = the colour.
void InitMaterial(D3DMATERIAL9& material, float red, float green, float blue, float alpha);
// Everything 0, then the type, white diffuse, the position, the position normalised as direction,
// range 1000.
void InitLight(D3DLIGHT9& light, D3DLIGHTTYPE type, float x, float y, float z);
// A managed texture of the file's size with a full mip chain, registered with the resource manager.
HRESULT CreateTextureFromFile(IDirect3DDevice9* device, const char* fileName, IDirect3DTexture9** texture,
                              D3DFORMAT format);
// Texels of level 0 equal to the key become 0 (transparent black). A8R8G8B8, A1R5G5B5 and A4R4G4B4
// only; E_FAIL for any other format or a level that cannot be locked.
HRESULT SetColorKey(IDirect3DTexture9* texture, D3DCOLOR colorKey);
// Through the one shader-file loader (ShaderFile.h): a file it refuses is logged and gives
// D3DXERR_INVALIDDATA, a missing one the not-found error, and neither reaches the device.
HRESULT CreateVertexShaderFromFile(IDirect3DDevice9* device, const char* fileName, IDirect3DVertexShader9** shader);
// Left-handed view from the origin toward the face (D3DCUBEMAP_FACES order). Other face numbers
// give the identity.
D3DXMATRIX* GetCubeMapViewMatrix(D3DXMATRIX* matrix, DWORD face);
// The rotation that dragging from the window centre to the cursor gives on a trackball of the radius.
D3DXQUATERNION GetRotationFromCursor(HWND window, float radius);
// Whether any corner of the cube (centre, half edge) lies in the camera's frustum, with the
// camera's own planes brought up to date from its view and projection.
bool IsCubeCornerInFrustum(Camera& camera, const D3DXVECTOR3& centre, float half);
}  // namespace DXUtil
