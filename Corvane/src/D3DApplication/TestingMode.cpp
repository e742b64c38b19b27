// The testing session: a fixed number of frames at a fixed time step, with screenshots written to
// the current folder, so that two runs give the same pictures.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Graphics/Screenshot.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Timer.h"

#include <cstdio>
#include <exception>

namespace
{
constexpr float kTestingFrameStep = 0.04f;
constexpr uint32_t kTestingFramesPerSecond = 25;
}  // namespace

std::string TestingScreenshotName(const std::string& productName, uint32_t shot)
{
    char name[MAX_PATH];
    snprintf(name, sizeof(name), "%s%.2i.jpg", productName.c_str(), static_cast<int>(shot));
    return name;
}

bool CD3DApplication::DispatchWaitingMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        if (message.message == WM_QUIT)
            return false;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}

int CD3DApplication::RunTestingMode()
{
    m_pTimer->SetSpeed(kTestingFrameStep);
    uint32_t frames = m_nTestFirstDelay * kTestingFramesPerSecond;
    for (uint32_t shot = 1; shot <= m_nTestShots; ++shot)
    {
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            if (!DispatchWaitingMessages())
                return 1;
            ProcessFrame();
            Present();
        }
        // Two more presents bring the last frame to the front buffer.
        Present();
        Present();

        const std::string name = TestingScreenshotName(GetProductName(), shot);
        try
        {
            SaveScreenshot(static_cast<int>(m_nCurMonitor), m_bMultiMonitorMode, m_pd3dDevice, nullptr, name.c_str());
        }
        catch (const std::exception& error)
        {
            // A session without its pictures must not look like a passed run.
            LogPrint(GlobalLog, "Testing mode: screenshot failed: %s\n", error.what());
            Cleanup();
            return 2;
        }
        frames = m_nTestInterval * kTestingFramesPerSecond;
    }
    Cleanup();
    return 0;
}
