// The scene's occluders: flat quads (geometry objects whose name contains "Occluder") that hide
// what lies behind them. Each frame Update turns every occluder inside the view into a volume of
// five planes through the camera: the quad itself and one plane through each edge. A point where
// all five planes give at most 0 lies in the hidden region. The set stays disabled, and Update does
// nothing, until an occluder is added or it is enabled.
#pragma once

#include <d3dx9math.h>

#include <array>
#include <vector>

class Camera;
class GeomObject;

class COccluderSet
{
public:
    struct SOccluder
    {
        std::array<D3DXVECTOR3, 4> Corners;
        GeomObject* pObject = nullptr;
        std::array<D3DXPLANE, 5> Planes;
    };

    COccluderSet() = default;

    // The quad is the box face of the object's first mesh at its minimum z, in the mesh's own
    // coordinates; an object without meshes is refused with a log line. Enables the set.
    void AddOccluder(GeomObject* object);
    // Once a frame, after the camera published its planes. A null camera leaves the active list
    // empty.
    void Update(Camera* camera);
    void Enable() { m_bEnabled = true; }
    void Disable() { m_bEnabled = false; }
    bool IsEnabled() const { return m_bEnabled; }
    // Enabled and given a camera.
    bool IsActive() const { return m_bEnabled && m_pCamera; }

    const std::vector<SOccluder>& GetOccluders() const { return m_Occluders; }
    // The occluders inside the view at the last update, corners in world space.
    const std::vector<SOccluder>& GetActiveOccluders() const { return m_ActiveOccluders; }
    const D3DXVECTOR3& GetCameraPosition() const { return m_CameraPosition; }

private:
    std::vector<SOccluder> m_Occluders;
    std::vector<SOccluder> m_ActiveOccluders;
    bool m_bEnabled = false;
    D3DXVECTOR3 m_CameraPosition{0, 0, 0};
    Camera* m_pCamera = nullptr;
};
