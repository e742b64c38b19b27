// The shell's overlays over every frame, all queued into the overlay's one text batch: the
// developer tuning panel, the frame rate and the fading captions with the F1 key help; and the
// frame-rate summary of the run, logged at its end from the frame pacer's measured spans.
//   ... overlays.Queue(); overlay.DrawBatch(); if (overlays.FinishFirstFrame()) ...
#pragma once

#include "Engine/Shell/HotKey.h"
#include "Engine/Utils/LocalTimer.h"
#include "Engine/Tuning/TuningControl.h"

#include <windows.h>
#include <d3d9.h>

#include <memory>
#include <string>
#include <vector>

class CDeviceSetup;
class CFramePacer;
class CShellOverlay;

class CFrameOverlays
{
public:
    CFrameOverlays(CShellOverlay& overlay, CFramePacer& pacing, CDeviceSetup& devices);

    // The frame rate can be shown (the F key and "ShowFPS"): not in the wallpaper, and only with
    // the maker's switch.
    void SetFrameRateOffered(bool offered) { m_bFrameRateOffered = offered; }
    bool IsFrameRateOffered() const { return m_bFrameRateOffered; }
    // The user's "ShowFPS", taken once the scene is loaded; ignored when the rate is not offered.
    void ShowFrameRate(bool show) { m_bShowFps = show && m_bFrameRateOffered; }
    bool IsShowingFps() const { return m_bShowFps; }
    // The F key; false when the rate is not offered.
    bool ToggleShowFps();
    bool IsShowFpsChanged() const { return m_bShowFpsChanged; }
    // Writes "ShowFPS" to the product key when the user toggled it during the run.
    void WriteChangedToggle(const std::string& productKey) const;
    // The tuning panel may be drawn (with "Tuning.EnableDraw" and "EnableControl").
    void SetTuningPanelAllowed(bool allowed) { m_bTuningPanelAllowed = allowed; }

    // The frame's steps: the overlays queued (the overlay switches are taken at the first call);
    // FinishFirstFrame is true once, after the first.
    void Queue();
    bool FinishFirstFrame();
    // "Average FPS: ..." between two empty lines, all three figures over the frame pacer's
    // measured spans of the run; nothing before the first span is closed.
    void LogFrameRateSummary() const;

    // Queues the key list into the overlay text: labels at x, help texts beside them, one line
    // each (1024 x 768 units).
    void DrawHotKeyHelp(const std::vector<CHotKey>& keys, D3DCOLOR color, float x, float y, float lineHeight);
    // F1: the key list as fading captions, or, while they are all shown, their end from the bottom.
    void ShowHelp(const std::vector<CHotKey>& keys);
    int GetCaptionAlpha() const;
    // Narrow screens get larger text: the factor of the back buffer's width.
    float GetTextBucketScale() const;

private:
    void TakeOverlaySwitches();
    TuningControl::COverlayStyle ReadOverlayStyle();
    void DrawTuningPanel();
    void DrawFrameRate();
    void DrawCaptions();

    CShellOverlay& m_Overlay;
    CFramePacer& m_Pacing;
    CDeviceSetup& m_Devices;

    bool m_bFrameRateOffered = false;
    bool m_bShowFps = false;
    bool m_bShowFpsChanged = false;
    bool m_bTuningPanelAllowed = true;

    bool m_bFirstFrame = true;

    // The overlay switches and colours, taken at the first frame (the frame rate's at its first).
    bool m_bOverlaySwitchesTaken = false;
    bool m_bPanelDraw = false;
    bool m_bPanelControl = false;
    float m_fShadowShiftX = 0;
    float m_fShadowShiftY = 0;
    bool m_bFpsColorTaken = false;
    D3DCOLOR m_FpsColor = 0;
    // The F1 help on screen: its clock (made at the first F1), and where its last line would be.
    std::unique_ptr<CLocalTimer> m_pHelpClock;
    bool m_bHelpFirstTime = true;
    float m_fHelpDelay = 0;
    float m_fHelpDuration = 7.0f;
};
