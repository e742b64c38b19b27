// The application's side of the soft shadows (from quality 4): the renderer made on three object
// groups of the loaded scene, its tuning, its two places in the frame, and its release. The lilies
// shade the fish and the fish shade the bottom, stones and trunks. Without the light camera or the
// first pond camera there is no renderer and the pond is drawn unshadowed.
#include "App/PondwickApp.h"

#include "App/ShadowCameraLink.h"
#include "Cameras/CameraLogic.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Utils/Log.h"
#include "Fish/FishObjectLists.h"
#include "Lighting/ShadowTuning.h"

#include <cmath>

namespace
{
const char kShadowCameraName[] = "SCamera01";
// The light camera keeps its set-up place relative to this one, the first pond camera.
const char kFirstCameraName[] = "Camera01";

// Caster 0, receiver 1's depth, receiver 1: the groups in the renderer's order.
const char kLilyPattern[] = "Waterlily.*";
const char kFishPattern[] = "Fish.*";
const char* const kBottomPatterns[] = {"Underwater_Pond.*", "Underwater_Stone.*", "Underwater_Trunk.*"};

constexpr uint32_t kLilyMapEdge = 512;
constexpr uint32_t kLilyMapFallbackEdge = 128;
constexpr uint32_t kFishMapEdge = 512;
constexpr uint32_t kFishMapFallbackEdge = 256;
constexpr uint32_t kMaskEdge = 512;
constexpr uint32_t kMaskFallbackEdge = 256;

D3DXVECTOR3 PlaceOf(const Camera& camera)
{
    const float* const place = camera.GetWorldPosition();
    return D3DXVECTOR3(place[0], place[1], place[2]);
}

// The integer part; no number counts as 0.
int32_t WholePart(float value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int32_t>(std::fmax(std::fmin(value, 1e9f), -1e9f));
}
}  // namespace

void CPondwickApp::InitShadows()
{
    Scene& scene = *GetMainScene();
    Camera* const light = scene.FindCamera(kShadowCameraName);
    Camera* const first = scene.FindCamera(kFirstCameraName);
    if (!light || !first)
    {
        LogPrint(GlobalLog, "Error: scene has no camera \"%s\"\n", light ? kFirstCameraName : kShadowCameraName);
        return;
    }

    CShadowRenderer::ObjectGroups groups(3);
    CollectObjectGroup(scene, kLilyPattern, groups[0]);
    CollectObjectGroup(scene, kFishPattern, groups[1]);
    for (const char* pattern : kBottomPatterns)
        CollectObjectGroup(scene, pattern, groups[2]);

    CShadowRenderer::TInitParams params;
    params.pDeviceManager = CDeviceManager::GetInstance();
    params.pObjectGroups = &groups;
    params.CasterTargetSizes = {{kLilyMapEdge, kLilyMapFallbackEdge}, {kFishMapEdge, kFishMapFallbackEdge}};
    params.uMaskSize = kMaskEdge;
    params.uMaskFallbackSize = kMaskFallbackEdge;
    params.pShadowCamera = light;
    params.pScene = &scene;
    // The lilies' map is drawn once per camera; the fish move.
    params.StaticFlags = {true, false};
    m_pShadowRenderer = std::make_unique<CShadowRenderer>();
    m_pShadowRenderer->Init(params);

    m_pShadowCameraLink = std::make_unique<CShadowCameraLink>(*m_pShadowRenderer);
    if (m_pCameraLogic)
        m_pCameraLogic->SetShadowCamera(m_pShadowCameraLink.get(), PlaceOf(*light) - PlaceOf(*first));
    ReadShadowTuning();
}

void CPondwickApp::ReadShadowTuning()
{
    ::ReadShadowTuning(m_pShadowRenderer.get(), Tuning());
}

void CPondwickApp::ReleaseShadows()
{
    if (m_pCameraLogic)
        m_pCameraLogic->SetShadowCamera(nullptr, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    m_pShadowCameraLink.reset();
    if (m_pShadowRenderer)
        m_pShadowRenderer->Release();
    m_pShadowRenderer.reset();
}

bool CPondwickApp::AreShadowsOn()
{
    return m_pShadowRenderer && ReadKey("EnableShadow") > 0.0f;
}

// Right after the depth buffer is cleared for them: every map drawn, blurred and projected into
// its mask.
void CPondwickApp::RenderShadows()
{
    if (!AreShadowsOn())
        return;
    ClearDepth(Devices().GetDevice());
    m_pShadowRenderer->Render();
}

// Mask 1 over the bottom, stones and trunks; mask 0 over the fish.
void CPondwickApp::ApplyShadowMask(int32_t index)
{
    if (!AreShadowsOn())
        return;
    m_pShadowRenderer->DrawTexturePreview(WholePart(ReadKey("ShadowApplyMode")), index);
}
