// A camera's view matrix, through the source the camera room registered.
#include "Engine/Graphics/CameraViewSource.h"

#include "Engine/Graphics/TexMap.h"

namespace
{
// Main thread only, like the maps that ask.
CameraViewSource g_CameraViewSource = nullptr;
}  // namespace

void SetCameraViewSource(CameraViewSource source)
{
    g_CameraViewSource = source;
}

const D3DXMATRIX& GetCameraViewMatrix(const Camera& camera)
{
    static const D3DXMATRIX kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return g_CameraViewSource ? g_CameraViewSource(camera) : kIdentity;
}
