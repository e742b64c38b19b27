// Prints how many frames a second the main loop presents for a few seconds of a plain clear, next to
// the cap it chose from the monitor's refresh rate. Run it in a display: tools/wine-run.sh.
#include "Engine/D3DApplication/D3DApplication.h"

#include <mmsystem.h>

#include <cstdio>

namespace
{
// Measures how fast the main loop presents a plain clear over a fixed span. After Create, main
// notes the start time and arms a timer on the main window. When the timer fires, the override of
// HandleMessage notes the end time and frame count and posts WM_CLOSE. Once Run returns, main
// prints the pacer's cap, the refresh rate and the measured rate.
constexpr UINT kRunMilliseconds = 4000;
constexpr UINT_PTR kCloseTimer = 1;

class CPacingApp : public CD3DApplication
{
public:
    CPacingApp() : CD3DApplication("FramePacingBenchmark.exe") {}

    HRESULT InitApplication() override
    {
        Devices().SetWindowed(true);
        return S_OK;
    }

    HRESULT RenderFrame() override
    {
        Devices().GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 64, 96), 1.0f, 0);
        return S_OK;
    }

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == kCloseTimer)
        {
            // The end values are taken when the timer fires, before the close, so frames shown
            // while the window shuts down are not counted.
            m_dwEnd = timeGetTime();
            m_nFramesAtEnd = Pacing().GetFramesRendered();
            // WM_TIMER repeats until killed, so this keeps the end values from being taken twice.
            KillTimer(window, kCloseTimer);
            PostMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        }
        return CD3DApplication::HandleMessage(window, message, wParam, lParam);
    }

    DWORD m_dwStart = 0;
    DWORD m_dwEnd = 0;
    uint32_t m_nFramesAtEnd = 0;
};
}  // namespace

int main()
{
    CPacingApp app;
    if (FAILED(app.Create(GetModuleHandleA(nullptr))))
    {
        printf("The application could not start.\n");
        return 1;
    }
    // Taken after Create, so device and window start-up are left out of the measured span.
    app.m_dwStart = timeGetTime();
    SetTimer(app.Windows().GetMainWindow(), kCloseTimer, kRunMilliseconds, nullptr);
    app.Run();
    // The DWORD subtraction stays right across a timeGetTime wraparound; a 4000 ms run gives 4.0
    // s.
    const double seconds = (app.m_dwEnd - app.m_dwStart) * 0.001;
    const CFramePacer& pacing = app.Pacing();
    printf("Frame cap: %.0f frames/s (monitor refresh rate %.0f Hz)\n", pacing.GetMaxFrameRate(),
           pacing.GetRefreshRate());
    printf("Presented: %u frames in %.2f s = %.2f frames/s\n", app.m_nFramesAtEnd, seconds,
           seconds > 0 ? app.m_nFramesAtEnd / seconds : 0.0);
    printf("Last measured frame rate: %.2f frames/s\n", pacing.GetFrameRate());
    app.Shutdown();
    return 0;
}
