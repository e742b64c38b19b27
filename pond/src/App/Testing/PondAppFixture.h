// The application on the test device over a pack: the effects folder and the pack mounted, the app
// made on demand, and the shell's order of release (the pond's objects, the scene, the effect
// library) before the storages go.
#pragma once

#include "App/PondwickApp.h"
#include "App/Testing/PondAppAccess.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/Node.h"

#include "FakeShellSystem.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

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

    // The application on the test device, which tells it its caps, at the graphics quality; the
    // sound off. Nothing is assembled yet.
    CPondwickApp& MakeAppAtQuality(int quality)
    {
        m_pApp = std::make_unique<CPondwickApp>("", m_System);
        D3DPRESENT_PARAMETERS params = {};
        m_pApp->Devices().UseDevice(Device(), params);
        D3DCAPS9 caps = {};
        Device()->GetDeviceCaps(&caps);
        m_pApp->Devices().SetDeviceCaps(caps);
        m_pApp->SettingsValues().Get("DisableSound") = NodeValue(1);
        m_pApp->SettingsValues().Get("GraphicsQuality") = NodeValue(quality);
        return *m_pApp;
    }

    // The pond at the quality with the shipped control file, assembled on the test device; the sound off.
    // The fish take their courses from the source, if any.
    CPondwickApp& AssembleShippedPond(int quality, FishCourseSource courses = {})
    {
        m_pApp = std::make_unique<CPondwickApp>("", m_System);
        if (courses)
            CPondAppAccess::GiveFishCourses(*m_pApp, std::move(courses));
        D3DPRESENT_PARAMETERS params = {};
        m_pApp->Devices().UseDevice(Device(), params);
        m_pApp->SettingsValues().Get("DisableSound") = NodeValue(1);
        m_pApp->SettingsValues().Get("GraphicsQuality") = NodeValue(quality);
        EXPECT_TRUE(m_pApp->Tuning().LoadFile(POND_DATA_FOLDER "/ControlFile.txt", 0));
        m_pApp->InitScene();
        return *m_pApp;
    }

    // A panel edit of the key: the new value, then the change as the panel reports it to the
    // application, the tuning's change handler since the shell's start-up.
    void EditTuning(const char* key, float value)
    {
        TuningControl& tuning = m_pApp->Tuning();
        *tuning.GetValuePointer(key) = value;
        tuning.SetChangeHandler(m_pApp.get());
        tuning.NotifyChanged(value, key);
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
