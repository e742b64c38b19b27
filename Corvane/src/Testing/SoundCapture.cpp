#include "SoundCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace
{
constexpr size_t kFrameBytes = 4;
constexpr size_t kWindowFrames = 44100 / 20;
}  // namespace

size_t CSoundCapture::FileSize() const
{
    std::ifstream file(m_strPath, std::ios::binary | std::ios::ate);
    return file ? static_cast<size_t>(file.tellg()) : 0;
}

void CSoundCapture::Mark()
{
    m_uMark = FileSize();
}

CSoundCapture::SLevels CSoundCapture::Measure() const
{
    // The device starts the file anew when it is opened again: then everything counts.
    const size_t size = FileSize();
    const size_t start = size >= m_uMark ? m_uMark - m_uMark % kFrameBytes : 0;
    std::vector<int16_t> samples((size - start) / sizeof(int16_t));
    std::ifstream file(m_strPath, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(start));
    file.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(int16_t)));

    SLevels levels;
    levels.uFrames = samples.size() / 2;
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
        levels.fLeft = std::max(levels.fLeft, std::sqrt(left / frames));
        levels.fRight = std::max(levels.fRight, std::sqrt(right / frames));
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
    if (m_hWindow)
        DestroyWindow(m_hWindow);
}
