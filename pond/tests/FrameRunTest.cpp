// The pond's frame in the renderer program itself at quality 3: the fade-in over the fogged pond,
// the first camera change through black at one period and the same cameras in every testing run,
// and the test builds that look through a camera chosen by number (flown freely) or through the
// light camera. The runs are shared by the tests of this file.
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
const char kCausticPreviewRendererPath[] = "..\\testbin\\PondwickCausticPreview.exe";
// Where the water's bottom fills the picture (from this percentage of its height down), how much
// brighter the brightest caustic lines make it and how much finer its detail.
constexpr uint32_t kWaterTop = 50;
constexpr int kBrighterLines = 4;
constexpr double kFinerDetail = 1.2;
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

// quality as the registry value holds it ("2: 3" for quality 3).
SRun RunAtQuality(const std::string& name, const char* session, const char* path, const char* quality)
{
    static std::vector<std::unique_ptr<CTestFolder>> folders;
    folders.push_back(std::make_unique<CTestFolder>(name));
    const std::string folder = folders.back()->GetPath();
    const CScopedRegistryText logFolder(kMakerKey, "LogsRootDir", FullPath(folder).c_str());
    const CScopedRegistryText qualityValue(kProductKey, "GraphicsQuality", quality);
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

SRun RunAtQualityThree(const std::string& name, const char* session, const char* path = kRendererPath)
{
    return RunAtQuality(name, session, path, "2: 3");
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
    SRun qualityTwo;
    SRun causticPreview;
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
        g_pRuns->qualityTwo = RunAtQuality("FrameRunQualityTwo", kFadeSession, kRendererPath, "2: 2");
        g_pRuns->causticPreview = RunAtQualityThree("FrameRunCausticPreview", kFadeSession, kCausticPreviewRendererPath);
    }
    static void TearDownTestSuite() { g_pRuns.reset(); }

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

namespace
{
struct SLightNet
{
    int brightest = 0;      // the 99th percentile of the luminance
    double fineDetail = 0;  // the mean difference of a pixel from its four neighbours' mean
};

int Luminance(uint32_t pixel)
{
    return (Channel(pixel, 16) * 3 + Channel(pixel, 8) * 6 + Channel(pixel, 0)) / 10;
}

// Over the rectangle of a picture of the width.
SLightNet MeasureLightNet(const std::vector<uint32_t>& picture, uint32_t width, uint32_t left, uint32_t top,
                          uint32_t right, uint32_t bottom)
{
    SLightNet net;
    std::vector<int> levels;
    double detail = 0.0;
    for (uint32_t y = top + 1; y + 1 < bottom; ++y)
    {
        for (uint32_t x = left + 1; x + 1 < right; ++x)
        {
            const auto at = [&](uint32_t px, uint32_t py) { return Luminance(picture[size_t(py) * width + px]); };
            levels.push_back(at(x, y));
            detail += std::abs(at(x, y) - (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1)) / 4.0);
        }
    }
    if (levels.empty())
        return net;
    std::sort(levels.begin(), levels.end());
    net.brightest = levels[levels.size() * 99 / 100];
    net.fineDetail = detail / levels.size();
    return net;
}
}  // namespace

// The same camera at the same time at quality 2 and 3: at 3 the waves throw a net of light lines onto
// the bottom under the water (the lower part of the picture, below the far bank).
TEST_F(FrameRunTest, FromQualityThreeTheWavesThrowALightNetOnTheBottom)
{
    ASSERT_TRUE(RanCleanly(g_pRuns->fade, 2));
    ASSERT_TRUE(RanCleanly(g_pRuns->qualityTwo, 2));
    for (const SRun* run : {&g_pRuns->fade, &g_pRuns->qualityTwo})
    {
        EXPECT_EQ(std::string::npos, run->log.find("FAILED to load caustic vertex shader"));
        EXPECT_EQ(std::string::npos, run->log.find("FAILED to create caustic texture"));
    }
    D3DXIMAGE_INFO info = {};
    const std::vector<uint32_t> three = ReadPicture(Device(), g_pRuns->fade.pictures[1], info);
    const std::vector<uint32_t> two = Picture(g_pRuns->qualityTwo, 1);
    ASSERT_EQ(three.size(), two.size());
    ASSERT_EQ(size_t(info.Width) * info.Height, three.size());
    const uint32_t top = info.Height * kWaterTop / 100;
    const SLightNet withNet = MeasureLightNet(three, info.Width, 0, top, info.Width, info.Height);
    const SLightNet without = MeasureLightNet(two, info.Width, 0, top, info.Width, info.Height);
    EXPECT_GT(withNet.brightest, without.brightest + kBrighterLines)
        << "the brightest lines " << withNet.brightest << " against " << without.brightest;
    EXPECT_GT(withNet.fineDetail, without.fineDetail * kFinerDetail)
        << "fine detail " << withNet.fineDetail << " against " << without.fineDetail;
}

// The test build shows the caustic texture in the square (20, 20)-(276, 276): the neutral grey with
// thin lines far brighter than it.
TEST_F(FrameRunTest, ThePreviewBuildShowsTheCausticTextureInItsSquare)
{
    ASSERT_TRUE(RanCleanly(g_pRuns->causticPreview, 2));
    D3DXIMAGE_INFO info = {};
    const std::vector<uint32_t> picture = ReadPicture(Device(), g_pRuns->causticPreview.pictures[1], info);
    ASSERT_GE(info.Width, 300u);
    double sum = 0.0;
    double colour = 0.0;
    int count = 0;
    for (uint32_t y = 24; y < 272; ++y)
    {
        for (uint32_t x = 24; x < 272; ++x)
        {
            const uint32_t p = picture[size_t(y) * info.Width + x];
            sum += Luminance(p);
            colour += std::max({Channel(p, 16), Channel(p, 8), Channel(p, 0)}) -
                      std::min({Channel(p, 16), Channel(p, 8), Channel(p, 0)});
            ++count;
        }
    }
    const double mean = sum / count;
    EXPECT_GT(mean, 110.0) << "not the caustic's grey";
    EXPECT_LT(mean, 200.0) << "not the caustic's grey";
    EXPECT_LT(colour / count, 12.0) << "the square is coloured";
    const SLightNet net = MeasureLightNet(picture, info.Width, 24, 24, 272, 272);
    EXPECT_GT(net.brightest, mean + 25.0) << "no bright lines";
}
