/*
 * Builds the pond's shadow renderer from a loaded scene and passes the frame's calls on to it.
 * Attach must come first: it finds both cameras and sorts the scene's objects into three groups.
 * It then fills CShadowRenderer's init parameters, creates and initialises the renderer, records
 * the camera offset and reads the tuning. Every later call checks for a renderer, so each one does
 * nothing before Attach, after a failed Attach and after Release. Render and ApplyMask also
 * require "EnableShadow" above 0, as last read by ReadTuning.
 */
#include "Lighting/PondShadows.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Tuning/TuningFields.h"
#include "Engine/Utils/Log.h"
#include "Lighting/ShadowRenderer.h"
#include "Lighting/ShadowTuning.h"

#include <cmath>

namespace
{
// Attach fails without this camera; the shadow maps are drawn from its view.
const char kShadowCameraName[] = "SCamera01";
const char kFirstCameraName[] = "Camera01";

// Caster 0; receiver 0 and caster 1; receiver 1 and the depth of caster 1.
const char kLilyPattern[] = "Waterlily.*";
const char kFishPattern[] = "Fish.*";
// All three patterns add to the same group 2, so the bottom, stones and trunks share one receiver
// group.
const char* const kBottomPatterns[] = {"Underwater_Pond.*", "Underwater_Stone.*", "Underwater_Trunk.*"};

constexpr uint32_t kLilyMapEdge = 512;
constexpr uint32_t kLilyMapFallbackEdge = 128;
constexpr uint32_t kFishMapEdge = 512;
constexpr uint32_t kFishMapFallbackEdge = 256;
constexpr uint32_t kMaskEdge = 512;
constexpr uint32_t kMaskFallbackEdge = 256;

// Binds each tuning key to its member of SShadowSwitches, which ReadTuningFields fills.
const TuningField<SShadowSwitches> kSwitchFields[] = {
    {"EnableShadow", &SShadowSwitches::enable},
    {"ShadowApplyMode", &SShadowSwitches::applyMode},
};

// The integer part; no number counts as 0.
int32_t WholePart(float value)
{
    // NaN and either infinity give 0.
    if (!std::isfinite(value))
        return 0;
    // The clamp to ±1e9 keeps the cast within int32_t; the cast truncates toward zero, so 2.7
    // gives 2 and -2.7 gives -2.
    return static_cast<int32_t>(std::fmax(std::fmin(value, 1e9f), -1e9f));
}

D3DXVECTOR3 PlaceOf(const Camera& camera)
{
    // GetWorldPosition is read as three consecutive floats: x, y, z.
    const float* const place = camera.GetWorldPosition();
    return D3DXVECTOR3(place[0], place[1], place[2]);
}

}  // namespace

CPondShadows::CPondShadows(CDeviceManager& manager, TuningControl& tuning) : m_Manager(manager), m_Tuning(tuning)
{
}

CPondShadows::~CPondShadows()
{
    // The renderer's targets are released even if the owner never calls Release.
    Release();
}

bool CPondShadows::Attach(Scene& scene)
{
    Camera* const light = scene.FindCamera(kShadowCameraName);
    Camera* const first = scene.FindCamera(kFirstCameraName);
    if (!light || !first)
    {
        // The message names the light camera whenever it is missing, including when both are
        // missing; otherwise it names "Camera01".
        LogPrint(GlobalLog, "Error: scene has no camera \"%s\"\n", light ? kFirstCameraName : kShadowCameraName);
        return false;
    }

    // Group 0 holds the lilies, group 1 the fish and group 2 the bottom objects.
    CShadowRenderer::ObjectGroups groups(3);
    scene.CollectGeomObjects(kLilyPattern, groups[0]);
    scene.CollectGeomObjects(kFishPattern, groups[1]);
    for (const char* pattern : kBottomPatterns)
        scene.CollectGeomObjects(pattern, groups[2]);

    CShadowRenderer::TInitParams params;
    params.pDeviceManager = &m_Manager;
    params.pObjectGroups = &groups;
    // There are two casters, lilies then fish, each given a preferred and a fallback edge.
    params.CasterTargetSizes = {{kLilyMapEdge, kLilyMapFallbackEdge}, {kFishMapEdge, kFishMapFallbackEdge}};
    params.uMaskSize = kMaskEdge;
    params.uMaskFallbackSize = kMaskFallbackEdge;
    params.pShadowCamera = light;
    params.pScene = &scene;
    // The lilies' map is drawn once per camera; the fish move.
    params.StaticFlags = {true, false};
    m_pRenderer = std::make_unique<CShadowRenderer>();
    m_pRenderer->Init(params);
    // For example, the light at (-150, 50, 1150) minus the first camera at (100, -200, 150) gives
    // (-250, 250, 1000).
    m_CameraOffset = PlaceOf(*light) - PlaceOf(*first);
    // This comes after the renderer exists, because ReadShadowTuning writes into it.
    ReadTuning();
    return true;
}

void CPondShadows::ReadTuning()
{
    ReadShadowTuning(m_pRenderer.get(), m_Tuning);
    ReadTuningFields(m_Tuning, kSwitchFields, m_Switches);
}

bool CPondShadows::IsOn() const
{
    // A NaN "EnableShadow" also reads as off, because the comparison is false.
    return m_pRenderer && m_Switches.enable > 0.0f;
}

void CPondShadows::Render()
{
    if (!IsOn())
        return;
    // Only depth is cleared, to 1.0; colour and stencil are left for the renderer.
    m_Manager.GetDevice()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    m_pRenderer->Render();
}

void CPondShadows::ApplyMask(int32_t index)
{
    // The mode is the whole part of "ShadowApplyMode", so 2.7 selects mode 2.
    if (IsOn())
        m_pRenderer->DrawTexturePreview(WholePart(m_Switches.applyMode), index);
}

void CPondShadows::Release()
{
    if (m_pRenderer)
        m_pRenderer->Release();
    // The reset makes GetRenderer null, so a second Release, or the destructor's, does nothing.
    m_pRenderer.reset();
}

void CPondShadows::SetCameraPosition(const D3DXVECTOR3& position)
{
    // Without a renderer, the camera logic's position is dropped.
    if (m_pRenderer)
        m_pRenderer->SetCameraPosition(position);
}

void CPondShadows::InvalidateStaticShadows()
{
    if (m_pRenderer)
        m_pRenderer->InvalidateStaticShadows();
}
