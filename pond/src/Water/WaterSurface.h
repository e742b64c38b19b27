// The pond's water surface: a height field of W x H points on the water plane that covers what the
// current camera sees. Every camera has a grid of its own (placement, heights, damping); the current
// camera's grid is simulated at a tunable rate, pushed by random drop emitters and by the fish,
// queried by the floating plants and drawn through the water material from a dynamic vertex buffer.
//
//   CWaterSurface water(devices, vertexPool, indexPool);
//   water.SetGridSize(80, camera.GetAspectRatio());
//   water.SetExtents(2, 3, 2, 3);
//   water.SetPlane(D3DXPLANE(0, 0, 1, 0));
//   water.AddCamera(&camera);
//   water.SetCamera(&camera);      // every frame, with the camera on screen
//   water.WarmUp(60, 0.03f);       // once, after every camera is added
//   water.Update();                // every frame: a step when one is due, then the vertices
//   water.Render();
#pragma once

#include "Water/WaterCameraGrid.h"
#include "Water/WaveEmitter.h"

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Utils/LocalTimer.h"

#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Camera;
class CDeviceManager;
class GeomObject;
class Material;

// One point of the drawn grid (flexible vertex format kWaterVertexFormat).
struct WaterVertex
{
    D3DXVECTOR3 Position;
    // Not normalised.
    D3DXVECTOR3 Normal;
    // The texture repeats three times over the grid.
    float U;
    float V;
    // 1 at inner points once the surface has moved, 0 at the edge: the effect's refraction offset.
    float Inner;
};
static_assert(sizeof(WaterVertex) == 36, "the water vertex is 36 bytes");

// Two texture coordinates of three floats, which the water effect's passes declare as stream 1. The
// water never writes them.
struct WaterTangentRecord
{
    float Tangent[3];
    float Binormal[3];
};
static_assert(sizeof(WaterTangentRecord) == 24, "the water tangent record is 24 bytes");

constexpr DWORD kWaterVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE1(1);
constexpr DWORD kWaterTangentFormat = D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(0) | D3DFVF_TEXCOORDSIZE3(1);
static_assert(kWaterVertexFormat == 0x0C0212 && kWaterTangentFormat == 0x50200, "the water's vertex formats");

class CWaterSurface
{
public:
    // The smallest grid side (a drop is placed modulo side - 6) and the most points 16-bit indices
    // can reach.
    static constexpr int kMinimumSide = 7;
    static constexpr int kMaximumPoints = 65536;

    // The managers are borrowed and must outlive the water.
    CWaterSurface(CDeviceManager& devices, CVertexBufferManager& vertexPool, CIndexBufferManager& indexPool);
    CWaterSurface(const CWaterSurface&) = delete;
    CWaterSurface& operator=(const CWaterSurface&) = delete;
    ~CWaterSurface();

    // Sizes, before any camera is added. innerW = innerH x aspect, truncated; W and H take the
    // margins. From the first SetGridSize on, whatever size it asks for (0 too), a size outside
    // 7 <= W, H and W x H <= 65536 is brought inside, with a log line.
    void SetGridSize(uint16_t innerH, float aspect);
    void SetExtents(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
    void SetPlane(const D3DXPLANE& plane) { m_Plane = plane; }
    void SetViscosity(float viscosity) { m_fViscosity = viscosity; }
    void SetNormalScale(float x, float y, float z) { m_NormalScale = D3DXVECTOR3(x, y, z); }
    void SetUpdateRate(float stepsPerSecond) { m_fUpdatesPerSecond = stepsPerSecond; }
    void SetMaterial(Material* material) { m_pMaterial = material; }
    Material* GetMaterial() const { return m_pMaterial; }

    // A drop emitter; null sounds: silent. Its first drop comes RandomRange(minTime, maxTime) on.
    void AddWaveEmitter(float minSize, float maxSize, float minTime, float maxTime, std::unique_ptr<IDropSounds> sounds);
    // New bounds for emitter index (from 0); an index out of range changes nothing.
    void SetWaveEmitter(int index, float minSize, float maxSize, float minTime, float maxTime);

    // One simulation step when one is due (at most one per call, no catching up).
    void Step();
    // Step, then the current grid's heights and normals into the vertex buffer; once a frame.
    void Update();
    // A drop of the weight at the grid point nearest to the world point, at once; outside the grid
    // nothing happens.
    void Disturb(const D3DXVECTOR3& point, float weight);
    // The shown surface's height under the world point; 0 outside the grid.
    float GetHeightAt(const D3DXVECTOR3& point) const;
    // The grid column and row of a world point; false outside the grid or without a placed grid.
    bool FindCell(const D3DXVECTOR3& point, int& column, int& row) const;
    // Runs the simulation silently through duration seconds in steps of stepLength, then hands the
    // current grid's heights to every other grid. Needs SetUpdateRate above 1.
    void WarmUp(float duration, float stepLength);

    // Grids: one per camera, placed on what the camera sees.
    void AddCamera(Camera* camera);
    // A fresh grid for the camera (heights 0, damping 1), replacing any earlier one.
    void BuildCameraGrid(Camera* camera);
    // Makes the camera's grid current and rewrites the vertices; nothing when it is current
    // already. A camera without a grid is ignored.
    void SetCamera(Camera* camera);
    HRESULT CreateBuffers();
    void FillIndexBuffer();
    // Draws the water with its material (nothing without buffers or without a technique).
    void Render();
    // The grid's triangles with whatever the caller has set (the caustic pass).
    void DrawGeometry();
    // With whole the first and the last grid point, else the corners of the visible part (clamped
    // into the grid).
    std::pair<D3DXVECTOR3, D3DXVECTOR3> GetVisibleCorners(bool whole) const;
    // The point the three planes share; (0, 0, 0) when they share none.
    static D3DXVECTOR3 IntersectPlanes(const D3DXPLANE& p1, const D3DXPLANE& p2, const D3DXPLANE& p3);

    // Damping tables.
    // The factor at every inner point of every grid whose upward ray meets a mesh of the object.
    void ComputeDamping(float factor, const GeomObject& object);
    // The first "Damping...bin" of the main storage whose size fits all grids and whose factors
    // are numbers from 0 to 1; false when none. A file of the right size with another factor is
    // refused with a line, and the first such name goes to refused (when given) for the tables
    // computed instead to take its place.
    bool LoadDamping(std::string* refused = nullptr);
    // All grids' tables to "Damping%02i.bin" (the first free number) in the folder (with a final
    // backslash), or over the file of the name replacing when the folder holds one; false, with a
    // log line, when it cannot be written.
    bool SaveDamping(const std::string& folder, const std::string& replacing = std::string()) const;

    // For the set-up and the tests.
    int GetWidth() const { return m_uWidth; }
    int GetHeight() const { return m_uHeight; }
    int GetInnerWidth() const { return m_uInnerWidth; }
    int GetInnerHeight() const { return m_uInnerHeight; }
    int GetVertexCount() const { return m_iVertexCount; }
    int GetIndexCount() const { return m_iIndexCount; }
    size_t GetEmitterCount() const { return m_Emitters.size(); }
    float GetViscosity() const { return m_fViscosity; }
    const D3DXVECTOR3& GetNormalScale() const { return m_NormalScale; }
    float GetUpdateRate() const { return m_fUpdatesPerSecond; }
    const WaveEmitter& GetEmitter(size_t index) const { return m_Emitters[index]; }
    bool AreSoundsEnabled() const { return m_bSoundsEnabled; }
    Camera* GetCurrentCamera() const { return m_pCurrentCamera; }
    // Null before the first SetCamera.
    const WaterCameraGrid* GetCurrentGrid() const { return m_pCurrentGrid; }
    WaterCameraGrid* GetCurrentGrid() { return m_pCurrentGrid; }
    // Null for a camera without a grid.
    const WaterCameraGrid* GetGrid(const Camera* camera) const;
    const std::vector<Camera*>& GetCameras() const { return m_Cameras; }
    const std::shared_ptr<CManagedVertexBuffer>& GetVertexBuffer() const { return m_pVertexBuffer; }
    const std::shared_ptr<CManagedIndexBuffer>& GetIndexBuffer() const { return m_pIndexBuffer; }
    const std::shared_ptr<CManagedVertexBuffer>& GetTangentBuffer() const { return m_pTangentBuffer; }
    CLocalTimer& GetEmitterTimer() { return m_EmitterTimer; }
    CLocalTimer& GetStepTimer() { return m_StepTimer; }

private:
    // Ordered by the camera object's address: the order of the damping tables in a file.
    using GridMap = std::map<const Camera*, WaterCameraGrid>;

    void KeepGridInLimits();
    void AddDrop(int centreColumn, int centreRow, float weight);
    void FireEmitters();
    void PlayDropSound(IDropSounds& sounds) const;
    void StepInnerPoints(WaterCameraGrid& grid) const;
    void StepEdgePoints(WaterCameraGrid& grid) const;
    bool GridFitsBuffers() const;
    void WriteAllVertices();
    void WriteInnerVertices();
    // The identity world and the buffers set; null (nothing set) without buffers or device.
    IDirect3DDevice9* BindBuffers(bool withTangents);
    void DrawTriangles(IDirect3DDevice9* device);

    // The sizes as the setters asked for them, before the limits.
    struct SGridRequest
    {
        // SetGridSize was called: from then on the limits apply.
        bool sized = false;
        int innerWidth = 0;
        int innerHeight = 0;
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    CDeviceManager& m_Devices;
    CVertexBufferManager& m_VertexPool;
    CIndexBufferManager& m_IndexPool;
    int32_t m_iVertexCount = 0;
    int32_t m_iIndexCount = 0;
    uint16_t m_uWidth = 0;
    uint16_t m_uInnerWidth = 0;
    uint16_t m_uHeight = 0;
    uint16_t m_uInnerHeight = 0;
    uint16_t m_uLeft = 0;
    uint16_t m_uRight = 0;
    uint16_t m_uTop = 0;
    uint16_t m_uBottom = 0;
    std::shared_ptr<CManagedVertexBuffer> m_pVertexBuffer;
    std::shared_ptr<CManagedIndexBuffer> m_pIndexBuffer;
    std::shared_ptr<CManagedVertexBuffer> m_pTangentBuffer;
    std::vector<WaveEmitter> m_Emitters;
    CLocalTimer m_EmitterTimer;
    float m_fLastEmitterTime = 0;
    D3DXPLANE m_Plane{0, 0, 0, 0};
    float m_fViscosity = 0;
    Material* m_pMaterial = nullptr;
    GridMap m_Grids;
    std::vector<Camera*> m_Cameras;
    Camera* m_pCurrentCamera = nullptr;
    WaterCameraGrid* m_pCurrentGrid = nullptr;
    D3DXVECTOR3 m_NormalScale{1, 1, 1};
    CLocalTimer m_StepTimer;
    float m_fUpdatesPerSecond = 10.0f;
    bool m_bSoundsEnabled = true;
    SGridRequest m_Requested;
};
