/*
 * Loads the optional audio library from the program's folder, binds its entry points, starts it on
 * the default device and then loads its plug-ins. Later playback calls pass through only while the
 * library counts as usable; otherwise they answer 0 or false, or do nothing. The destructor frees
 * only a started library and unloads any loaded module.
 */
#include "BassLibrary.h"

#include "BassInterface.h"

#include "Engine/Utils/Log.h"
#include "Engine/Utils/SystemHelpers.h"

#include <cstring>
#include <string>

namespace
{
constexpr char kLibraryName[] = "bass.dll";
constexpr const char* kPlugins[] = {"basswma.dll", "bassmidi.dll", "bassflac.dll", "bass_aac.dll"};
constexpr int kDefaultDevice = -1;
constexpr DWORD kOutputRate = 44100;
using namespace BassInterface;
}  // namespace

CBassLibrary::CBassLibrary()
{
    Load();
}

CBassLibrary::~CBassLibrary()
{
    if (m_bUsable)
        m_Api.Free();
    if (m_hModule)
        FreeLibrary(m_hModule);
}

void CBassLibrary::Load()
{
    const std::string folder = GetModuleDirectory();
    // A bare name would also find a library planted in the current folder.
    if (!folder.empty())
        m_hModule = LoadLibraryExA((folder + kLibraryName).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // With no module folder nothing was loaded, so this also reports an empty folder as a failed
    // load.
    if (!m_hModule)
    {
        LogPrint(GlobalLog, "Loading bass library FAILED!\n");
        return;
    }
    if (!FindEntryPoints())
    {
        // Every slot is filled even after a required one is missing, so the version can still be
        // logged when its own entry point was found.
        if (m_Api.GetVersion)
            LogPrint(GlobalLog, "Can't use bass library %x\n", unsigned(m_Api.GetVersion()));
        return;
    }
    m_bUsable = true;
    LogPrint(GlobalLog, "Using bass library %x\n", unsigned(m_Api.GetVersion()));
    // Start may clear the usable flag; plug-ins are loaded only into a started library.
    Start();
    if (m_bUsable)
        LoadPlugins(folder.c_str());
}

bool CBassLibrary::FindEntryPoints()
{
    const struct
    {
        const char* name;
        void* slot;
        bool required;
    } entries[] = {
        {"BASS_Init", &m_Api.Init, true},
        {"BASS_Free", &m_Api.Free, true},
        {"BASS_SetConfig", &m_Api.SetConfig, true},
        {"BASS_GetConfig", &m_Api.GetConfig, true},
        {"BASS_GetVersion", &m_Api.GetVersion, true},
        {"BASS_StreamCreateFile", &m_Api.StreamCreateFile, true},
        {"BASS_StreamFree", &m_Api.StreamFree, true},
        {"BASS_ChannelPlay", &m_Api.ChannelPlay, true},
        {"BASS_ChannelStop", &m_Api.ChannelStop, true},
        {"BASS_ErrorGetCode", &m_Api.ErrorGetCode, true},
        {"BASS_ChannelIsActive", &m_Api.ChannelIsActive, true},
        {"BASS_ChannelFlags", &m_Api.ChannelFlags, true},
        {"BASS_PluginLoad", &m_Api.PluginLoad, false},
        {"BASS_ChannelGetPosition", &m_Api.ChannelGetPosition, true},
        {"BASS_ChannelBytes2Seconds", &m_Api.ChannelBytes2Seconds, true},
        {"BASS_ChannelGetLength", &m_Api.ChannelGetLength, true},
    };
    bool complete = true;
    for (const auto& entry : entries)
    {
        // Function pointers of different types share one slot type, so the address's bytes are
        // copied into the member the slot points at.
        const FARPROC address = GetProcAddress(m_hModule, entry.name);
        std::memcpy(entry.slot, &address, sizeof(address));
        // A missing optional entry leaves its slot null without failing the whole set.
        complete = complete && (address || !entry.required);
    }
    return complete;
}

void CBassLibrary::Start()
{
    // Default device at 44100 Hz with no flags, window or class id; on failure the library is
    // unusable, so the destructor never calls BASS_Free.
    if (m_Api.Init(kDefaultDevice, kOutputRate, 0, nullptr, nullptr))
        return;
    LogPrint(GlobalLog, "Bass init FAILED with error: %d!\n", m_Api.ErrorGetCode());
    m_bUsable = false;
}

void CBassLibrary::LoadPlugins(const char* folder)
{
    if (!m_Api.PluginLoad)
    {
        LogPrint(GlobalLog, "Bass: no BASS_PluginLoad function found!\n");
        return;
    }
    for (const char* plugin : kPlugins)
    {
        // Each plug-in is loaded by full path from the library's folder; a failed one is logged
        // and the rest are still tried.
        if (!m_Api.PluginLoad((std::string(folder) + plugin).c_str(), 0))
            LogPrint(GlobalLog, "Bass: FAILED to load %s with error: %d!\n", plugin, m_Api.ErrorGetCode());
    }
}

uint32_t CBassLibrary::CreateStream(bool fromMemory, const void* source, uint64_t size)
{
    return m_bUsable ? m_Api.StreamCreateFile(fromMemory, source, 0, size, 0) : 0;
}

void CBassLibrary::FreeStream(uint32_t stream)
{
    if (m_bUsable)
        m_Api.StreamFree(stream);
}

void CBassLibrary::Play(uint32_t stream, bool looped)
{
    if (!m_bUsable)
        return;
    // The mask limits the change to the loop flag, set when looped and cleared otherwise; TRUE
    // below restarts from the beginning.
    m_Api.ChannelFlags(stream, looped ? kSampleLoop : 0, kSampleLoop);
    m_Api.ChannelPlay(stream, TRUE);
}

void CBassLibrary::Stop(uint32_t stream)
{
    if (m_bUsable)
        m_Api.ChannelStop(stream);
}

bool CBassLibrary::IsActive(uint32_t stream)
{
    // Any answer other than stopped counts, so states besides playing are active here but not in
    // IsPlaying.
    return m_bUsable && m_Api.ChannelIsActive(stream) != kActiveStopped;
}

bool CBassLibrary::IsPlaying(uint32_t stream)
{
    return m_bUsable && m_Api.ChannelIsActive(stream) == kActivePlaying;
}

float CBassLibrary::BytesToSeconds(uint32_t stream, uint64_t bytes)
{
    // All bits set is the library's answer when it cannot tell; that and any non-positive seconds
    // become 0.
    if (bytes == kNoPosition)
        return 0.0f;
    const double seconds = m_Api.ChannelBytes2Seconds(stream, bytes);
    return seconds > 0.0 ? static_cast<float>(seconds) : 0.0f;
}

float CBassLibrary::GetPosition(uint32_t stream)
{
    return m_bUsable ? BytesToSeconds(stream, m_Api.ChannelGetPosition(stream, kPositionBytes)) : 0.0f;
}

float CBassLibrary::GetLength(uint32_t stream)
{
    return m_bUsable ? BytesToSeconds(stream, m_Api.ChannelGetLength(stream, kPositionBytes)) : 0.0f;
}

void CBassLibrary::SetStreamVolume(uint32_t volume)
{
    if (m_bUsable)
        m_Api.SetConfig(kConfigStreamVolume, volume);
}

uint32_t CBassLibrary::GetStreamVolume()
{
    return m_bUsable ? m_Api.GetConfig(kConfigStreamVolume) : 0;
}

int CBassLibrary::GetErrorCode()
{
    return m_bUsable ? m_Api.ErrorGetCode() : 0;
}
