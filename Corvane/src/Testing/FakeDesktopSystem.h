// A desktop in memory for the wallpaper output's tests: picture, style, background colour and
// composition are plain values that record their changes, and the DirectDraw driver is a
// CFakeDirectDraw (no overlay format accepted until the test says so).
#pragma once

#include "Engine/D3DApplication/DesktopSystem.h"
#include "FakeDirectDraw.h"

#include <string>
#include <vector>

class CFakeDesktopSystem : public IDesktopSystem
{
public:
    std::string GetWallpaper() override { return strWallpaper; }
    bool SetWallpaper(const std::string& path) override
    {
        strWallpaper = path;
        WallpapersSet.push_back(path);
        return true;
    }
    std::string GetWallpaperStyle() override { return strStyle; }
    void SetWallpaperStyle(const std::string& style) override
    {
        strStyle = style;
        StylesSet.push_back(style);
    }
    COLORREF GetBackgroundColor() override { return BackgroundColor; }
    bool SetBackgroundColor(COLORREF color) override
    {
        if (!bColorChangeWorks)
            return false;
        BackgroundColor = color;
        ColorsSet.push_back(color);
        return true;
    }
    void RedrawDesktop() override { ++nRedraws; }
    bool IsCompositionEnabled() override { return bComposition; }
    void SwitchComposition(bool on) override
    {
        bComposition = on;
        CompositionSwitches.push_back(on);
    }
    HRESULT CreateDirectDraw(IDirectDraw7** directDraw) override
    {
        if (bRealDirectDraw)
            return GetRealDesktopSystem().CreateDirectDraw(directDraw);
        DirectDraw.AddRef();
        *directDraw = &DirectDraw;
        return S_OK;
    }

    std::string strWallpaper = "C:\\users\\root\\Pictures\\garden.jpg";
    std::string strStyle = "10";
    COLORREF BackgroundColor = RGB(58, 110, 165);
    bool bComposition = false;
    bool bColorChangeWorks = true;
    // The machine's own DirectDraw driver instead of the fake.
    bool bRealDirectDraw = false;
    std::vector<std::string> WallpapersSet;
    std::vector<std::string> StylesSet;
    std::vector<COLORREF> ColorsSet;
    std::vector<bool> CompositionSwitches;
    int nRedraws = 0;
    CFakeDirectDraw DirectDraw;
};
