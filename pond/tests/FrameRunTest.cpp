// The pond's frame in the renderer program itself at quality 3: the fade-in over the fogged pond,
// the first camera change through black at one period and the same cameras in every testing run,
// and the test builds that look through a camera chosen by number (flown freely) or through the
// light camera, or whose dragonfly comes at once. The runs are shared by the tests of this file.
#include "RendererPictures.h"
#include "RendererProcess.h"
#include "TestDevice.h"
#include "TestFolder.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace RendererTest;

namespace
{
const char kFreeCameraRendererPath[] = "..\\testbin\\PondwickFreeCamera.exe";
const char kLightCameraRendererPath[] = "..\\testbin\\PondwickLightCamera.exe";
// Screen shots at 1 s and 4 s of program time.
const char kFadeSession[] = "/TESTINGMODE=2,1,3";

// One renderer run at quality 3 with its log and its pictures.
struct SRun
{
    int exitCode = -1;
    std::string log;
    std::vector<std::string> pictures;
};

// A minute of program time takes two to three minutes in software on a busy machine.
constexpr DWORD kLongRunLimitMilliseconds = 400000;

SRun RunAtQualityThree(const std::string& name, const char* session, const char* path = kRendererPath)
{
    static std::vector<std::unique_ptr<CTestFolder>> folders;
    folders.push_back(std::make_unique<CTestFolder>(name));
    const std::string folder = folders.back()->GetPath();
    const CScopedRegistryText logFolder(kMakerKey, "LogsRootDir", FullPath(folder).c_str());
    const CScopedRegistryText quality(kProductKey, "GraphicsQuality", "2: 3");
    SRun run;
    {
        const CRendererProcess renderer(session, folder, path);
        run.exitCode = renderer.IsStarted() ? renderer.WaitForExit(kLongRunLimitMilliseconds) : -1;
    }
    run.log = ReadText(folder + "\\Pondwick.log");
    for (int shot = 1; FileExists(folder + "\\Pondwick0" + std::to_string(shot) + ".jpg"); ++shot)
        run.pictures.push_back(folder + "\\Pondwick0" + std::to_string(shot) + ".jpg");
    return run;
}

::testing::AssertionResult RanCleanly(const SRun& run, size_t shots)
{
    if (run.exitCode != 0)
        return ::testing::AssertionFailure() << "exit code " << run.exitCode << "\n" << run.log;
    for (const char* word : {"FAILED", "ERROR", "Error:", "Error in "})
    {
        if (WithoutAbsentMusicLibrary(run.log).find(word) != std::string::npos)
            return ::testing::AssertionFailure() << word << "\n" << run.log;
    }
    if (run.pictures.size() != shots)
        return ::testing::AssertionFailure() << run.pictures.size() << " pictures";
    return ::testing::AssertionSuccess();
}

double MeanBrightness(const std::vector<uint32_t>& pixels)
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

double ShareFarApart(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += IsFarApart(a[i], b[i]) ? 1 : 0;
    return a.empty() || a.size() != b.size() ? 1.0 : double(count) / a.size();
}

// The share of pixels that differ between two shots once the first is brought to the second's
// mean brightness: a fade alone changes none, another view most of the darkly fogged pond.
double ShareChangedBeyondTheFade(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    const double gain = MeanBrightness(a) > 0.0 ? MeanBrightness(b) / MeanBrightness(a) : 1.0;
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        int distance = 0;
        for (const int shift : {16, 8, 0})
            distance += std::abs(std::min(int(Channel(a[i], shift) * gain + 0.5), 255) - int(Channel(b[i], shift)));
        count += distance > 48 ? 1 : 0;
    }
    return a.empty() || a.size() != b.size() ? 1.0 : double(count) / a.size();
}

// The runs every test here looks at, made once.
struct SSharedRuns
{
    SRun fade;
    SRun change;
    SRun again;
    SRun freeCamera;
    SRun lightCamera;
    SRun dragonfly;
};
std::unique_ptr<SSharedRuns> g_pRuns;
}  // namespace

class FrameRunTest : public CTestDeviceFixture
{
protected:
    static void SetUpTestSuite()
    {
        g_pRuns = std::make_unique<SSharedRuns>();
        g_pRuns->fade = RunAtQualityThree("FrameRunFade", kFadeSession);
        // The first change comes at 60 s: shots at 59, 61 and 63 s, and once more at 61 s.
        g_pRuns->change = RunAtQualityThree("FrameRunChange", "/TESTINGMODE=3,59,2");
        g_pRuns->again = RunAtQualityThree("FrameRunAgain", "/TESTINGMODE=1,61,0");
        g_pRuns->freeCamera = RunAtQualityThree("FrameRunFreeCamera", kFadeSession, kFreeCameraRendererPath);
        g_pRuns->lightCamera = RunAtQualityThree("FrameRunLightCamera", kFadeSession, kLightCameraRendererPath);
        // Its dragonfly comes a second or two after the start: shots at 3, 4 and 5 s.
        g_pRuns->dragonfly = RunAtQualityThree("FrameRunDragonfly", "/TESTINGMODE=3,3,1", kDragonflyRendererPath);
    }
    static void TearDownTestSuite() { g_pRuns.reset(); }

    // The most pixels of the dragonfly body's blue-green (blue and more green than red, unlike the
    // mossy bottom and the fish) in any 64 x 64 square on a 32-pixel step, counting only those that
    // are not so in the pond alone (a shot of the same camera without the dragonfly).
    size_t DragonflyPixels(const std::string& path, const std::string& pondAlone)
    {
        D3DXIMAGE_INFO info = {};
        const std::vector<uint32_t> pixels = ReadPicture(Device(), path, info);
        D3DXIMAGE_INFO aloneInfo = {};
        const std::vector<uint32_t> alone = ReadPicture(Device(), pondAlone, aloneInfo);
        if (info.Width == 0 || pixels.size() != alone.size())
            return 0;
        const auto blueGreen = [](uint32_t pixel) {
            const int red = Channel(pixel, 16);
            return Channel(pixel, 0) >= red + 6 && Channel(pixel, 8) >= red + 14;
        };
        const size_t columns = info.Width / 32 + 1;
        std::vector<size_t> cells(columns * (info.Height / 32 + 1), 0);
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            if (blueGreen(pixels[i]) && !blueGreen(alone[i]))
                ++cells[(i / info.Width / 32) * columns + (i % info.Width) / 32];
        }
        size_t most = 0;
        for (size_t cell = 0; cell + columns + 1 < cells.size(); ++cell)
            most = std::max(most, cells[cell] + cells[cell + 1] + cells[cell + columns] + cells[cell + columns + 1]);
        return most;
    }

    std::vector<uint32_t> Picture(const SRun& run, size_t shot)
    {
        D3DXIMAGE_INFO info = {};
        return shot < run.pictures.size() ? ReadPicture(Device(), run.pictures[shot], info) : std::vector<uint32_t>();
    }
};

TEST_F(FrameRunTest, ThePondFadesInOverAFoggedBottomUnderBrightBanks)
{
    ASSERT_TRUE(RanCleanly(g_pRuns->fade, 2));
    const std::vector<uint32_t> early = Picture(g_pRuns->fade, 0);
    const std::vector<uint32_t> later = Picture(g_pRuns->fade, 1);
    const double ratio = MeanBrightness(early) / MeanBrightness(later);
    // About half as bright (sin 30 degrees), or the loading picture still cross-fading into it.
    EXPECT_GT(ratio, 0.3);
    EXPECT_LT(ratio, 0.8);

    const double white = ShareOf(later, [](uint32_t p) { return std::min({Channel(p, 16), Channel(p, 8), Channel(p, 0)}) > 230; });
    // Near the fog colour (5, 7, 2).
    const double fog = ShareOf(later, [](uint32_t p) { return std::max({Channel(p, 16), Channel(p, 8), Channel(p, 0)}) < 40; });
    const double bright = ShareOf(later, [](uint32_t p) { return Channel(p, 16) + Channel(p, 8) + Channel(p, 0) > 240; });
    EXPECT_LT(white, 0.005) << "a white area: something left undrawn";
    EXPECT_GT(fog, 0.05) << "no bottom darkened toward the fog colour";
    EXPECT_GT(bright, 0.2) << "no bright banks";
}

TEST_F(FrameRunTest, TheFirstCameraChangeFadesThroughBlackAndEveryRunShowsTheSameCameras)
{
    ASSERT_TRUE(RanCleanly(g_pRuns->fade, 2));
    ASSERT_TRUE(RanCleanly(g_pRuns->change, 3));
    ASSERT_TRUE(RanCleanly(g_pRuns->again, 1));
    const std::vector<uint32_t> start = Picture(g_pRuns->fade, 1);
    const std::vector<uint32_t> before = Picture(g_pRuns->change, 0);
    const std::vector<uint32_t> after = Picture(g_pRuns->change, 1);
    const std::vector<uint32_t> full = Picture(g_pRuns->change, 2);
    // Nothing moves yet: a shot differs from another of the same camera only by its brightness.
    const double beforeRatio = MeanBrightness(before) / MeanBrightness(start);
    const double afterRatio = MeanBrightness(after) / MeanBrightness(full);
    EXPECT_NEAR(2.0 / 3.0, beforeRatio, 0.12) << "59 s: the starting camera, a second before the change";
    EXPECT_NEAR(2.0 / 3.0, afterRatio, 0.12) << "61 s: the next camera, a second after the change";
    EXPECT_GT(ShareChangedBeyondTheFade(before, full), 0.25) << "the camera did not change";
    EXPECT_LT(ShareFarApart(after, Picture(g_pRuns->again, 0)), 0.01) << "another run shows another camera";
}

TEST_F(FrameRunTest, BuildsLookingThroughAChosenFreeCameraOrTheLightCameraDraw)
{
    ASSERT_TRUE(RanCleanly(g_pRuns->fade, 2));
    for (const SRun* run : {&g_pRuns->freeCamera, &g_pRuns->lightCamera})
    {
        ASSERT_TRUE(RanCleanly(*run, 2));
        const std::vector<uint32_t> picture = Picture(*run, 1);
        EXPECT_GT(MeanBrightness(picture), 20.0) << run->pictures[1];
    }
    const double share = ShareFarApart(Picture(g_pRuns->lightCamera, 1), Picture(g_pRuns->fade, 1));
    EXPECT_GT(share, 0.25) << "the light camera shows what the pond camera shows";
}

TEST_F(FrameRunTest, TheDragonflyTestBuildShowsADragonflyOverTheWater)
{
    ASSERT_TRUE(RanCleanly(g_pRuns->fade, 2));
    ASSERT_TRUE(RanCleanly(g_pRuns->dragonfly, 3));
    // The pond alone at 4 s, before the first camera change: the same view as every shot here.
    const std::string& pondAlone = g_pRuns->fade.pictures[1];
    size_t most = 0;
    for (const std::string& shot : g_pRuns->dragonfly.pictures)
        most = std::max(most, DragonflyPixels(shot, pondAlone));
    // A dragonfly seen from above at this height covers a few dozen pixels.
    EXPECT_GE(most, 8u) << "no dragonfly in any shot";
}
