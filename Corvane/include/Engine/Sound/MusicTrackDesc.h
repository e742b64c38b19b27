// Where a music track comes from and how it plays: a file path or a program resource, the kind of
// back-end that plays it and the volume range the player's percent maps into. The player keeps it
// with the track and opens the track from it when the track's turn comes.
#pragma once

#include <cstdint>
#include <string>

struct MusicTrackDesc
{
    // Kinds of track.
    static constexpr int32_t kStaticSound = 0;  // RIFF/WAVE data in a sound object
    static constexpr int32_t kOggStream = 1;
    static constexpr int32_t kDirectShow = 2;   // any file the system's DirectShow filters render

    // A file path, or the resource name when the resource id is 0.
    std::string name;
    // RCDATA resource; 0 looks the resource up by name.
    uint16_t resourceId = 0;
    int32_t kind = kOggStream;
    uint32_t minVolume = 0;
    uint32_t maxVolume = 100;
};
