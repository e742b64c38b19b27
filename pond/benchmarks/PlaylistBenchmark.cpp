// Prints what the length of the user's playlist costs the renderer: it runs the screensaver ("/s")
// with a playlist of one track and with one of a thousand (copies of one short Ogg track, made in a
// temporary folder), at graphics quality 2 on the desktop's resolution, and prints for each the
// start-up (from the start of the process to the end of its loading screen, "Deleting splash
// screen" in its log), the renderer's working set, committed private bytes and threads a few seconds
// into the music, and the end (from a key to the end of the process); then how far the long list
// strays from the short one. Wine counts no handles of another process, so the figures of the
// renderer's process on the host come from the script that runs this: at each sample this writes
// "sample.request" into the log folder and prints what the script answers in "sample.txt" (its
// threads, open files and pipes, resident memory). The settings and log values it changes come back
// at its end. Not a test: tools/playlistbench.sh makes the track, runs it under Wine and nothing is
// judged.
//   PlaylistBenchmark.exe <track.ogg> <renderer.exe> <log folder>
#include "Engine/Utils/Registry.h"

#include "ProcessProbe.h"
#include "ScopedRegistryText.h"

#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr char kMakerKey[] = "Software\\Brightmoor";
constexpr char kProductKey[] = "Software\\Brightmoor\\Pondwick 3D Screensaver";
constexpr int kListLengths[] = {1, 1000};
// The music plays this long before the figures are taken.
constexpr DWORD kPlayMilliseconds = 5000;
// Far beyond a start-up of today; a start-up that grew with the list took minutes.
constexpr DWORD kLimitMilliseconds = 10 * 60 * 1000;
constexpr double kMegabyte = 1024.0 * 1024.0;

struct SRunFigures
{
    bool bCompleted = false;
    double startSeconds = 0.0;
    double endSeconds = 0.0;
    double workingSetMegabytes = 0.0;
    double privateMegabytes = 0.0;
    size_t threads = 0;
    size_t skippedTracks = 0;
    std::string hostFigures = "no host figures";
};

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

size_t CountLines(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The list's tracks: copies of the one track, in a folder of their own.
std::vector<std::string> MakeTracks(const std::string& track, const std::string& folder, int count)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    std::vector<std::string> tracks;
    for (int i = 1; i <= count; ++i)
    {
        char name[32] = {};
        std::snprintf(name, sizeof(name), "\\t%04d.ogg", i);
        tracks.push_back(folder + name);
        CopyFileA(track.c_str(), tracks.back().c_str(), FALSE);
    }
    return tracks;
}

void RemoveTracks(const std::vector<std::string>& tracks, const std::string& folder)
{
    for (const std::string& track : tracks)
        DeleteFileA(track.c_str());
    RemoveDirectoryA(folder.c_str());
}

// Waits until the condition holds, checking every 20 ms; false when the limit passed first.
template <class Condition>
bool WaitFor(Condition condition)
{
    for (DWORD waited = 0; waited < kLimitMilliseconds; waited += 20)
    {
        if (condition())
            return true;
        Sleep(20);
    }
    return false;
}

// Asks the script for the renderer's figures on the host and waits a few seconds for its answer.
std::string HostFigures(const std::string& logFolder)
{
    const std::string request = logFolder + "\\sample.request";
    const std::string answer = logFolder + "\\sample.txt";
    DeleteFileA(answer.c_str());
    std::ofstream(request) << "sample\n";
    std::string figures;
    for (int waited = 0; waited < 100 && figures.empty(); ++waited)
    {
        Sleep(50);
        figures = ReadText(answer);
    }
    DeleteFileA(request.c_str());
    DeleteFileA(answer.c_str());
    while (!figures.empty() && (figures.back() == '\n' || figures.back() == '\r'))
        figures.pop_back();
    return figures.empty() ? "no host figures" : figures;
}

void TakeFigures(HANDLE process, DWORD processId, SRunFigures& figures)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (GetProcessMemoryInfo(process, &counters, sizeof(counters)))
    {
        figures.workingSetMegabytes = double(counters.WorkingSetSize) / kMegabyte;
        figures.privateMegabytes = double(counters.PagefileUsage) / kMegabyte;
    }
    figures.threads = CountProcessThreads(processId);
}

SRunFigures RunRenderer(const std::string& renderer, const std::string& logFolder)
{
    SRunFigures figures;
    const std::string log = logFolder + "\\Pondwick.log";
    DeleteFileA(log.c_str());
    std::string commandLine = "\"" + renderer + "\" /s";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    const auto start = std::chrono::steady_clock::now();
    if (!CreateProcessA(renderer.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, logFolder.c_str(),
                        &startup, &process))
    {
        std::printf("The renderer \"%s\" does not start (error %lu)\n", renderer.c_str(), GetLastError());
        return figures;
    }
    const std::unique_ptr<void, decltype(&CloseHandle)> processHandle(process.hProcess, &CloseHandle);
    const std::unique_ptr<void, decltype(&CloseHandle)> threadHandle(process.hThread, &CloseHandle);
    const auto running = [&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT; };
    const bool loaded = WaitFor([&] { return !running() || ReadText(log).find("Deleting splash screen") != std::string::npos; });
    figures.startSeconds = SecondsSince(start);
    HWND window = nullptr;
    if (loaded && running())
    {
        Sleep(kPlayMilliseconds);
        TakeFigures(process.hProcess, process.dwProcessId, figures);
        figures.hostFigures = HostFigures(logFolder);
        window = FindProcessWindow(process.dwProcessId, "Direct3D Window");
    }
    if (!window)
    {
        std::printf("The renderer did not come to its first frames; its log: %s\n", log.c_str());
        TerminateProcess(process.hProcess, 1);
        return figures;
    }
    const auto key = std::chrono::steady_clock::now();
    PostMessageA(window, WM_KEYDOWN, 'A', 0);
    figures.bCompleted = WaitForSingleObject(process.hProcess, kLimitMilliseconds) == WAIT_OBJECT_0;
    figures.endSeconds = SecondsSince(key);
    figures.skippedTracks = CountLines(ReadText(log), "CMusicPlayer: track ");
    return figures;
}

SRunFigures MeasureList(const std::string& track, const std::string& renderer, const std::string& logFolder,
                        int length)
{
    char temporary[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temporary);
    const std::string folder = std::string(temporary) + "PondwickPlaylistBenchmark";
    const std::vector<std::string> tracks = MakeTracks(track, folder, length);
    std::string playlist;
    for (const std::string& path : tracks)
        playlist += path + "\r\n";
    SRunFigures figures;
    {
        const CScopedRegistryText usePlaylist(kProductKey, "UsePlaylist", "2: 1");
        const CScopedRegistryText list(kProductKey, "PlayList", playlist.c_str());
        const CScopedRegistryText music(kProductKey, "DisableMusic", "2: 0");
        const CScopedRegistryText quality(kProductKey, "GraphicsQuality", "2: 2");
        const CScopedRegistryText desktop(kProductKey, "UseDesktopRes", "2: 1");
        const CScopedRegistryText logs(kMakerKey, "LogsRootDir", logFolder.c_str());
        const CScopedRegistryText logging(kMakerKey, "DisableLogging", nullptr);
        figures = RunRenderer(renderer, logFolder);
    }
    RemoveTracks(tracks, folder);
    return figures;
}

void PrintRow(int length, const SRunFigures& figures)
{
    std::printf("%6d %10.1f %8.1f %12.1f %12.1f %8zu %8zu%s\n", length, figures.startSeconds, figures.endSeconds,
                figures.workingSetMegabytes, figures.privateMegabytes, figures.threads, figures.skippedTracks,
                figures.bCompleted ? "" : "  (did not end)");
    std::printf("%6s on the host: %s\n", "", figures.hostFigures.c_str());
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::printf("usage: PlaylistBenchmark <track.ogg> <renderer.exe> <log folder>\n");
        return 2;
    }
    char track[MAX_PATH] = {};
    char renderer[MAX_PATH] = {};
    char logFolder[MAX_PATH] = {};
    GetFullPathNameA(argv[1], MAX_PATH, track, nullptr);
    GetFullPathNameA(argv[2], MAX_PATH, renderer, nullptr);
    GetFullPathNameA(argv[3], MAX_PATH, logFolder, nullptr);
    std::printf("%6s %10s %8s %12s %12s %8s %8s\n", "tracks", "start (s)", "end (s)", "working (MB)",
                "private (MB)", "threads", "skipped");
    std::vector<SRunFigures> runs;
    for (const int length : kListLengths)
    {
        runs.push_back(MeasureList(track, renderer, logFolder, length));
        PrintRow(length, runs.back());
        std::fflush(stdout);
    }
    const SRunFigures& shortList = runs.front();
    const SRunFigures& longList = runs.back();
    std::printf("The long list against the short one: start-up %+.1f s, end %+.1f s, working set %+.1f MB, "
                "private bytes %+.1f MB, threads %+d\n",
                longList.startSeconds - shortList.startSeconds, longList.endSeconds - shortList.endSeconds,
                longList.workingSetMegabytes - shortList.workingSetMegabytes,
                longList.privateMegabytes - shortList.privateMegabytes, int(longList.threads) - int(shortList.threads));
    return 0;
}
