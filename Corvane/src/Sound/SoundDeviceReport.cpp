/*
 * Turns a DSCAPS record and a speaker configuration word into log text. Each capability flag set
 * in the record writes its line from a table, and the sample rate range and the hardware buffer
 * counts follow as numbers. The speaker word is split with DSSPEAKER_CONFIG and
 * DSSPEAKER_GEOMETRY, and FindText looks up each part in its own table. The geometry sentence is
 * appended only for a stereo arrangement.
 */
#include "SoundDeviceReport.h"

#include "Engine/Utils/Log.h"

namespace
{
// One capability bit and the line logged when that bit is set. Each line carries its own indent
// and line break because it is printed through "%s".
struct SFlagLine
{
    DWORD dwFlag;
    const char* pText;
};

// The lines appear in the log in table order; a flag that is not listed is never logged.
constexpr SFlagLine kCapabilityLines[] = {
    {DSCAPS_EMULDRIVER, "  is being emulated through the waveform-audio functions\n"},
    {DSCAPS_PRIMARY16BIT, "  supports primary sound buffers with 16-bit samples\n"},
    {DSCAPS_PRIMARYSTEREO, "  supports stereo primary buffers\n"},
    {DSCAPS_SECONDARY16BIT, "  supports hardware-mixed secondary sound buffers with 16-bit samples\n"},
    {DSCAPS_SECONDARYSTEREO, "  supports hardware-mixed stereo secondary buffers\n"},
};

// Pairs one exact value with its sentence. Unlike the flag table, a value is matched by equality,
// not by a bit test.
struct SNamedValue
{
    DWORD dwValue;
    const char* pText;
};

constexpr SNamedValue kSpeakerTexts[] = {
    {DSSPEAKER_DIRECTOUT, "The audio is passed through directly, without being configured for speakers."},
    {DSSPEAKER_HEADPHONE, "The audio is played through headphones."},
    {DSSPEAKER_MONO, "The audio is played through a single speaker."},
    {DSSPEAKER_QUAD, "The audio is played through quadraphonic speakers."},
    {DSSPEAKER_STEREO, "The audio is played through stereo speakers.\n"},
    {DSSPEAKER_SURROUND, "The audio is played through surround speakers."},
    {DSSPEAKER_5POINT1, "The audio is played through a speaker arrangement of five surround speakers with a subwoofer."},
    {DSSPEAKER_7POINT1, "The audio is played through a speaker arrangement of seven surround speakers with a subwoofer."},
};

// Only stereo speakers report their geometry.
constexpr SNamedValue kStereoGeometryTexts[] = {
    {DSSPEAKER_GEOMETRY_MIN, "The speakers are directed over an arc of 5 degrees."},
    {DSSPEAKER_GEOMETRY_NARROW, "The speakers are directed over an arc of 10 degrees."},
    {DSSPEAKER_GEOMETRY_WIDE, "The speakers are directed over an arc of 20 degrees."},
    {DSSPEAKER_GEOMETRY_MAX, "The speakers are directed over an arc of 180 degrees."},
};

// Linear search that returns the first entry equal to value, or null when there is none. N is
// deduced, so the function takes a table of any length.
template <size_t N>
const char* FindText(const SNamedValue (&table)[N], DWORD value)
{
    for (const SNamedValue& entry : table)
    {
        if (entry.dwValue == value)
            return entry.pText;
    }
    return nullptr;
}
}  // namespace

// A zeroed record, such as the one ReadCaps returns without a device, logs no flag lines and a
// rate range of 0 Hz to 0 Hz.
void LogSoundDeviceCaps(const DSCAPS& caps)
{
    LogPrint(GlobalLog, " Sound device parameters:\n");
    for (const SFlagLine& line : kCapabilityLines)
    {
        if (caps.dwFlags & line.dwFlag)
            LogPrint(GlobalLog, "%s", line.pText);
    }
    // The casts make each argument match %u.
    LogPrint(GlobalLog, "  supports sample rates from %u Hz to %u Hz\n", unsigned(caps.dwMinSecondarySampleRate),
             unsigned(caps.dwMaxSecondarySampleRate));
    LogPrint(GlobalLog, "  number of unallocated static buffers %u\n", unsigned(caps.dwFreeHwMixingStaticBuffers));
    LogPrint(GlobalLog, "  maximum number of static buffers %u\n", unsigned(caps.dwMaxHwMixingStaticBuffers));
    LogPrint(GlobalLog, "  number of unallocated 3-D buffers %u\n", unsigned(caps.dwFreeHw3DStaticBuffers));
    LogPrint(GlobalLog, "  maximum number of static 3-D buffers %u\n", unsigned(caps.dwMaxHw3DStaticBuffers));
}

// For example, DSSPEAKER_COMBINED(DSSPEAKER_STEREO, DSSPEAKER_GEOMETRY_WIDE) gives the stereo
// sentence followed by the 20 degree sentence. A geometry missing from the table adds nothing.
std::string SpeakerConfigText(DWORD speakerConfig)
{
    const DWORD arrangement = DSSPEAKER_CONFIG(speakerConfig);
    const char* text = FindText(kSpeakerTexts, arrangement);
    // An unknown arrangement gives the fixed text and never a geometry sentence.
    if (!text)
        return kUnknownSpeakerConfig;
    std::string result = text;
    if (arrangement == DSSPEAKER_STEREO)
    {
        if (const char* geometry = FindText(kStereoGeometryTexts, DSSPEAKER_GEOMETRY(speakerConfig)))
            result += geometry;
    }
    return result;
}
