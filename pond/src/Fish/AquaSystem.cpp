/*
 * Builds the fish system from the scene and steps it each frame. The constructor sets up one
 * obstacle grid around each camera's position, marks every numbered obstacle box into each grid as
 * permanent, fills the skin texture pool and makes two fish groups that both start with the first
 * grid. Update places the groups on its first call and swaps them when the camera number changes.
 * The idle group moves only once the change timer passes the preparation start, and drawing and
 * state queries go to whichever group is current at that moment.
 */
#include "AquaSystem.h"

#include "FishGroup.h"

#include "Engine/Effects/Material.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/Log.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
// The obstacle boxes are numbered from 2; the first missing number ends them.
constexpr int32_t kFirstObstacle = 2;

std::string Numbered(const char* format, int32_t number)
{
    char name[32];
    std::snprintf(name, sizeof(name), format, number);
    return name;
}

// The first frame of the material's skin map, or null (logged) when the scene lacks either.
IDirect3DBaseTexture9* FindSkinTexture(Scene& scene, const std::string& name)
{
    Material* const material = scene.FindMaterial(name);
    if (!material)
    {
        LogPrint(GlobalLog, "Fish skin \"%s\" is left out: the scene has no such material\n", name.c_str());
        return nullptr;
    }
    const Map& map = material->GetDiffuseAlphaMap();
    // An empty texture list and a null first texture both count as missing.
    if (map.GetTextureCount() == 0 || !map.GetTextures()[0])
    {
        LogPrint(GlobalLog, "Fish skin \"%s\" is left out: its DiffuseAlpha map has no texture\n", name.c_str());
        return nullptr;
    }
    return map.GetTextures()[0];
}
}  // namespace

CAquaSystem::CAquaSystem(Scene& scene, const std::vector<Camera*>& cameras, const D3DXVECTOR2& regionSize,
                         const D3DXVECTOR3& cageSize, const FishGoalSettings& goalSettings, float z1, float z2,
                         const FishCourseSource& courses)
    : m_Grids(cameras.size())
{
    const std::vector<GridBox> obstacles = FindObstacles(scene);
    for (size_t n = 0; n < cameras.size(); ++n)
    {
        CAquaStaticGrid& grid = m_Grids[n];
        const float* p = cameras[n]->GetWorldPosition();
        grid.Setup(GetRegionBox(D3DXVECTOR3(p[0], p[1], p[2]), regionSize.x, regionSize.y, z1, z2), cageSize);
        // Boxes outside the region mark its border.
        for (const GridBox& box : obstacles)
            grid.MarkBox(box, true, true);
        grid.SetCamera(cameras[n]);
    }
    if (cameras.empty())
        LogPrint(GlobalLog, "The fish have no camera region to swim in\n");
    BuildTexturePool(scene);
    CAquaStaticGrid* const first = m_Grids.empty() ? nullptr : &m_Grids.front();
    // There are exactly two groups, because CurrentGroup and IdleGroup choose between them by
    // m_CurrentGroup modulo 2.
    for (int32_t i = 0; i < 2; ++i)
        m_Groups.push_back(std::make_unique<CFishGroup>(scene, first, m_TexturePool, goalSettings, courses));
}

CAquaSystem::~CAquaSystem()
{
    for (std::unique_ptr<CFishGroup>& group : m_Groups)
        group.reset();
}

std::vector<GridBox> CAquaSystem::FindObstacles(Scene& scene)
{
    std::vector<GridBox> boxes;
    for (int32_t b = kFirstObstacle;; ++b)
    {
        const std::string name = Numbered("Bbox%03i", b);
        const GeomObject* const object = scene.FindGeomObject(name);
        // The first missing number ends the search, so boxes after a gap (Bbox003 without Bbox002)
        // are never read.
        if (!object)
            break;
        // Without meshes its bounds span all space and would block every region.
        if (object->GetMeshCount() == 0)
        {
            LogPrint(GlobalLog, "Fish obstacle \"%s\" is left out: it has no meshes\n", name.c_str());
            // This uses continue, not break, so the numbering goes on past a box that is left out
            // and the next box still counts.
            continue;
        }
        boxes.push_back(SortedBox(object->GetBoundingMin(false), object->GetBoundingMax(false)));
    }
    return boxes;
}

void CAquaSystem::BuildTexturePool(Scene& scene)
{
    // Only complete pairs: a fish takes both textures of an entry.
    for (int32_t nn = 1; nn <= kSkinCount; ++nn)
    {
        IDirect3DBaseTexture9* const body = FindSkinTexture(scene, Numbered("Fish %02i", nn));
        // Both halves are looked up even when the body is missing, so each missing half logs its
        // own line.
        IDirect3DBaseTexture9* const fins = FindSkinTexture(scene, Numbered("Fish %02i_01", nn));
        if (body && fins)
            m_TexturePool[body] = {false, fins};
    }
    // The fish models wear pool pairs from the pack (model n its own pair n): those are taken until
    // the fish give them back, or a fish could take a pair another model still wears.
    for (int32_t n = 1; n <= CFishGroup::kFishCount; ++n)
    {
        Material* const material = scene.FindMaterial(Numbered("Fish %02i", n));
        if (!material || material->GetDiffuseAlphaMap().GetTextureCount() == 0)
            continue;
        // Only a texture that is a pool key is marked; a model wearing a skin outside the pool
        // changes nothing.
        const auto worn = m_TexturePool.find(material->GetDiffuseAlphaMap().GetTextures()[0]);
        if (worn != m_TexturePool.end())
            worn->second.first = true;
    }
}

CAquaStaticGrid* CAquaSystem::GridOf(int32_t camera)
{
    if (m_Grids.empty())
        return nullptr;
    const int32_t last = static_cast<int32_t>(m_Grids.size()) - 1;
    // Only the first out-of-range number in the system's life is logged; later ones are clamped
    // without a log line.
    if ((camera < 0 || camera > last) && !m_bCameraOutsideLogged)
    {
        LogPrint(GlobalLog, "The fish were given camera %i of %i cameras; the nearest is used\n", camera,
                 last + 1);
        m_bCameraOutsideLogged = true;
    }
    // The number is clamped to 0 .. last: with three cameras, 9 uses grid 2 and -3 uses grid 0.
    return &m_Grids[static_cast<size_t>(std::max(0, std::min(camera, last)))];
}

CFishGroup& CAquaSystem::CurrentGroup() const
{
    return *m_Groups[static_cast<size_t>(std::max(m_CurrentGroup, 0))];
}

CFishGroup& CAquaSystem::IdleGroup() const
{
    // Before the first Update m_CurrentGroup is -1, so (-1 + 1) % 2 is 0 and, like CurrentGroup,
    // this names group 0.
    return *m_Groups[static_cast<size_t>((m_CurrentGroup + 1) % 2)];
}

void CAquaSystem::Update(int32_t currentCamera, int32_t nextCamera)
{
    if (!m_bStarted)
    {
        // The first call records the camera, puts group 0 in its region and group 1 in the next
        // camera's region, and does not reset the change timer.
        m_CurrentCamera = currentCamera;
        m_CurrentGroup = 0;
        m_Groups[0]->SetRegion(GridOf(currentCamera));
        m_Groups[1]->SetRegion(GridOf(nextCamera));
    }
    else if (currentCamera != m_CurrentCamera)
    {
        // The group that waited in the new camera's region takes over; the other moves on to the
        // region after it.
        m_CurrentCamera = currentCamera;
        // A change is any difference in the raw camera number: with three cameras, 9 then 12 swap
        // the groups though both clamp to grid 2.
        m_CurrentGroup = (m_CurrentGroup + 1) % 2;
        IdleGroup().SetRegion(GridOf(nextCamera));
        // Restarting the timer makes the newly idle group wait the full preparation start in its
        // new region.
        m_ChangeTimer.SetTime(0);
    }

    CurrentGroup().Update(true);
    if (!m_bStarted)
    {
        // The first fish seen have swum 13.5 s already.
        GetGlobalTimer()->SetFrameDelta(kWarmUpFrameDelta);
        // 450 updates at 0.03 s make the 13.5 s; the global frame delta stays 0.03 for the rest of
        // this frame.
        for (int32_t i = 0; i < kWarmUpUpdates; ++i)
            CurrentGroup().Update(true);
    }
    // The comparison is strictly greater. With a period of 60 and a preparation of 15, the idle
    // group first moves 45 s after the last change; a negative start lets it move from the very
    // first frame.
    if (m_ChangeTimer.GetTime() > static_cast<double>(m_PreparationStart))
        IdleGroup().Update(false);
    m_bStarted = true;
}

void CAquaSystem::SetPreparationStart(float cameraPeriod, float preparationTime)
{
    m_PreparationStart = cameraPeriod - preparationTime;
}

void CAquaSystem::SetSettings(const FishSpeedSettings& speed, const FishAnimationSettings& animation,
                              const FishTrajectorySettings& trajectory, const FishGoalSettings& goals)
{
    for (const std::unique_ptr<CFishGroup>& group : m_Groups)
        group->SetSettings(speed, animation, trajectory, goals);
}

void CAquaSystem::DrawGrids(IDirect3DDevice9* device, bool drawMarked, bool drawPermanent, bool drawBorder)
{
    const D3DXVECTOR3 offset(0, 0, 0);
    // A group without a grid (no cameras) is skipped; with one camera both groups share a grid,
    // which is then filled and drawn twice.
    if (CAquaStaticGrid* idle = IdleGroup().GetGrid())
        idle->DrawCells(device, offset, drawMarked, drawPermanent, drawBorder, 0.5f);
    if (CAquaStaticGrid* current = CurrentGroup().GetGrid())
        current->DrawCells(device, offset, drawMarked, drawPermanent, drawBorder, 1.0f);
}

void CAquaSystem::DrawTrajectories() const
{
    CurrentGroup().DrawTrajectories();
}

const std::vector<FishDummyState>& CAquaSystem::CurrentGroupDummyStates() const
{
    return CurrentGroup().GetDummyStates();
}
