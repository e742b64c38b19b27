// What the sound tests play, measured: their ALSA set-up writes everything the default device
// plays into a raw PCM file (16-bit stereo at 44100 Hz). A test marks the file before it plays and
// measures the loudest stretch of each channel since the mark. Also the window DirectSound's
// cooperative level needs.
#pragma once

#include <windows.h>

#include <string>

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
    };

    explicit CSoundCapture(std::string path) : m_strPath(std::move(path)) {}

    void Mark();
    SLevels Measure() const;

private:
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
