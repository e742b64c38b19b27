// An application object for tests: error boxes and process ends are recorded instead of shown or
// performed, the power calls go to a CFakePowerSystem, and the Direct3D object can be a fake.
// Its hooks count their calls and can be made to fail.
#pragma once

#include "Engine/D3DApplication/D3DApplication.h"
#include "FakePowerSystem.h"
#include "LogCapture.h"

#include <string>
#include <vector>

// Made before the application and gone after it, so that the application's last power calls
// still reach the fake.
struct CFakePowerSystemOwner
{
    CFakePowerSystem PowerSystem;
};

class CTestApplication : public CFakePowerSystemOwner, public CD3DApplication
{
public:
    explicit CTestApplication(std::string commandLine = "renderer.exe") : CD3DApplication(std::move(commandLine))
    {
        Power().SetPowerSystem(PowerSystem);
    }

    HRESULT InitApplication() override
    {
        ++nInitApplicationCalls;
        return hrInitApplication;
    }
    HRESULT RestoreDeviceObjects() override
    {
        ++nRestoreCalls;
        return S_OK;
    }
    HRESULT UpdateFrame() override
    {
        ++nUpdateCalls;
        return hrUpdateFrame;
    }
    HRESULT RenderFrame() override
    {
        ++nRenderCalls;
        return S_OK;
    }
    void OnMonitorPower(bool on) override { MonitorPowerCalls.push_back(on); }
    std::string TranslateText(std::string text) override { return strTranslationPrefix + text; }

    IDirect3D9* CreateDirect3D() override { return pDirect3D; }
    void ShowErrorBox(const char* text, const char* caption) override
    {
        ErrorBoxes.push_back(text);
        strLastCaption = caption;
    }
    void ExitProcessNow(int exitCode) override { ExitCodes.push_back(exitCode); }

    IDirect3D9* pDirect3D = nullptr;
    HRESULT hrInitApplication = S_OK;
    HRESULT hrUpdateFrame = S_OK;
    int nInitApplicationCalls = 0;
    int nRestoreCalls = 0;
    int nUpdateCalls = 0;
    int nRenderCalls = 0;
    std::vector<bool> MonitorPowerCalls;
    std::vector<std::string> ErrorBoxes;
    std::string strLastCaption;
    std::vector<int> ExitCodes;
    std::string strTranslationPrefix;
};

