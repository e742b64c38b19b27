// Bulk frustum culling of the scene's static geometry. COctreeManager collects the geometry objects
// that never move, freezes them (static), records their world boxes and sorts them into a tree of
// axis-aligned cells (eight children a cell, or four in the flat kind that keeps the full height).
// Each frame the cells' corners are tested against the published frustum planes: a cell wholly
// outside marks its objects culled, one wholly inside marks them visible, and only straddling
// cells are opened further. An object sits in every cell that contains its whole box, so it may sit
// in a cell and in several of its descendants. Main thread only.
//   octree.Build(COctreeManager::kEightChildren, 3);
//   octree.UpdateVisibility();   // once a frame, after the camera was applied
#pragma once

#include <d3dx9math.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GeomObject;
class Object;
class Scene;

// Queues the twelve edges of the box as world lines of the debug overlay.
void DrawDebugBox(const float* color, const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum);

// One static object and its world box.
class COctreeStaticEntry
{
public:
    explicit COctreeStaticEntry(GeomObject* object) : m_pObject(object) {}

    // The object's own world box; an object without meshes gets a zero box and a log line.
    void UpdateBoundingPoints();
    void DrawDebug() const;

    GeomObject* GetObject() const { return m_pObject; }
    const D3DXVECTOR3& GetMax() const { return m_Max; }
    const D3DXVECTOR3& GetMin() const { return m_Min; }

private:
    GeomObject* m_pObject;
    D3DXVECTOR3 m_Max{0, 0, 0};
    D3DXVECTOR3 m_Min{0, 0, 0};
};

class COctreeNode
{
public:
    // Split kinds of Build.
    enum ESplitKind : int32_t
    {
        kEightChildren = 1,
        kFourChildren = 2,
    };

    COctreeNode();
    COctreeNode(const COctreeNode&) = delete;
    COctreeNode& operator=(const COctreeNode&) = delete;
    ~COctreeNode();

    // The root (no parent) takes every entry and their union box; a child takes, in its parent's
    // order, the parent's entries that lie wholly inside the box its parent gave it, boundaries
    // included. Then, while depth is above 0, the children are built one level shallower.
    void Build(const std::vector<COctreeStaticEntry*>& entries, int32_t kind, COctreeNode* parent, int32_t depth);
    // 8 for kEightChildren, 4 for kFourChildren, 0 for anything else.
    static int32_t GetChildCount(int32_t kind);
    void GetChildBounds(int32_t kind, int32_t index, D3DXVECTOR3& maximum, D3DXVECTOR3& minimum) const;

    // Marks the objects of every decided cell from this one down; straddling cells pass down.
    void TestFrustum();
    // The corner test alone: sets IsVisible and IsFullyInside, touches no object.
    void TestCorners();
    // The first entry of the object in this cell and in every cell below.
    void RemoveObject(const GeomObject* object);
    // The box of every cell without children and objects, in red.
    void DrawDebug() const;

    const D3DXVECTOR3& GetMax() const { return m_Max; }
    const D3DXVECTOR3& GetMin() const { return m_Min; }
    void SetMax(const D3DXVECTOR3& maximum) { m_Max = maximum; }
    void SetMin(const D3DXVECTOR3& minimum) { m_Min = minimum; }
    bool IsVisible() const { return m_bVisible; }
    bool IsFullyInside() const { return m_bFullyInside; }
    const std::vector<std::unique_ptr<COctreeNode>>& GetChildren() const { return m_Children; }
    const std::vector<COctreeStaticEntry*>& GetObjects() const { return m_Objects; }
    const std::vector<D3DXVECTOR3>& GetCorners() const { return m_Corners; }

private:
    void MarkObjects(bool culled) const;

    std::vector<std::unique_ptr<COctreeNode>> m_Children;
    std::vector<COctreeStaticEntry*> m_Objects;
    std::vector<D3DXVECTOR3> m_Corners;
    D3DXVECTOR3 m_Max{0, 0, 0};
    D3DXVECTOR3 m_Min{0, 0, 0};
    bool m_bVisible = true;
    bool m_bFullyInside = false;
};

class COctreeManager
{
public:
    static constexpr int32_t kEightChildren = COctreeNode::kEightChildren;
    static constexpr int32_t kFourChildren = COctreeNode::kFourChildren;
    // Cells are split by depth alone (kind 1 at depth d makes 8^d leaves); deeper requests are
    // built to this depth, with a log line.
    static constexpr int32_t kMaxDepth = 6;

    // Enabled, no entries, an empty root. The scene is not owned.
    explicit COctreeManager(Scene* scene);
    COctreeManager(const COctreeManager&) = delete;
    COctreeManager& operator=(const COctreeManager&) = delete;
    ~COctreeManager();

    // Collects the static objects, refreshes every entry's box and builds the cells.
    void Build(int32_t kind, int32_t depth);
    // The same from the current entries.
    void Rebuild(int32_t kind, int32_t depth);
    // Every geometry object of the scene, in name order, learns this manager; those with meshes,
    // not billboards, without bones and not excluded become static entries. Bone objects, and
    // everything under a top-level object that is not static, are made dynamic again.
    void CollectStaticObjects();
    // Once a frame: clears the culled marks and tests the cells. Nothing while disabled or empty.
    void UpdateVisibility();
    void ResetCulling();
    // The per-mesh frustum and occlusion tests of every static object, on or off.
    void SetMeshCulling(bool on);
    // Switching off clears the culled marks once.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_bEnabled; }
    int32_t GetCulledCount() const;
    // Takes the object out of the entries and the cells and clears its culled mark.
    void RemoveStaticObject(GeomObject* object);
    // Only a geometry object is passed on.
    void RemoveStaticObject(Object* object);
    void AddExcludedStaticObject(GeomObject* object);
    // Logged when the scene has no geometry object of the name.
    void AddExcludedStaticObject(const std::string& name);

    void DrawStatistics() const;
    void DrawDebug() const;
    void DumpStaticObjects() const;

    size_t GetEntryCount() const { return m_Entries.size(); }
    const std::vector<std::unique_ptr<COctreeStaticEntry>>& GetEntries() const { return m_Entries; }
    const COctreeNode& GetRoot() const { return *m_pRoot; }

private:
    std::vector<COctreeStaticEntry*> GetEntryPointers() const;
    bool IsExcluded(const GeomObject* object) const;
    bool HasEntry(const GeomObject* object) const;

    Scene* m_pScene;
    std::vector<std::unique_ptr<COctreeStaticEntry>> m_Entries;
    std::vector<GeomObject*> m_ExcludedObjects;
    std::unique_ptr<COctreeNode> m_pRoot;
    bool m_bEnabled = true;
};
