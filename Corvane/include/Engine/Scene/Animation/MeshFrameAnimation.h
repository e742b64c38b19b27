// Playback of a geometry object's mesh frames (vertex animation): which two stored frames the
// current time falls between and how far. Times are float seconds, ascending.
#pragma once

#include "Engine/Utils/LocalTimer.h"

#include <cstdint>
#include <vector>

class MeshFrameAnimation
{
public:
    // With at least two frame times and from != to: plays [from, to] from the offset (seconds).
    void Play(float from, float to, float offset, float speed, int32_t loopCount, bool rewindAtEnd);
    void Stop() { m_bPlaying = false; }
    bool IsPlaying() const { return m_bPlaying; }
    // Frame index m and the fraction toward frame m + 1 at the timer's time, and the position in
    // seconds. A finite playback that has run out stops here. Not playing: index 0, nothing else.
    void FindFrame(uint32_t& frame, float& fraction, float& position);

    void AddFrameTime(float time) { m_FrameTimes.push_back(time); }
    void ClearFrameTimes() { m_FrameTimes.clear(); }
    uint32_t GetFrameCount() const { return static_cast<uint32_t>(m_FrameTimes.size()); }
    float GetFrameTime(uint32_t index) const { return m_FrameTimes[index]; }
    float GetStart() const { return m_fStart; }
    float GetLength() const { return m_fLength; }
    void SetSpeed(float speed) { m_Timer.SetSpeed(speed); }
    CLocalTimer& GetTimer() { return m_Timer; }

private:
    float m_fLength = 0;
    float m_fStart = 0;
    int32_t m_iLoopCount = -1;
    bool m_bPlaying = false;
    bool m_bRewindAtEnd = false;
    CLocalTimer m_Timer;
    std::vector<float> m_FrameTimes;
};
