// A whole renderer run to its end at a chosen graphics quality, its log and its pictures, and the
// measures the run tests take of those pictures.
#pragma once

#include "RendererPictures.h"
#include "RendererProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace RendererTest
{
// One renderer run with its log and its pictures.
struct SRun
{
    int exitCode = -1;
    std::string log;
    std::vector<std::string> pictures;
};

// A minute of program time takes two to three minutes in software on a busy machine.
constexpr DWORD kLongRunLimitMilliseconds = 400000;

// The testing session's n-th picture (from 1) in the folder.
inline std::string TestingPicturePath(const std::string& folder, int shot)
{
    char name[32];
    std::snprintf(name, sizeof(name), "\\Pondwick%02i.jpg", shot);
    return folder + name;
}

// Runs the program in the folder (its working folder and its log folder) at the quality.
inline SRun RunInFolder(const std::string& folder, const char* session, int quality, const char* path = kRendererPath,
                        DWORD limitMilliseconds = kLongRunLimitMilliseconds)
{
    const CScopedRegistryText logFolder(kMakerKey, "LogsRootDir", FullPath(folder).c_str());
    const std::string setting = "2: " + std::to_string(quality);
    const CScopedRegistryText qualitySetting(kProductKey, "GraphicsQuality", setting.c_str());
    SRun run;
    {
        const CRendererProcess renderer(session, folder, path);
        run.exitCode = renderer.IsStarted() ? renderer.WaitForExit(limitMilliseconds) : -1;
    }
    run.log = ReadText(folder + "\\Pondwick.log");
    for (int shot = 1; FileExists(TestingPicturePath(folder, shot)); ++shot)
        run.pictures.push_back(TestingPicturePath(folder, shot));
    return run;
}

// Exit code 0, no failure in the log but the named ones, and the number of pictures.
inline ::testing::AssertionResult RanCleanly(const SRun& run, size_t shots, const std::vector<std::string>& allowed = {})
{
    if (run.exitCode != 0)
        return ::testing::AssertionFailure() << "exit code " << run.exitCode << "\n" << run.log;
    std::string log = WithoutAbsentMusicLibrary(run.log);
    for (const std::string& line : allowed)
    {
        for (size_t found = log.find(line); found != std::string::npos; found = log.find(line))
            log.erase(found, line.size());
    }
    for (const char* word : {"FAILED", "ERROR", "Error:", "Error in "})
    {
        if (log.find(word) != std::string::npos)
            return ::testing::AssertionFailure() << word << "\n" << run.log;
    }
    if (run.pictures.size() != shots)
        return ::testing::AssertionFailure() << run.pictures.size() << " pictures";
    return ::testing::AssertionSuccess();
}

inline double MeanBrightness(const std::vector<uint32_t>& pixels)
{
    double sum = 0.0;
    for (const uint32_t pixel : pixels)
        sum += (Channel(pixel, 16) + Channel(pixel, 8) + Channel(pixel, 0)) / 3.0;
    return pixels.empty() ? 0.0 : sum / pixels.size();
}

// The share of pixels for which the condition holds.
template <class Condition>
double ShareOf(const std::vector<uint32_t>& pixels, Condition condition)
{
    size_t count = 0;
    for (const uint32_t pixel : pixels)
        count += condition(pixel) ? 1 : 0;
    return pixels.empty() ? 0.0 : double(count) / pixels.size();
}

// The share of pixels whose channels differ by more than the distance between two pictures of one
// size; 1 when they cannot be compared.
inline double ShareChangedBy(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int distance)
{
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += ColourDistance(a[i], b[i]) > distance ? 1 : 0;
    return a.empty() || a.size() != b.size() ? 1.0 : double(count) / a.size();
}

// The share of pixels a viewer sees changed.
inline double ShareFarApart(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    return ShareChangedBy(a, b, kFarApartDistance);
}
}  // namespace RendererTest
