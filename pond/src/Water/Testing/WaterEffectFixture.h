// The test device with the shipped effects folder as the effect library's storage, for the tests
// that choose or draw with the water effect.
#pragma once

#include "Water/WaterTechnique.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Storage/DiskStorage.h"

#include "TestDevice.h"

class CWaterEffectFixture : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        m_Effects.SetRoot(WATER_EFFECTS_FOLDER);
        EffectManager::GetInstance(&m_Effects);
    }

    Storage::CDiskStorage m_Effects;
};
