// Cameras for the water's tests and benchmark: a pond camera above the origin looking toward +y and
// down onto the water plane z = 0, as the pond's cameras do.
//   auto camera = MakeWaterTestCamera("Camera01", 700.0f, 80.0f, 42.0f, 4.0f / 3.0f);
#pragma once

#include "Engine/Scene/Camera/Camera.h"

#include <cmath>
#include <memory>
#include <string>

inline std::unique_ptr<Camera> MakeWaterTestCamera(const std::string& name, float height, float degreesDown,
                                                   float verticalFovDegrees, float aspect, float x = 0.0f)
{
    const float down = degreesDown * 3.14159265358979f / 180.0f;
    auto camera = std::make_unique<Camera>(name);
    camera->SetFieldOfView(verticalFovDegrees * 3.14159265358979f / 180.0f);
    camera->SetAspectRatio(aspect);
    // The camera looks along its negative local z with local y up; local x is the world's +x.
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    world._21 = 0.0f;
    world._22 = std::sin(down);
    world._23 = std::cos(down);
    world._31 = 0.0f;
    world._32 = -std::cos(down);
    world._33 = std::sin(down);
    world._41 = x;
    world._42 = 0.0f;
    world._43 = height;
    camera->SetLocalMatrix(world);
    camera->SetWorldMatrix(world);
    return camera;
}
