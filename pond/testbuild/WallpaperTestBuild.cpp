// A test build of the renderer for the wallpaper's program tests. The display driver here offers no
// overlay, so this build makes its overlay on a scripted DirectDraw that accepts the overlay formats;
// everything else (the desktop picture, its style, the background colour, composition, the crash
// handling) is the real program's on the real desktop settings. "/w" on a desktop without
// composition then runs the overlay output as a user's machine would. "/crash" faults on purpose a
// few frames after the key colour reached the desktop. The log tells when the key colour was set.
#include "App/ApplicationMain.h"
#include "App/PondwickApp.h"
#include "Engine/D3DApplication/DesktopSystem.h"
#include "Engine/D3DApplication/DesktopWallpaper.h"
#include "Engine/Utils/Log.h"
#include "FakeDirectDraw.h"

namespace
{
constexpr int kFramesBeforeFault = 3;

class CDesktopWithScriptedOverlay : public IDesktopSystem
{
public:
    CDesktopWithScriptedOverlay()
    {
        m_DirectDraw.AcceptOverlayFormat("UYVY");
        m_DirectDraw.AcceptOverlayFormat("YUY2");
    }

    std::string GetWallpaper() override { return Real().GetWallpaper(); }
    bool SetWallpaper(const std::string& path) override { return Real().SetWallpaper(path); }
    std::string GetWallpaperStyle() override { return Real().GetWallpaperStyle(); }
    void SetWallpaperStyle(const std::string& style) override { Real().SetWallpaperStyle(style); }
    COLORREF GetBackgroundColor() override { return Real().GetBackgroundColor(); }
    // The tests see in the log how many frames the overlay had shown when the desktop took the key.
    bool SetBackgroundColor(COLORREF color) override
    {
        if (color == kDesktopColorKey && m_DirectDraw.GetOverlay())
            LogPrint(GlobalLog, "Key colour set after %d overlay frames\n", m_DirectDraw.GetOverlay()->nFlipCalls);
        return Real().SetBackgroundColor(color);
    }
    void RedrawDesktop() override { Real().RedrawDesktop(); }
    bool IsCompositionEnabled() override { return Real().IsCompositionEnabled(); }
    void SwitchComposition(bool on) override { Real().SwitchComposition(on); }
    HRESULT CreateDirectDraw(IDirectDraw7** directDraw) override
    {
        m_DirectDraw.AddRef();
        *directDraw = &m_DirectDraw;
        return S_OK;
    }

private:
    static IDesktopSystem& Real() { return GetRealDesktopSystem(); }

    CFakeDirectDraw m_DirectDraw;
};

// Outlives the application: its wallpaper output gives the desktop back when it goes.
CDesktopWithScriptedOverlay g_Desktop;

class CWallpaperTestApp : public CPondwickApp
{
public:
    explicit CWallpaperTestApp(const std::string& commandLine)
        : CPondwickApp(commandLine), m_bFault(commandLine.find("/crash") != std::string::npos)
    {
        Wallpaper().SetDesktopSystem(g_Desktop);
    }

    HRESULT UpdateFrame() override
    {
        if (m_bFault && g_Desktop.GetBackgroundColor() == kDesktopColorKey && ++m_nKeyedFrames > kFramesBeforeFault)
        {
            LogPrint(GlobalLog, "Faulting on purpose with the desktop replaced\n");
            *static_cast<volatile int*>(nullptr) = 1;
        }
        return CPondwickApp::UpdateFrame();
    }

private:
    const bool m_bFault;
    int m_nKeyedFrames = 0;
};
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    return RunApplication<CWallpaperTestApp>(instance, commandLine);
}
