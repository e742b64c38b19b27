// The mute switch of a music back-end's output: while muted the output is held at silence and a new
// volume is only remembered; unmuting applies the newest one. The output is reached through two
// calls of its owner: one that sets a DirectSound volume (hundredths of a decibel) and one that
// reads the volume in percent.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdint>
#include <functional>

class CMutableVolume
{
public:
    using Apply = std::function<bool(LONG millibels)>;
    using Read = std::function<uint32_t()>;

    // Sets the volume, or only remembers it while muted.
    bool Set(uint32_t percent, const Apply& apply);
    // Muting keeps the output's volume of the moment for the unmuting.
    void Toggle(const Read& read, const Apply& apply);

private:
    uint32_t m_uSavedVolume = 100;
    bool m_bMuted = false;
};
