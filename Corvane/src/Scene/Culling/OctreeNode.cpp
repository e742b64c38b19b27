/*
 * Implements the cells of the static octree and the wire-box drawing shared with the entries.
 * Build sizes the root to all entries and gives each child those parent entries whose box fits
 * wholly inside it, recursing until depth runs out. TestFrustum then walks down from the root,
 * marking whole cells culled or visible and descending only where a cell straddles the frustum.
 * RemoveObject and DrawDebug walk the same tree.
 */
#include "Engine/Scene/Culling/Octree.h"

#include "Engine/Overlay/DebugInfo.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Culling/FrustumPlanes.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"

#include <algorithm>

namespace
{
constexpr float kCellColor[4] = {1, 0, 0, 1};
constexpr size_t kCornerCount = 8;

// Bounds are inclusive, so a box touching a cell's face still fits, and a flat box lying on a
// split plane fits both neighbours.
bool BoxContains(const D3DXVECTOR3& outerMin, const D3DXVECTOR3& outerMax, const D3DXVECTOR3& innerMin,
                 const D3DXVECTOR3& innerMax)
{
    return innerMax.x <= outerMax.x && innerMax.y <= outerMax.y && innerMax.z <= outerMax.z &&
           innerMin.x >= outerMin.x && innerMin.y >= outerMin.y && innerMin.z >= outerMin.z;
}
}  // namespace

// Draws twelve lines per box.
void DrawDebugBox(const float* color, const D3DXVECTOR3& m, const D3DXVECTOR3& M)
{
    CDebugInfo& overlay = *CDebugInfo::GetInstance();
    // The face at maximum y, the face at minimum y, then the edges along y.
    const D3DXVECTOR3 top[4] = {{m.x, M.y, m.z}, {M.x, M.y, m.z}, {M.x, M.y, M.z}, {m.x, M.y, M.z}};
    const D3DXVECTOR3 bottom[4] = {{m.x, m.y, m.z}, {M.x, m.y, m.z}, {M.x, m.y, M.z}, {m.x, m.y, M.z}};
    for (int i = 0; i < 4; ++i)
        overlay.AddLine(top[i], top[(i + 1) % 4], color);
    for (int i = 0; i < 4; ++i)
        overlay.AddLine(bottom[i], bottom[(i + 1) % 4], color);
    for (int i = 0; i < 4; ++i)
        overlay.AddLine(bottom[i], top[i], color);
}

COctreeNode::COctreeNode() : m_Corners(kCornerCount, D3DXVECTOR3(0, 0, 0))
{
}

COctreeNode::~COctreeNode() = default;

void COctreeNode::Build(const std::vector<COctreeStaticEntry*>& entries, int32_t kind, COctreeNode* parent,
                        int32_t depth)
{
    m_Objects.clear();
    if (!parent)
    {
        m_Objects = entries;
        // Starting from inverted extremes lets the first entry set both corners; with no entries
        // the root box stays inverted.
        m_Max = D3DXVECTOR3(-kFloatMax, -kFloatMax, -kFloatMax);
        m_Min = D3DXVECTOR3(kFloatMax, kFloatMax, kFloatMax);
        for (const COctreeStaticEntry* entry : entries)
        {
            D3DXVec3Maximize(&m_Max, &m_Max, &entry->GetMax());
            D3DXVec3Minimize(&m_Min, &m_Min, &entry->GetMin());
        }
    }
    else
    {
        // A child's bounds were set by its parent before this call. Entries spanning the split
        // stay only in the parent, and an entry touching a shared face can sit in several
        // children.
        for (COctreeStaticEntry* entry : entries)
            if (BoxContains(m_Min, m_Max, entry->GetMin(), entry->GetMax()))
                m_Objects.push_back(entry);
    }
    const D3DXVECTOR3& m = m_Min;
    const D3DXVECTOR3& M = m_Max;
    // TestCorners only counts corners against planes, so the set of eight matters here, not their
    // order.
    m_Corners = {{m.x, m.y, m.z}, {M.x, M.y, M.z}, {m.x, m.y, M.z}, {m.x, M.y, M.z},
                 {M.x, m.y, M.z}, {M.x, m.y, m.z}, {M.x, M.y, m.z}, {m.x, M.y, m.z}};

    m_Children.clear();
    // At depth 0 or below the node is a leaf; depth drops by one per level.
    if (depth <= 0)
        return;
    const int32_t count = GetChildCount(kind);
    for (int32_t i = 0; i < count; ++i)
    {
        auto child = std::make_unique<COctreeNode>();
        GetChildBounds(kind, i, child->m_Max, child->m_Min);
        child->Build(m_Objects, kind, this, depth - 1);
        m_Children.push_back(std::move(child));
    }
}

int32_t COctreeNode::GetChildCount(int32_t kind)
{
    if (kind == kEightChildren)
        return 8;
    if (kind == kFourChildren)
        return 4;
    // Any other kind gives no children, so the node acts as a leaf.
    return 0;
}

// Halves the node around its centre: bit 0 picks the high x half, bit 1 the low y half, and bit 2
// the low z half. The four-child kind keeps the full z range. For a box from (-10, -10, -110) to
// (10, 10, -90), index 7 gives (0, -10, -110) to (10, 0, -100).
void COctreeNode::GetChildBounds(int32_t kind, int32_t index, D3DXVECTOR3& maximum, D3DXVECTOR3& minimum) const
{
    const D3DXVECTOR3 centre = (m_Max + m_Min) * 0.5f;
    maximum = m_Max;
    minimum = m_Min;
    if (index & 1)
        minimum.x = centre.x;
    else
        maximum.x = centre.x;
    if (index & 2)
        maximum.y = centre.y;
    else
        minimum.y = centre.y;
    if (kind != kEightChildren)
        return;
    if (index & 4)
        maximum.z = centre.z;
    else
        minimum.z = centre.z;
}

void COctreeNode::TestCorners()
{
    m_bVisible = !m_Corners.empty();
    m_bFullyInside = false;
    if (!m_bVisible)
        return;
    size_t inside = 0;
    for (const D3DXPLANE& plane : Camera::GetFrustumPlanes())
    {
        // A plane with no corner inside makes the whole box invisible. The test is conservative,
        // so a box that is outside only across several planes stays visible.
        const size_t count = static_cast<size_t>(std::count_if(
            m_Corners.begin(), m_Corners.end(), [&plane](const D3DXVECTOR3& corner) { return IsInsidePlane(plane, corner); }));
        if (count == 0)
        {
            m_bVisible = false;
            return;
        }
        inside += count;
    }
    // The box is fully inside only when every corner passes every plane, for example 8 corners
    // times 6 planes.
    m_bFullyInside = inside == m_Corners.size() * kFrustumPlaneCount;
}

void COctreeNode::TestFrustum()
{
    // Children only take entries from their parent, so an empty node has nothing below it either.
    if (m_Objects.empty())
        return;
    TestCorners();
    if (!m_bVisible || m_bFullyInside)
    {
        // Both decided cases cover every object in the cell: an invisible cell marks them culled,
        // a fully inside cell marks them visible, and no child needs testing.
        MarkObjects(!m_bVisible);
        return;
    }
    for (const std::unique_ptr<COctreeNode>& child : m_Children)
        child->TestFrustum();
}

void COctreeNode::MarkObjects(bool culled) const
{
    for (COctreeStaticEntry* entry : m_Objects)
        entry->GetObject()->SetOctreeCulled(culled);
}

void COctreeNode::RemoveObject(const GeomObject* object)
{
    // Only the first match per node is removed, and the search continues into every child because
    // an entry may sit in several of them.
    const auto found = std::find_if(m_Objects.begin(), m_Objects.end(),
                                    [object](const COctreeStaticEntry* entry) { return entry->GetObject() == object; });
    if (found != m_Objects.end())
        m_Objects.erase(found);
    for (const std::unique_ptr<COctreeNode>& child : m_Children)
        child->RemoveObject(object);
}

void COctreeNode::DrawDebug() const
{
    // Only empty leaves are drawn, in red; entries draw their own boxes.
    if (m_Children.empty() && m_Objects.empty())
        DrawDebugBox(kCellColor, m_Min, m_Max);
    for (const std::unique_ptr<COctreeNode>& child : m_Children)
        child->DrawDebug();
}
