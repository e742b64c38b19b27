// The water's state under one camera: where the camera's grid lies on the water plane, the two
// height arrays the simulation alternates between and the damping factor of every point. All arrays
// are row-major, point (column c, row r) at r * W + c, row 0 the row farthest from the camera.
#pragma once

#include <d3dx9math.h>

#include <cstddef>
#include <vector>

struct WaterCameraGrid
{
    WaterCameraGrid() = default;
    explicit WaterCameraGrid(size_t points)
        : HeightsA(points, 0.0f), HeightsB(points, 0.0f), Positions(points, D3DXVECTOR3(0, 0, 0)),
          Damping(points, 1.0f)
    {
    }

    // The heights shown and queried.
    std::vector<float> HeightsA;
    // The heights of the step before, overwritten by the next step.
    std::vector<float> HeightsB;
    // World points; all zero until the grid is placed.
    std::vector<D3DXVECTOR3> Positions;
    // Multiplies each new inner height: below 1 where plants or banks calm the water.
    std::vector<float> Damping;
};
