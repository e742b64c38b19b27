/*
 * Draws a Direct3D 9 loading screen: a centred logo, a progress line in tuned colours, and a
 * percentage text formatted from a translation that is checked first. TakeStep advances the
 * caller's step counter and returns the percent only when a frame is due. After the 100 % frame,
 * the next call past the count releases the logo. LayOutLogo loads and places the logo once, and
 * ReadColors reads the colours once. The free functions hold the rules without a device.
 */
#include "Engine/Shell/LoadingScreen.h"

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Overlay/OverlayColor.h"
#include "Engine/Tuning/TuningControl.h"

#include <d3dx9.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace
{
// The fallback used when a translation does not have exactly one integer conversion.
const char kEnglishLoadingFormat[] = "Loading... %.1i%%";
const char kLogoFile[] = "logo.jpg";
constexpr WORD kLogoResource = 103;
// Texts are at most this long, the terminator included.
constexpr size_t kLoadingTextSize = 1024;
// A frame at most every 50 ms, unless it is the last.
constexpr double kFrameInterval = 0.05;
// The logo is designed for a 1920 x 1080 screen.
constexpr float kLogoDesignWidth = 1920.0f;
constexpr float kLogoDesignHeight = 1080.0f;

// Tuning keys of the four colours; each key gets .R, .G and .B appended, and its one default
// serves all three channels.
const struct
{
    const char* path;
    float defaultValue;
} kColorKeys[] = {
    {"LoadingColors.Help", 0.549f},
    {"LoadingColors.ProgressText", 0.431f},
    {"LoadingColors.ProgressLineBackground", 0.549f},
    {"LoadingColors.ProgressLineForeground", 1.0f},
};

// The colours in the order of the keys.
float* ColorOf(SLoadingColors& colors, size_t index)
{
    // Must list the members in the order of kColorKeys, since ReadColors indexes both with the
    // same number.
    float* const slots[] = {colors.help, colors.progressText, colors.lineBackground, colors.lineForeground};
    return slots[index];
}

struct SLineVertex
{
    float x, y, z, rhw;
    D3DCOLOR color;
};

void DrawQuad(IDirect3DDevice9* device, float left, float top, float right, float bottom, D3DCOLOR color)
{
    // Pre-transformed vertices give x and y in back-buffer pixels, drawn from user memory as
    // triangles 0-1-2 and 0-2-3.
    const SLineVertex vertices[4] = {
        {left, top, 0.0f, 1.0f, color},
        {right, top, 0.0f, 1.0f, color},
        {right, bottom, 0.0f, 1.0f, color},
        {left, bottom, 0.0f, 1.0f, color},
    };
    static const WORD kIndices[6] = {0, 1, 2, 0, 2, 3};
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kIndices, D3DFMT_INDEX16, vertices,
                                   sizeof(SLineVertex));
}

// Skips the digits at text[i]; returns the first position after them.
size_t SkipDigits(const std::string& text, size_t i)
{
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}
}  // namespace

bool IsOneIntegerFormat(const std::string& format)
{
    int integers = 0;
    for (size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != '%')
            continue;
        ++i;
        // A doubled percent is literal text: in "%%%i" positions 0 and 1 are skipped, and the i at
        // position 3 is the one conversion.
        if (i < format.size() && format[i] == '%')
            continue;
        // The '\0' test is needed because strchr also matches the set's own terminator, so an
        // embedded NUL would otherwise pass as a flag.
        while (i < format.size() && format[i] != '\0' && std::strchr("-+ #0", format[i]))
            ++i;
        i = SkipDigits(format, i);
        if (i < format.size() && format[i] == '.')
            i = SkipDigits(format, i + 1);
        // Anything but d or i ends the check, which rejects s, n, a '*' width, length modifiers
        // such as ll, and a lone '%' at the end.
        if (i >= format.size() || (format[i] != 'd' && format[i] != 'i'))
            return false;
        ++integers;
    }
    return integers == 1;
}

std::string FormatLoadingText(const std::string& translatedFormat, int percent)
{
    const char* format = IsOneIntegerFormat(translatedFormat) ? translatedFormat.c_str() : kEnglishLoadingFormat;
    char text[kLoadingTextSize];
    snprintf(text, sizeof(text), format, percent);
    return text;
}

RECT LayOutLogoRect(uint32_t imageWidth, uint32_t imageHeight, uint32_t backBufferWidth, uint32_t backBufferHeight,
                    float aspectRatio, float bottomLimit)
{
    // Wider than square scales by height, otherwise by width. For example, 1024 x 768 at 4:3 gives
    // 768 / 1080 = 0.711, so a 1024 x 512 image becomes 728 x 364 at 148, 202.
    const float scale = aspectRatio > 1.0f ? backBufferHeight / kLogoDesignHeight : backBufferWidth / kLogoDesignWidth;
    const LONG width = static_cast<LONG>(imageWidth * scale);
    const LONG height = static_cast<LONG>(imageHeight * scale);
    RECT rect;
    rect.left = static_cast<LONG>((static_cast<float>(backBufferWidth) - width) * 0.5f);
    rect.right = rect.left + width;
    rect.top = static_cast<LONG>((static_cast<float>(backBufferHeight) - height) * 0.5f);
    rect.bottom = rect.top + height;
    // A logo that is too low keeps its size and moves up until its bottom sits on the limit; its
    // top may become negative.
    if (static_cast<float>(rect.bottom) > bottomLimit)
    {
        rect.bottom = static_cast<LONG>(bottomLimit);
        rect.top = rect.bottom - height;
    }
    return rect;
}

void CLoadingScreen::ReadColors(TuningControl& tuning)
{
    // Only the first call reads; later calls keep the colours even if tuning has changed.
    if (m_bColorsRead)
        return;
    m_bColorsRead = true;
    for (size_t i = 0; i < std::size(kColorKeys); ++i)
    {
        float* color = ColorOf(m_Colors, i);
        const std::string path = kColorKeys[i].path;
        color[0] = *tuning.GetValuePointerWithDefault(path + ".R", kColorKeys[i].defaultValue);
        color[1] = *tuning.GetValuePointerWithDefault(path + ".G", kColorKeys[i].defaultValue);
        color[2] = *tuning.GetValuePointerWithDefault(path + ".B", kColorKeys[i].defaultValue);
        color[3] = 1.0f;
    }
}

std::optional<uint32_t> CLoadingScreen::TakeStep(uint32_t& step, uint32_t increment, uint32_t count, double now)
{
    // Starting the clock a second in the past lets the first report pass the interval test.
    if (!m_bTimeStarted)
    {
        m_bTimeStarted = true;
        m_dLastDrawTime = now - 1.0;
    }
    step += increment;
    uint32_t percent = 0;
    if (step > count)
    {
        // Past the end: one frame at 100 %, unless it was drawn already.
        if (m_uLastPercent >= 100)
        {
            ReleaseLogo();
            return std::nullopt;
        }
        percent = 100;
    }
    else if (count != 0)
    {
        // Truncated toward zero: step 2 of 400 is 0 and step 4 is 1.
        percent = static_cast<uint32_t>(static_cast<float>(step) / static_cast<float>(count) * 100.0f);
    }
    // 100 is always due. Any other percent needs more than 50 ms since the last frame and a
    // change, so reports in between only advance the step.
    const bool due = percent == 100 || (now - m_dLastDrawTime > kFrameInterval && percent != m_uLastPercent);
    if (!due)
        return std::nullopt;
    m_dLastDrawTime = now;
    m_uLastPercent = percent;
    return percent;
}

void CLoadingScreen::LayOutLogo(uint32_t backBufferWidth, uint32_t backBufferHeight, float aspectRatio,
                                float windowHeight)
{
    // Runs once, even when neither the file nor the resource yields a texture, in which case
    // m_LogoRect is left unset and DrawLogo draws nothing.
    if (m_bLogoLaidOut)
        return;
    m_bLogoLaidOut = true;
    CDeviceManager* manager = CDeviceManager::GetInstance();
    D3DXIMAGE_INFO info = {};
    if (FAILED(manager->CreateTextureFromFileEx(kLogoFile, &info, &m_pLogo)))
        manager->CreateTextureFromResourceEx(MAKEINTRESOURCEA(kLogoResource), &info, &m_pLogo);
    // The limit is 450 per 600 pixels of window height, e.g. 810 for 1080.
    const float bottomLimit = 450.0f * (windowHeight / 600.0f);
    if (m_pLogo)
        m_LogoRect = LayOutLogoRect(info.Width, info.Height, backBufferWidth, backBufferHeight, aspectRatio, bottomLimit);
}

void CLoadingScreen::DrawLogo(IDirect3DDevice9* device) const
{
    if (m_pLogo)
        DXUtil::DrawTexturedRectAlpha(device, m_LogoRect, m_pLogo.Get(), 0, false, false, 0xFFFFFFFF);
}

void CLoadingScreen::DrawProgressLine(IDirect3DDevice9* device, float left, float top, float bottom,
                                      float backgroundRight, float foregroundRight) const
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    // Flat, untextured, unblended vertex colour through the fixed-function stages with no depth
    // test, so state left by earlier draws such as the logo does not apply here.
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    manager->SetRenderState(D3DRS_ZENABLE, FALSE);
    manager->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    manager->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    manager->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    manager->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    manager->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    manager->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    // The background goes first so the foreground, from the same left edge, covers the done part
    // of it.
    DrawQuad(device, left, top, backgroundRight, bottom, ColorToD3D(m_Colors.lineBackground));
    DrawQuad(device, left, top, foregroundRight, bottom, ColorToD3D(m_Colors.lineForeground));
}
