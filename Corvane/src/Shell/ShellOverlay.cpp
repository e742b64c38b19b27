#include "Engine/Shell/ShellOverlay.h"

namespace
{
// Texts are laid out for 768 lines of this height.
constexpr float kLayoutLineHeight = 15.0f;
constexpr float kLayoutScreenHeight = 768.0f;

// Narrow screens get larger text: up to each width, its factor; wider screens 1.
const struct
{
    UINT maxWidth;
    float factor;
} kTextScaleByWidth[] = {
    {640, 1.5f},
    {800, 1.35f},
    {1024, 1.2f},
    {1280, 1.1f},
};
}  // namespace

float TextScaleFactorForWidth(UINT backBufferWidth)
{
    for (const auto& step : kTextScaleByWidth)
    {
        if (backBufferWidth <= step.maxWidth)
            return step.factor;
    }
    return 1.0f;
}

float OverlayTextScale(UINT backBufferWidth, UINT backBufferHeight, int fontLineHeight)
{
    if (fontLineHeight <= 0)
        return 1.0f;
    return backBufferHeight / kLayoutScreenHeight * kLayoutLineHeight / float(fontLineHeight) *
           TextScaleFactorForWidth(backBufferWidth);
}

void CShellOverlay::LoadTuning()
{
    // The loader logs where a bad line stopped it; the program runs on with what was read.
    m_TuningControl.LoadFromResource();
}

void CShellOverlay::ChooseOverlayFont(const std::string& language, UINT backBufferWidth, UINT backBufferHeight)
{
    if (language == "ru")
        m_Font.LoadFromResource("rusfont.fnt");
    else if (!m_Font.LoadFromFile("newfont.fnt"))
        m_Font.LoadFromResource("newfont.fnt");
    m_fTextScale = OverlayTextScale(backBufferWidth, backBufferHeight, m_Font.GetLineHeight());
    m_OverlayText.SetFont(&m_Font);
}

void CShellOverlay::DrawBatch()
{
    m_OverlayText.Draw();
    m_OverlayText.Clear();
}
