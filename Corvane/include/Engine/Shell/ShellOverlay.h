// The screensaver shell's on-screen text: the tuning tree with its developer panel, the overlay font
// and the one text batch that every overlay of a frame queues into. The application owns one; it
// loads the tree at start-up, chooses the font once the device exists, and each frame lets the
// panel queue itself (between BeginScene and EndScene) and then draws the batch:
//   overlay.DrawTuningPanel(); ... other overlay text ...; overlay.DrawBatch();
#pragma once

#include "Engine/Overlay/BinaryFont.h"
#include "Engine/Overlay/CachedText.h"
#include "Engine/Utils/TuningControl.h"

#include <windows.h>

#include <functional>
#include <string>

// The text scale of a back buffer: text is laid out for 768 lines of 15 pixels, and grows a little
// on narrow screens. A font without lines leaves the scale at 1.
float OverlayTextScale(UINT backBufferWidth, UINT backBufferHeight, int fontLineHeight);

class CShellOverlay
{
public:
    // Escape in the panel ends the run: it calls endRun (the application stops rendering) and
    // closes the window.
    explicit CShellOverlay(std::function<void()> endRun);
    CShellOverlay(const CShellOverlay&) = delete;
    CShellOverlay& operator=(const CShellOverlay&) = delete;

    // The tree from the program's "CONTROLFILE" resource; a file that stops parsing keeps what was read.
    void LoadTuning();
    // Russian takes the Cyrillic font; otherwise a "newfont.fnt" beside the current folder wins
    // over the built-in one.
    void ChooseOverlayFont(const std::string& language, UINT backBufferWidth, UINT backBufferHeight);

    // The panel's colours and layout from the "Tuning.*" keys, read anew every frame.
    TuningControl::COverlayStyle ReadOverlayStyle();
    // Queues the panel into the batch (its background rectangles are drawn at once) when the
    // draw and control switches, taken at the first call, are both on.
    void DrawTuningPanel();
    // Draws everything queued this frame and empties the batch.
    void DrawBatch();

    // The panel's keyboard entry while "EnableControl" is on; true when the key was taken.
    bool OnTuningControlKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    TuningControl m_TuningControl;
    CBinaryFont m_Font;
    CachedText m_OverlayText;
    float m_fTextScale = 1.0f;
    // The shell texts' grey (110 of 255), opaque.
    float m_TextColour[4] = {0.43137258f, 0.43137258f, 0.43137258f, 1.0f};
    bool m_bTuningPanelAllowed = true;

private:
    void TakePanelSwitches();

    std::function<void()> m_EndRun;
    bool m_bSwitchesTaken = false;
    bool m_bPanelDraw = false;
    bool m_bPanelControl = false;
};
