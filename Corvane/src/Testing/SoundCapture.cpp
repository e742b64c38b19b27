/*
 * Turns the raw capture file into loudness figures. Mark stores the file's byte size.
 * ReadSinceMark reads the whole frames from that point to the current end, or from the start if
 * the file has shrunk. Measure keeps the loudest 50 ms RMS of each channel. The two LevelsOverTime
 * functions give one RMS per window over both channels through WindowLevels; the dropout variant
 * first removes long runs of silent frames. CSoundTestWindow makes a window without WS_VISIBLE, so
 * it stays hidden.
 */
#include "SoundCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace
{
// One stereo frame: two 16-bit samples.
constexpr size_t kFrameBytes = 4;
constexpr size_t kFramesPerSecond = 44100;
// 44100 / 20 = 2205 frames, i.e. 50 ms.
constexpr size_t kWindowFrames = kFramesPerSecond / 20;
// Digital silence this long (10 ms) is a dropout of the host, never a quiet stretch of a tone.
constexpr size_t kDropoutFrames = kFramesPerSecond / 100;
}  // namespace

size_t CSoundCapture::FileSize() const
{
    // Opening at the end makes tellg the size; a missing file yields 0.
    std::ifstream file(m_strPath, std::ios::binary | std::ios::ate);
    return file ? static_cast<size_t>(file.tellg()) : 0;
}

void CSoundCapture::Mark()
{
    m_uMark = FileSize();
}

std::vector<int16_t> CSoundCapture::ReadSinceMark() const
{
    // The device starts the file anew when it is opened again: then everything counts.
    const size_t size = FileSize();
    // The mark is rounded down to a frame boundary so left and right stay paired, e.g. mark 10
    // gives start 8.
    const size_t start = size >= m_uMark ? m_uMark - m_uMark % kFrameBytes : 0;
    // A partial trailing frame is dropped: size 18 from start 8 leaves 10 bytes, so 2 frames, so 4
    // samples.
    std::vector<int16_t> samples((size - start) / kFrameBytes * 2);
    std::ifstream file(m_strPath, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(start));
    file.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(int16_t)));
    return samples;
}

CSoundCapture::SLevels CSoundCapture::Measure() const
{
    const std::vector<int16_t> samples = ReadSinceMark();
    SLevels levels;
    levels.uFrames = samples.size() / 2;
    // The last window may be shorter, and it is averaged over its own frame count at the division
    // below.
    for (size_t first = 0; first < levels.uFrames; first += kWindowFrames)
    {
        const size_t last = std::min(levels.uFrames, first + kWindowFrames);
        double left = 0.0;
        double right = 0.0;
        for (size_t frame = first; frame < last; ++frame)
        {
            left += double(samples[2 * frame]) * samples[2 * frame];
            right += double(samples[2 * frame + 1]) * samples[2 * frame + 1];
        }
        const double frames = double(last - first);
        // Levels start at 0, so an empty capture measures 0 with uFrames 0.
        levels.fLeft = std::max(levels.fLeft, std::sqrt(left / frames));
        levels.fRight = std::max(levels.fRight, std::sqrt(right / frames));
    }
    return levels;
}

std::vector<double> CSoundCapture::LevelsOverTime(double windowSeconds) const
{
    return WindowLevels(ReadSinceMark(), windowSeconds);
}

std::vector<double> CSoundCapture::LevelsOverTimeWithoutDropouts(double windowSeconds) const
{
    const std::vector<int16_t> samples = ReadSinceMark();
    std::vector<int16_t> kept;
    kept.reserve(samples.size());
    const size_t frames = samples.size() / 2;
    for (size_t frame = 0; frame < frames;)
    {
        // Counts the run of frames where both channels are zero, starting at frame.
        size_t silent = frame;
        while (silent < frames && samples[2 * silent] == 0 && samples[2 * silent + 1] == 0)
            ++silent;
        // A run under 441 frames is kept with its zeros; a run of 441 or more is dropped whole.
        // When frame itself is not silent, the run is empty and just that one frame is copied.
        if (silent - frame < kDropoutFrames)
            kept.insert(kept.end(), samples.begin() + std::ptrdiff_t(2 * frame),
                        samples.begin() + std::ptrdiff_t(2 * std::max(silent, frame + 1)));
        frame = std::max(silent, frame + 1);
    }
    return WindowLevels(kept, windowSeconds);
}

std::vector<double> CSoundCapture::WindowLevels(const std::vector<int16_t>& samples, double windowSeconds)
{
    // The window is counted in samples, frames times two, with at least one frame: 0.1 s gives
    // 4410 frames, so 8820 samples. A tail shorter than one window yields no level.
    const size_t window = std::max<size_t>(1, static_cast<size_t>(windowSeconds * kFramesPerSecond)) * 2;
    std::vector<double> levels;
    for (size_t first = 0; first + window <= samples.size(); first += window)
    {
        double sum = 0.0;
        for (size_t i = first; i < first + window; ++i)
            sum += double(samples[i]) * samples[i];
        levels.push_back(std::sqrt(sum / double(window)));
    }
    return levels;
}

CSoundTestWindow::CSoundTestWindow()
{
    m_hWindow = CreateWindowA("STATIC", "Corvane sound test", WS_OVERLAPPED, 0, 0, 64, 64, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
}

CSoundTestWindow::~CSoundTestWindow()
{
    // Creation can fail and leave the handle null, so only a real window is destroyed.
    if (m_hWindow)
        DestroyWindow(m_hWindow);
}
