// The screensaver shell's on-screen text: the tuning tree, the overlay font and the one text batch
// that every overlay of a frame queues into. The application owns one; it loads the tree at
// start-up, chooses the font once the device exists, and each frame queues its overlays (between
// BeginScene and EndScene) and then draws the batch:
//   overlay.m_OverlayText.AddText(...); ... other overlay text ...; overlay.DrawBatch();
#pragma once

#include "Engine/Overlay/BinaryFont.h"
#include "Engine/Overlay/CachedText.h"
#include "Engine/Tuning/TuningControl.h"

#include <windows.h>

#include <string>

// Narrow screens get larger text: 1.5 up to 640 pixels wide, 1.35 up to 800, 1.2 up to 1024, 1.1
// up to 1280, 1 above.
float TextScaleFactorForWidth(UINT backBufferWidth);
// The text scale of a back buffer: text is laid out for 768 lines of 15 pixels, and grows a little
// on narrow screens. A font without lines leaves the scale at 1.
float OverlayTextScale(UINT backBufferWidth, UINT backBufferHeight, int fontLineHeight);

class CShellOverlay
{
public:
    CShellOverlay() = default;
    CShellOverlay(const CShellOverlay&) = delete;
    CShellOverlay& operator=(const CShellOverlay&) = delete;

    // The tree from the program's "CONTROLFILE" resource; a file that stops parsing keeps what was read.
    void LoadTuning();
    // Russian takes the Cyrillic font; otherwise a "newfont.fnt" beside the current folder wins
    // over the built-in one.
    void ChooseOverlayFont(const std::string& language, UINT backBufferWidth, UINT backBufferHeight);

    // Draws everything queued this frame and empties the batch.
    void DrawBatch();

    TuningControl m_TuningControl;
    CBinaryFont m_Font;
    CachedText m_OverlayText;
    float m_fTextScale = 1.0f;
    // The shell texts' grey (110 of 255), opaque.
    float m_TextColour[4] = {0.43137258f, 0.43137258f, 0.43137258f, 1.0f};
};
