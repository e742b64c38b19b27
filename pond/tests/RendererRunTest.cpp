// Runs the renderer program itself in the virtual display: a testing session must leave its log
// lines in order and two real pictures, and end with exit code 0. A build whose control file
// switches the tuning panel on must show the panel over the same picture.
#include "Engine/Shell/ShellLog.h"
#include "RendererPictures.h"
#include "RendererProcess.h"
#include "RendererRuns.h"
#include "ScopedCubeFile.h"
#include "Sound/SoundLoadingSteps.h"
#include "TestDevice.h"
#include "TestFolder.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <vector>

using namespace RendererTest;

namespace
{
const char kTuningPanelRendererPath[] = "..\\testbin\\PondwickTuningPanel.exe";

// The number of distinct colours in the picture (sampled on a grid).
size_t CountColours(IDirect3DDevice9* device, const std::string& path, D3DXIMAGE_INFO& info)
{
    const std::vector<uint32_t> pixels = ReadPicture(device, path, info);
    std::set<uint32_t> colours;
    for (UINT y = 0; y < info.Height && !pixels.empty(); y += 16)
    {
        for (UINT x = 0; x < info.Width; x += 16)
            colours.insert(pixels[size_t(y) * info.Width + x] & 0x00F0F0F0u);
    }
    return colours.size();
}

// Pixels of the panel's warm text (branch names and the cursor path: much more red than green or
// blue) and of its leaf names (green without blue); the grass of the pond has such greens too.
bool IsWarmText(uint32_t pixel)
{
    const int r = Channel(pixel, 16), g = Channel(pixel, 8), b = Channel(pixel, 0);
    return r > 90 && r > g + 40 && r > b + 60;
}

bool IsLeafText(uint32_t pixel)
{
    const int r = Channel(pixel, 16), g = Channel(pixel, 8), b = Channel(pixel, 0);
    return g > 100 && g > r + 50 && b < 45;
}

// The logo's golden name, as it shows half faded over the pond.
bool IsGold(uint32_t pixel)
{
    const int r = Channel(pixel, 16), g = Channel(pixel, 8), b = Channel(pixel, 0);
    return r > 110 && r > b + 60 && g > b + 30 && r >= g;
}

// The logo's letters near their full light; the pond's sand and reeds stay darker.
bool IsBrightGold(uint32_t pixel)
{
    return IsGold(pixel) && Channel(pixel, 16) > 170;
}

// The pixels of a kind in the band of the logo's name: the middle half across, above the middle.
size_t CountInLogoBand(const std::vector<uint32_t>& pixels, const D3DXIMAGE_INFO& info, bool (*isOfKind)(uint32_t))
{
    size_t count = 0;
    for (UINT y = info.Height / 4; y < info.Height / 2 && !pixels.empty(); ++y)
    {
        for (UINT x = info.Width / 4; x < info.Width * 3 / 4; ++x)
            count += isOfKind(pixels[size_t(y) * info.Width + x]) ? 1 : 0;
    }
    return count;
}

// How a picture of the pond looks in blocks of 16 x 16 pixels: white blocks (the white clear colour
// through a hole, or a surface lit without its texture), flat blocks (no texture: every channel
// within a small spread) and the share of nearly black pixels (an unlit pond).
struct PictureBlocks
{
    int total = 0;
    int white = 0;
    int flat = 0;
    double darkShare = 0;
};

PictureBlocks LookAtBlocks(const std::vector<uint32_t>& pixels, UINT width, UINT height)
{
    constexpr UINT kBlock = 16;
    PictureBlocks blocks;
    size_t dark = 0;
    for (UINT top = 0; top + kBlock <= height; top += kBlock)
    {
        for (UINT left = 0; left + kBlock <= width; left += kBlock)
        {
            int sum[3] = {}, least[3] = {255, 255, 255}, most[3] = {};
            for (UINT y = top; y < top + kBlock; ++y)
            {
                for (UINT x = left; x < left + kBlock; ++x)
                {
                    const uint32_t pixel = pixels[size_t(y) * width + x];
                    bool black = true;
                    for (int c = 0; c < 3; ++c)
                    {
                        const int value = Channel(pixel, 16 - 8 * c);
                        sum[c] += value;
                        least[c] = std::min(least[c], value);
                        most[c] = std::max(most[c], value);
                        black = black && value < 25;
                    }
                    dark += black ? 1 : 0;
                }
            }
            ++blocks.total;
            const int area = kBlock * kBlock;
            blocks.white += sum[0] > 215 * area && sum[1] > 215 * area && sum[2] > 215 * area;
            blocks.flat += most[0] - least[0] <= 6 && most[1] - least[1] <= 6 && most[2] - least[2] <= 6;
        }
    }
    blocks.darkShare = double(dark) / (double(width) * height);
    return blocks;
}

// The lines of the pond's assembly and of the close-down, in this order.
const char* const kSceneAndCloseDownLines[] = {
    "Loading scene...",
    "Loading scene completed",
    "Release m_pd3dDevice",
    "Release m_pD3D",
};

bool HasSceneAndCloseDownLines(const std::string& log)
{
    size_t position = 0;
    for (const char* line : kSceneAndCloseDownLines)
    {
        position = log.find(line, position);
        if (position == std::string::npos)
            return false;
    }
    return true;
}

size_t CountOf(const std::string& log, const std::string& text)
{
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

struct PanelCounts
{
    size_t warm = 0;
    size_t leaf = 0;
    size_t changedInside = 0;
    size_t changedOutside = 0;
};

// Counts over the picture with the panel against the same picture without it. The panel lies in
// the left part of the screen, from its header near the top to a few lines below y = 240. These
// counts and the logo's are laid out for a screen of 1280 x 1024, which their run asks for.
PanelCounts CountPanelPixels(const std::vector<uint32_t>& panel, const std::vector<uint32_t>& plain, UINT width)
{
    constexpr UINT kPanelRight = 640;
    constexpr UINT kPanelBottom = 480;
    PanelCounts counts;
    for (size_t i = 0; i < panel.size() && i < plain.size(); ++i)
    {
        const bool inside = i % width < kPanelRight && i / width < kPanelBottom;
        const bool changed = IsFarApart(panel[i], plain[i]);
        (inside ? counts.changedInside : counts.changedOutside) += changed ? 1 : 0;
        // The pond has greens of its own: only what the panel changed counts as its text.
        counts.warm += changed && IsWarmText(panel[i]) ? 1 : 0;
        counts.leaf += changed && IsLeafText(panel[i]) ? 1 : 0;
    }
    return counts;
}

}  // namespace

class RendererRunTest : public CTestDeviceFixture
{
protected:
    // The testing session of the renderer as shipped, at the settings' quality: made by the first
    // test that looks at it, its folder kept until the suite ends.
    static const CTestFolder& PlainRun()
    {
        if (!s_pPlainFolder)
        {
            s_pPlainFolder = std::make_unique<CTestFolder>("RendererRun");
            const CScopedRegistryText logFolder(kMakerKey, "LogsRootDir", FullPath(s_pPlainFolder->GetPath()).c_str());
            s_nPlainExitCode = RunRenderer("/TESTINGMODE=2,1,1", s_pPlainFolder->GetPath());
        }
        return *s_pPlainFolder;
    }
    static void TearDownTestSuite() { s_pPlainFolder.reset(); }

    static std::unique_ptr<CTestFolder> s_pPlainFolder;
    static int s_nPlainExitCode;
};
std::unique_ptr<CTestFolder> RendererRunTest::s_pPlainFolder;
int RendererRunTest::s_nPlainExitCode = -1;

TEST_F(RendererRunTest, TestingSessionLogsItsStartUpInOrderAndSavesTwoPictures)
{
    const CTestFolder& folder = PlainRun();
    ASSERT_EQ(s_nPlainExitCode, 0);

    const std::string log = ReadText(folder.GetPath() + "\\Pondwick.log");
    const char* const inOrder[] = {
        "Pondwick 3D Screensaver 2.1 (",
        "Architecture: x64",
        "Build Hash: pondwick_14",
        "Installation directory: ",
        "Reading m_Settings",
        "Multimedia timer resolution: ",
        // The testing clock's fixed moment: Monday 1 August 2022, 01:35:25.
        "Local date/time: 01.08.2022 01 01:35:25",
        "CPU: ",
        "Microsoft Windows",
        "Monitor 0 found. l: 0 r: ",
        "Adapter description: ",
        "Caps = ",
        "VertexShaderVersion = ",
        "MaxPixelShader30InstructionSlots = ",
        "Using device: HAL (hw vp): ",
        "Release m_pd3dDevice",
        "Release m_pD3D",
    };
    size_t position = 0;
    for (const char* line : inOrder)
    {
        const size_t found = log.find(line, position);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
        position = found;
    }

    // The pond is assembled and the device closed down without a complaint.
    EXPECT_TRUE(HasSceneAndCloseDownLines(log)) << log;
    for (const char* word : {"FAILED", "ERROR", "Error:", "Error in ", "Messages on load"})
        EXPECT_EQ(WithoutAbsentMusicLibrary(log).find(word), std::string::npos) << word << "\n" << log;
    // The loading screen expects the scene's steps and a fixed share for the sounds, which report
    // by their own bytes: the count that missed is logged once the loading is over.
    static const std::regex indexLine("Loading index: ([0-9]+) of ([0-9]+) \\(diff\\. (-?[0-9]+)\\)");
    std::smatch index;
    ASSERT_TRUE(std::regex_search(log, index, indexLine)) << log;
    EXPECT_GT(std::stoi(index[2]), 50 + static_cast<int>(kSoundLoadingSteps)) << index[0];
    EXPECT_EQ(std::stoi(index[1]) - std::stoi(index[2]), std::stoi(index[3])) << index[0];

    size_t colours[2] = {};
    std::vector<uint32_t> pictures[2];
    for (int shot = 0; shot < 2; ++shot)
    {
        const std::string name = folder.GetPath() + "\\Pondwick0" + std::to_string(shot + 1) + ".jpg";
        D3DXIMAGE_INFO info = {};
        colours[shot] = CountColours(Device(), name, info);
        pictures[shot] = ReadPicture(Device(), name, info);
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG) << name;
        D3DDISPLAYMODE mode = {};
        TestDevice().GetDirect3D()->GetAdapterDisplayMode(0, &mode);
        EXPECT_EQ(info.Width, mode.Width) << "a screenshot has the display mode's size";
        EXPECT_GT(colours[shot], 40u) << name << " shows no textured scene";
    }
    // The first shot is taken while the loading screen's last frame still fades out over the pond:
    // the logo's golden name above the middle and the full progress line at 499 of 600 lines.
    D3DXIMAGE_INFO info = {};
    D3DXGetImageInfoFromFileA((folder.GetPath() + "\\Pondwick01.jpg").c_str(), &info);
    const size_t gold = CountInLogoBand(pictures[0], info, IsGold);
    EXPECT_GT(gold, 2000u) << "no logo over the first shot";
    // By the second shot the logo has faded to a trace over the pond: the pond's sand and reeds have
    // golden tones too, but not the letters' full light.
    const size_t brightGold[2] = {CountInLogoBand(pictures[0], info, IsBrightGold),
                                  CountInLogoBand(pictures[1], info, IsBrightGold)};
    // The pond fading in behind the letters darkens them: over the dark water and the shaded bank
    // under the logo a few hundred pixels of the band keep nearly their full light.
    EXPECT_GT(brightGold[0], 50u) << "no logo over the first shot";
    EXPECT_GT(brightGold[0], brightGold[1] * 5) << "the logo is still there in the second shot";
    // The second shot looks through the camera switcher's first pick and the water at the bottom of the pond: textured
    // sand, weed and stones throughout, nothing white, nothing unlit. The water shows the bottom
    // through its refraction picture (at this quality a power-of-two target, read unfiltered) mixed
    // with the sky: the darker stretches of sand lose their finest grain there, a whole untextured
    // surface would still count far more.
    if (!pictures[1].empty())
    {
        const PictureBlocks blocks = LookAtBlocks(pictures[1], info.Width, info.Height);
        // The sun's glints on the waves are white: a few blocks of them, never a white area.
        EXPECT_LT(blocks.white, blocks.total / 50) << "white areas in the pond";
        EXPECT_LT(blocks.flat, blocks.total / 3) << "untextured areas in the pond";
        EXPECT_LT(blocks.darkShare, 0.05) << "the pond is dark";
    }
    if (!pictures[0].empty())
    {
        // The line begins inside the row above; the first whole row lies below it.
        const UINT line = static_cast<UINT>(499.0f / 600.0f * info.Height) + 1;
        int brighter = 0;
        for (UINT x = info.Width * 340 / 800; x < info.Width * 460 / 800; ++x)
        {
            const auto brightness = [&](UINT y) { return Channel(pictures[0][size_t(y) * info.Width + x], 8); };
            brighter += brightness(line) > brightness(line - 8) + 30 && brightness(line) > brightness(line + 8) + 30;
        }
        EXPECT_GT(brighter, static_cast<int>(info.Width * 100 / 800)) << "no progress line in the first shot";
    }
}

TEST_F(RendererRunTest, TuningPanelSwitchedOnInTheControlFileIsDrawnOverThePicture)
{
    const CTestFolder& plainFolder = PlainRun();
    ASSERT_EQ(s_nPlainExitCode, 0);
    CTestFolder panelFolder("RendererRunPanel");
    ASSERT_EQ(RunRenderer("/TESTINGMODE=2,1,1", panelFolder.GetPath(), kTuningPanelRendererPath), 0);

    // The second picture: by then the scene has faded in.
    const char shot[] = "\\Pondwick02.jpg";
    D3DXIMAGE_INFO plainInfo = {};
    D3DXIMAGE_INFO panelInfo = {};
    const std::vector<uint32_t> plain = ReadPicture(Device(), plainFolder.GetPath() + shot, plainInfo);
    const std::vector<uint32_t> panel = ReadPicture(Device(), panelFolder.GetPath() + shot, panelInfo);
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(plain.size(), panel.size());

    const PanelCounts withPanel = CountPanelPixels(panel, plain, panelInfo.Width);
    EXPECT_GT(withPanel.warm, 200u) << "no branch or path text";
    // The loading picture still fades out over this shot and tints the panel's lines a little.
    EXPECT_GT(withPanel.leaf, 100u) << "no leaf text";
    EXPECT_GT(withPanel.changedInside, 10000u) << "the panel's area looks as without it";
    // Same clock, same frames: outside the panel only JPEG noise may differ.
    EXPECT_LT(withPanel.changedOutside, 100u);
}

TEST_F(RendererRunTest, EveryGraphicsQualityStartsAndDraws)
{
    for (int quality = 0; quality <= 4; ++quality)
    {
        SCOPED_TRACE(quality);
        CTestFolder folder("RendererRunQuality" + std::to_string(quality));
        const CScopedRegistryText logFolder(kMakerKey, "LogsRootDir", FullPath(folder.GetPath()).c_str());
        const std::string setting = "2: " + std::to_string(quality);
        const CScopedRegistryText qualitySetting(kProductKey, "GraphicsQuality", setting.c_str());
        ASSERT_EQ(RunRenderer("/TESTINGMODE=2,1,1", folder.GetPath()), 0);

        const std::string log = ReadText(folder.GetPath() + "\\Pondwick.log");
        const std::string qualityLine = "Setting graphics quality: " + std::to_string(quality);
        const size_t logged = log.find(qualityLine);
        ASSERT_NE(logged, std::string::npos) << log;
        EXPECT_TRUE(std::isspace(static_cast<unsigned char>(log[logged + qualityLine.size()]))) << log;
        for (const char* line : {"Monitor ", "Supported texture formats for "})
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        // The pond sets up its sounds itself, right after the scene: the shell has none left.
        EXPECT_EQ(log.find("Sound initialization"), std::string::npos) << log;
        EXPECT_TRUE(HasSceneAndCloseDownLines(log)) << log;
        EXPECT_TRUE(HasLinesInOrder(log, {"Loading scene completed", "InitWater started.", "InitWater end."}));
        EXPECT_EQ(1u, CountOf(log, " SetDistanceFactor: ")) << log;
        // No material is left without an effect or a technique.
        for (const char* word : {"FAILED", "ERROR", "Error:", "Error in ", "Can't find valid technique"})
            EXPECT_EQ(WithoutAbsentMusicLibrary(log).find(word), std::string::npos) << word << "\n" << log;

        D3DXIMAGE_INFO info = {};
        EXPECT_GT(CountColours(Device(), folder.GetPath() + "\\Pondwick02.jpg", info), 40u)
            << "no textured scene at quality " << quality;
    }
}

// A log folder that does not exist and a graphics quality out of range: the log goes to the default
// folder and says in its first line which folder was refused; the quality keeps its default.
TEST_F(RendererRunTest, RefusedLogFolderAndQualityAreSaidInTheDefaultLog)
{
    CTestFolder folder("RendererRunRefused");
    const std::string missing = FullPath(folder.GetPath()) + "\\Missing";
    const CScopedRegistryText logFolder(kMakerKey, "LogsRootDir", missing.c_str());
    const CScopedRegistryText qualitySetting(kProductKey, "GraphicsQuality", "2: 99");
    const std::string defaultLog =
        GetDefaultLogFolder("Brightmoor\\Pondwick 3D Screensaver", "Pondwick.log") + "Pondwick.log";
    DeleteFileA(defaultLog.c_str());
    ASSERT_EQ(RunRenderer("/TESTINGMODE=2,1,1", folder.GetPath()), 0);

    const std::string log = ReadText(defaultLog);
    const std::string firstLine = log.substr(0, log.find('\n'));
    EXPECT_NE(firstLine.find("Log folder \"" + missing + "\" of \"LogsRootDir\" refused: no such folder; the log is in "
                             "the default folder"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Settings value \"GraphicsQuality\" skipped: \"2: 99\" is not an integer from 0 to 4"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Setting graphics quality: 99"), std::string::npos) << log;
    EXPECT_NE(log.find("Setting graphics quality: "), std::string::npos) << log;
}

// Files planted in the working folder, which the renderer reads before its own: a sky cube whose
// header claims sides of 2^31 - 1 texels, a sun cube that claims 2^32 - 1 mip levels, and a caustic
// shader of 700,000 valid instructions (10 MB). Each is refused with its line and the program's own
// is used: the run draws at quality 3 and ends as always.
TEST_F(RendererRunTest, HostileCubeMapsAndALongShaderInTheWorkingFolderGiveWayToTheProgramsOwn)
{
    CTestFolder folder("RendererRunPlanted");
    const std::string path = FullPath(folder.GetPath());
    const CScopedCubeFile vastSky(path + "\\Environment.dds", 0xFFFF00FF,
                                  {{CScopedCubeFile::kWidthWord, 0x7FFFFFFF}, {CScopedCubeFile::kHeightWord, 0x7FFFFFFF}});
    const CScopedCubeFile deepSun(path + "\\Specular.dds", 0xFF000000,
                                  {{CScopedCubeFile::kFlagsWord, 0x2100F}, {CScopedCubeFile::kMipCountWord, 0xFFFFFFFF}});
    {
        std::ofstream shader(path + "\\Caustic.vsh", std::ios::binary);
        shader << "vs_1_1\ndcl_position v0\n";
        for (int i = 0; i < 700000; ++i)
            shader << "add r0, r0, c1\n";
        shader << "mov oPos, r0\n";
    }
    const char* const refusals[] = {
        "DDS image Specular.dds refused: its header claims 4294967295 mip levels, more than the 4 of a side of 8",
        "DDS image Environment.dds refused: a cube side of 2147483647 is not a power of two",
        "Caustic.vsh in the working folder is not used: the file holds ",
    };
    const SRun run = RunInFolder(path, "/TESTINGMODE=2,1,1", 3);
    ASSERT_TRUE(RanCleanly(run, 2)) << run.log;
    for (const char* line : refusals)
        EXPECT_EQ(1u, CountOf(run.log, line)) << line << "\n" << run.log;
    D3DXIMAGE_INFO info = {};
    EXPECT_GT(CountColours(Device(), run.pictures[1], info), 40u) << "no textured scene";
}
