// The camera side of the water: each camera's grid laid over what it sees on the water plane, the
// vertex and index buffers of the current grid and the drawing.
#include "Water/WaterSurface.h"

#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera/Camera.h"

#include <algorithm>
#include <cmath>

namespace
{
// The water texture repeats this many times over the grid.
constexpr float kTextureRepeats = 3.0f;
// Two triangles per grid cell with three indices each, so a w x h grid needs 6 (w - 1)(h - 1)
// indices.
constexpr int kIndicesPerCell = 6;

// Determinant of the 3 x 3 matrix whose rows are (a1, b1, c1), (a2, b2, c2) and (a3, b3, c3),
// expanded along the first row.
double Determinant(double a1, double b1, double c1, double a2, double b2, double c2, double a3, double b3, double c3)
{
    return a1 * (b2 * c3 - b3 * c2) - b1 * (a2 * c3 - a3 * c2) + c1 * (a2 * b3 - a3 * b2);
}

// Returns a new identity matrix; BindBuffers uses it as the world transform because the grid
// positions are already in world space.
D3DXMATRIX Identity()
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return identity;
}
}  // namespace

// Each plane gives its normal (a, b, c) as one row of the system and -d as its right-hand side;
// the arithmetic is done in double and only the result is narrowed to float. Example: the planes
// (1,0,0,-1), (0,1,0,-2) and (0,0,1,-3) give a determinant of 1 and the point (1, 2, 3).
D3DXVECTOR3 CWaterSurface::IntersectPlanes(const D3DXPLANE& p1, const D3DXPLANE& p2, const D3DXPLANE& p3)
{
    // a x + b y + c z = -d for the three planes, by Cramer's rule.
    const double det = Determinant(p1.a, p1.b, p1.c, p2.a, p2.b, p2.c, p3.a, p3.b, p3.c);
    // Two parallel planes, or three that share a line, give a zero determinant; in that case, and
    // for an infinite or NaN one, the origin is returned instead of dividing.
    if (det == 0.0 || !std::isfinite(det))
        return D3DXVECTOR3(0, 0, 0);
    // By Cramer's rule each coordinate is the determinant with that coordinate's column replaced
    // by the -d values, divided by the system's determinant.
    const double x = Determinant(-p1.d, p1.b, p1.c, -p2.d, p2.b, p2.c, -p3.d, p3.b, p3.c) / det;
    const double y = Determinant(p1.a, -p1.d, p1.c, p2.a, -p2.d, p2.c, p3.a, -p3.d, p3.c) / det;
    const double z = Determinant(p1.a, p1.b, -p1.d, p2.a, p2.b, -p2.d, p3.a, p3.b, -p3.d) / det;
    return D3DXVECTOR3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// A null camera is ignored. Otherwise the camera is listed and its grid is built at once, so
// SetCamera can select it later. Adding the same camera twice lists it twice but rebuilds the same
// grid entry.
void CWaterSurface::AddCamera(Camera* camera)
{
    if (!camera)
        return;
    m_Cameras.push_back(camera);
    BuildCameraGrid(camera);
}

// The view matrix is refreshed before the frustum planes are read, so the grid follows the
// camera's current placement. A null camera changes nothing.
void CWaterSurface::BuildCameraGrid(Camera* camera)
{
    if (!camera)
        return;
    camera->UpdateViewMatrix();
    const FrustumPlanes& planes = camera->UpdateFrustumPlanes();
    const D3DXPLANE& left = planes[kFrustumLeft];
    const D3DXPLANE& right = planes[kFrustumRight];
    const D3DXPLANE& top = planes[kFrustumTop];
    const D3DXPLANE& bottom = planes[kFrustumBottom];
    // Each corner is the point where the water plane meets two side planes of the frustum, that
    // is, where that corner edge of the view reaches the water.
    const D3DXVECTOR3 topLeft = IntersectPlanes(m_Plane, left, top);
    const D3DXVECTOR3 topRight = IntersectPlanes(m_Plane, right, top);
    const D3DXVECTOR3 bottomRight = IntersectPlanes(m_Plane, right, bottom);
    const D3DXVECTOR3 bottomLeft = IntersectPlanes(m_Plane, left, bottom);

    // Square cells over the width of the view's far edge.
    const float cell = std::fabs(topLeft.x - topRight.x) / static_cast<float>(m_uInnerWidth - 1);
    // The signs make x advance from the left corner toward the right one and y from the top corner
    // toward the bottom one. In the tests the far edge spans 106 points, which is 105 cells, and y
    // falls row by row.
    const float stepX = std::copysign(1.0f, topRight.x - topLeft.x) * cell;
    const float stepY = std::copysign(1.0f, bottomLeft.y - topLeft.y) * cell;
    // The whole grid lies at one height, the mean of two opposite corners; on a level plane such
    // as z = 0 the two are equal.
    const float z = (bottomRight.z + topLeft.z) / 2.0f;
    // Column 0 lies half the visible width left of the view's centre, then m_uLeft more cells to
    // the left. Example: with 106 visible columns and a left margin of 70, x0 = centre - 52.5
    // cells - 70 cells.
    const float x0 = (bottomRight.x + topLeft.x) / 2.0f - static_cast<float>(m_uInnerWidth - 1) * cell / 2.0f -
                     static_cast<float>(m_uLeft) * cell;
    // Row 0 lies half the visible height plus m_uTop cells from the centre on the +y side. With 80
    // visible rows and a top margin of 55, y0 = centre + 39.5 cells + 55 cells.
    const float y0 = (bottomRight.y + topLeft.y) / 2.0f + static_cast<float>(m_uInnerHeight - 1) * cell / 2.0f +
                     static_cast<float>(m_uTop) * cell;

    // operator[] adds an entry for a new camera. For a known camera the entry is reassigned in
    // place, so a current-grid pointer to it sees the rebuilt grid, whose heights start calm
    // again.
    WaterCameraGrid& grid = m_Grids[camera];
    grid = WaterCameraGrid(size_t(m_uWidth) * m_uHeight);
    D3DXVECTOR3* position = grid.Positions.data();
    float y = y0;
    // Points are stored row by row, m_uWidth per row, starting with row 0; every row starts at x0,
    // and each new row moves by stepY.
    for (int row = 0; row < m_uHeight; ++row, y += stepY)
    {
        float x = x0;
        for (int column = 0; column < m_uWidth; ++column, x += stepX)
            *position++ = D3DXVECTOR3(x, y, z);
    }
}

// Returns null for a camera that was never added.
const WaterCameraGrid* CWaterSurface::GetGrid(const Camera* camera) const
{
    const auto found = m_Grids.find(camera);
    return found == m_Grids.end() ? nullptr : &found->second;
}

// Selecting the camera that is already current does nothing: its vertices are not rewritten and
// the emitters keep their times.
void CWaterSurface::SetCamera(Camera* camera)
{
    if (camera == m_pCurrentCamera)
        return;
    // The frame may make a camera current that the water never saw (a debug view): the current
    // grid stays.
    const auto found = m_Grids.find(camera);
    if (found == m_Grids.end())
        return;
    // A camera change restarts the emitter clock and sets every emitter's NextTime to 0, so each
    // one is due at once.
    m_pCurrentCamera = camera;
    m_EmitterTimer.SetTime(0.0f);
    m_fLastEmitterTime = static_cast<float>(m_EmitterTimer.GetTime());
    for (WaveEmitter& emitter : m_Emitters)
        emitter.NextTime = 0.0f;
    m_pCurrentGrid = &found->second;
    // The buffers are created, and the index buffer filled, only when the first camera is
    // selected. The triangle layout depends only on the grid size, so later cameras reuse it.
    if (!m_pVertexBuffer)
    {
        CreateBuffers();
        FillIndexBuffer();
    }
    // The whole vertex buffer is rewritten from the new grid, flat and with up normals, until the
    // next update writes the inner vertices.
    WriteAllVertices();
}

// The counts come from the grid size at the time of this call. Example for 197 x 138: 27186
// vertices and 6 x 196 x 137 = 161112 indices. The vertex buffer is dynamic because updates
// rewrite it, and the indices are 16-bit. The result is S_OK in every case, so the users of the
// buffers check the pointers instead.
HRESULT CWaterSurface::CreateBuffers()
{
    m_iVertexCount = int32_t(m_uWidth) * m_uHeight;
    m_iIndexCount = (kIndicesPerCell * int32_t(m_uWidth) - kIndicesPerCell) * (int32_t(m_uHeight) - 1);
    m_pVertexBuffer = m_VertexPool.Allocate(uint32_t(m_iVertexCount) * sizeof(WaterVertex), kWaterVertexFormat,
                                            D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, true,
                                            "WaterVertexBuffer");
    m_pTangentBuffer = m_VertexPool.Allocate(uint32_t(m_iVertexCount) * sizeof(WaterTangentRecord),
                                             kWaterTangentFormat, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true,
                                             "WaterTangents");
    m_pIndexBuffer = m_IndexPool.Allocate(uint32_t(m_iIndexCount) * sizeof(uint16_t), D3DFMT_INDEX16,
                                          D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, "");
    m_fLastEmitterTime = static_cast<float>(m_EmitterTimer.GetTime());
    return S_OK;
}

void CWaterSurface::FillIndexBuffer()
{
    const size_t indices = (kIndicesPerCell * size_t(m_uWidth) - kIndicesPerCell) * (size_t(m_uHeight) - 1);
    // The buffer must be large enough for the current grid's index count. After a resize past the
    // buffer's capacity, the old indices stay as they are.
    if (!m_pIndexBuffer || m_pIndexBuffer->GetSize() < indices * sizeof(uint16_t))
        return;
    uint16_t* index = reinterpret_cast<uint16_t*>(m_pIndexBuffer->GetData(true));
    if (!index)
        return;
    const int w = m_uWidth;
    for (int row = 0; row < m_uHeight - 1; ++row)
    {
        for (int column = 0; column < w - 1; ++column)
        {
            // b is the cell's top-left vertex, and the cell's two triangles are (b, b+1, b+w) and
            // (b+1, b+w+1, b+w). For the first cell of a 197-wide grid that gives 0, 1, 197, 1,
            // 198, 197.
            const int b = row * w + column;
            *index++ = uint16_t(b);
            *index++ = uint16_t(b + 1);
            *index++ = uint16_t(b + w);
            *index++ = uint16_t(b + 1);
            *index++ = uint16_t(b + w + 1);
            *index++ = uint16_t(b + w);
        }
    }
}

bool CWaterSurface::GridFitsBuffers() const
{
    // The sizes are fixed once the buffers exist; a grid sized differently afterwards is never
    // written past the buffer's end.
    const size_t points = size_t(m_uWidth) * m_uHeight;
    return m_pVertexBuffer && m_pCurrentGrid && size_t(m_iVertexCount) == points &&
           m_pVertexBuffer->GetSize() >= points * sizeof(WaterVertex) && m_pCurrentGrid->Positions.size() == points &&
           m_pCurrentGrid->HeightsA.size() == points;
}

// Writes each grid point's position, an up normal and texture coordinates, leaving Inner
// unchanged. U and V run from 0 at the first column and row to kTextureRepeats at the last, so the
// final vertex gets 3 and 3.
void CWaterSurface::WriteAllVertices()
{
    if (!GridFitsBuffers())
        return;
    WaterVertex* vertex = reinterpret_cast<WaterVertex*>(m_pVertexBuffer->GetData(true));
    if (!vertex)
        return;
    const D3DXVECTOR3* position = m_pCurrentGrid->Positions.data();
    const float columns = static_cast<float>(m_uWidth - 1);
    const float rows = static_cast<float>(m_uHeight - 1);
    for (int row = 0; row < m_uHeight; ++row)
    {
        for (int column = 0; column < m_uWidth; ++column, ++vertex, ++position)
        {
            vertex->Position = *position;
            vertex->Normal = D3DXVECTOR3(0, 0, 1);
            vertex->U = static_cast<float>(column) / columns * kTextureRepeats;
            vertex->V = static_cast<float>(row) / rows * kTextureRepeats;
        }
    }
}

// Only rows and columns strictly inside the border are written, so edge vertices keep their flat
// height and up normal. The height comes from HeightsA. The normal is the central difference of
// the neighbouring heights, scaled by m_NormalScale and not normalised: x is the left height minus
// the right one, y is the next row's minus the previous row's.
void CWaterSurface::WriteInnerVertices()
{
    if (!GridFitsBuffers())
        return;
    WaterVertex* const vertices = reinterpret_cast<WaterVertex*>(m_pVertexBuffer->GetData(true));
    if (!vertices)
        return;
    const float* const a = m_pCurrentGrid->HeightsA.data();
    const int w = m_uWidth;
    const D3DXVECTOR3 s = m_NormalScale;
    for (int row = 1; row < m_uHeight - 1; ++row)
    {
        for (int i = row * w + 1, end = row * w + w - 1; i < end; ++i)
        {
            WaterVertex& vertex = vertices[i];
            vertex.Position.z = a[i];
            vertex.Normal = D3DXVECTOR3((a[i - 1] - a[i + 1]) * s.x, (a[i + w] - a[i - w]) * s.y, s.z);
            // Inner is 1 only on vertices this method writes.
            vertex.Inner = 1.0f;
        }
    }
}

// Returns null without binding anything if a buffer or the device is missing. Stream 0 carries the
// water vertices and, on request, stream 1 the tangent records.
IDirect3DDevice9* CWaterSurface::BindBuffers(bool withTangents)
{
    IDirect3DDevice9* const device = m_Devices.GetDevice();
    if (!m_pVertexBuffer || !m_pIndexBuffer || !device)
        return nullptr;
    // The grid is in world space whatever object was drawn last; through the manager, whose world
    // matrix the water effect takes.
    const D3DXMATRIX identity = Identity();
    m_Devices.SetTransform(D3DTS_WORLD, &identity);
    device->SetStreamSource(0, m_pVertexBuffer->GetBuffer(), m_pVertexBuffer->GetOffset(), sizeof(WaterVertex));
    device->SetIndices(m_pIndexBuffer->GetBuffer());
    if (withTangents && m_pTangentBuffer)
        device->SetStreamSource(1, m_pTangentBuffer->GetBuffer(), m_pTangentBuffer->GetOffset(),
                                sizeof(WaterTangentRecord));
    return device;
}

// Requires a successful BindBuffers. The draw spans all vertices, and its triangle count is the
// index count over three, e.g. 161112 / 3 = 53704.
void CWaterSurface::DrawTriangles(IDirect3DDevice9* device)
{
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_iVertexCount, m_pIndexBuffer->GetStartIndex(),
                                 m_iIndexCount / 3);
}

// Makes one draw per material pass. Each pass is wrapped in PushStates and PopStates, so both the
// pass's states and the water's own are undone afterwards. The vertex format is set before
// BeginPass and the water's render states after it, so those states override what the pass sets.
void CWaterSurface::Render()
{
    IDirect3DDevice9* const device = BindBuffers(true);
    if (!device || !m_pMaterial)
        return;
    // The effect is rebuilt only when the material reports that it needs it.
    if (m_pMaterial->NeedsUpdate())
        m_pMaterial->UpdateEffect();
    const uint32_t passes = m_pMaterial->GetPassCount();
    for (uint32_t pass = 0; pass < passes; ++pass)
    {
        m_Devices.PushStates();
        device->SetVertexShader(nullptr);
        device->SetFVF(kWaterVertexFormat);
        // A pass that fails to begin is not drawn, but its states are still popped.
        if (SUCCEEDED(m_pMaterial->BeginPass(device, pass)))
        {
            // The water is seen from both sides, lit by the effect alone, and must not hide what the
            // later passes draw through it.
            m_Devices.SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
            m_Devices.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            m_Devices.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
            DrawTriangles(device);
        }
        m_Devices.PopStates();
    }
}

// Draws with only the world transform and the water stream set, so the caller's states, shader and
// material stay in force; the tangent stream is not bound.
void CWaterSurface::DrawGeometry()
{
    if (IDirect3DDevice9* const device = BindBuffers(false))
        DrawTriangles(device);
}

// With whole set, returns the grid's first and last points. Otherwise the first point is the
// visible part's top-left one, at row m_uTop and column m_uLeft. A missing, empty or undersized
// grid gives two zero vectors.
std::pair<D3DXVECTOR3, D3DXVECTOR3> CWaterSurface::GetVisibleCorners(bool whole) const
{
    const D3DXVECTOR3 zero(0, 0, 0);
    if (!m_pCurrentGrid || m_pCurrentGrid->Positions.size() < size_t(m_uWidth) * m_uHeight ||
        m_pCurrentGrid->Positions.empty())
        return {zero, zero};
    const std::vector<D3DXVECTOR3>& positions = m_pCurrentGrid->Positions;
    if (whole)
        return {positions.front(), positions.back()};
    // The far corner lies one row and one column past the visible part: with a right or bottom
    // margin of 0 that is outside the grid, so it is held at the last row and column.
    const int lastRow = std::min<int>(m_uTop + m_uInnerHeight, m_uHeight - 1);
    const int lastColumn = std::min<int>(m_uLeft + m_uInnerWidth, m_uWidth - 1);
    // Example for a 197-wide grid with a left margin of 70 and 106 visible columns: the far corner
    // is in column 176, inside the grid.
    return {positions[size_t(m_uTop) * m_uWidth + m_uLeft], positions[size_t(lastRow) * m_uWidth + lastColumn]};
}
