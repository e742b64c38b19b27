// The outside audio library "bass.dll" with its plug-ins, through which the music player plays its
// tracks when the library is present. It is optional and not shipped. Only the copies in the
// program's own folder are loaded, by full path: a library or plug-in of the same name in the
// current folder or on the search path never runs. The library is usable only when it exports
// every entry point the player calls (the error-code query among them) and its start-up succeeds;
// otherwise no call reaches it. The player owns the one instance.
#pragma once

#include <windows.h>

#include <cstdint>

class CBassLibrary
{
public:
    // Loads and starts the library, logging what it found.
    CBassLibrary();
    CBassLibrary(const CBassLibrary&) = delete;
    CBassLibrary& operator=(const CBassLibrary&) = delete;
    // Frees the library (when it started) and unloads it.
    ~CBassLibrary();

    bool IsUsable() const { return m_bUsable; }

    // A stream of the whole file, or of size bytes in memory; 0 when the library cannot open it.
    uint32_t CreateStream(bool fromMemory, const void* source, uint64_t size);
    void FreeStream(uint32_t stream);
    void Play(uint32_t stream, bool looped);
    void Stop(uint32_t stream);
    // The stream plays (or waits to play on).
    bool IsActive(uint32_t stream);
    bool IsPlaying(uint32_t stream);
    // Seconds; 0 when the library cannot tell.
    float GetPosition(uint32_t stream);
    float GetLength(uint32_t stream);
    // The volume of every stream of the library, 0 to 10000.
    void SetStreamVolume(uint32_t volume);
    uint32_t GetStreamVolume();
    int GetErrorCode();

private:
    // The library's entry points, null until found; the library uses the system's calling
    // convention and 64-bit byte counts.
    struct SEntryPoints
    {
        BOOL(WINAPI* Init)(int device, DWORD frequency, DWORD flags, HWND window, const GUID* guid) = nullptr;
        BOOL(WINAPI* Free)() = nullptr;
        BOOL(WINAPI* SetConfig)(DWORD option, DWORD value) = nullptr;
        DWORD(WINAPI* GetConfig)(DWORD option) = nullptr;
        DWORD(WINAPI* GetVersion)() = nullptr;
        DWORD(WINAPI* StreamCreateFile)(BOOL memory, const void* file, uint64_t offset, uint64_t length,
                                        DWORD flags) = nullptr;
        BOOL(WINAPI* StreamFree)(DWORD stream) = nullptr;
        BOOL(WINAPI* ChannelPlay)(DWORD channel, BOOL restart) = nullptr;
        BOOL(WINAPI* ChannelStop)(DWORD channel) = nullptr;
        int(WINAPI* ErrorGetCode)() = nullptr;
        DWORD(WINAPI* ChannelIsActive)(DWORD channel) = nullptr;
        DWORD(WINAPI* ChannelFlags)(DWORD channel, DWORD flags, DWORD mask) = nullptr;
        DWORD(WINAPI* PluginLoad)(const char* file, DWORD flags) = nullptr;
        uint64_t(WINAPI* ChannelGetPosition)(DWORD channel, DWORD mode) = nullptr;
        double(WINAPI* ChannelBytes2Seconds)(DWORD channel, uint64_t position) = nullptr;
        uint64_t(WINAPI* ChannelGetLength)(DWORD channel, DWORD mode) = nullptr;
    };

    void Load();
    // True when every entry point the player needs is there (the plug-in loader is optional).
    bool FindEntryPoints();
    void Start();
    void LoadPlugins(const char* folder);
    float BytesToSeconds(uint32_t stream, uint64_t bytes);

    HMODULE m_hModule = nullptr;
    SEntryPoints m_Api;
    bool m_bUsable = false;
};
