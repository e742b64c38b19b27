// The main loop's frame pacing: frames are rendered ahead and presented on a fixed grid of
// 1 / the maximum frame rate, the loop sleeps in precise 1 ms steps in between, and the frame rate
// is measured about once a second. The application owns one; the shell reads the rates it shows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

class CMultimediaTimer;

// 25 frames a second on monitors whose refresh rate is a multiple of 25 (0 included), else 30.
float FrameRateCapForRefreshRate(uint32_t refreshRate);

// The frame rates of a run, all three over the same measured spans (each a little over a second,
// from the first counted frame to the last span that closed): the average is all their frames over
// all their time, so it lies between the lowest and the highest span. Nothing is measured before
// the first span closes.
struct FrameRateSummary
{
    bool measured = false;
    float average = 0;
    float lowest = 0;
    float highest = 0;
};

class CFramePacer
{
public:
    CFramePacer();
    ~CFramePacer();
    CFramePacer(const CFramePacer&) = delete;
    CFramePacer& operator=(const CFramePacer&) = delete;

    // The multimedia timer's smallest period, raised around every sleep and present; logged.
    void ReadTimerResolution();
    UINT GetTimerPeriod() const { return m_uTimerPeriod; }
    // Sleep with the timer period raised, so that 1 ms lasts about 1 ms.
    void SleepPrecise(DWORD milliseconds) const;

    // The cap of the selected monitor's refresh rate.
    void FollowRefreshRate(uint32_t refreshRate);
    float GetMaxFrameRate() const { return m_fMaxFrameRate; }
    // The cap chosen for the selected monitor (30 until one is chosen).
    float GetDefaultFrameRate() const { return m_fDefaultFrameRate; }
    void SetMaxFrameRate(float rate) { m_fMaxFrameRate = rate; }
    float GetRefreshRate() const { return m_fRefreshRate; }

    // True when the next frame is due on the grid (the frame clock starts with the first call).
    bool IsFrameDue();
    // Counts a completed frame; the measured rate follows about once a second.
    void CountFrame();
    // The same at a given time in seconds of one steady clock (CountFrame's is the multimedia timer).
    void CountFrameAt(float now);
    // The rate of the last span that closed; 0 before the first.
    float GetFrameRate() const { return m_fFrameRate; }
    FrameRateSummary GetFrameRateSummary() const;
    uint32_t GetFramesRendered() const { return m_nFramesRendered; }

    // Set when the last idle pass presented, so that the next one renders a new frame.
    bool IsFramePending() const { return m_bFramePending; }
    void SetFramePending(bool pending) { m_bFramePending = pending; }
    // True for the first completed frame only.
    bool TakeFirstFrame();

private:
    float m_fMaxFrameRate = 100000;
    float m_fDefaultFrameRate = 30;
    float m_fRefreshRate = 30;
    float m_fFrameRate = 0;
    uint32_t m_nFramesRendered = 0;
    UINT m_uTimerPeriod = 0;
    bool m_bFramePending = true;
    bool m_bFirstFrame = true;
    std::unique_ptr<CMultimediaTimer> m_pFrameClock;
    std::unique_ptr<CMultimediaTimer> m_pFrameRateClock;
    bool m_bRateSpanStarted = false;
    float m_fLastFrameRateUpdate = 0;
    uint32_t m_nFramesSinceRateUpdate = 0;
    // The closed spans so far.
    uint64_t m_nMeasuredFrames = 0;
    double m_dMeasuredSeconds = 0;
    float m_fLowestFrameRate = 0;
    float m_fHighestFrameRate = 0;
};
