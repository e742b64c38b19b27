/*
 * Builds the pond's shadow renderer from a loaded scene. It finds the light camera and the first
 * pond camera by name, and returns an empty result if either is missing. Objects are gathered into
 * three groups by name pattern: group 0 is the lilies, group 1 the fish, and group 2 the bottom
 * objects from three patterns. It then fills the renderer's init parameters and stores the light
 * camera's offset from the first camera.
 */
#include "App/PondShadows.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Utils/Log.h"
#include "Fish/FishObjectLists.h"

namespace
{
const char kShadowCameraName[] = "SCamera01";
const char kFirstCameraName[] = "Camera01";

// Caster 0; receiver 0 and caster 1; receiver 1 and the depth of caster 1.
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
    // The world position is read as three floats in x, y, z order.
    const float* const place = camera.GetWorldPosition();
    return D3DXVECTOR3(place[0], place[1], place[2]);
}
}  // namespace

SPondShadows CreatePondShadows(Scene& scene, CDeviceManager& manager)
{
    Camera* const light = scene.FindCamera(kShadowCameraName);
    Camera* const first = scene.FindCamera(kFirstCameraName);
    if (!light || !first)
    {
        // When both cameras are missing, light is null, so only the light camera's name is logged.
        LogPrint(GlobalLog, "Error: scene has no camera \"%s\"\n", light ? kFirstCameraName : kShadowCameraName);
        return {};
    }

    // The group order must match the roles in the comment above; CasterTargetSizes and StaticFlags
    // each hold one entry per caster group, 0 and 1.
    CShadowRenderer::ObjectGroups groups(3);
    CollectObjectGroup(scene, kLilyPattern, groups[0]);
    CollectObjectGroup(scene, kFishPattern, groups[1]);
    // All three patterns append to group 2, so the bottom is a single receiver group.
    for (const char* pattern : kBottomPatterns)
        CollectObjectGroup(scene, pattern, groups[2]);

    CShadowRenderer::TInitParams params;
    params.pDeviceManager = &manager;
    params.pObjectGroups = &groups;
    // Each pair is the map edge and then its fallback edge: for example, 512 then 128 for the
    // lilies.
    params.CasterTargetSizes = {{kLilyMapEdge, kLilyMapFallbackEdge}, {kFishMapEdge, kFishMapFallbackEdge}};
    params.uMaskSize = kMaskEdge;
    params.uMaskFallbackSize = kMaskFallbackEdge;
    params.pShadowCamera = light;
    params.pScene = &scene;
    // The lilies' map is drawn once per camera; the fish move.
    params.StaticFlags = {true, false};
    SPondShadows shadows;
    shadows.pRenderer = std::make_unique<CShadowRenderer>();
    shadows.pRenderer->Init(params);
    // The offset is taken once, from world positions at set-up: (-150, 50, 1150) minus (100, -200,
    // 150) gives (-250, 250, 1000).
    shadows.CameraOffset = PlaceOf(*light) - PlaceOf(*first);
    return shadows;
}
