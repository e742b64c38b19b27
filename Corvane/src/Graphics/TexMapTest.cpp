/*
 * Checks the texture maps without image files: the animation frame chosen from rate, frame time,
 * fixed frame and clock; the changed flag; the texture transform matrix and its animation record;
 * kinds, defaults and copying; the addressing a description without names sets; CombineWith on
 * mismatched maps; and the reference counts on an environment map's cube. The timed tests make a
 * CTestingClock before their maps and move it with SetTime. Frames are pointers from FakeTexture,
 * so GetTexture can be checked against the frame index with no device; only EnvironmentMapTest
 * makes real textures.
 */
#include "Engine/Graphics/TexMap.h"

#include "LogCapture.h"
#include "TestDevice.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Stand-ins for frame textures: the map stores and returns them without touching them.
IDirect3DBaseTexture9* FakeTexture(size_t index)
{
    // The index must stay below 16; each index gives a distinct address, so a frame can be matched
    // back to its index.
    static char frames[16];
    return reinterpret_cast<IDirect3DBaseTexture9*>(&frames[index]);
}

// Frame i is FakeTexture(i).
void AddFrames(Map& map, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        map.AddTexture(FakeTexture(i));
}

// A negative fFrameTime leaves SetFrameTime uncalled; iExpected is both the frame index and,
// through FakeTexture, the texture expected.
struct SFrameCase
{
    const char* pWhat;
    size_t uFrames;
    float fRate;
    float fFrameTime;  // -1: not set
    double dClock;
    int32_t iExpected;
};

// At rate 2, 1.0 s gives 2.0, which is frame 2 of 3; 1.6 s gives 3.2, which truncates to 3 and
// wraps to 0. With no rate the clock is ignored. The frame-time cases fix how SetFrameTime shifts
// the start against four or three frames.
TEST(TexMapFrames, FrameFollowsRateAndClock)
{
    const SFrameCase cases[] = {
        {"no rate shows frame 0", 3, 0.0f, -1, 5.0, 0},
        {"rate 2 at 1.0 s", 3, 2.0f, -1, 1.0, 2},
        {"rate 2 at 1.6 s: 3.2 truncates to 3, wraps to 0", 3, 2.0f, -1, 1.6, 0},
        {"frame time 0.5 holds frame 0 at start", 4, 1.0f, 0.5f, 0.0, 0},
        {"frame time 0.5 holds frame 0 until 1.5 s", 4, 1.0f, 0.5f, 1.49, 0},
        {"frame time 0.5 moves on after 1.5 s", 4, 1.0f, 0.5f, 1.51, 1},
        {"frame time 1.5 with four frames starts at the last", 4, 1.0f, 1.5f, 0.0, 3},
        {"frame time 1.5 with three frames starts at 0", 3, 1.0f, 1.5f, 0.0, 0},
    };
    for (const SFrameCase& c : cases)
    {
        CTestingClock clock;
        DiffuseMap map;
        AddFrames(map, c.uFrames);
        map.SetFrameRate(c.fRate);
        if (c.fFrameTime >= 0)
            map.SetFrameTime(c.fFrameTime);
        clock.SetTime(c.dClock);
        EXPECT_EQ(c.iExpected, map.GetFrameIndex()) << c.pWhat;
        EXPECT_EQ(FakeTexture(c.iExpected), map.GetTexture()) << c.pWhat;
    }
}

// SetFixedFrame is not checked against the frame count: 7 of 3 comes back as the index, and
// GetTexture gives null. With -1, the animation takes over again, which at 2.0 s and rate 1 is
// frame 2.
TEST(TexMapFrames, FixedFrameOverridesTheAnimationUnchecked)
{
    CTestingClock clock;
    DiffuseMap map;
    AddFrames(map, 3);
    map.SetFrameRate(1.0f);
    clock.SetTime(2.0);
    map.SetFixedFrame(7);
    EXPECT_EQ(7, map.GetFrameIndex());
    EXPECT_EQ(nullptr, map.GetTexture());
    map.SetFixedFrame(-1);
    EXPECT_EQ(2, map.GetFrameIndex());
}

// At rate 2 and 3.0 s the frame is 6. ChangeFrameRate keeps 6 on screen, and one more second at
// rate 1 gives 7; SetFrameRate instead restarts from 0.
TEST(TexMapFrames, ChangingTheRateKeepsTheFrameShown)
{
    CTestingClock clock;
    DiffuseMap map;
    AddFrames(map, 8);
    map.SetFrameRate(2.0f);
    clock.SetTime(3.0);
    EXPECT_EQ(6, map.GetFrameIndex());
    map.ChangeFrameRate(1.0f);
    EXPECT_EQ(6, map.GetFrameIndex());
    clock.SetTime(4.0);
    EXPECT_EQ(7, map.GetFrameIndex()) << "on at the new rate";
    map.SetFrameRate(1.0f);
    EXPECT_EQ(0, map.GetFrameIndex()) << "SetFrameRate restarts";
}

// A map with no frames shows frame 0 and no texture, and a transform animation leaves its flags
// disabled.
TEST(TexMapFrames, EmptyMapHasNoTextureAndNoTransform)
{
    DiffuseMap map;
    EXPECT_EQ(0, map.GetFrameIndex());
    EXPECT_EQ(nullptr, map.GetTexture());
    EXPECT_EQ(nullptr, map.GetTextures());
    EXPECT_EQ(static_cast<DWORD>(D3DTTFF_DISABLE), map.GetTransformFlags());
    map.SetTransformAnimation(TransformAnimation(), 0.0f);
    EXPECT_EQ(static_cast<DWORD>(D3DTTFF_DISABLE), map.GetTransformFlags()) << "no frames, no transform";
}

// HasChanged reports a change once and then clears it. Adding a frame and setting address modes
// raise it, but a transform offset waits for the next update. A map animating at a nonzero rate,
// or one with a fixed frame, reports a change on each call.
TEST(TexMapFrames, ChangedFlagIsReportedOnceUnlessTheFramesAnimate)
{
    DiffuseMap still;
    EXPECT_FALSE(still.HasChanged());
    still.AddTexture(FakeTexture(0));
    EXPECT_TRUE(still.HasChanged());
    EXPECT_FALSE(still.HasChanged());
    still.SetTransformOffset(1, 1);
    EXPECT_FALSE(still.HasChanged()) << "offsets take effect at the next update";
    still.SetAddressModes(D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR);
    EXPECT_TRUE(still.HasChanged());

    DiffuseMap animated;
    AddFrames(animated, 2);
    animated.SetFrameRate(1.0f);
    EXPECT_TRUE(animated.HasChanged());
    EXPECT_TRUE(animated.HasChanged());

    DiffuseMap fixed;
    AddFrames(fixed, 2);
    fixed.SetFixedFrame(0);
    fixed.HasChanged();
    EXPECT_TRUE(fixed.HasChanged());
}

// The fourth row is left out, which is why QuarterTurnAboutTheCentreWithScroll also compares it
// with the third.
D3DXVECTOR2 TransformCoordinate(const D3DXMATRIX& m, float u, float v)
{
    // Two-component coordinates: (u, v, 1) times the rows 1, 2 and 3.
    return D3DXVECTOR2(u * m._11 + v * m._21 + m._31, u * m._12 + v * m._22 + m._32);
}

// A rotation of pi/2 per second about (0.5, 0.5) with a U scroll of 0.25, at 1.0 s: the centre
// goes to (0.75, 0.5), while (1, 0.5) turns to (0.5, 1) and then scrolls to (0.75, 1). The state
// array holds the angle at index 0 and the U scroll at index 3.
TEST(TexMapTransform, QuarterTurnAboutTheCentreWithScroll)
{
    CTestingClock clock;
    DiffuseMap map;
    AddFrames(map, 1);
    TransformAnimation animation;
    animation.fRotationSpeed = D3DX_PI / 2;
    animation.fCenterU = 0.5f;
    animation.fCenterV = 0.5f;
    animation.fScrollU = 0.25f;
    map.SetTransformAnimation(animation, 0.0f);
    EXPECT_EQ(static_cast<DWORD>(D3DTTFF_COUNT2), map.GetTransformFlags());
    clock.SetTime(1.0);
    // Clears the flag so the check after UpdateTransform sees only what the update raised.
    map.HasChanged();
    map.UpdateTransform(0, 0);
    EXPECT_TRUE(map.HasChanged());

    const D3DXMATRIX& m = *map.GetTransform();
    // The translation is in both the third row, used for two-component coordinates, and the
    // fourth.
    EXPECT_FLOAT_EQ(m._41, m._31);
    EXPECT_FLOAT_EQ(m._42, m._32);
    const D3DXVECTOR2 centre = TransformCoordinate(m, 0.5f, 0.5f);
    EXPECT_NEAR(0.75f, centre.x, 1e-5f) << "the centre stays, scrolled by a quarter";
    EXPECT_NEAR(0.5f, centre.y, 1e-5f);
    const D3DXVECTOR2 edge = TransformCoordinate(m, 1.0f, 0.5f);
    EXPECT_NEAR(0.75f, edge.x, 1e-5f);
    EXPECT_NEAR(1.0f, edge.y, 1e-5f);
    EXPECT_NEAR(D3DX_PI / 2, map.GetTransformState()[0], 1e-6f);
    EXPECT_NEAR(0.25f, map.GetTransformState()[3], 1e-6f);
}

// A scale of 0 sends every coordinate, whatever the corner, to the offset (0.25, 0.5).
TEST(TexMapTransform, ZeroScaleCollapsesTheTextureAndOffsetAdds)
{
    CTestingClock clock;
    DiffuseMap map;
    AddFrames(map, 1);
    TransformAnimation animation;
    animation.fScaleU = 0;
    animation.fScaleV = 0;
    map.SetTransformOffset(0.25f, 0.5f);
    map.SetTransformAnimation(animation, 0.0f);
    map.UpdateTransform(0, 0);
    const D3DXMATRIX& m = *map.GetTransform();
    for (const D3DXVECTOR2& point : {TransformCoordinate(m, 0, 0), TransformCoordinate(m, 1, 1)})
    {
        EXPECT_FLOAT_EQ(0.25f, point.x);
        EXPECT_FLOAT_EQ(0.5f, point.y);
    }
    EXPECT_EQ(0.0f, m._33) << "the z scale is always 0";
}

// Multiplying scales the rotation speed and both scrolls, while the centre and the scale stay: 2
// stays 2 and 5 stays 5.
TEST(TexMapTransform, AnimationRecordScalesItsSpeeds)
{
    TransformAnimation animation;
    animation.fRotationSpeed = 1;
    animation.fCenterU = 2;
    animation.fScrollU = 3;
    animation.fScrollV = 4;
    animation.fScaleU = 5;
    const TransformAnimation twice = animation * 2.0f;
    EXPECT_EQ(2.0f, twice.fRotationSpeed);
    EXPECT_EQ(2.0f, twice.fCenterU);
    EXPECT_EQ(6.0f, twice.fScrollU);
    EXPECT_EQ(8.0f, twice.fScrollV);
    EXPECT_EQ(5.0f, twice.fScaleU);
}

// Reseeding with 7 makes the constructor's draws repeatable: a DiffuseMap takes six rand() values,
// each giving a phase of rand() / 32767 x 1000, so the next draw equals the seventh of the seeded
// sequence.
TEST(TexMapKinds, KindsAndDefaults)
{
    srand(7);
    DiffuseMap diffuse;
    const int afterOneMap = rand();
    srand(7);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<float>(rand()) / 32767.0f * 1000.0f, diffuse.GetTransformParameters().Phases[i]);
    EXPECT_EQ(afterOneMap, rand()) << "a map draws six random phases";

    const std::unique_ptr<Map> maps[] = {std::make_unique<DiffuseMap>(), std::make_unique<DiffuseAlphaMap>(),
                                         std::make_unique<ProjectionMap>(), std::make_unique<AlphaMap>(),
                                         std::make_unique<LightMap>(), std::make_unique<EnvironmentMap>()};
    // Expected GetMapType values, in the order of maps above.
    const uint32_t kinds[] = {0, 7, 9, 5, 6, 4};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(kinds[i], maps[i]->GetMapType());
        EXPECT_EQ(static_cast<DWORD>(D3DTADDRESS_WRAP), maps[i]->GetAddressU());
        EXPECT_EQ(static_cast<DWORD>(D3DTADDRESS_WRAP), maps[i]->GetAddressV());
    }
    EXPECT_EQ(255, diffuse.GetMixValue());
    AlphaMap alpha;
    // Assigning one AlphaMap to another keeps the kind.
    AlphaMap copy;
    copy = alpha;
    EXPECT_EQ(5u, copy.GetMapType());
}

// The copy keeps the same frame pointers, mix value and animation: at 1.0 s and rate 1 it shows
// frame 1, and it moves to frame 2 with the clock.
TEST(TexMapKinds, CopySharesFramesAndTransformState)
{
    CTestingClock clock;
    DiffuseMap source;
    AddFrames(source, 3);
    source.SetFrameRate(1.0f);
    source.SetMixValue(17);
    clock.SetTime(1.0);
    DiffuseMap copy;
    copy = source;
    EXPECT_EQ(source.GetTextures()[0], copy.GetTextures()[0]);
    EXPECT_EQ(17, copy.GetMixValue());
    EXPECT_EQ(1, copy.GetFrameIndex());
    clock.SetTime(2.0);
    EXPECT_EQ(2, copy.GetFrameIndex()) << "the copied clock follows the same parent";
}

struct SAddressCase
{
    int32_t iModes;
    DWORD uU;
    DWORD uV;
};

// A description with no names loads nothing and names the map Unloaded, yet it still sets the
// address modes from uAddressModes, keeps that word as given, and takes the coordinate index from
// the channel's low 16 bits, 0x10002 giving 2. A null image map and a null cache are accepted, and
// nothing is logged.
TEST(TexMapLoading, MessageWithoutNamesSetsAddressingOnly)
{
    const SAddressCase cases[] = {
        {0, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
        {40, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP},
        {42, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP},
        {4 | 48, D3DTADDRESS_MIRROR, D3DTADDRESS_BORDER},
    };
    for (const SAddressCase& c : cases)
    {
        LightMap map;
        TextureMapDesc desc;
        desc.uAddressModes = static_cast<uint32_t>(c.iModes);
        desc.uTexCoordChannel = 0x10002;
        const CLogCapture log;
        map.LoadTextures(desc, nullptr, nullptr, "prefix");
        EXPECT_EQ("Unloaded", map.GetName());
        EXPECT_EQ(nullptr, map.GetTextures());
        EXPECT_EQ(c.uU, map.GetAddressU()) << c.iModes;
        EXPECT_EQ(c.uV, map.GetAddressV()) << c.iModes;
        EXPECT_EQ(c.iModes, map.GetAddressWord());
        EXPECT_EQ(2u, map.GetTexCoordIndex()) << "the channel keeps its low 16 bits";
        EXPECT_TRUE(map.HasChanged());
        EXPECT_EQ("", log.Text());
    }
}

// Frame counts of 2 and 3, a null source, and two empty maps all return without combining or
// logging.
TEST(TexMapCombine, DifferentFrameCountsDoNothing)
{
    DiffuseAlphaMap target;
    DiffuseMap source;
    AddFrames(target, 2);
    AddFrames(source, 3);
    const CLogCapture log;
    target.CombineWith(&source);
    target.CombineWith(nullptr);
    DiffuseAlphaMap empty;
    DiffuseMap emptySource;
    empty.CombineWith(&emptySource);
    EXPECT_EQ("", log.Text());
}

class EnvironmentMapTest : public CTestDeviceFixture
{
protected:
    // A 4 x 4 cube with one level; the reference stays empty if creation fails, which callers
    // check with ASSERT_TRUE.
    ComRef<IDirect3DCubeTexture9> MakeCube()
    {
        ComRef<IDirect3DCubeTexture9> cube;
        Device()->CreateCubeTexture(4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr);
        return cube;
    }
};

TEST_F(EnvironmentMapTest, WithoutCubeTextureUsesTheNormalBias)
{
    EnvironmentMap map;
    EXPECT_EQ(static_cast<DWORD>(D3DTSS_TCI_CAMERASPACENORMAL), map.GetTexCoordIndex());
    EXPECT_EQ(static_cast<DWORD>(D3DTTFF_COUNT2), map.GetTransformFlags());
    map.UpdateTransform(0, 0);
    const D3DXMATRIX bias(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
    EXPECT_TRUE(bias == *map.GetTransform());
    map.AddTexture(FakeTexture(1));
    EXPECT_EQ(FakeTexture(1), map.GetTexture());
}

// Setting a cube switches to reflection-vector coordinates with three components and makes the map
// complete with the cube as its texture; with no camera, UpdateTransform leaves the matrix as it
// was.
TEST_F(EnvironmentMapTest, CubeTextureWithoutCameraKeepsItsTransform)
{
    const ComRef<IDirect3DCubeTexture9> cube = MakeCube();
    ASSERT_TRUE(cube);
    EnvironmentMap map;
    map.SetCubeTexture(cube.Get());
    EXPECT_TRUE(map.IsComplete());
    EXPECT_EQ(cube.Get(), map.GetTexture());
    EXPECT_EQ(static_cast<DWORD>(D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR), map.GetTexCoordIndex());
    EXPECT_EQ(static_cast<DWORD>(D3DTTFF_COUNT3), map.GetTransformFlags());

    const D3DXMATRIX before = *map.GetTransform();
    map.UpdateTransform(0, 0);
    EXPECT_TRUE(before == *map.GetTransform()) << "no camera: the matrix stays";

}

// Each map holds one reference to its cube. Setting the same cube twice adds one, switching
// releases the old cube, copy construction adds one to the shared cube, and assignment releases
// the target's cube and takes the source's. A copy does not carry completeness, and leaving the
// scope brings the count back to base.
TEST_F(EnvironmentMapTest, CubeTextureReferencesBalance)
{
    const ComRef<IDirect3DCubeTexture9> first = MakeCube();
    const ComRef<IDirect3DCubeTexture9> second = MakeCube();
    ASSERT_TRUE(first && second);
    const ULONG base = CountReferences(first.Get());
    {
        EnvironmentMap map;
        map.SetCubeTexture(first.Get());
        map.SetCubeTexture(first.Get());
        EXPECT_EQ(base + 1, CountReferences(first.Get())) << "setting the same texture again";
        map.SetCubeTexture(second.Get());
        EXPECT_EQ(base, CountReferences(first.Get())) << "the previous texture is given back";

        EnvironmentMap copy(map);
        EXPECT_FALSE(copy.IsComplete());
        EXPECT_EQ(second.Get(), copy.GetCubeTexture());
        EXPECT_EQ(base + 2, CountReferences(second.Get()));
        EnvironmentMap assigned;
        assigned.SetCubeTexture(first.Get());
        assigned = map;
        EXPECT_EQ(base, CountReferences(first.Get()));
        EXPECT_EQ(base + 3, CountReferences(second.Get()));
    }
    EXPECT_EQ(base, CountReferences(second.Get()));
}
}  // namespace
