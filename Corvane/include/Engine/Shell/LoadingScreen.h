// The loading screen's state for the whole process and its pieces: the colours, when a frame is
// due, the logo and its place, the progress line and the percentage text. The screensaver
// application owns one and draws its frames while the scene and the sounds load:
//   const std::optional<uint32_t> percent = screen.TakeStep(step, 1, count, now);
//   if (percent) { screen.LayOutLogo(...); screen.DrawLogo(device); screen.DrawProgressLine(...); }
#pragma once

#include "Engine/Utils/ComRef.h"

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <optional>
#include <string>

class TuningControl;

// "Loading... %.1i%%" as translated, with the percent printed in. A translation is taken as a
// format only when it converts exactly one integer and otherwise has nothing but "%%"; anything
// else would read arguments that are not there, so the English text is used.
std::string FormatLoadingText(const std::string& translatedFormat, int percent);
// True when the text is a safe format for one int: one d or i conversion (flags, width and
// precision as digits), every other '%' doubled.
bool IsOneIntegerFormat(const std::string& format);

struct SLoadingColors
{
    float help[4];
    float progressText[4];
    float lineBackground[4];
    float lineForeground[4];
};

// Where the logo goes: centred in the back buffer, scaled from a 1920 x 1080 design (by height on
// a landscape display, by width on a portrait one), and moved up when its bottom would pass the
// limit.
RECT LayOutLogoRect(uint32_t imageWidth, uint32_t imageHeight, uint32_t backBufferWidth, uint32_t backBufferHeight,
                    float aspectRatio, float bottomLimit);

class CLoadingScreen
{
public:
    static constexpr uint32_t kNoPercent = 255;

    // The four colours from "LoadingColors.*" (missing keys are made with their defaults); only the
    // first call reads them.
    void ReadColors(TuningControl& tuning);
    const SLoadingColors& Colors() const { return m_Colors; }

    // Adds the increment to the step and tells the percent of the frame that is due, if any. A step
    // past the count after 100 % was drawn releases the logo. now is in seconds.
    std::optional<uint32_t> TakeStep(uint32_t& step, uint32_t increment, uint32_t count, double now);
    uint32_t GetLastPercent() const { return m_uLastPercent; }

    // Loads "logo.jpg" from the current folder, else the program's resource 103, and places it;
    // only the first call does anything. windowHeight fixes the bottom limit at 450 of 600 units.
    void LayOutLogo(uint32_t backBufferWidth, uint32_t backBufferHeight, float aspectRatio, float windowHeight);
    bool IsLogoLoaded() const { return m_pLogo.Get() != nullptr; }
    const RECT& GetLogoRect() const { return m_LogoRect; }
    void DrawLogo(IDirect3DDevice9* device) const;
    void ReleaseLogo() { m_pLogo.Reset(); }

    // The background line from left to backgroundRight and the foreground line from left to
    // foregroundRight, between top and bottom, inside the manager's pushed states.
    void DrawProgressLine(IDirect3DDevice9* device, float left, float top, float bottom, float backgroundRight,
                          float foregroundRight) const;

private:
    bool m_bColorsRead = false;
    SLoadingColors m_Colors = {};
    uint32_t m_uLastPercent = kNoPercent;
    bool m_bTimeStarted = false;
    double m_dLastDrawTime = 0.0;
    ComRef<IDirect3DTexture9> m_pLogo;
    bool m_bLogoLaidOut = false;
    RECT m_LogoRect = {};
};
