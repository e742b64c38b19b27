// Drawing a geometry object's mesh: the object checks, the render-state overrides, the lights the
// object excludes or lies out of reach of, and the debug drawing.
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DXUtilHelpers.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Overlay/DebugInfo.h"
#include "Engine/Overlay/OverlayColor.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Graph/Light.h"
#include "Engine/Scene/Graph/SceneLights.h"

#include <algorithm>

namespace
{
using DebugColor::kBlue;
using DebugColor::kGreen;
using DebugColor::kRed;
using DebugColor::kWhite;
// Number of light slots on the device.
constexpr DWORD kLightSlots = CDeviceManager::kLightCount;

// Set by Render once an object passes its visibility, emptiness and index checks.
// ForgetLastRendered clears it only when it names the calling object.
GeomObject* g_pLastRendered = nullptr;
float g_fDebugAxisLength = 10.0f;

// A light without a manager of its own uses the global manager.
CDeviceManager& GetLightManager(const Light& light)
{
    CDeviceManager* const manager = light.GetDeviceManager();
    return manager ? *manager : *CDeviceManager::GetInstance();
}

// Valid slot indices lie in the range [0, kLightSlots).
bool HasDeviceSlot(const Light& light)
{
    return light.GetDeviceIndex() >= 0 && static_cast<DWORD>(light.GetDeviceIndex()) < kLightSlots;
}

void SwitchLightOff(Light& light)
{
    CDeviceManager& manager = GetLightManager(light);
    // LightEnable is called only when the slot is currently on.
    if (HasDeviceSlot(light) && manager.IsLightEnabled(light.GetDeviceIndex()))
        manager.LightEnable(light.GetDeviceIndex(), FALSE);
}
}  // namespace

GeomObject* GeomObject::GetLastRendered()
{
    return g_pLastRendered;
}

void GeomObject::ForgetLastRendered() const
{
    if (g_pLastRendered == this)
        g_pLastRendered = nullptr;
}

void GeomObject::SetDebugAxisLength(float length)
{
    g_fDebugAxisLength = length;
}

float GeomObject::GetDebugAxisLength()
{
    return g_fDebugAxisLength;
}

// A hidden, empty or octree-culled object draws only its debug items, inside a state push and pop
// so the world transform does not leak. Without debug flags it touches nothing, not even the
// last-rendered pointer.
void GeomObject::Render(IDirect3DDevice9* device, uint32_t meshIndex, uint32_t /*unused*/)
{
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    // The culled flag counts only while the object is octree-cullable, so after
    // SetOctreeCulling(false) a culled object still draws.
    if (m_Meshes.empty() || !m_bVisible || (m_bOctreeCullable && m_bOctreeCulled))
    {
        if (m_uDebugFlags == 0)
            return;
        manager.PushStates();
        manager.SetTransform(D3DTS_WORLD, &m_World);
        DrawDebug(meshIndex);
        manager.PopStates();
        return;
    }
    if (meshIndex >= m_Meshes.size())
        return;
    // Set before the frustum and occlusion tests, so an object whose mesh is then rejected still
    // counts as last rendered.
    g_pLastRendered = this;
    manager.SetTransform(D3DTS_WORLD, &m_World);
    Mesh& mesh = *m_Meshes[meshIndex];
    // The frustum test comes first. The occlusion test runs only for meshes inside it, and its
    // flag is read right after.
    if (mesh.GetTestVisibility())
    {
        if (!mesh.IsInFrustum(true))
            return;
        mesh.TestOcclusion(device);
        if (mesh.IsOccludedFlag())
            return;
    }
    // States are pushed before any override or light change. The lights are switched back on
    // before the pop, in reverse order of setup.
    manager.PushStates();
    ApplyRenderStates();
    // Records exactly the lights this draw turned off, so only those are restored.
    std::set<Light*> switchedOff;
    SwitchOffLights(switchedOff);
    mesh.Render(device);
    if (m_uDebugFlags != 0)
        DrawDebug(meshIndex);
    SwitchLightsBackOn(switchedOff);
    manager.PopStates();
}

// Sets the world transform before testing. Every mesh is tested, because the call comes first in
// the ||. True if any mesh is in the frustum.
bool GeomObject::IsInFrustum()
{
    CDeviceManager::GetInstance()->SetTransform(D3DTS_WORLD, &m_World);
    bool inside = false;
    for (const CountedRef<Mesh>& mesh : m_Meshes)
        inside = mesh->IsInFrustum(true) || inside;
    return inside;
}

void GeomObject::ApplyRenderStates() const
{
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    // Z write is always set, and each table entry only when its flag is on. Calls follow table
    // order, with the extra states last so they can replace an earlier value.
    manager.SetRenderState(D3DRS_ZWRITEENABLE, m_dwZWrite);
    const struct
    {
        bool on;
        D3DRENDERSTATETYPE state;
        DWORD value;
    } overrides[] = {
        {m_bAmbientOn, D3DRS_AMBIENT, m_dwAmbient},
        {m_bSrcBlendOn, D3DRS_SRCBLEND, m_dwSrcBlend},
        {m_bDestBlendOn, D3DRS_DESTBLEND, m_dwDestBlend},
        {m_bFogColorOn, D3DRS_FOGCOLOR, m_dwFogColor},
        {m_bAlphaTestOn, D3DRS_ALPHATESTENABLE, m_dwAlphaTest},
        {m_bFogEnableOn, D3DRS_FOGENABLE, m_bFogEnable ? 1u : 0u},
        {m_bDepthBiasOn, D3DRS_DEPTHBIAS, FloatState(m_fDepthBias)},
        {m_bAlphaBlendOn, D3DRS_ALPHABLENDENABLE, m_bAlphaBlend ? 1u : 0u},
        {m_bFogDensityOn, D3DRS_FOGDENSITY, FloatState(m_fFogDensity)},
    };
    for (const auto& entry : overrides)
        if (entry.on)
            manager.SetRenderState(entry.state, entry.value);
    ApplyRenderStateOverrides();
}

void GeomObject::ApplyRenderStateOverrides() const
{
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    for (const auto& [state, value] : m_ExtraStates)
        manager.SetRenderState(state, value);
}

void GeomObject::SwitchOffLights(std::set<Light*>& switchedOff) const
{
    // Excluded lights that are null or disabled are skipped.
    if (m_bExcludedLightsOn)
    {
        for (Light* light : m_ExcludedLights)
        {
            if (!light || !light->IsEnabled())
                continue;
            SwitchLightOff(*light);
            switchedOff.insert(light);
        }
    }
    // Range culling applies only when every mesh's material is an omni pass. An object with no
    // meshes passes this check.
    const bool everyMeshOmniPass = std::all_of(m_Meshes.begin(), m_Meshes.end(), [](const CountedRef<Mesh>& mesh) {
        return mesh->GetMaterial() && mesh->GetMaterial()->IsOmniPass();
    });
    const CSceneLights* const lights = CDeviceManager::GetInstance()->GetCurrentLights();
    if (!everyMeshOmniPass || !m_bLightRangeCulling || !lights)
        return;
    for (Light* light : lights->GetLights())
    {
        if (!light->IsEnabled())
            continue;
        const D3DXVECTOR3 centre = ToVector3(light->GetWorldPosition());
        // A light whose range sphere touches the object's local box, carried into world space,
        // stays on. Every other enabled light is switched off for this draw.
        if (SphereIntersectsTransformedBox(m_LocalMin, m_LocalMax, light->GetRecord().Range, m_World, centre))
            continue;
        SwitchLightOff(*light);
        switchedOff.insert(light);
    }
}

void GeomObject::SwitchLightsBackOn(const std::set<Light*>& switchedOff) const
{
    // Each light comes back once. It is re-enabled only if it is still enabled, has a slot and its
    // slot is currently off.
    for (Light* light : switchedOff)
    {
        CDeviceManager& manager = GetLightManager(*light);
        if (light->IsEnabled() && HasDeviceSlot(*light) && !manager.IsLightEnabled(light->GetDeviceIndex()))
            manager.LightEnable(light->GetDeviceIndex(), TRUE);
    }
}

void GeomObject::DrawDebug(uint32_t meshIndex)
{
    CDebugInfo& overlay = *CDebugInfo::GetInstance();
    const D3DXVECTOR3 position = ToVector3(GetWorldPosition());
    if (m_uDebugFlags & kDebugAxes)
    {
        const float* const colors[3] = {kRed, kGreen, kBlue};
        for (int axis = 0; axis < 3; ++axis)
        {
            // Row axis of the world matrix, normalized so each line is g_fDebugAxisLength long
            // whatever the object's scale.
            D3DXVECTOR3 direction(m_World(axis, 0), m_World(axis, 1), m_World(axis, 2));
            D3DXVec3Normalize(&direction, &direction);
            overlay.AddLine(position, position + g_fDebugAxisLength * direction, colors[axis]);
        }
    }
    if ((m_uDebugFlags & kDebugBox) && !m_Meshes.empty())
    {
        // Uses the cached local bounds. The corners run around the low-z face, then the high-z
        // face, before going to world space.
        const D3DXVECTOR3& a = m_LocalMin;
        const D3DXVECTOR3& b = m_LocalMax;
        const D3DXVECTOR3 local[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                                      {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
        D3DXVECTOR3 corners[8];
        for (int i = 0; i < 8; ++i)
            D3DXVec3TransformCoord(&corners[i], &local[i], &m_World);
        overlay.AddBox(corners, kWhite);
    }
    // The name is printed only on the call for mesh 0, so an object drawn mesh by mesh prints it
    // once.
    if (meshIndex == 0 && (m_uDebugFlags & (kDebugName | kDebugNameAtBorder)))
    {
        D3DVIEWPORT9 viewport;
        IDirect3DDevice9* const device = CDeviceManager::GetInstance()->GetDevice();
        if (device && SUCCEEDED(device->GetViewport(&viewport)))
        {
            const float width = static_cast<float>(viewport.Width);
            const float height = static_cast<float>(viewport.Height);
            const D3DXVECTOR3 screen = DXUtil::ProjectToScreen(position);
            // A positive projected depth counts as in front; names behind the view are never
            // printed.
            const bool inFront = screen.z > 0;
            const bool onScreen = screen.x >= 0 && screen.x < width && screen.y >= 0 && screen.y < height;
            const std::string& name = GetName();
            if (inFront && onScreen && (m_uDebugFlags & kDebugName))
                overlay.PrintText(static_cast<uint32_t>(screen.x), static_cast<uint32_t>(screen.y), name.c_str(),
                                  kWhite, false);
            else if (inFront && !onScreen && (m_uDebugFlags & kDebugNameAtBorder))
            {
                // A name off screen is clamped to the border. The alignment factor is 1 when
                // clamped at the right or bottom edge, 0 otherwise.
                const float x = std::clamp(screen.x, 0.0f, width);
                const float y = std::clamp(screen.y, 0.0f, height);
                overlay.PrintTextAligned(static_cast<uint32_t>(x), static_cast<uint32_t>(y), x >= width ? 1.0f : 0.0f,
                                         y >= height ? 1.0f : 0.0f, name.c_str(), kWhite, false);
            }
        }
    }
    if ((m_uDebugFlags & kDebugVectors) && meshIndex < m_Meshes.size())
        m_Meshes[meshIndex]->DrawDebugVectors();
}
