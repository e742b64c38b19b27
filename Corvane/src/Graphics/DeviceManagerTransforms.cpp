// Transforms, lights and clip plane 0 of the device manager.
#include "Engine/Graphics/DeviceManager.h"

#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"

#include <cfloat>
#include <cmath>

namespace
{
// The internal-error lines of the transforms, lights and clip plane: fixed numbers, so that a log read next
// to older logs keeps meaning the same check.
enum EDeviceManagerTransformsErrorLine : unsigned
{
    // The codes are fixed per check, so keep each one stable when the code around it moves; only
    // SetTransform, LightEnable, SetLight, GetLight, IsLightEnabled and SetClipPlane log through
    // them.
    kTransformsLineSetTransform = 58,
    kTransformsLineLightEnable = 87,
    kTransformsLineSetLight = 106,
    kTransformsLineGetLight = 119,
    kTransformsLineIsLightEnabled = 130,
    kTransformsLineSetClipPlane = 140,
};

// Every rejected call in this file logs through here before it returns, so a log entry names the
// check by the file path and its fixed code.
void LogTransformsError(EDeviceManagerTransformsErrorLine line)
{
    LogInternalError("Corvane\\src\\Graphics\\DeviceManagerTransforms", line);
}

// FLT_EPSILON, about 1.19e-7, does two jobs: it is the smallest depth bias that is applied, and
// the step below which a new bias counts as unchanged.
constexpr float kEpsilon = FLT_EPSILON;

// The slot of each transform the system keeps; every other type shares the last slot.
struct STransformSlot
{
    D3DTRANSFORMSTATETYPE eType;
    uint32_t uSlot;
};
// GetTransformSlot scans this table in order, so each type must appear once. Slots 0 to 13 are
// taken here and 14 is shared, so m_Transforms must hold at least 15 matrices.
constexpr STransformSlot kTransformSlots[] = {
    {D3DTS_VIEW, 0},        {D3DTS_PROJECTION, 1},  {D3DTS_TEXTURE0, 2},    {D3DTS_TEXTURE1, 3},
    {D3DTS_TEXTURE2, 4},    {D3DTS_TEXTURE3, 5},    {D3DTS_TEXTURE4, 6},    {D3DTS_TEXTURE5, 7},
    {D3DTS_TEXTURE6, 8},    {D3DTS_TEXTURE7, 9},    {D3DTS_WORLDMATRIX(0), 10}, {D3DTS_WORLDMATRIX(1), 11},
    {D3DTS_WORLDMATRIX(2), 12}, {D3DTS_WORLDMATRIX(3), 13},
};
constexpr uint32_t kSharedTransformSlot = 14;

// The projection with its near plane pushed out by the bias, keeping far plane, field of view and
// aspect; it assumes the left-handed perspective form of D3DXMatrixPerspectiveFovLH.
D3DXMATRIX BiasProjection(const D3DMATRIX& m, float bias)
{
    // Recovers the planes from _33 = zf/(zf-zn) and _43 = -zn*zf/(zf-zn). With zn 1 and zf 1000,
    // _33 ≈ 1.001001 and _43 ≈ -1.001001, so zf = -1.001001 / -0.001001 = 1000 and zn = (1 -
    // 1/1.001001) * 1000 = 1.
    const float zf = m._43 / (1.0f - m._33);
    const float zn = (1.0f - 1.0f / m._33) * zf;
    // _22 is cot(fov/2) and _11 is _22/aspect, so field of view and aspect come back as they were
    // first given.
    const float fov = 2.0f * std::atan(1.0f / m._22);
    const float aspect = m._22 / m._11;
    D3DXMATRIX biased;
    // A bias of 0.01 moves the near plane from 1 to 1.01 and leaves the far plane at 1000.
    D3DXMatrixPerspectiveFovLH(&biased, fov, aspect, zn * (1.0f + bias), zf);
    return biased;
}
}

// Any type not listed, such as D3DTS_WORLDMATRIX(4) or higher, gets slot 14, so all of those types
// overwrite one another in the cache.
uint32_t CDeviceManager::GetTransformSlot(D3DTRANSFORMSTATETYPE type)
{
    for (const STransformSlot& slot : kTransformSlots)
        if (slot.eType == type)
            return slot.uSlot;
    return kSharedTransformSlot;
}

// Points into the cache. The matrix is the last one set for the slot, as the caller gave it,
// before any depth bias.
const D3DMATRIX* CDeviceManager::GetTransform(D3DTRANSFORMSTATETYPE type) const
{
    return &m_Transforms[GetTransformSlot(type)];
}

HRESULT CDeviceManager::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* pMatrix)
{
    if (!pMatrix || !m_pDevice)
    {
        LogTransformsError(kTransformsLineSetTransform);
        return E_FAIL;
    }
    // Nothing is stored when the call is rejected above, so the cache only holds matrices that
    // were also passed to the device.
    D3DMATRIX& slot = m_Transforms[GetTransformSlot(type)];
    // The slot keeps the unbiased matrix, so SetDepthBias can build a new biased one from it
    // later.
    slot = *pMatrix;
    // The clip-space plane is built from view times projection. Only these two types make
    // TransformClipPlane redo its work; world matrices do not.
    if (type == D3DTS_VIEW || type == D3DTS_PROJECTION)
        m_bClipDirty = true;

    // A bias is applied only when it is above FLT_EPSILON, so a zero or negative bias sends the
    // matrix unchanged. The _33 check keeps BiasProjection's 1/_33 from dividing by zero.
    if (type == D3DTS_PROJECTION && m_fDepthBias > kEpsilon && std::fabs(slot._33) > kEpsilon)
    {
        const D3DXMATRIX biased = BiasProjection(slot, m_fDepthBias);
        return m_pDevice->SetTransform(type, &biased);
    }
    return m_pDevice->SetTransform(type, &slot);
}

void CDeviceManager::SetDepthBias(float bias)
{
    // A bias within FLT_EPSILON of the current one changes nothing and makes no device call.
    if (std::fabs(m_fDepthBias - bias) <= kEpsilon)
        return;
    m_fDepthBias = bias;
    // Sending the cached projection through SetTransform again is what applies the new bias to the
    // device.
    const D3DMATRIX projection = *GetTransform(D3DTS_PROJECTION);
    SetTransform(D3DTS_PROJECTION, &projection);
}

HRESULT CDeviceManager::LightEnable(DWORD index, BOOL enable)
{
    if (index >= kLightCount || !m_pDevice)
    {
        LogTransformsError(kTransformsLineLightEnable);
        return E_FAIL;
    }
    SLightEntry& entry = m_Lights[index];
    // Any nonzero BOOL becomes TRUE so that the cached value can be compared. For example,
    // enabling with 5 after TRUE makes no call.
    const BOOL flag = enable ? TRUE : FALSE;
    // An unchanged flag returns without calling the device. A change made directly on the device
    // is therefore never seen here.
    if (entry.bEnabled == flag)
        return S_OK;
    const HRESULT hr = m_pDevice->LightEnable(index, flag);
    if (FAILED(hr))
        return hr;
    // Cache and count change only after the device accepts, and the count moves only on a real
    // change. It therefore stays equal to the number of entries with bEnabled set.
    entry.bEnabled = flag;
    m_iEnabledLightCount += flag ? 1 : -1;
    return hr;
}

HRESULT CDeviceManager::SetLight(DWORD index, const D3DLIGHT9* pLight)
{
    if (index >= kLightCount || !pLight || !m_pDevice)
    {
        LogTransformsError(kTransformsLineSetLight);
        return E_FAIL;
    }
    // The cached record is replaced only when the device accepts the light.
    const HRESULT hr = m_pDevice->SetLight(index, pLight);
    if (SUCCEEDED(hr))
        m_Lights[index].Light = *pLight;
    return hr;
}

HRESULT CDeviceManager::GetLight(DWORD index, D3DLIGHT9* pLight) const
{
    if (index >= kLightCount || !pLight)
    {
        LogTransformsError(kTransformsLineGetLight);
        return E_FAIL;
    }
    *pLight = m_Lights[index].Light;
    // The record is copied out in both cases. Past the checks above, E_FAIL only means the light
    // is not enabled.
    return m_Lights[index].bEnabled ? S_OK : E_FAIL;
}

bool CDeviceManager::IsLightEnabled(DWORD index) const
{
    if (index >= kLightCount)
    {
        LogTransformsError(kTransformsLineIsLightEnabled);
        return false;
    }
    return m_Lights[index].bEnabled != FALSE;
}

HRESULT CDeviceManager::SetClipPlane(DWORD index, const float* pPlane)
{
    if (!pPlane || !m_pDevice)
    {
        LogTransformsError(kTransformsLineSetClipPlane);
        return E_FAIL;
    }
    // Whatever the index, these four floats become the world plane that clip plane 0 is rebuilt
    // from. pPlane must point at four floats.
    m_bClipDirty = true;
    std::copy(pPlane, pPlane + 4, m_WorldClipPlane.begin());
    return m_pDevice->SetClipPlane(index, pPlane);
}

bool CDeviceManager::TransformClipPlane()
{
    if (!m_bClipDirty)
        return false;
    // Planes transform by the inverse transpose of the point transform. If p·x = 0 for a world
    // point x, then p'·(x·VP) = 0 when p' = p·(VP^-1)^T.
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, static_cast<const D3DXMATRIX*>(GetTransform(D3DTS_VIEW)),
                       static_cast<const D3DXMATRIX*>(GetTransform(D3DTS_PROJECTION)));
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &viewProjection);
    D3DXMATRIX inverseTranspose;
    D3DXMatrixTranspose(&inverseTranspose, &inverse);

    const D3DXPLANE world(m_WorldClipPlane[0], m_WorldClipPlane[1], m_WorldClipPlane[2], m_WorldClipPlane[3]);
    D3DXPLANE clip;
    D3DXPlaneTransform(&clip, &world, &inverseTranspose);
    m_ClipSpaceClipPlane = {clip.a, clip.b, clip.c, clip.d};
    // Returns true only when it recomputed the plane.
    m_bClipDirty = false;
    return true;
}

bool CDeviceManager::IsClipPlaneEnabled() const
{
    // Bit 0 of the cached ClipPlaneEnable value is D3DCLIPPLANE0, the one plane this code manages.
    return (m_RenderStates.Values[D3DRS_CLIPPLANEENABLE] & 1) != 0;
}

bool CDeviceManager::UpdateClipPlane()
{
    if (!IsClipPlaneEnabled() || !m_pDevice)
        return false;
    // ComRef holds the reference that GetVertexShader adds and releases it when the scope ends.
    ComRef<IDirect3DVertexShader9> shader;
    m_pDevice->GetVertexShader(&shader);
    // Without a vertex shader the fixed pipeline takes the plane in world space; with one,
    // Direct3D 9 expects it in clip space.
    if (!shader)
    {
        SetClipPlaneInWorldSpace();
        return false;
    }
    // Returns true only when the device moves from a world-space plane to a clip-space one. A
    // second shader draw in a row returns false.
    const bool wasWorldPlane = m_bWorldClipPlaneSet;
    SetClipPlaneInClipSpace();
    return wasWorldPlane;
}

void CDeviceManager::SetClipPlaneInClipSpace()
{
    if (!IsClipPlaneEnabled() || !m_pDevice)
        return;
    // The plane is recomputed only if a view, projection or plane change marked it dirty, but it
    // is sent to the device every time.
    TransformClipPlane();
    m_pDevice->SetClipPlane(0, m_ClipSpaceClipPlane.data());
    // This flag records which space plane 0 on the device is in; UpdateClipPlane reads it.
    m_bWorldClipPlaneSet = false;
}

void CDeviceManager::SetClipPlaneInWorldSpace()
{
    if (!IsClipPlaneEnabled() || !m_pDevice)
        return;
    m_pDevice->SetClipPlane(0, m_WorldClipPlane.data());
    m_bWorldClipPlaneSet = true;
}
