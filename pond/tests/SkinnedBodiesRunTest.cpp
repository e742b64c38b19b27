// Runs the renderer program in a testing session and looks at the pond twice through the same
// camera, five seconds of program time apart: the skinned fish have swung their tails on, and
// nothing else in the picture has moved.
#include "RendererPictures.h"
#include "RendererProcess.h"
#include "TestDevice.h"
#include "TestFolder.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace RendererTest;

namespace
{
// The renderer steps to the next of the pond's five cameras after each shot: shots 1 and 6 look
// through the first one. The session's numbers count seconds of program time, 25 frames each: the
// first shot at 3 s, once the picture has faded in, the sixth at 8 s. The koi swings its tail once
// in 1.2 s, the goldfish in 0.92 s: five seconds on, neither stands in its old pose.
const char kSession[] = "/TESTINGMODE=6,3,1";
const char kFirstShot[] = "\\Pondwick01.jpg";
const char kSameCameraShot[] = "\\Pondwick06.jpg";
// Two hundred frames of the pond drawn in software take long on a loaded machine.
constexpr DWORD kSessionLimit = 3 * kRunLimitMilliseconds;

// Under the water's film a tail's move changes the colour less than an overlay's text does.
bool IsChanged(uint32_t a, uint32_t b)
{
    return ColourDistance(a, b) > 48;
}

// A run of picture columns with changed pixels, apart from the next by a gap without any.
struct SChangedPlace
{
    UINT left = 0;
    UINT right = 0;
    UINT top = 0;
    UINT bottom = 0;
    size_t count = 0;
};

// The places where the two pictures differ, from left to right: columns with changes that lie
// closer than the gap to each other make one place.
std::vector<SChangedPlace> FindChangedPlaces(const std::vector<uint32_t>& first, const std::vector<uint32_t>& again,
                                             UINT width, UINT gap)
{
    std::vector<SChangedPlace> places;
    for (UINT x = 0; x < width; ++x)
    {
        for (size_t i = x; i < first.size() && i < again.size(); i += width)
        {
            if (!IsChanged(first[i], again[i]))
                continue;
            const UINT y = UINT(i / width);
            if (places.empty() || x > places.back().right + gap)
                places.push_back({x, x, y, y, 0});
            SChangedPlace& place = places.back();
            place.right = x;
            place.top = std::min(place.top, y);
            place.bottom = std::max(place.bottom, y);
            ++place.count;
        }
    }
    return places;
}
}  // namespace

class SkinnedBodiesRunTest : public CTestDeviceFixture
{
};

TEST_F(SkinnedBodiesRunTest, TestingShotsThroughOneCameraShowTheFishInAnotherPose)
{
    CTestFolder folder("SkinnedBodiesRun");
    {
        const CRendererProcess renderer(kSession, folder.GetPath());
        ASSERT_TRUE(renderer.IsStarted());
        ASSERT_EQ(0, renderer.WaitForExit(kSessionLimit));
    }
    D3DXIMAGE_INFO info = {};
    const std::vector<uint32_t> first = ReadPicture(Device(), folder.GetPath() + kFirstShot, info);
    const std::vector<uint32_t> again = ReadPicture(Device(), folder.GetPath() + kSameCameraShot, info);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), again.size());

    // The koi on the left, skinned on the processor, and the goldfish on the right, skinned by the
    // vertex shader, a few of their lengths apart; the water, the stones and the grass stand still.
    const std::vector<SChangedPlace> places = FindChangedPlaces(first, again, info.Width, info.Width / 20);
    ASSERT_EQ(2u, places.size()) << "the fish look the same, or more than the fish moved";
    for (const SChangedPlace& place : places)
    {
        EXPECT_GT(place.count, 60u) << "a fish's tail swung only a little, between x " << place.left << " and " << place.right;
        // A fish is less than a quarter of the picture long from this camera.
        EXPECT_LT(place.right - place.left, info.Width / 4);
        EXPECT_LT(place.bottom - place.top, info.Height / 8);
    }
}
