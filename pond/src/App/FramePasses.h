// The object groups of the pond's frame and the passes that draw them: the five underwater groups
// and the fish drawn under fog into the underwater picture, the water lilies drawn alpha-blended,
// and the visible flags that keep each object in its own pass; and the frame's tuning, read at
// set-up and again on a panel edit of one of its keys. The objects belong to the scene; the lists
// are filled after the load and forgotten before the scene goes.
//   CFramePasses passes(tuning);
//   InitFishObjects(scene, passes.Objects());
//   passes.ReadTuning(causticReady);                   // at set-up and on a panel edit
//   passes.SetUnderwaterStates(manager);
//   for (const auto* group : passes.UnderwaterGroups()) passes.RenderGroupWithCaustic(manager, device, *group);
#pragma once

#include "Fish/FishObjectLists.h"
#include "Lighting/UnderwaterFog.h"

#include <array>
#include <utility>
#include <vector>

struct IDirect3DDevice9;
class Camera;
class CCaustic;
class CDeviceManager;
class GeomObject;
class TuningControl;

// The frame's keys (with the underwater fog's): the debug drawings' switches, each named after its key.
struct SFrameTuning
{
    float drawVisibleRect = 0;
    // The fish's obstacle grids, with the cell kinds they show, and the fish's paths.
    float needRenderPath = 0;
    float renderBoxOcc = 0;
    float renderBoxForeverOcc = 0;
    float renderBoxBorder = 0;
    float needRenderTrajectory = 0;
};

class CFramePasses
{
public:
    explicit CFramePasses(TuningControl& tuning);

    // The frame's keys and the underwater fog's (see Lighting/UnderwaterFog.h).
    void ReadTuning(bool causticReady);
    const SFrameTuning& GetTuning() const { return m_Settings; }

    UnderwaterObjects& Objects() { return m_Objects; }
    // The five underwater groups in the order they are drawn: stones, bowl, trunks, grass, algae.
    std::array<const std::vector<GeomObject*>*, 5> UnderwaterGroups() const;
    void SetWaterlilies(std::vector<GeomObject*> lilies) { m_Waterlilies = std::move(lilies); }
    // The scene is going: no list may point into it any more, nor the caustic.
    void Forget();
    // The caustic laid over every underwater mesh as the camera sees it; null or not initialised:
    // the meshes are drawn alone.
    void SetCausticLayer(CCaustic* caustic, const Camera* camera);

    // Every object of the group and its geometry descendants; null entries are skipped.
    static void SetGroupVisible(const std::vector<GeomObject*>& group, bool visible);
    void HideFish();
    void SetWaterliliesVisible(bool visible);

    // Blending, lighting and the fog of the underwater groups.
    void SetUnderwaterStates(CDeviceManager& manager);
    // The fish's own fog range (none before the tuning is read).
    void SetFishFogRange(CDeviceManager& manager);
    // Each mesh through its material, then its caustic layer under the caustic's own fog range.
    void RenderGroupWithCaustic(CDeviceManager& manager, IDirect3DDevice9* device,
                                const std::vector<GeomObject*>& group);
    // Every part of every fish, the lowest fish first, each with its caustic layer in the fish's fog.
    void RenderFishWithCaustic(CDeviceManager& manager, IDirect3DDevice9* device);
    // Alpha-blended; the blend states are put back afterwards.
    void RenderWaterlilies(CDeviceManager& manager, IDirect3DDevice9* device);

private:
    void RenderWithCaustic(CDeviceManager& manager, IDirect3DDevice9* device, GeomObject& object, bool fish);

    TuningControl& m_Tuning;
    SFrameTuning m_Settings;
    CUnderwaterFog m_Fog;
    UnderwaterObjects m_Objects;
    std::vector<GeomObject*> m_Waterlilies;
    CCaustic* m_pCaustic = nullptr;
    const Camera* m_pCausticCamera = nullptr;
};

// A fish comes before another when its dummy sits lower (the world is Z-up).
bool CompareByHeight(const FishRecord& a, const FishRecord& b);

// Clears the depth buffer only.
void ClearDepth(IDirect3DDevice9* device);
