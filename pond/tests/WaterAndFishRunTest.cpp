// The pond's water and fish in the renderer program itself: the water moving at the lowest quality
// past a broken sky cube in the working folder, no glints through ten cameras with a black sun cube
// (on the look review's build, which changes the camera every 2 s),
// the damping tables computed at the first start and read at the next, the fish swimming through
// two camera changes at quality 3 without a complaint (a test build that changes the camera every
// 5 s instead of every minute, so the run is short) and the same picture in a second such run, and a
// test build that draws the fish's obstacle grids, paths and visible rectangle. The runs are shared
// by the tests of this file.
#include "RendererRuns.h"
#include "ScopedCubeFile.h"
#include "TestDevice.h"
#include "TestFolder.h"
#include "Water/DampingTableFolder.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace RendererTest;

namespace
{
const char kDampingRendererPath[] = "..\\testbin\\PondwickDampingTables.exe";
const char kFishPathsRendererPath[] = "..\\testbin\\PondwickFishPaths.exe";
const char kShortCameraPeriodRendererPath[] = "..\\testbin\\PondwickShortCameraPeriod.exe";
const char kLookReviewRendererPath[] = "..\\testbin\\PondwickLookReview.exe";
const char kBrokenCubeLine[] = "FAILED loading cube map Environment.dds: ";
const char kDampingCreatedLine[] = "FAILED to load water dumping information. Just create this.";
// Past the fade-in: two shots a second apart.
const char kSecondApartSession[] = "/TESTINGMODE=2,5,1";
// The look review's build changes the camera every 2 s and fades through black for 0.1 s either side
// of a change. Ten shots in the middle of ten camera periods from the second on.
const char kTenCamerasSession[] = "/TESTINGMODE=10,3,2";
// The short camera period's build changes the camera every 5 s and fades through black for 1.5 s
// either side of a change.
// After the camera changes at 5 and 10 s: two shots a second apart, between the fade-in that ends
// at 11.5 s and the fade-out that starts at 13.5 s.
const char kTwoChangesSession[] = "/TESTINGMODE=2,12,1";
// The first of those shots alone.
const char kTwoChangesAgainSession[] = "/TESTINGMODE=1,12,0";
constexpr int kPondCameras = 33;

// The file's size in bytes; -1 when there is none.
int64_t FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void DeleteDampingTables(const std::string& folder)
{
    for (const char* name : {"Damping01.bin", "Damping02.bin", "Damping03.bin"})
        DeleteFileA((folder + name).c_str());
}

// The blocks of 8 x 8 pixels whose every pixel has all channels at 250 or above: glints of the sun.
int CountWhiteBlocks(const std::vector<uint32_t>& pixels, UINT width, UINT height)
{
    constexpr UINT kBlock = 8;
    int count = 0;
    for (UINT top = 0; top + kBlock <= height && !pixels.empty(); top += kBlock)
    {
        for (UINT left = 0; left + kBlock <= width; left += kBlock)
        {
            bool white = true;
            for (UINT y = top; y < top + kBlock && white; ++y)
            {
                for (UINT x = left; x < left + kBlock && white; ++x)
                {
                    const uint32_t pixel = pixels[size_t(y) * width + x];
                    white = std::min({Channel(pixel, 16), Channel(pixel, 8), Channel(pixel, 0)}) >= 250;
                }
            }
            count += white ? 1 : 0;
        }
    }
    return count;
}

// The debug lines' pure red and blue, darkened where they blend into the picture; the pond itself
// has neither (none of its pixels in a normal run).
bool IsRed(uint32_t pixel)
{
    const int r = Channel(pixel, 16), g = Channel(pixel, 8), b = Channel(pixel, 0);
    return r > 120 && r > g + 60 && r > b + 60;
}

bool IsBlue(uint32_t pixel)
{
    const int r = Channel(pixel, 16), g = Channel(pixel, 8), b = Channel(pixel, 0);
    return b > 120 && b > r + 60 && b > g + 60;
}

// The runs every test here looks at, made once; their folders stay until the end.
struct SSharedRuns
{
    std::vector<std::unique_ptr<CTestFolder>> folders;
    SRun lowQuality;
    SRun blackGlints;
    SRun firstDamping;
    SRun secondDamping;
    int64_t dampingSizes[2] = {-1, -1};
    SRun twoChanges;
    SRun twoChangesAgain;
    SRun fishPaths;

    const std::string& MakeFolder(const std::string& name)
    {
        folders.push_back(std::make_unique<CTestFolder>(name));
        return folders.back()->GetPath();
    }
};
std::unique_ptr<SSharedRuns> g_pRuns;
}  // namespace

class WaterAndFishRunTest : public CTestDeviceFixture
{
protected:
    static void SetUpTestSuite()
    {
        g_pRuns = std::make_unique<SSharedRuns>();
        SSharedRuns& runs = *g_pRuns;
        {
            const std::string folder = FullPath(runs.MakeFolder("WaterRunLowQuality"));
            std::ofstream(folder + "\\Environment.dds", std::ios::binary) << "DDS not a cube at all";
            runs.lowQuality = RunInFolder(folder, kSecondApartSession, 0);
        }
        {
            const std::string folder = FullPath(runs.MakeFolder("WaterRunBlackGlints"));
            const CScopedCubeFile blackGlints(folder + "\\Specular.dds", 0xFF000000u);
            runs.blackGlints = RunInFolder(folder, kTenCamerasSession, 3, kLookReviewRendererPath);
        }
        {
            const std::string tables = GetDampingTableFolder();
            DeleteDampingTables(tables);
            runs.firstDamping = RunInFolder(FullPath(runs.MakeFolder("WaterRunFirstDamping")), "/TESTINGMODE=1,1,0", 1,
                                            kDampingRendererPath);
            runs.dampingSizes[0] = FileSize(tables + "Damping01.bin");
            runs.secondDamping = RunInFolder(FullPath(runs.MakeFolder("WaterRunSecondDamping")), "/TESTINGMODE=1,1,0",
                                             1, kDampingRendererPath);
            runs.dampingSizes[1] = FileSize(tables + "Damping02.bin");
            DeleteDampingTables(tables);
        }
        runs.twoChanges = RunInFolder(FullPath(runs.MakeFolder("FishRunTwoChanges")), kTwoChangesSession, 3,
                                      kShortCameraPeriodRendererPath);
        runs.twoChangesAgain = RunInFolder(FullPath(runs.MakeFolder("FishRunTwoChangesAgain")), kTwoChangesAgainSession,
                                           3, kShortCameraPeriodRendererPath);
        runs.fishPaths = RunInFolder(FullPath(runs.MakeFolder("FishRunPaths")), kSecondApartSession, 3,
                                     kFishPathsRendererPath);
    }
    static void TearDownTestSuite() { g_pRuns.reset(); }

    std::vector<uint32_t> Picture(const SRun& run, size_t shot, D3DXIMAGE_INFO& info)
    {
        return shot < run.pictures.size() ? ReadPicture(Device(), run.pictures[shot], info) : std::vector<uint32_t>();
    }

    // The two shots a second apart show a lit pond at one brightness (no fade between them) in which
    // something moved.
    ::testing::AssertionResult MovesBetweenTheShots(const SRun& run)
    {
        D3DXIMAGE_INFO info = {};
        const std::vector<uint32_t> first = Picture(run, 0, info);
        const std::vector<uint32_t> second = Picture(run, 1, info);
        const double brightness[2] = {MeanBrightness(first), MeanBrightness(second)};
        const double changed = ShareChangedBy(first, second, 30);
        if (brightness[1] < 40.0 || std::abs(brightness[0] / brightness[1] - 1.0) > 0.05 || changed < 0.01)
        {
            return ::testing::AssertionFailure() << "brightness " << brightness[0] << " and " << brightness[1]
                                                 << ", changed " << changed;
        }
        return ::testing::AssertionSuccess() << "changed " << changed;
    }
};

TEST_F(WaterAndFishRunTest, TheWaterMovesAtTheLowestQualityPastABrokenSkyCubeInTheWorkingFolder)
{
    const SRun& run = g_pRuns->lowQuality;
    ASSERT_TRUE(RanCleanly(run, 2, {kBrokenCubeLine})) << run.log;
    EXPECT_TRUE(HasLinesInOrder(run.log, {"InitWater started.", kBrokenCubeLine, "InitWater end."}));
    EXPECT_EQ(1u, CountOccurrences(run.log, kBrokenCubeLine)) << run.log;
    EXPECT_EQ(0u, CountOccurrences(run.log, "FAILED loading cube map Specular.dds")) << run.log;

    // The program's own sky: the picture is drawn as always, and the waves move.
    EXPECT_TRUE(MovesBetweenTheShots(run));
    // The program's own sun cube: its glints are small sparkles on the waves, a few pixels of white
    // each (a black one must leave no block of white).
    D3DXIMAGE_INFO info = {};
    const std::vector<uint32_t> picture = Picture(run, 1, info);
    EXPECT_GT(ShareOf(picture, [](uint32_t pixel) {
                  return std::min({Channel(pixel, 16), Channel(pixel, 8), Channel(pixel, 0)}) >= 245;
              }) * double(picture.size()),
              16.0)
        << "no glints";
}

TEST_F(WaterAndFishRunTest, ABlackSunCubeLeavesNoGlintThroughTenCameras)
{
    const SRun& run = g_pRuns->blackGlints;
    ASSERT_TRUE(RanCleanly(run, 10));
    for (size_t shot = 0; shot < run.pictures.size(); ++shot)
    {
        D3DXIMAGE_INFO info = {};
        const std::vector<uint32_t> picture = Picture(run, shot, info);
        EXPECT_GT(MeanBrightness(picture), 20.0) << run.pictures[shot];
        EXPECT_EQ(0, CountWhiteBlocks(picture, info.Width, info.Height)) << run.pictures[shot];
    }
}

// 33 cameras' grids of the middle qualities, 80 rows of the display's shape inside margins of
// (2, 3, 2, 3), one float a point.
TEST_F(WaterAndFishRunTest, DampingTablesAreComputedAtTheFirstStartAndReadAtTheNext)
{
    ASSERT_TRUE(RanCleanly(g_pRuns->firstDamping, 1, {kDampingCreatedLine}));
    ASSERT_TRUE(RanCleanly(g_pRuns->secondDamping, 1));
    EXPECT_EQ(1u, CountOccurrences(g_pRuns->firstDamping.log, kDampingCreatedLine)) << g_pRuns->firstDamping.log;

    D3DDISPLAYMODE mode = {};
    TestDevice().GetDirect3D()->GetAdapterDisplayMode(0, &mode);
    const int width = int(80.0f * float(mode.Width) / float(mode.Height)) + 2 + 2;
    const int height = 80 + 3 + 3;
    EXPECT_EQ(int64_t(kPondCameras) * width * height * 4, g_pRuns->dampingSizes[0]);
    EXPECT_EQ(-1, g_pRuns->dampingSizes[1]) << "the second start computed its tables again";
}

TEST_F(WaterAndFishRunTest, FishSwimThroughTwoCameraChangesWithoutAComplaint)
{
    const SRun& run = g_pRuns->twoChanges;
    ASSERT_TRUE(RanCleanly(run, 2));
    for (const char* line : {"Error in Fish", "Error: can't find bone object", "doesn't contain bones"})
        EXPECT_EQ(0u, CountOccurrences(run.log, line)) << line;

    EXPECT_TRUE(MovesBetweenTheShots(run));
}

// The camera switcher, the water and the fish take the same course in every testing run.
TEST_F(WaterAndFishRunTest, EveryRunShowsTheSameCamerasAfterTwoChanges)
{
    ASSERT_TRUE(RanCleanly(g_pRuns->twoChanges, 2));
    ASSERT_TRUE(RanCleanly(g_pRuns->twoChangesAgain, 1));
    D3DXIMAGE_INFO info = {};
    EXPECT_LT(ShareFarApart(Picture(g_pRuns->twoChanges, 0, info), Picture(g_pRuns->twoChangesAgain, 0, info)), 0.01)
        << "another run shows another camera";
}

TEST_F(WaterAndFishRunTest, ABuildDrawsTheFishObstacleGridsPathsAndVisibleRectangle)
{
    const SRun& run = g_pRuns->fishPaths;
    ASSERT_TRUE(RanCleanly(run, 2));
    D3DXIMAGE_INFO info = {};
    const std::vector<uint32_t> picture = Picture(run, 1, info);
    // Red crosses on the obstacle cells (a sixth of the picture here) and the rectangle, blue
    // crosses on the cells the paths mark (a few hundredths).
    EXPECT_GT(ShareOf(picture, IsRed), 0.02) << "no obstacle crosses or rectangle";
    EXPECT_GT(ShareOf(picture, IsBlue), 0.003) << "no paths";
}
