// A stand-in for the outside audio library "bass.dll", built only for the tests: it exports the
// entry points the music player calls and plays its streams as silence, keeping time as a real
// player would: a stream lasts as long as its Ogg Vorbis data (read by our own Ogg reader), loops
// when asked and tells its position from the time since it started. Variants built without the
// error-code query or the plug-in loader show how the player takes a library that lacks them; the
// environment variable TESTBASS_FAIL_INIT makes its start-up fail. A plug-in loads when its file
// exists at the path given.
#include "../BassInterface.h"

#include "Engine/Sound/OggSoundRead.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

namespace
{
constexpr DWORD kVersion = 0x02041000;
constexpr int kErrorOk = 0;
constexpr int kErrorFileOpen = 2;
constexpr int kErrorHandle = 5;
constexpr int kErrorDevice = 23;
constexpr int kErrorFileForm = 41;
using namespace BassInterface;

struct SStream
{
    uint64_t uLength = 0;
    DWORD dwBytesPerSecond = 1;
    DWORD dwFlags = 0;
    bool bPlaying = false;
    ULONGLONG uStart = 0;

    uint64_t Played() const { return uint64_t(GetTickCount64() - uStart) * dwBytesPerSecond / 1000; }
    bool Active() const { return bPlaying && ((dwFlags & kSampleLoop) || Played() < uLength); }
};

struct SLibrary
{
    std::map<DWORD, SStream> Streams;
    DWORD dwNextHandle = 1;
    DWORD dwStreamVolume = 10000;
    int iError = kErrorOk;
    bool bStarted = false;
};

SLibrary& Library()
{
    static SLibrary library;
    return library;
}

BOOL Fail(int error)
{
    Library().iError = error;
    return FALSE;
}

SStream* FindStream(DWORD handle)
{
    auto found = Library().Streams.find(handle);
    if (found == Library().Streams.end())
    {
        Library().iError = kErrorHandle;
        return nullptr;
    }
    Library().iError = kErrorOk;
    return &found->second;
}
}  // namespace

#define TESTBASS_EXPORT extern "C" __declspec(dllexport)

TESTBASS_EXPORT BOOL WINAPI BASS_Init(int, DWORD, DWORD, HWND, const GUID*)
{
    if (GetEnvironmentVariableA("TESTBASS_FAIL_INIT", nullptr, 0) > 0)
        return Fail(kErrorDevice);
    Library().bStarted = true;
    Library().iError = kErrorOk;
    return TRUE;
}

TESTBASS_EXPORT BOOL WINAPI BASS_Free()
{
    Library().Streams.clear();
    Library().bStarted = false;
    return TRUE;
}

TESTBASS_EXPORT BOOL WINAPI BASS_SetConfig(DWORD option, DWORD value)
{
    if (option == kConfigStreamVolume)
        Library().dwStreamVolume = value;
    return TRUE;
}

TESTBASS_EXPORT DWORD WINAPI BASS_GetConfig(DWORD option)
{
    return option == kConfigStreamVolume ? Library().dwStreamVolume : 0;
}

TESTBASS_EXPORT DWORD WINAPI BASS_GetVersion()
{
    return kVersion;
}

TESTBASS_EXPORT DWORD WINAPI BASS_StreamCreateFile(BOOL memory, const void* file, uint64_t offset, uint64_t length,
                                                   DWORD flags)
{
    COggSoundRead reader;
    const HRESULT opened =
        memory ? reader.OpenMemory(static_cast<const uint8_t*>(file) + offset, static_cast<uint32_t>(length))
               : reader.Open(0, static_cast<const char*>(file));
    if (FAILED(opened))
        return Fail(kErrorFileForm);
    SStream stream;
    stream.uLength = reader.GetSize();
    stream.dwBytesPerSecond = reader.GetFormat().nAvgBytesPerSec;
    stream.dwFlags = flags;
    const DWORD handle = Library().dwNextHandle++;
    Library().Streams[handle] = stream;
    Library().iError = kErrorOk;
    return handle;
}

TESTBASS_EXPORT BOOL WINAPI BASS_StreamFree(DWORD handle)
{
    return Library().Streams.erase(handle) ? TRUE : Fail(kErrorHandle);
}

TESTBASS_EXPORT BOOL WINAPI BASS_ChannelPlay(DWORD handle, BOOL restart)
{
    SStream* stream = FindStream(handle);
    if (!stream)
        return FALSE;
    if (restart || !stream->bPlaying)
        stream->uStart = GetTickCount64();
    stream->bPlaying = true;
    return TRUE;
}

TESTBASS_EXPORT BOOL WINAPI BASS_ChannelStop(DWORD handle)
{
    SStream* stream = FindStream(handle);
    if (!stream)
        return FALSE;
    stream->bPlaying = false;
    return TRUE;
}

#ifndef TESTBASS_WITHOUT_ERROR_CODE
TESTBASS_EXPORT int WINAPI BASS_ErrorGetCode()
{
    return Library().iError;
}
#endif

TESTBASS_EXPORT DWORD WINAPI BASS_ChannelIsActive(DWORD handle)
{
    const SStream* stream = FindStream(handle);
    return stream && stream->Active() ? kActivePlaying : kActiveStopped;
}

TESTBASS_EXPORT DWORD WINAPI BASS_ChannelFlags(DWORD handle, DWORD flags, DWORD mask)
{
    SStream* stream = FindStream(handle);
    if (!stream)
        return DWORD(-1);
    stream->dwFlags = (stream->dwFlags & ~mask) | (flags & mask);
    return stream->dwFlags;
}

#ifndef TESTBASS_WITHOUT_PLUGIN_LOAD
TESTBASS_EXPORT DWORD WINAPI BASS_PluginLoad(const char* file, DWORD)
{
    const DWORD attributes = GetFileAttributesA(file);
    return attributes != INVALID_FILE_ATTRIBUTES ? 1 : Fail(kErrorFileOpen);
}
#endif

TESTBASS_EXPORT uint64_t WINAPI BASS_ChannelGetPosition(DWORD handle, DWORD)
{
    const SStream* stream = FindStream(handle);
    if (!stream || stream->uLength == 0)
        return kNoPosition;
    if (!stream->bPlaying)
        return 0;
    const uint64_t played = stream->Played();
    return (stream->dwFlags & kSampleLoop) ? played % stream->uLength : std::min(played, stream->uLength);
}

TESTBASS_EXPORT double WINAPI BASS_ChannelBytes2Seconds(DWORD handle, uint64_t position)
{
    const SStream* stream = FindStream(handle);
    return stream ? double(position) / stream->dwBytesPerSecond : -1.0;
}

TESTBASS_EXPORT uint64_t WINAPI BASS_ChannelGetLength(DWORD handle, DWORD)
{
    const SStream* stream = FindStream(handle);
    return stream ? stream->uLength : kNoPosition;
}
