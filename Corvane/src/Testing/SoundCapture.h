// What the sound tests play, measured: their ALSA set-up writes everything the default device
// plays into a raw PCM file (16-bit stereo at 44100 Hz). A test marks the file before it plays and
// measures the loudest stretch of each channel since the mark. Also the window DirectSound's
// cooperative level needs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CSoundCapture
{
public:
    struct SLevels
    {
        // Root mean square of the loudest 50 ms of each channel, in sample units (full scale 32767).
        double fLeft = 0.0;
        double fRight = 0.0;
        // Stereo frames played since the mark.
        size_t uFrames = 0;

        double Loudest() const { return fLeft > fRight ? fLeft : fRight; }
    };

    explicit CSoundCapture(std::string path) : m_strPath(std::move(path)) {}

    void Mark();
    SLevels Measure() const;
    // Root mean square of both channels together in each stretch of the given length since the
    // mark, in order: how the level went over time.
    std::vector<double> LevelsOverTime(double windowSeconds) const;
    // The same with every run of 10 ms or more of digital silence left out: what the host's mixer
    // drops when the machine is loaded (and a silent start), so that the shape of what was played
    // is measured, not its continuity.
    std::vector<double> LevelsOverTimeWithoutDropouts(double windowSeconds) const;
    // The 16-bit stereo samples since the mark, left first.
    std::vector<int16_t> ReadSinceMark() const;

private:
    static std::vector<double> WindowLevels(const std::vector<int16_t>& samples, double windowSeconds);
    size_t FileSize() const;

    std::string m_strPath;
    size_t m_uMark = 0;
};

// A hidden top-level window, destroyed with the object.
class CSoundTestWindow
{
public:
    CSoundTestWindow();
    CSoundTestWindow(const CSoundTestWindow&) = delete;
    CSoundTestWindow& operator=(const CSoundTestWindow&) = delete;
    ~CSoundTestWindow();

    operator HWND() const { return m_hWindow; }

private:
    HWND m_hWindow = nullptr;
};
