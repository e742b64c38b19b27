// The order in which the scene draws the meshes of its geometry objects. Every mesh of an added
// object becomes one part; once a frame every part computes its sort key, the parts are sorted and
// each draws itself. Opaque parts come first, grouped by the Direct3D vertex buffer that holds
// them (buffers in order of first appearance) and nearest first within a group; transparent parts
// follow, farthest first, with alpha blending and testing on.
//
//   RenderQueue queue;
//   queue.AddObject(rock);      // when the scene adds a geometry object
//   queue.Render();             // once a frame, after the camera and the lights
#pragma once

#include <cstdint>
#include <vector>

class CDeviceManager;
class GeomObject;
class Object;

// One queue entry. No virtual destructor: parts are held and deleted as their concrete type.
class RenderQueueObjectPart
{
public:
    virtual void Render() = 0;
    virtual void UpdateSortKey() = 0;

    // First criterion, then the key; both set by UpdateSortKey.
    int32_t GetGroup() const { return m_iGroup; }
    float GetKey() const { return m_fKey; }

protected:
    ~RenderQueueObjectPart() = default;

    int32_t m_iGroup = 0;
    float m_fKey = 0;
};

// What contributes parts; parts are asked for in index order from 0.
class RenderQueueObject
{
public:
    virtual uint32_t GetPartCount() const = 0;
    virtual RenderQueueObjectPart* GetPart(uint32_t index) = 0;

protected:
    ~RenderQueueObject() = default;
};

// The part of one mesh of a geometry object.
class GeomObjectPart final : public RenderQueueObjectPart
{
public:
    static constexpr int32_t kOpaqueGroup = 100000;
    static constexpr int32_t kTransparentGroup = 200000;

    GeomObjectPart(GeomObject* owner, uint32_t meshIndex);

    void Render() override;
    // Distance from the current camera to the owner's origin, plus mesh index x 0.0001; negated
    // for a transparent part. An opaque part takes its vertex-buffer group at its first update.
    void UpdateSortKey() override;

    GeomObject* GetOwner() const { return m_pOwner; }
    uint32_t GetMeshIndex() const { return m_uMeshIndex; }
    bool IsTransparent() const { return m_bTransparent; }
    bool IsGrouped() const { return m_bGrouped; }

private:
    GeomObject* m_pOwner;
    uint32_t m_uMeshIndex;
    bool m_bGrouped = false;
    bool m_bTransparent;
    CDeviceManager* m_pDeviceManager = nullptr;
};

// True when a is drawn before b: lower group, then lower key (NaN compares false).
bool CompareRenderQueueParts(const RenderQueueObjectPart* a, const RenderQueueObjectPart* b);

// The process-wide id of a Direct3D vertex buffer: 0, 1, 2, ... in order of first appearance,
// stable for the whole run.
uint32_t GetVertexBufferGroupId(const void* vertexBuffer);

// The scene's list of parts. It keeps the sorted order from frame to frame.
class RenderQueue
{
public:
    // Appends the parts of a geometry object that has meshes (anything else is ignored).
    void AddObject(Object* object);
    // Takes the object's parts out.
    void RemoveObject(const Object* object);
    void Clear() { m_Parts.clear(); }

    // Key update, sort and draw, in that order.
    void Render();
    void UpdateSortKeys();
    void Sort();
    void RenderParts();

    const std::vector<RenderQueueObjectPart*>& GetParts() const { return m_Parts; }

private:
    std::vector<RenderQueueObjectPart*> m_Parts;
};
