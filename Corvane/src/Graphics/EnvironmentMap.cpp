#include "Engine/Graphics/TexMap.h"

namespace
{
const Camera* g_pEnvironmentCamera = nullptr;
const Camera* g_pProjectionCamera = nullptr;

// Turns camera-space reflection vectors into the world's cube-map directions, whose up axis is z.
const D3DXMATRIX& CubeMapOrientation()
{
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

EnvironmentMap::EnvironmentMap(const EnvironmentMap& other) : Map(other)
{
    SetCubeTexture(other.m_pCubeTexture);
    m_bComplete = false;
}

EnvironmentMap& EnvironmentMap::operator=(const EnvironmentMap& other)
{
    Map::operator=(other);
    const bool complete = m_bComplete;
    SetCubeTexture(other.m_pCubeTexture);
    m_bComplete = complete;
    return *this;
}

EnvironmentMap::~EnvironmentMap()
{
    if (m_pCubeTexture)
        m_pCubeTexture->Release();
}

void EnvironmentMap::SetCamera(const Camera* camera)
{
    g_pEnvironmentCamera = camera;
}

const Camera* EnvironmentMap::GetCamera()
{
    return g_pEnvironmentCamera;
}

void ProjectionMap::SetCamera(const Camera* camera)
{
    g_pProjectionCamera = camera;
}

const Camera* ProjectionMap::GetCamera()
{
    return g_pProjectionCamera;
}

void EnvironmentMap::UpdateTransform(float a, float b)
{
    Map::UpdateTransform(a, b);
    if (!m_pCubeTexture)
    {
        m_Transform = kNormalBias;
        m_bChanged = true;
        return;
    }
    if (!g_pEnvironmentCamera)
        return;
    D3DXMATRIX inverseView;
    D3DXMatrixInverse(&inverseView, nullptr, &GetCameraViewMatrix(*g_pEnvironmentCamera));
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
        return m_pCubeTexture;
    return m_Frames.empty() ? nullptr : m_Frames.front();
}

void EnvironmentMap::SetCubeTexture(IDirect3DCubeTexture9* cube)
{
    // The new reference first, so that setting the texture already held keeps it alive.
    if (cube)
        cube->AddRef();
    if (m_pCubeTexture)
        m_pCubeTexture->Release();
    m_pCubeTexture = cube;
    m_bComplete = true;
}

bool EnvironmentMap::TakeCachedCubeTexture()
{
    IDirect3DCubeTexture9* cached = FindCachedCubeTexture(m_strName);
    if (!cached)
        return false;
    SetCubeTexture(cached);
    return true;
}
