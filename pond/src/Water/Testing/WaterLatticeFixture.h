// A fixture for the water's host-side tests: a water of rows x rows points (no margins) under one
// or more test cameras, every grid laid out as a lattice of 10 units a cell, column c at x = 10 c
// and row r at y = -10 r (row 0 the far row), so that a test names points by their cell. The last
// camera's grid is current; the engine clock stands still.
#pragma once

#include "Water/Testing/WaterTestCamera.h"
#include "Water/WaterSurface.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Singleton.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class CWaterLatticeFixture : public ::testing::Test
{
protected:
    void SetUp() override { ResetSingletons(); }
    void TearDown() override
    {
        m_pWater.reset();
        m_Cameras.clear();
        ResetSingletons();
    }

    CWaterSurface& MakeWater(uint16_t rows, int cameras = 1)
    {
        m_pWater = std::make_unique<CWaterSurface>(*CDeviceManager::GetInstance(), *CVertexBufferManager::GetInstance(),
                                                   *CIndexBufferManager::GetInstance());
        m_pWater->SetGridSize(rows, 1.0f);
        m_pWater->SetPlane(D3DXPLANE(0, 0, 1, 0));
        for (int i = 0; i < cameras; ++i)
        {
            m_Cameras.push_back(MakeWaterTestCamera("Camera0" + std::to_string(i + 1), 700.0f, 80.0f, 42.0f, 1.0f));
            m_pWater->AddCamera(m_Cameras.back().get());
            m_pWater->SetCamera(m_Cameras.back().get());
            WaterCameraGrid& grid = Grid();
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < rows; ++column)
                    grid.Positions[row * rows + column] = D3DXVECTOR3(10.0f * column, -10.0f * row, 0.0f);
        }
        return *m_pWater;
    }

    WaterCameraGrid& Grid() { return *m_pWater->GetCurrentGrid(); }

    CTestingClock m_Clock;
    std::vector<std::unique_ptr<Camera>> m_Cameras;
    std::unique_ptr<CWaterSurface> m_pWater;
};
