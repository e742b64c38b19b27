// The testing session's run: a fixed number of frames at a fixed time step, with screenshots written
// to the current folder, so that two runs give the same pictures.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Graphics/Screenshot.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Timer.h"

#include <exception>

namespace
{
// False when WM_QUIT was among the messages.
bool DispatchWaitingMessages()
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
}  // namespace

int CD3DApplication::RunTestingMode()
{
    m_pTimer->SetSpeed(CTestingSession::kFrameStep);
    for (uint32_t shot = 1; shot <= m_Testing.GetShots(); ++shot)
    {
        const uint32_t frames = m_Testing.FramesBefore(shot);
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
            SaveScreenshot(static_cast<int>(m_Windows.GetCurrentMonitor()), m_Windows.IsMultiMonitorMode(),
                           m_Devices.GetDevice(), nullptr, name.c_str());
        }
        catch (const std::exception& error)
        {
            // A session without its pictures must not look like a passed run.
            LogPrint(GlobalLog, "Testing mode: screenshot failed: %s\n", error.what());
            Cleanup();
            return 2;
        }
    }
    Cleanup();
    return 0;
}
