/*
 * Plays a mesh's frame sequence between two positions on a timer and turns the timer into a frame
 * pair and blend fraction. Play stores the start, the length, the loop count and the timer speed,
 * and only then sets the timer to the offset. FindFrame reads that timer and wraps it into the
 * length. It ends playback once the loop count is used up, then locates the pair of neighbouring
 * frame times that encloses the position.
 */
#include "Engine/Scene/Animation/MeshFrameAnimation.h"

#include <cmath>

void MeshFrameAnimation::Play(float from, float to, float offset, float speed, int32_t loopCount, bool rewindAtEnd)
{
    // Fewer than two frame times give no pair to blend, and equal ends give a zero length that
    // fmod in FindFrame would divide by.
    if (m_FrameTimes.size() < 2 || from == to)
        return;
    m_fStart = from;
    m_fLength = to - from;
    m_iLoopCount = loopCount;
    m_Timer.SetSpeed(speed);
    m_bRewindAtEnd = rewindAtEnd;
    m_bPlaying = true;
    m_Timer.SetTime(offset);
}

void MeshFrameAnimation::FindFrame(uint32_t& frame, float& fraction, float& position)
{
    // Frame 0 is the answer on every early return; when playback is off, fraction and position are
    // left as they were.
    frame = 0;
    if (!m_bPlaying)
        return;
    const float now = static_cast<float>(m_Timer.GetTime());
    float played = std::fmod(now, m_fLength);
    // A loop count of -1 plays forever. Otherwise, with a length of 2 and a loop count of 1, a
    // time of 2.5 gives floor(1.25) = 1, so playback stops and the position holds at the start or
    // the end.
    if (m_iLoopCount != -1 && std::floor(now / m_fLength) >= m_iLoopCount)
    {
        m_bPlaying = false;
        played = m_bRewindAtEnd ? 0.0f : m_fLength;
    }
    position = played + m_fStart;
    fraction = 0;

    const std::vector<float>& times = m_FrameTimes;
    const size_t count = times.size();
    if (count < 2)
        return;
    // A first guess from even spacing, then a walk to the frame pair around the position.
    const float guess = (position - times[0]) * (count - 1) / (times[count - 1] - times[0]);
    // Rejects guesses outside the table, and NaN, because every comparison with NaN is false.
    if (!(guess >= 0.0f && guess < static_cast<float>(count)))
        return;
    const size_t start = static_cast<size_t>(guess);
    // A guess in the last slot can only sit on or just past the last time, so it reports the final
    // pair fully blended.
    if (start == count - 1)
    {
        frame = static_cast<uint32_t>(count - 2);
        fraction = 1.0f;
        return;
    }
    const auto found = [&](size_t k) {
        if (!(times[k] <= position && position <= times[k + 1]))
            return false;
        frame = static_cast<uint32_t>(k);
        fraction = (position - times[k]) / (times[k + 1] - times[k]);
        return true;
    };
    // With times {0, 1, 2, 4} and position 3, the guess is 3 * 3 / 4 = 2.25. The walk starts at
    // pair 2, which spans 2 to 4 and gives a fraction of 0.5.
    if (position >= times[start])
    {
        for (size_t k = start; k + 1 < count; ++k)
            if (found(k))
                return;
    }
    else
    {
        // Walks down from the pair before the guess to pair 0.
        for (size_t k = start; k-- > 0;)
            if (found(k))
                return;
    }
    frame = 0;
    fraction = 0;
}
