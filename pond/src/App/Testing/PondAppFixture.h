// The application on the test device over a pack: the effects folder and the pack mounted, the app
// made on demand, and the shell's order of release (the pond's objects, the scene, the effect
// library) before the storages go.
#pragma once

#include "App/PondwickApp.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"

#include "FakeShellSystem.h"
#include "TestDevice.h"

#include <memory>

class CPondAppFixture : public CTestDeviceFixture
{
protected:
    // Mounts the shipped effects and the pack found at packRoot.
    void MountPack(const char* packRoot)
    {
        CTestDeviceFixture::SetUp();
        m_Effects.SetRoot(POND_DATA_FOLDER "/effects");
        Storage::GetMainStorage()->AddStorage(&m_Effects, false);
        m_Pack.SetRoot(packRoot);
        Storage::GetMainStorage()->AddStorage(&m_Pack, false);
    }

    void SetUp() override { MountPack(POND_BUILD_FOLDER); }

    void TearDown() override
    {
        ReleaseApp();
        Storage::GetMainStorage()->RemoveStorage(&m_Pack);
        Storage::GetMainStorage()->RemoveStorage(&m_Effects);
        CTestDeviceFixture::TearDown();
    }

    void ReleaseApp()
    {
        if (m_pApp)
        {
            m_pApp->ReleaseScene();
            m_pApp->SetMainScene(nullptr);
            m_pApp.reset();
        }
        EffectManager::DestroyInstance();
    }

    Storage::CDiskStorage m_Effects;
    Storage::CDiskStorage m_Pack;
    CFakeShellSystem m_System;
    std::unique_ptr<CPondwickApp> m_pApp;
};
