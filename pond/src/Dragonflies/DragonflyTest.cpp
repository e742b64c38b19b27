// The dragonfly over a small scene of four models (roots "Dragonfly_0n" heading along +Y, bodies
// "Dragonfly0n", four wings under each body), flying in a box at z 200 seen by a camera high above
// or hidden from one below the pond; its draws come from the msvcrt generator and its wing sound
// plays into a scripted DirectSound.
#include "Dragonfly.h"

#include "DragonflyParts.h"
#include "FlyPointSelection.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Sound/DirectSound.h"
#include "Engine/Sound/SoundObject.h"
#include "FakeDirectSound.h"
#include "LcgRandom.h"
#include "RecordingDeviceFixture.h"
#include "SceneObjectsTestSupport.h"
#include "SilentSoundRead.h"
#include "SoundCapture.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Radians per degree, so the tuning below can be written in degrees.
constexpr float kDegree = 0.017453292f;
// The forward functor's limit on how far a hop may bend from the direction it is given.
constexpr float kMaxAngle = 40 * kDegree;
// Frames fall on a grid that floats hold exactly.
constexpr double kFrame = 1.0 / 64;
// The box has no height: every point in it, the centre (0, 0, 200) included, lies at z 200, and
// its sides are at x and y of ±300.
const D3DXVECTOR3 kBoxMin(-300, -300, 200);
const D3DXVECTOR3 kBoxMax(300, 300, 200);
// Appended to a body name, as in "Dragonfly01_rwing02".
const char* const kWings[] = {"_lwing01", "_lwing02", "_rwing01", "_rwing02"};

// Checks all sixteen floats of the matrix.
bool IsFinite(const D3DXMATRIX& matrix)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(static_cast<const float*>(matrix)[i]))
            return false;
    return true;
}

// Works in double precision on x and y only, and clamps the cosine before acos so that rounding
// cannot produce NaN.
float AngleBetween2D(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const double dot = double(a.x) * b.x + double(a.y) * b.y;
    const double lengths = std::hypot(a.x, a.y) * std::hypot(b.x, b.y);
    return static_cast<float>(std::acos(std::min(1.0, std::max(-1.0, dot / lengths))));
}

class DragonflyTest : public CRecordingDeviceFixture
{
protected:
    void SetUp() override
    {
        CRecordingDeviceFixture::SetUp();
        // The fake device is installed before DirectSound starts, so every buffer created
        // afterwards plays into it.
        m_SoundDevice.Install();
        ASSERT_EQ(S_OK, InitDirectSound(m_Window));
        // The clock before the dragonfly: its timers follow the testing clock.
        m_pClock = std::make_unique<CTestingClock>();
        m_pScene = std::make_unique<Scene>();
        m_pAbove = MakeCamera("Above", 20000);
        m_pBelow = MakeCamera("Below", -1000);
        // Tests start with the camera above, so the dragonfly stays in view until a test switches
        // to the camera below.
        m_pCamera = m_pAbove.get();
        m_Forward.SetMaxAngle(kMaxAngle);
        m_pDragonfly = std::make_unique<CDragonfly>();
    }

    void TearDown() override
    {
        // Torn down in reverse order. The dragonfly goes first because it points at the sound and
        // at scene objects, and DirectSound is released only after its sound object is gone.
        m_pDragonfly.reset();
        m_pSound.reset();
        m_pAbove.reset();
        m_pBelow.reset();
        m_pScene.reset();
        m_pClock.reset();
        ReleaseDirectSound();
        CRecordingDeviceFixture::TearDown();
    }

    // Looking straight down from the height (or, from below the pond, away from it).
    static std::unique_ptr<Camera> MakeCamera(const std::string& name, float height)
    {
        auto camera = std::make_unique<Camera>(name);
        // From 20000 the box lies 19800 away, inside this far plane.
        camera->SetFarPlane(100000);
        D3DXMATRIX place;
        D3DXMatrixTranslation(&place, 0, 0, height);
        camera->SetLocalMatrix(place);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        camera->UpdateTransform(identity);
        return camera;
    }

    GeomObject* AddBox(const std::string& name, Object* parent, float half)
    {
        auto object = MakeBoxObject(name, D3DXVECTOR3(0, 0, 0), half);
        if (parent)
            parent->AddChild(object.get());
        // The child link is made before the scene takes ownership; the pointer returned is the one
        // the scene holds.
        return static_cast<GeomObject*>(m_pScene->AddObject(std::move(object)));
    }

    // A model as the scene pack has it: root, body and four wings, all filed under key 0.
    DragonflyParts MakeModel(int number)
    {
        char root[32];
        // Number 1 gives the root "Dragonfly_01" and the body "Dragonfly01". The body hangs under
        // the root and the wings under the body, so six objects are filed under key 0.
        snprintf(root, sizeof(root), "Dragonfly_%02i", number);
        char body[32];
        snprintf(body, sizeof(body), "Dragonfly%02i", number);
        DragonflyParts parts;
        parts.pRoot = AddBox(root, nullptr, 1);
        AppendToIndexedList(parts, parts.pRoot, 0);
        GeomObject* const bodyObject = AddBox(body, parts.pRoot, 7);
        AppendToIndexedList(parts, bodyObject, 0);
        for (const char* wing : kWings)
            AppendToIndexedList(parts, AddBox(std::string(body) + wing, bodyObject, 3), 0);
        return parts;
    }

    // The pond's tuning, with the given number of models and a wing sound.
    void SetUpFlight(int models, float appearFrom = 1, float appearTo = 2)
    {
        for (int i = 1; i <= models; ++i)
        {
            // The copies in m_Models keep the same order as AddParts, so Shown can index them with
            // GetCurrent.
            m_Models.push_back(MakeModel(i));
            m_pDragonfly->AddParts(m_Models.back());
        }
        m_pDragonfly->SetPointSelector(&m_Forward);
        m_pDragonfly->SetTimeToDisappear(2);
        // Hops are 150 to 350 long and flown at 400 to 700 per second, so one frame moves the
        // model at most 700 / 64 ≈ 10.9 units.
        m_pDragonfly->SetSegmentLength(150, 350);
        m_pDragonfly->SetMoveSpeed(400, 700);
        m_pDragonfly->SetStayTime(0.5f, 1.5f);
        m_pDragonfly->SetRotationSpeed(560 * kDegree);
        m_pDragonfly->SetArea(kBoxMin, kBoxMax);
        m_pSound = std::make_unique<SoundObject>();
        ASSERT_EQ(S_OK, m_pSound->CreateWithReader(std::make_unique<CSilentSoundRead>(), 0, "wings", true, false));
        // The picker always gives the same sound, so each appearance restarts the one buffer that
        // the fake device holds first.
        m_pDragonfly->SetWingSounds([this] { return m_pSound.get(); });
        // Called last: the Reset inside it makes the first draw from the random source, and
        // TheFirstHop test replays that order.
        m_pDragonfly->SetAppearTime(appearFrom, appearTo);
    }

    void Frame(double time)
    {
        m_dTime = time;
        // The clock is set before Update so that the dragonfly's timers read this frame's time.
        m_pClock->SetTime(time);
        m_pDragonfly->Update(m_pCamera);
    }
    void NextFrame() { Frame(m_dTime + kFrame); }
    // Frames until the dragonfly shows (at most a minute); false when it never does.
    bool RunUntilActive()
    {
        // The cap of 64 × 60 frames is one minute at 1/64 s per frame.
        for (int i = 0; i < 64 * 60 && !m_pDragonfly->IsActive(); ++i)
            NextFrame();
        return m_pDragonfly->IsActive();
    }
    // Frames until the state changes; the frame of the change is the last one run.
    void RunUntilStateChanges()
    {
        const std::string state = m_pDragonfly->GetState();
        // The cap is ten seconds; the assertion fails if the state never changes in that time.
        for (int i = 0; i < 64 * 10 && m_pDragonfly->GetState() == state; ++i)
            NextFrame();
        ASSERT_NE(state, m_pDragonfly->GetState());
    }

    // The at call turns a bad index into an exception instead of a stray read.
    const DragonflyParts& Shown() const { return m_Models.at(m_pDragonfly->GetCurrent()); }
    D3DXVECTOR3 RootPosition() const
    {
        // Reads the root object's own matrix, independently of CDragonfly's helper of the same
        // name.
        const D3DXMATRIX& root = Shown().pRoot->GetLocalMatrix();
        return D3DXVECTOR3(root._41, root._42, root._43);
    }
    D3DXVECTOR3 BoxCentre() const { return (kBoxMin + kBoxMax) * 0.5f; }
    // The first buffer the fake device created is the wing sound's.
    const CFakeSoundBuffer& WingBuffer() { return m_SoundDevice.Buffer(0); }

    CSoundTestWindow m_Window;
    CFakeDirectSound m_SoundDevice;
    std::unique_ptr<CTestingClock> m_pClock;
    std::unique_ptr<Scene> m_pScene;
    std::unique_ptr<Camera> m_pAbove;
    std::unique_ptr<Camera> m_pBelow;
    Camera* m_pCamera = nullptr;
    CFlyForwardFunctor m_Forward;
    std::vector<DragonflyParts> m_Models;
    std::unique_ptr<SoundObject> m_pSound;
    std::unique_ptr<CDragonfly> m_pDragonfly;
    double m_dTime = 0;
};
}  // namespace

TEST_F(DragonflyTest, AModelsPartsHideShowFollowTheirRootAndAreSeenOnlyInTheFrustum)
{
    DragonflyParts model = MakeModel(1);
    // Appending null leaves the list at six entries: root, body and four wings.
    AppendToIndexedList(model, nullptr, 0);
    ASSERT_EQ(6u, model.Parts.at(0).size()) << "a missing part is left out";
    // A wing is a grandchild of the root, so it shows whether the placement reaches the bottom of
    // the model.
    Object* const wing = m_pScene->FindGeomObject("Dragonfly01_rwing02");

    model.SetVisible(false);
    for (Object* const part : model.Parts.at(0))
        EXPECT_FALSE(part->IsVisible()) << part->GetName();
    model.SetVisible(true);
    for (Object* const part : model.Parts.at(0))
        EXPECT_TRUE(part->IsVisible()) << part->GetName();

    D3DXMATRIX place;
    D3DXMatrixTranslation(&place, 100, -50, 200);
    // No other update is run; SetRootMatrix alone must bring the wing's world matrix up to date.
    model.SetRootMatrix(place);
    EXPECT_EQ(100, wing->GetWorldMatrix()._41) << "the whole model is placed at once";
    EXPECT_EQ(200, wing->GetWorldMatrix()._43);
    // IsInView tests against the last applied camera, so each camera is applied first.
    m_pAbove->Apply();
    EXPECT_TRUE(model.IsInView());
    m_pBelow->Apply();
    EXPECT_FALSE(model.IsInView());
}

TEST_F(DragonflyTest, TheFirstHopStartsOnASideOfTheBoxAndHeadsForTheCentre)
{
    for (const uint32_t seed : {1u, 7u, 42u, 1234u, 99999u})
    {
        SCOPED_TRACE(seed);
        const CScopedLcgRandom random(seed);
        m_Models.clear();
        m_dTime = 0;
        m_pClock->SetTime(0);
        // Each seed gets a new dragonfly and a new scene, and the old models pointing into the old
        // scene are dropped.
        m_pDragonfly = std::make_unique<CDragonfly>();
        m_pScene = std::make_unique<Scene>();
        SetUpFlight(4);
        // An independent generator with the same seed predicts each draw in the order the code
        // makes them: the delay, the model, the hop length, three box fractions, then two bits
        // that choose the side.
        CLcgSequence draws(seed);
        const float delay = 1 + draws.NextUnit();
        const int shownModel = draws.Next() % 4;
        draws.Next();  // the hop's length
        const float r1 = draws.NextUnit();
        const float r2 = draws.NextUnit();
        const float r3 = draws.NextUnit();
        const bool onYSide = draws.Next() & 1;
        const bool onMinimum = draws.Next() & 1;
        // The box has no depth, so r1 cannot move z away from 200.
        D3DXVECTOR3 start(kBoxMin.x + r3 * 600, kBoxMin.y + r2 * 600, kBoxMin.z + r1 * 0);
        (onYSide ? start.y : start.x) = onMinimum ? -300.0f : 300.0f;

        // One frame before the delay the dragonfly must still be hidden.
        Frame(delay - kFrame);
        EXPECT_FALSE(m_pDragonfly->IsActive()) << "hidden until the appear delay has passed";
        ASSERT_TRUE(RunUntilActive());
        EXPECT_LE(m_dTime, delay + kFrame);
        EXPECT_EQ(shownModel, m_pDragonfly->GetCurrent()) << "the model is chosen before the hop";
        EXPECT_TRUE(Shown().pRoot->IsVisible());
        const D3DXVECTOR3 segmentStart = m_pDragonfly->GetSegmentStart();
        EXPECT_NEAR(start.x, segmentStart.x, 1e-3f);
        EXPECT_NEAR(start.y, segmentStart.y, 1e-3f);
        EXPECT_EQ(200, segmentStart.z);
        // An exact comparison holds because MoveTo writes the start straight into the translation
        // row.
        EXPECT_EQ(segmentStart, RootPosition()) << "the shown model waits at the start";
        const D3DXVECTOR3 hop = m_pDragonfly->GetSegmentEnd() - segmentStart;
        // The first hop bends at most 40° from the line towards the centre, with a little slack
        // for rounding.
        EXPECT_LE(AngleBetween2D(hop, BoxCentre() - segmentStart), kMaxAngle + 1e-4f);
        EXPECT_GE(D3DXVec3Length(&hop), 150 - 1e-2f);
        EXPECT_LE(D3DXVec3Length(&hop), 350 + 1e-2f);
        EXPECT_EQ("FlyRotate", m_pDragonfly->GetState());
    }
}

TEST_F(DragonflyTest, AHopTurnsTowardsItsTargetThenFliesThereAndPauses)
{
    const CScopedLcgRandom random(5);
    SetUpFlight(4);
    ASSERT_TRUE(RunUntilActive());
    const D3DXVECTOR3 start = m_pDragonfly->GetSegmentStart();
    const D3DXVECTOR3 end = m_pDragonfly->GetSegmentEnd();
    RunUntilStateChanges();
    EXPECT_EQ("Stay", m_pDragonfly->GetState());
    const D3DXMATRIX& root = Shown().pRoot->GetLocalMatrix();
    // With D3DX row vectors, the second row is the image of local +Y, the model's heading.
    D3DXVECTOR3 heading(root._21, root._22, 0);
    EXPECT_LT(AngleBetween2D(heading, end - start), 1e-3f) << "its +Y axis points along the hop";
    const D3DXVECTOR3 left = end - RootPosition();
    const D3DXVECTOR3 hop = end - start;
    // At top speed one frame covers 700 / 64 ≈ 10.9 units, the most that may be left of the hop.
    EXPECT_LT(D3DXVec3Length(&left), 700 * kFrame) << "it stops within a frame's flight of the end";
    EXPECT_LT(AngleBetween2D(RootPosition() - start, hop), 1e-3f) << "along a straight line";
}

TEST_F(DragonflyTest, AStraightAheadHopEndsItsTurnInTheFirstFrameWithTimeAndFliesFromTheNext)
{
    const CScopedLcgRandom random(11);
    // With no allowed bend, every hop after the first keeps the direction of the previous one.
    m_Forward.SetMaxAngle(0);
    SetUpFlight(4);
    ASSERT_TRUE(RunUntilActive());
    // The two calls go from FlyRotate to Stay and then back to FlyRotate.
    RunUntilStateChanges();
    RunUntilStateChanges();
    ASSERT_EQ("FlyRotate", m_pDragonfly->GetState()) << "the second hop goes on in the direction of the first";
    const D3DXVECTOR3 start = m_pDragonfly->GetSegmentStart();
    EXPECT_EQ(start, RootPosition());

    // The turn angle is 0, so its duration is 0. The first frame only ends the turn and restarts
    // the state timer for the flight.
    NextFrame();
    EXPECT_EQ(start, RootPosition()) << "the frame that ends the turn does not move";
    const double turnEnded = m_dTime;
    // Eight frames later the model has flown 0.125 s. Even a 150-unit hop at 700 per second lasts
    // about 0.21 s, so the flight is still going, and 0.125 s at 400 or 700 per second gives the
    // bounds of 50 and 87.5.
    Frame(turnEnded + 0.125);
    const D3DXVECTOR3 flown = RootPosition() - start;
    EXPECT_GE(D3DXVec3Length(&flown), 0.125f * 400 - 0.01f) << "flying since the turn ended";
    EXPECT_LE(D3DXVec3Length(&flown), 0.125f * 700 + 0.01f);
}

TEST_F(DragonflyTest, TheFrameThatEndsAStateOnlyHandsOverToTheNext)
{
    const CScopedLcgRandom random(3);
    SetUpFlight(4);
    // A fixed 0.5 s stay and a 0.375 s disappear time let one frame fall after the view limit but
    // before the stay ends.
    m_pDragonfly->SetStayTime(0.5f, 0.5f);
    m_pDragonfly->SetTimeToDisappear(0.375f);
    ASSERT_TRUE(RunUntilActive());
    RunUntilStateChanges();
    ASSERT_EQ("Stay", m_pDragonfly->GetState());
    const double stayBegan = m_dTime;

    m_pCamera = m_pBelow.get();
    Frame(stayBegan + 0.25);
    EXPECT_TRUE(m_pDragonfly->IsActive()) << "out of view since the frame before the stay: not yet longer than 0.375 s";
    // The state timer reads exactly 0.5 here, which ends the stay. That frame only hands over,
    // although the model has been out of view longer than 0.375 s.
    Frame(stayBegan + 0.5);
    EXPECT_EQ("FlyRotate", m_pDragonfly->GetState());
    EXPECT_TRUE(m_pDragonfly->IsActive()) << "no view test in the frame that ends the stay";
    NextFrame();
    EXPECT_FALSE(m_pDragonfly->IsActive()) << "the next frame tests the view again";
    EXPECT_FALSE(Shown().pRoot->IsVisible());
}

TEST_F(DragonflyTest, ItIsHiddenOnlyAfterBeingOutOfViewForLongerThanTheTimeToDisappear)
{
    const CScopedLcgRandom random(17);
    SetUpFlight(4);
    ASSERT_TRUE(RunUntilActive());
    // 64 × 20 frames are twenty seconds seen from above.
    for (int i = 0; i < 64 * 20; ++i)
        NextFrame();
    EXPECT_TRUE(m_pDragonfly->IsActive()) << "twenty seconds in view";

    m_pCamera = m_pBelow.get();
    NextFrame();
    // The frame before the camera change was the last one seen from above.
    const double lastSeen = m_dTime - kFrame;
    // Bounded to five seconds, so that a dragonfly that never hides cannot loop forever.
    while (m_pDragonfly->IsActive() && m_dTime < lastSeen + 5)
    {
        EXPECT_TRUE(Shown().pRoot->IsVisible());
        NextFrame();
    }
    // The frame before the camera change may have been one that ends a state, without a view test.
    EXPECT_GT(m_dTime, lastSeen - kFrame + 2);
    // At most three frames of slack after the two seconds out of view.
    EXPECT_LE(m_dTime, lastSeen + 2 + 3 * kFrame) << "hidden in the first frame that tests the view after 2 s";
    for (Object* const part : Shown().Parts.at(0))
        EXPECT_FALSE(part->IsVisible()) << part->GetName();
}

TEST_F(DragonflyTest, TheWingSoundFadesWithTheDistanceFromTheMiddleOfTheBox)
{
    const struct
    {
        float fDistance;
        uint32_t uPercent;
    } cases[] = {
        {0, 100}, {199.9f, 100}, {200, 100}, {237.5f, 61}, {275, 29}, {349.9f, 0}, {350, 0}, {5000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.uPercent, WingSoundPercent(c.fDistance)) << c.fDistance;
}

TEST_F(DragonflyTest, TheWingSoundPlaysWhileItFliesFollowsItAndStopsTheFrameAfterAReset)
{
    const CScopedLcgRandom random(23);
    SetUpFlight(4);
    ASSERT_TRUE(RunUntilActive());
    EXPECT_TRUE(WingBuffer().Playing);
    EXPECT_TRUE(WingBuffer().Looping);
    for (int i = 0; i < 10; ++i)
        NextFrame();
    const D3DXVECTOR3 offset = RootPosition() - BoxCentre();
    // Within 1 percent, since the volume is computed from the root position after this frame's
    // move.
    EXPECT_NEAR(double(WingSoundPercent(D3DXVec3Length(&offset))), double(m_pSound->GetVolume()), 1);
    const D3DXVECTOR3 heard = m_pSound->GetPosition();
    // Only x and y are checked; the sound's position follows the root.
    EXPECT_NEAR(RootPosition().x, heard.x, 1e-3f);
    EXPECT_NEAR(RootPosition().y, heard.y, 1e-3f);

    m_pDragonfly->Reset();
    EXPECT_TRUE(WingBuffer().Playing) << "Reset itself leaves the sound";
    // The appear timer was reset, so this frame stays inactive and its branch stops and forgets
    // the sound.
    NextFrame();
    EXPECT_FALSE(WingBuffer().Playing);
    EXPECT_EQ(nullptr, m_pDragonfly->GetWingSound());
}

TEST_F(DragonflyTest, WithOneModelEveryAppearanceShowsIt)
{
    const CScopedLcgRandom random(29);
    SetUpFlight(1);
    for (int appearance = 0; appearance < 5; ++appearance)
    {
        ASSERT_TRUE(RunUntilActive()) << appearance;
        // With one model the draw modulo 1 always gives index 0.
        EXPECT_EQ(0, m_pDragonfly->GetCurrent());
        EXPECT_TRUE(m_Models[0].pRoot->IsVisible());
        m_pDragonfly->Reset();
        EXPECT_FALSE(m_Models[0].pRoot->IsVisible());
    }
}

TEST_F(DragonflyTest, WithoutModelsOrTargetChooserItNeverAppears)
{
    const CScopedLcgRandom random(31);
    SetUpFlight(0);
    // With no models, Appear returns at once each time the delay passes. The Reset after it must
    // not touch a model.
    EXPECT_FALSE(RunUntilActive());
    m_pDragonfly->Reset();

    m_pDragonfly = std::make_unique<CDragonfly>();
    // The dragonfly keeps its own copy of the model record.
    m_pDragonfly->AddParts(MakeModel(9));
    // A zero delay lets Appear run on the first frame, but it stops for want of a selector.
    m_pDragonfly->SetAppearTime(0, 0);
    EXPECT_FALSE(RunUntilActive()) << "no point selector";
}

TEST_F(DragonflyTest, ASpeedOrTurnRateOfZeroEndsThatMoveAtOnce)
{
    const CScopedLcgRandom random(37);
    SetUpFlight(4);
    m_pDragonfly->SetMoveSpeed(0, 0);
    m_pDragonfly->SetRotationSpeed(0);
    m_pDragonfly->SetStayTime(0.25f, 0.25f);
    ASSERT_TRUE(RunUntilActive());
    const D3DXVECTOR3 start = m_pDragonfly->GetSegmentStart();
    // With a turn rate of 0 the turn takes no time. StartFlight then sets a state duration of 0,
    // and the state is still FlyRotate.
    NextFrame();
    EXPECT_EQ("FlyRotate", m_pDragonfly->GetState()) << "the turn is done at once";
    // On this frame the state timer meets the zero duration and hands over to Stay before anything
    // is flown.
    NextFrame();
    EXPECT_EQ("Stay", m_pDragonfly->GetState()) << "and so is the flight";
    EXPECT_EQ(start, RootPosition());
    for (int i = 0; i < 64 * 3; ++i)
    {
        NextFrame();
        // Every hop repeats these zero-length moves. The flight uses a fraction of 1 when the
        // duration is 0, and the turn angle falls back to 0 for a direction without length.
        ASSERT_TRUE(IsFinite(Shown().pRoot->GetLocalMatrix())) << i;
    }
    // Each hop starts from m_Position. That position stays at the segment start because no flight
    // ever moves it.
    EXPECT_EQ(start, m_pDragonfly->GetSegmentStart()) << "a hop that never moved starts the next where it stands";
}
