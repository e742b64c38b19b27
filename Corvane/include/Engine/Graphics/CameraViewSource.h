// Where the texture maps get a camera's view matrix (GetCameraViewMatrix in TexMap.h): the camera
// room registers its answer when a camera is made, since this room knows cameras only by name.
#pragma once

#include <d3dx9math.h>

class Camera;

using CameraViewSource = const D3DXMATRIX& (*)(const Camera& camera);

// Lives for the process; until one is registered every camera's view is the identity.
void SetCameraViewSource(CameraViewSource source);
