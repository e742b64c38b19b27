// The pond's frame in the renderer program itself at quality 3: the fade-in over the fogged pond,
// the first camera change through black at one period, and the test builds that look through a
// camera chosen by number (flown freely), through the bank camera held over the rocking lilies or
// through the light camera, or whose dragonfly comes at once. The runs are shared by the tests of
// this file. At quality 4, a short run with the shadows and the floating plants, and a test build
// that shows the lilies' shadow map.
#include "RendererRuns.h"
#include "TestDevice.h"
#include "TestFolder.h"

#include "Engine/Scene/Camera/ControlledCamera.h"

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
const char kBankCameraRendererPath[] = "..\\testbin\\PondwickBankCamera.exe";
const char kLightCameraRendererPath[] = "..\\testbin\\PondwickLightCamera.exe";
const char kShadowMapRendererPath[] = "..\\testbin\\PondwickShadowMap.exe";
const char kCausticPreviewRendererPath[] = "..\\testbin\\PondwickCausticPreview.exe";
// Where the water's bottom fills the picture (from this percentage of its height down), how much
// brighter the brightest caustic lines make it and how much finer its detail.
constexpr uint32_t kWaterTop = 50;
constexpr int kBrighterLines = 4;
constexpr double kFinerDetail = 1.2;
// Screen shots at 1 s and 4 s of program time.
const char kFadeSession[] = "/TESTINGMODE=2,1,3";

// One renderer run at quality 3 (or the quality given) in a test folder of its own.
SRun RunAtQualityThree(const std::string& name, const char* session, const char* path = kRendererPath,
                       int quality = 3)
{
    static std::vector<std::unique_ptr<CTestFolder>> folders;
    folders.push_back(std::make_unique<CTestFolder>(name));
    return RunInFolder(folders.back()->GetPath(), session, quality, path);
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

// While it lives the free camera's states file holds a state 1 high over the bank looking down at
// the lawn, the stones and the lilies, which the free camera starts from; the file it replaced
// comes back afterwards. (Started from the pond camera the free camera looks level past the lawn's
// far edge and sees nothing but the clear colour.)
class CScopedFreeCameraStart
{
public:
    CScopedFreeCameraStart() : m_Path(CControlledCamera::GetStatesFilePath())
    {
        m_Saved.SetSaveStates(false);
        m_bHadFile = FileExists(m_Path);
        if (m_bHadFile)
            m_Saved.LoadStates(m_Path);
        CControlledCamera start;
        start.SetSaveStates(false);
        D3DXMATRIX down;
        D3DXMatrixRotationX(&down, 1.0f);
        start.SetOrientation(down);
        // In the camera's frame, y up: world (-500, 840, 820).
        start.SetPosition(D3DXVECTOR3(-500.0f, 820.0f, 840.0f));
        start.SaveState(1);
        start.SaveStates(m_Path);
    }
    ~CScopedFreeCameraStart()
    {
        if (m_bHadFile)
            m_Saved.SaveStates(m_Path);
        else
            DeleteFileA(m_Path.c_str());
    }
    CScopedFreeCameraStart(const CScopedFreeCameraStart&) = delete;
    CScopedFreeCameraStart& operator=(const CScopedFreeCameraStart&) = delete;

private:
    std::string m_Path;
    bool m_bHadFile = false;
    CControlledCamera m_Saved;
};

// The runs every test here looks at, made once.
struct SSharedRuns
{
    SRun fade;
    SRun change;
    SRun freeCamera;
    SRun bankCamera;
    SRun lightCamera;
    SRun dragonfly;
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
        // The first change comes at 60 s: shots at 59, 61 and 63 s.
        g_pRuns->change = RunAtQualityThree("FrameRunChange", "/TESTINGMODE=3,59,2");
        {
            const CScopedFreeCameraStart start;
            g_pRuns->freeCamera = RunAtQualityThree("FrameRunFreeCamera", kFadeSession, kFreeCameraRendererPath);
        }
        // Shots at 4 and 5 s, after the fade-in.
        g_pRuns->bankCamera = RunAtQualityThree("FrameRunBankCamera", "/TESTINGMODE=2,4,1", kBankCameraRendererPath);
        g_pRuns->lightCamera = RunAtQualityThree("FrameRunLightCamera", kFadeSession, kLightCameraRendererPath);
        // Its dragonfly comes a second or two after the start: shots at 3, 4 and 5 s.
        g_pRuns->dragonfly = RunAtQualityThree("FrameRunDragonfly", "/TESTINGMODE=3,3,1", kDragonflyRendererPath);
        g_pRuns->qualityTwo = RunAtQualityThree("FrameRunQualityTwo", kFadeSession, kRendererPath, 2);
        g_pRuns->causticPreview = RunAtQualityThree("FrameRunCausticPreview", kFadeSession, kCausticPreviewRendererPath);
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

    // The camera switcher's first pick may show open water or a bank (the water set-up's tests look
    // at the bank through "Camera01").
    const double white = ShareOf(later, [](uint32_t p) { return std::min({Channel(p, 16), Channel(p, 8), Channel(p, 0)}) > 230; });
    // Near the fog colour (5, 7, 2).
    const double fog = ShareOf(later, [](uint32_t p) { return std::max({Channel(p, 16), Channel(p, 8), Channel(p, 0)}) < 40; });
    // The sun's glint on the rippled water clips to white: up to about 2.5 % of a view (1.6 % in
    // every view at 42 degrees, the views now 34 degrees wide). The white clear colour through a
    // missing bottom, bank or water layer shows over far more.
    EXPECT_LT(white, 0.04) << "a white area: something left undrawn";
    EXPECT_GT(fog, 0.05) << "no bottom darkened toward the fog colour";
}

// That every run shows the same cameras after a change is WaterAndFishRunTest's, on the build
// with the short camera period.
TEST_F(FrameRunTest, TheFirstCameraChangeFadesThroughBlack)
{
    ASSERT_TRUE(RanCleanly(g_pRuns->fade, 2));
    ASSERT_TRUE(RanCleanly(g_pRuns->change, 3));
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
}

TEST_F(FrameRunTest, BuildsLookingThroughAChosenFreeCameraOrTheLightCameraDraw)
{
    ASSERT_TRUE(RanCleanly(g_pRuns->fade, 2));
    for (const SRun* run : {&g_pRuns->freeCamera, &g_pRuns->lightCamera})
    {
        ASSERT_TRUE(RanCleanly(*run, 2));
        const std::vector<uint32_t> picture = Picture(*run, 1);
        EXPECT_GT(MeanBrightness(picture), 20.0) << run->pictures[1];
        // Drawn: not one flat clear colour.
        EXPECT_GT(ShareOf(picture, [](uint32_t pixel) { return IsFarApart(pixel, 0xFFFFFFFFu); }), 0.25)
            << run->pictures[1];
    }
    const double share = ShareFarApart(Picture(g_pRuns->lightCamera, 1), Picture(g_pRuns->fade, 1));
    EXPECT_GT(share, 0.25) << "the light camera shows what the pond camera shows";
}

namespace
{
// Where the bank ends in the bank camera's view: from here down the water with the lilies.
constexpr uint32_t kBankBottom = 6;
// The least area of a whole pad in pixels.
constexpr size_t kPadArea = 400;
constexpr float kPadMove = 0.5f;

// A lily pad's green: clearly more green than red and blue. The water and the bottom are grey to
// grey-green, far from it.
bool IsPadGreen(uint32_t pixel)
{
    const int green = Channel(pixel, 8);
    return green >= Channel(pixel, 16) + 20 && green >= Channel(pixel, 0) + 30;
}

// The rows [top, bottom) of a picture of the width.
std::vector<uint32_t> Rows(const std::vector<uint32_t>& picture, uint32_t width, uint32_t top, uint32_t bottom)
{
    const size_t end = std::min(picture.size(), size_t(width) * bottom);
    const size_t start = std::min(end, size_t(width) * top);
    return std::vector<uint32_t>(picture.begin() + start, picture.begin() + end);
}

// The centres of the pads, each a patch of pad green of at least the area, in a picture of the width.
std::vector<D3DXVECTOR2> PadCentres(const std::vector<uint32_t>& picture, uint32_t width, size_t area)
{
    std::vector<D3DXVECTOR2> centres;
    std::vector<bool> seen(picture.size(), false);
    for (size_t start = 0; start < picture.size(); ++start)
    {
        if (seen[start] || !IsPadGreen(picture[start]))
            continue;
        D3DXVECTOR2 sum(0.0f, 0.0f);
        size_t count = 0;
        std::vector<size_t> open{start};
        seen[start] = true;
        while (!open.empty())
        {
            const size_t at = open.back();
            open.pop_back();
            sum += D3DXVECTOR2(float(at % width), float(at / width));
            ++count;
            const size_t x = at % width;
            for (const size_t next : {x > 0 ? at - 1 : at, x + 1 < width ? at + 1 : at, at >= width ? at - width : at,
                                      at + width})
            {
                if (next < picture.size() && !seen[next] && IsPadGreen(picture[next]))
                {
                    seen[next] = true;
                    open.push_back(next);
                }
            }
        }
        if (count >= area)
            centres.push_back(sum / float(count));
    }
    return centres;
}

// The largest distance from a pad's centre in one picture to the nearest in the other.
float LargestPadMove(const std::vector<D3DXVECTOR2>& a, const std::vector<D3DXVECTOR2>& b)
{
    float largest = 0.0f;
    for (const D3DXVECTOR2& centre : a)
    {
        float nearest = 1e9f;
        for (const D3DXVECTOR2& other : b)
        {
            const D3DXVECTOR2 offset = other - centre;
            nearest = std::min(nearest, D3DXVec2Length(&offset));
        }
        largest = std::max(largest, nearest);
    }
    return largest;
}
}  // namespace

// Shots 1 s apart over the bank and the lilies: the pads ride the waves, the bank keeps still.
TEST_F(FrameRunTest, TheLilyPadsRockOnTheWavesWhileTheBankStays)
{
    const SRun& run = g_pRuns->bankCamera;
    ASSERT_TRUE(RanCleanly(run, 2));
    D3DXIMAGE_INFO info = {};
    const std::vector<uint32_t> first = ReadPicture(Device(), run.pictures[0], info);
    const std::vector<uint32_t> second = Picture(run, 1);
    ASSERT_EQ(size_t(info.Width) * info.Height, first.size());
    ASSERT_EQ(first.size(), second.size());
    const uint32_t bankBottom = info.Height / kBankBottom;
    const std::vector<uint32_t> bank = Rows(first, info.Width, 0, bankBottom);
    const std::vector<uint32_t> water = Rows(first, info.Width, bankBottom, info.Height);
    const std::vector<uint32_t> waterLater = Rows(second, info.Width, bankBottom, info.Height);
    const std::vector<D3DXVECTOR2> pads = PadCentres(water, info.Width, kPadArea);
    ASSERT_GE(pads.size(), 3u) << "no lily pads in view";
    const std::vector<D3DXVECTOR2> padsLater = PadCentres(waterLater, info.Width, kPadArea);
    // The pads ride the waves a pixel or so in a second; the water's changing light at a pad's soft
    // edge moves a pad's centre a fraction of that.
    EXPECT_GT(LargestPadMove(pads, padsLater), kPadMove) << "the pads kept still";
    EXPECT_LT(ShareFarApart(bank, Rows(second, info.Width, 0, bankBottom)), 0.01) << "the bank moved";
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

namespace
{
// The runs at quality 4, made once: shots at 4 and 5 s, after the fade-in; the shadow map build's one
// shot at 4 s.
struct SQualityFourRuns
{
    SRun pond;
    SRun shadowMap;
};
std::unique_ptr<SQualityFourRuns> g_pQualityFourRuns;

// The shadow colour of the control file, (0.45, 0.5, 0.3) x 255.
bool IsShadowColour(uint32_t pixel)
{
    return std::abs(Channel(pixel, 16) - 115) < 30 && std::abs(Channel(pixel, 8) - 128) < 30 &&
           std::abs(Channel(pixel, 0) - 77) < 30;
}

// The map's white as the water shows it, a little tinted.
bool IsLight(uint32_t pixel)
{
    return std::min({Channel(pixel, 16), Channel(pixel, 8), Channel(pixel, 0)}) > 180;
}
}  // namespace

class FrameRunQualityFourTest : public CTestDeviceFixture
{
protected:
    static void SetUpTestSuite()
    {
        g_pQualityFourRuns = std::make_unique<SQualityFourRuns>();
        g_pQualityFourRuns->pond = RunAtQualityThree("FrameRunQualityFour", "/TESTINGMODE=2,4,1", kRendererPath, 4);
        g_pQualityFourRuns->shadowMap =
            RunAtQualityThree("FrameRunShadowMap", "/TESTINGMODE=1,4,0", kShadowMapRendererPath, 4);
    }
    static void TearDownTestSuite() { g_pQualityFourRuns.reset(); }

    std::vector<uint32_t> Picture(const SRun& run, size_t shot, D3DXIMAGE_INFO& info)
    {
        return shot < run.pictures.size() ? ReadPicture(Device(), run.pictures[shot], info) : std::vector<uint32_t>();
    }
};

// The start camera's view is open water: the waves and drops move it from shot to shot.
TEST_F(FrameRunQualityFourTest, TheShadowsAndPlantsRunCleanlyOnMovingWater)
{
    const SRun& run = g_pQualityFourRuns->pond;
    ASSERT_TRUE(RanCleanly(run, 2));
    EXPECT_EQ(std::string::npos, run.log.find("Shadows")) << run.log;
    D3DXIMAGE_INFO info = {};
    EXPECT_GT(ShareFarApart(Picture(run, 0, info), Picture(run, 1, info)), 0.002) << "nothing moved in a second";
}

TEST_F(FrameRunQualityFourTest, TheShadowMapBuildShowsTheLilySilhouettesInTheShadowColourOnWhite)
{
    const SRun& run = g_pQualityFourRuns->shadowMap;
    ASSERT_TRUE(RanCleanly(run, 1));
    D3DXIMAGE_INFO info = {};
    const std::vector<uint32_t> picture = Picture(run, 0, info);
    const size_t waterStart = size_t(info.Width) * (info.Height / 2);
    const std::vector<uint32_t> water(picture.begin() + std::min(waterStart, picture.size()), picture.end());
    EXPECT_GT(ShareOf(water, IsLight), 0.5) << "the map's white fills the water";
    EXPECT_GT(ShareOf(water, IsShadowColour), 0.002) << "no lily silhouettes";
}
