/*
 * SetCamera and GetCamera of both map kinds read and write one process-wide singleton, so all maps
 * of a kind share one camera; when the singleton is unavailable the setters do nothing and the
 * getters give null. Whether the map holds a cube texture picks the whole mode: without one it
 * maps camera-space normals onto a 2-D frame through a fixed bias, and with one it turns
 * camera-space reflection vectors into cube directions through the camera's inverse view rotation.
 * GetTexCoordIndex, GetTransformFlags and GetTexture make the same choice, so they stay consistent
 * with the transform UpdateTransform builds.
 */
#include "Engine/Graphics/TexMap.h"
#include "Engine/Utils/Singleton.h"

namespace
{
// The cameras of the environment and projection maps, kept for the process; not owned.
class CMapCameras : public singleton<CMapCameras>
{
public:
    const Camera* m_pEnvironment = nullptr;
    const Camera* m_pProjection = nullptr;
};

// Turns camera-space reflection vectors into the world's cube-map directions, whose up axis is z.
const D3DXMATRIX& CubeMapOrientation()
{
    // Built once, on the first call. With D3DX's row vectors the rotation applies first and the z
    // flip second, and together they swap y and z: (0,1,0) becomes (0,0,1) and (0,0,1) becomes
    // (0,1,0), with x unchanged.
    static const D3DXMATRIX orientation = [] {
        D3DXMATRIX rotation;
        D3DXMATRIX mirror;
        D3DXMatrixRotationX(&rotation, -D3DX_PI / 2);
        D3DXMatrixScaling(&mirror, 1.0f, 1.0f, -1.0f);
        return D3DXMATRIX(rotation * mirror);
    }();
    return orientation;
}

// Maps camera-space normals onto a 2-D texture.
const D3DXMATRIX kNormalBias(0.5f, 0.0f, 0.0f, 0.0f,
                             0.0f, -0.5f, 0.0f, 0.0f,
                             0.0f, 0.0f, 1.0f, 0.0f,
                             0.5f, 0.5f, 0.0f, 1.0f);
}  // namespace

// The copy refers to the same cube texture object as the original; no new cube is made.
EnvironmentMap::EnvironmentMap(const EnvironmentMap& other) : Map(other), m_pCubeTexture(other.m_pCubeTexture) {}

EnvironmentMap& EnvironmentMap::operator=(const EnvironmentMap& other)
{
    Map::operator=(other);
    m_pCubeTexture = other.m_pCubeTexture;
    return *this;
}

void EnvironmentMap::SetCamera(const Camera* camera)
{
    if (CMapCameras* const cameras = CMapCameras::GetInstance())
        cameras->m_pEnvironment = camera;
}

const Camera* EnvironmentMap::GetCamera()
{
    const CMapCameras* const cameras = CMapCameras::GetInstance();
    return cameras ? cameras->m_pEnvironment : nullptr;
}

void ProjectionMap::SetCamera(const Camera* camera)
{
    if (CMapCameras* const cameras = CMapCameras::GetInstance())
        cameras->m_pProjection = camera;
}

const Camera* ProjectionMap::GetCamera()
{
    const CMapCameras* const cameras = CMapCameras::GetInstance();
    return cameras ? cameras->m_pProjection : nullptr;
}

// Without a cube, the bias maps a normal's x from -1..1 to u = 0.5x + 0.5 and its y to v = 0.5 -
// 0.5y, so the normal (0,1,0) lands at (0.5, 0), the top of the texture.
void EnvironmentMap::UpdateTransform(float a, float b)
{
    Map::UpdateTransform(a, b);
    if (!m_pCubeTexture)
    {
        m_Transform = kNormalBias;
        m_bChanged = true;
        return;
    }
    const Camera* const camera = GetCamera();
    // Without a camera, the transform left by Map::UpdateTransform stands, and m_bChanged is not
    // set here.
    if (!camera)
        return;
    D3DXMATRIX inverseView;
    D3DXMatrixInverse(&inverseView, nullptr, &GetCameraViewMatrix(*camera));
    // Clearing the translation row keeps only the rotation, so the camera's position cannot shift
    // the reflection directions.
    inverseView._41 = 0;
    inverseView._42 = 0;
    inverseView._43 = 0;
    m_Transform = inverseView * CubeMapOrientation();
    m_bChanged = true;
}

DWORD EnvironmentMap::GetTexCoordIndex() const
{
    return m_pCubeTexture ? D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR : D3DTSS_TCI_CAMERASPACENORMAL;
}

DWORD EnvironmentMap::GetTransformFlags() const
{
    return m_pCubeTexture ? D3DTTFF_COUNT3 : D3DTTFF_COUNT2;
}

IDirect3DBaseTexture9* EnvironmentMap::GetTexture()
{
    if (m_pCubeTexture)
        return m_pCubeTexture.Get();
    // This is the 2-D case: it uses the first frame, or gives null when there are no frames.
    return m_Frames.empty() ? nullptr : m_Frames.front();
}

void EnvironmentMap::SetCubeTexture(IDirect3DCubeTexture9* cube)
{
    m_pCubeTexture = ComRef<IDirect3DCubeTexture9>(cube);
    // Once complete, Load ignores any further face images for this map.
    m_bComplete = true;
}

bool EnvironmentMap::TakeCachedCubeTexture()
{
    // Reuses a cube loaded earlier under the same map name. The cache keeps its own reference.
    IDirect3DCubeTexture9* cached = FindCachedCubeTexture(m_strName);
    if (!cached)
        return false;
    SetCubeTexture(cached);
    return true;
}
