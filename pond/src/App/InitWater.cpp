// The pond's water set-up. So far: the pond's cameras, and the scene's camera with the first pond
// camera's field of view.
#include "App/PondwickApp.h"

#include "Cameras/PondCameras.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Scene.h"

void CPondwickApp::InitWater(bool)
{
    Scene& scene = *GetMainScene();
    m_Cameras = CollectPondCameras(scene);
    Camera* const current = scene.GetCurrentCamera();
    if (current && !m_Cameras.empty())
        current->SetFieldOfView(m_Cameras.front()->GetFieldOfView());
}
