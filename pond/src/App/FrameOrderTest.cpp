// The pond's frame on a small pack of its own, assembled on the test device and then drawn with the
// device manager over a recording device: the states each object is drawn with, the order of the
// groups and fish, the depth clears, and what the final scene pass still draws. And the camera
// change, one period after the first frame on the game clock.
#include "App/PondwickApp.h"
#include "App/Testing/PondAppAccess.h"
#include "App/Testing/PondAppFixture.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Animation/ObjectModifier.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/Node.h"
#include "Lighting/CausticPass.h"

#include "RecordingDevice.h"
#include "ScopedManagerDevice.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
const char kFramePack[] = "AssemblyPacks/Frame";

// The states the frame's passes set, as they stand when an object's world transform is set.
const D3DRENDERSTATETYPE kWatchedStates[] = {
    D3DRS_ALPHATESTENABLE, D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,  D3DRS_DESTBLEND, D3DRS_LIGHTING,
    D3DRS_FOGENABLE,       D3DRS_FOGCOLOR,         D3DRS_FOGTABLEMODE, D3DRS_FOGSTART, D3DRS_FOGEND,
};

// Each object of the pack by the x of its place (they stand apart in x).
const std::map<int, std::string> kObjectsByX = {
    {0, "Bank01"},  {1, "Underwater_Pond01"},  {2, "Underwater_Stone01"}, {3, "Underwater_Trunk01"},
    {4, "Underwater_Grass01"}, {5, "Underwater_Alga01"}, {-2, "Fish01_body01"},  {-4, "Fish02_body01"},
};

struct SDraw
{
    std::string name;  // "depth clear" for a clear of the depth buffer
    std::map<D3DRENDERSTATETYPE, DWORD> states;
};

DWORD Bits(float value)
{
    return static_cast<DWORD>(CRecordingDevice::FloatBits(value));
}

class FrameOrderTest : public CPondAppFixture
{
protected:
    void SetUp() override { MountPack(kFramePack); }

    // The application is back on the test device before it is released.
    void TearDown() override
    {
        m_pScope.reset();
        if (m_pApp)
        {
            D3DPRESENT_PARAMETERS params = {};
            m_pApp->Devices().UseDevice(Device(), params);
        }
        CPondAppFixture::TearDown();
    }

    // The pond assembled on the test device with the frame's keys of the control file.
    CPondwickApp& MakeApp(const std::vector<std::string>& extraLines = {}, int quality = 0)
    {
        m_pApp = std::make_unique<CPondwickApp>("", m_System);
        D3DPRESENT_PARAMETERS params = {};
        m_pApp->Devices().UseDevice(Device(), params);
        m_pApp->SettingsValues().Get("DisableSound") = NodeValue(1);
        m_pApp->SettingsValues().Get("GraphicsQuality") = NodeValue(quality);
        std::vector<std::string> lines = {
            "CameraAutoChange 1.000000", "CameraPeriod 60.000000", "CameraBlackTime 3.000000", "CameraNo 33.000000",
            "EnableShadow 1.000000", "FogEnable 1.000000", "FogColorR 5.000000", "FogColorG 7.000000",
            "FogColorB 2.000000", "FogStart 0.000000", "FogEnd 1490.000000", "Fog.FishWithoutShader.Start 0.000000",
            "Fog.FishWithoutShader.End 2500.000000",
        };
        lines.insert(lines.end(), extraLines.begin(), extraLines.end());
        m_pApp->Tuning().LoadLines(lines, 0, "FrameOrderTest");
        m_pApp->InitScene();
        return *m_pApp;
    }

    // From now on the device manager and the application draw on the recording device.
    void Record()
    {
        m_pScope = std::make_unique<CScopedManagerDevice>(&m_Recording);
        D3DPRESENT_PARAMETERS params = {};
        m_pApp->Devices().UseDevice(&m_Recording, params);
        for (const D3DRENDERSTATETYPE state : kWatchedStates)
            m_States[state] = m_pScope->Manager()->GetRenderState(state);
    }

    // The draws and depth clears since the last call, each draw with the watched states it met.
    std::vector<SDraw> TakeDraws()
    {
        std::vector<SDraw> draws;
        for (const SDeviceCall& call : m_Recording.GetCalls())
        {
            if (call.strMethod == "SetRenderState" && m_States.count(D3DRENDERSTATETYPE(call.Args[0])))
                m_States[D3DRENDERSTATETYPE(call.Args[0])] = DWORD(call.Args[1]);
            else if (call.strMethod == "Clear" && call.Args[2] == D3DCLEAR_ZBUFFER)
                draws.push_back({"depth clear", {}});
            else if (call.strMethod == "SetTransform" && call.Args[0] == D3DTS_WORLD)
            {
                const int x = static_cast<int>(CRecordingDevice::BitsFloat(call.Args[1 + 12]));
                const auto found = kObjectsByX.find(x);
                draws.push_back({found != kObjectsByX.end() ? found->second : "x " + std::to_string(x), m_States});
            }
        }
        m_Recording.ClearCalls();
        return draws;
    }

    // The second frame's draws at 0.08 s with the pack's two fish shown, after the key was edited to 999
    // (a range read at set-up keeps its value until the next run).
    std::vector<SDraw> DrawSecondFrameWithFishShown(CTestingClock& clock, const char* editedKey);

    CRecordingDevice m_Recording;
    std::unique_ptr<CScopedManagerDevice> m_pScope;
    std::map<D3DRENDERSTATETYPE, DWORD> m_States;
};

// The index of the first call of the method; the count when there is none.
size_t FirstCall(const std::vector<SDeviceCall>& calls, const std::string& method)
{
    for (size_t i = 0; i < calls.size(); ++i)
    {
        if (calls[i].strMethod == method)
            return i;
    }
    return calls.size();
}

std::vector<std::string> NamesOf(const std::vector<SDraw>& draws)
{
    std::vector<std::string> names;
    for (const SDraw& draw : draws)
    {
        if (names.empty() || names.back() != draw.name)
            names.push_back(draw.name);
    }
    return names;
}

// Stands for the fish system showing a fish that swims in view: the test pack's fish have no rig,
// so the fish system itself keeps them hidden. It shows the object at its first scene update, the
// one of the frame's own step after the fish system's.
class CShownFish final : public ObjectModifier
{
public:
    void Apply(Object* object) override
    {
        if (m_bShown)
            return;
        m_bShown = true;
        static_cast<GeomObject*>(object)->SetVisible(true, true);
    }

private:
    bool m_bShown = false;
};

// The pack's two fish shown at the next scene update while it lives.
class CShownFishBodies
{
public:
    explicit CShownFishBodies(Scene& scene)
    {
        for (const char* name : {"Fish01_body01", "Fish02_body01"})
        {
            GeomObject* const fish = scene.FindGeomObject(name);
            EXPECT_NE(nullptr, fish) << name;
            if (!fish)
                continue;
            EXPECT_FALSE(fish->IsVisible()) << name;
            fish->AddModifier(&m_Shown[m_Bodies.size()]);
            m_Bodies.push_back(fish);
        }
    }
    ~CShownFishBodies()
    {
        for (size_t i = 0; i < m_Bodies.size(); ++i)
            m_Bodies[i]->RemoveModifier(&m_Shown[i]);
    }
    CShownFishBodies(const CShownFishBodies&) = delete;
    CShownFishBodies& operator=(const CShownFishBodies&) = delete;

private:
    CShownFish m_Shown[2];
    std::vector<GeomObject*> m_Bodies;
};

std::vector<SDraw> FrameOrderTest::DrawSecondFrameWithFishShown(CTestingClock& clock, const char* editedKey)
{
    const CShownFishBodies shown(*CPondAppAccess::GetScene(*m_pApp));
    EditTuning(editedKey, 999.0f);
    clock.SetTime(0.08);
    m_pApp->RenderScene();
    return TakeDraws();
}
}  // namespace

TEST_F(FrameOrderTest, UnderwaterGroupsAndFishAreDrawnUnderFogBeforeTheSceneAboveTheWater)
{
    CTestingClock clock;
    CPondwickApp& app = MakeApp();
    Record();
    clock.SetTime(0.04);
    app.RenderScene();
    // The scene's light is on the device before the underwater pass clears the depth buffer.
    const std::vector<SDeviceCall>& calls = m_Recording.GetCalls();
    EXPECT_LT(FirstCall(calls, "LightEnable"), FirstCall(calls, "Clear"));
    TakeDraws();
    // The frame leaves the fish hidden; the fish system shows those that swim in view.
    // The fish's fog range was read at set-up; a later edit waits for the next run.
    const std::vector<SDraw> draws = DrawSecondFrameWithFishShown(clock, "Fog.FishWithoutShader.End");

    EXPECT_EQ((std::vector<std::string>{"depth clear", "Underwater_Stone01", "Underwater_Pond01",
                                        "Underwater_Trunk01", "Underwater_Grass01", "Underwater_Alga01",
                                        "depth clear", "Fish02_body01", "Fish01_body01", "Bank01"}),
              NamesOf(draws))
        << "the groups in their order, the lower fish first, then only what lies above the water";
    for (const SDraw& draw : draws)
    {
        if (draw.name == "depth clear")
            continue;
        SCOPED_TRACE(draw.name);
        const bool above = draw.name == "Bank01";
        const bool fish = draw.name.rfind("Fish", 0) == 0;
        const std::map<D3DRENDERSTATETYPE, DWORD> expected = {
            {D3DRS_ALPHATESTENABLE, above ? FALSE : TRUE},
            {D3DRS_ALPHABLENDENABLE, above ? FALSE : TRUE},
            {D3DRS_SRCBLEND, above ? D3DBLEND_ONE : D3DBLEND_SRCALPHA},
            {D3DRS_DESTBLEND, above ? D3DBLEND_ZERO : D3DBLEND_INVSRCALPHA},
            {D3DRS_LIGHTING, TRUE},
            {D3DRS_FOGENABLE, above ? FALSE : TRUE},
            {D3DRS_FOGCOLOR, above ? 0u : 0xFF050702u},
            {D3DRS_FOGTABLEMODE, above ? D3DFOG_NONE : D3DFOG_LINEAR},
            {D3DRS_FOGSTART, Bits(0.0f)},
            {D3DRS_FOGEND, Bits(above ? 1.0f : fish ? 2500.0f : 1490.0f)},
        };
        EXPECT_EQ(expected, draw.states);
    }
}

TEST_F(FrameOrderTest, WithoutFogTheColourAndRangesAreStillSet)
{
    CTestingClock clock;
    CPondwickApp& app = MakeApp({"FogEnable 0.000000"});
    Record();
    clock.SetTime(0.04);
    app.RenderScene();
    for (const SDraw& draw : TakeDraws())
    {
        if (draw.name == "depth clear")
            continue;
        SCOPED_TRACE(draw.name);
        EXPECT_EQ(DWORD(FALSE), draw.states.at(D3DRS_FOGENABLE));
        if (draw.name.rfind("Underwater_", 0) == 0)
        {
            EXPECT_EQ(0xFF050702u, draw.states.at(D3DRS_FOGCOLOR));
            EXPECT_EQ(Bits(1490.0f), draw.states.at(D3DRS_FOGEND));
        }
    }
}

// The panel's edits of the fog reach the next frame's underwater pass, and those of the debug
// drawings' switches the frame.
TEST_F(FrameOrderTest, EditsOfTheFogAndTheDebugSwitchesReachTheNextFrame)
{
    CTestingClock clock;
    CPondwickApp& app = MakeApp();
    Record();
    clock.SetTime(0.04);
    app.RenderScene();
    TakeDraws();
    EditTuning("FogEnable", 0.0f);
    EditTuning("FogColorR", 255.0f);
    EditTuning("FogStart", 10.0f);
    EditTuning("FogEnd", 900.0f);
    clock.SetTime(0.08);
    app.RenderScene();
    size_t underwater = 0;
    for (const SDraw& draw : TakeDraws())
    {
        if (draw.name.rfind("Underwater_", 0) != 0)
            continue;
        SCOPED_TRACE(draw.name);
        ++underwater;
        EXPECT_EQ(DWORD(FALSE), draw.states.at(D3DRS_FOGENABLE));
        EXPECT_EQ(0xFFFF0702u, draw.states.at(D3DRS_FOGCOLOR));
        EXPECT_EQ(Bits(10.0f), draw.states.at(D3DRS_FOGSTART));
        EXPECT_EQ(Bits(900.0f), draw.states.at(D3DRS_FOGEND));
    }
    EXPECT_EQ(5u, underwater);

    const SFrameTuning& frame = CPondAppAccess::FramePasses(app).GetTuning();
    const struct
    {
        const char* pKey;
        const float& read;
    } switches[] = {
        {"DrawVilibleRect", frame.drawVisibleRect},         {"NeedRenderPath", frame.needRenderPath},
        {"RenderBoxOcc", frame.renderBoxOcc},               {"RenderBoxForeverOcc", frame.renderBoxForeverOcc},
        {"RenderBoxBorder", frame.renderBoxBorder},         {"NeedRenderTrajectory", frame.needRenderTrajectory},
    };
    for (const auto& s : switches)
    {
        EditTuning(s.pKey, 7.0f);
        EXPECT_EQ(7.0f, s.read) << s.pKey;
    }
}

// The panel's edits of the camera keys reach the next frame: a camera chosen by number, the light
// camera's view, and the automatic changes again at a shorter period.
TEST_F(FrameOrderTest, EditsOfTheCameraKeysReachTheNextFrame)
{
    CTestingClock clock;
    CPondwickApp& app = MakeApp();
    Record();
    Scene& scene = *CPondAppAccess::GetScene(app);
    const std::vector<Camera*>& cameras = CPondAppAccess::Cameras(app);
    ASSERT_EQ(2u, cameras.size());
    const auto frame = [&app, &clock](double time) {
        clock.SetTime(time);
        app.UpdateFrame();
        app.RenderScene();
    };
    frame(0.04);
    const int other = scene.GetCurrentCamera() == cameras[0] ? 1 : 0;
    EditTuning("CameraAutoChange", 0.0f);
    EditTuning("CameraNo", other + 1.0f);
    frame(0.08);
    EXPECT_EQ(cameras[other], scene.GetCurrentCamera());

    EditTuning("ShadowCameraEnable", 1.0f);
    frame(0.12);
    EXPECT_EQ(scene.FindCamera("SCamera01"), scene.GetCurrentCamera());

    EditTuning("ShadowCameraEnable", 0.0f);
    EditTuning("CameraAutoChange", 1.0f);
    EditTuning("CameraPeriod", 1.0f);
    frame(0.16);
    Camera* const shown = scene.GetCurrentCamera();
    frame(1.2);
    EXPECT_NE(shown, scene.GetCurrentCamera()) << "a change after the edited period";
}

// From quality 3 each underwater mesh and each fish is drawn a second time right after its material
// pass: the caustic multiplied over it, fogged toward the neutral grey, the groups under the caustic's
// own fog range read once, the fish under theirs.
TEST_F(FrameOrderTest, FromQualityThreeEachUnderwaterMeshGetsItsCausticLayer)
{
    CTestingClock clock;
    CPondwickApp& app = MakeApp({"Caustic.TextureWidth 256.000000", "Caustic.TextureHeight 256.000000",
                                 "Caustic.BrightStart 0.040000", "Caustic.BrightStep 0.070000",
                                 "Caustic.ProjectionWidth 0.001550", "Caustic.ProjectionHeight 0.002210",
                                 "Fog.Caustic.Start 0.000000", "Fog.Caustic.End 5500.000000"},
                                3);
    ASSERT_NE(nullptr, CPondAppAccess::Caustic(app));
    ASSERT_TRUE(CPondAppAccess::Caustic(app)->IsReady());
    Record();
    clock.SetTime(0.04);
    app.RenderScene();
    TakeDraws();
    const std::vector<SDraw> draws = DrawSecondFrameWithFishShown(clock, "Fog.Caustic.End");
    std::vector<SDraw> underwater;
    for (const SDraw& draw : draws)
    {
        if (draw.name.rfind("Underwater_", 0) == 0 || draw.name.rfind("Fish", 0) == 0)
            underwater.push_back(draw);
    }
    ASSERT_EQ(14u, underwater.size()) << "five groups and two fish, each drawn twice";
    for (size_t i = 0; i + 1 < underwater.size(); i += 2)
    {
        const SDraw& material = underwater[i];
        const SDraw& layer = underwater[i + 1];
        SCOPED_TRACE(material.name);
        EXPECT_EQ(material.name, layer.name);
        const bool fish = material.name.rfind("Fish", 0) == 0;
        EXPECT_EQ(DWORD(D3DBLEND_SRCALPHA), material.states.at(D3DRS_SRCBLEND));
        EXPECT_EQ(DWORD(D3DBLEND_DESTCOLOR), layer.states.at(D3DRS_SRCBLEND));
        EXPECT_EQ(DWORD(D3DBLEND_SRCCOLOR), layer.states.at(D3DRS_DESTBLEND));
        EXPECT_EQ(0xFF808080u, layer.states.at(D3DRS_FOGCOLOR));
        EXPECT_EQ(Bits(fish ? 2500.0f : 5500.0f), layer.states.at(D3DRS_FOGEND));
        EXPECT_EQ(Bits(fish ? 2500.0f : 1490.0f), material.states.at(D3DRS_FOGEND));
    }
}

// The switcher starts with the scene: its time is 0 at the first frame, and the first change comes
// in the first frame past one period, drawn black through the other camera. Each frame is the
// update (which alone writes the fade) and then the drawing, as the framework's frame step runs
// them.
TEST_F(FrameOrderTest, TheFirstCameraChangeComesOnePeriodAfterTheFirstFrame)
{
    CTestingClock clock;
    CPondwickApp& app = MakeApp();
    Record();
    Scene& scene = *CPondAppAccess::GetScene(app);
    const auto frame = [&app] {
        app.UpdateFrame();
        app.RenderScene();
    };
    frame();
    Camera* const first = scene.GetCurrentCamera();
    ASSERT_NE(nullptr, first);
    clock.SetTime(59.96);
    frame();
    EXPECT_EQ(first, scene.GetCurrentCamera());
    EXPECT_NEAR(0.0267f, app.Fade().GetLevel(), 1e-3f);
    // The drawing leaves the level to the update, the one writer.
    app.Fade().SetLevel(1.0f);
    app.RenderScene();
    EXPECT_FLOAT_EQ(1.0f, app.Fade().GetLevel());
    clock.SetTime(60.0);
    frame();
    EXPECT_EQ(first, scene.GetCurrentCamera()) << "60 s is not past the period";
    clock.SetTime(60.04);
    frame();
    EXPECT_NE(first, scene.GetCurrentCamera());
    EXPECT_FLOAT_EQ(0.0f, app.Fade().GetLevel());
}

// The pond's clear colour is set with the application: the shell clears every frame with it, the
// first one too.
TEST_F(FrameOrderTest, TheShellClearsEveryFrameToWhite)
{
    CTestingClock clock;
    CPondwickApp& app = MakeApp();
    Record();
    std::vector<DWORD> colours;
    for (int frame = 0; frame < 2; ++frame)
    {
        app.RenderFrame();
        for (const SDeviceCall& call : m_Recording.GetCallsOf("Clear"))
        {
            if (call.Args[2] & D3DCLEAR_TARGET)
                colours.push_back(DWORD(call.Args[3]));
        }
        m_Recording.ClearCalls();
    }
    EXPECT_EQ((std::vector<DWORD>{0xFFFFFFFFu, 0xFFFFFFFFu}), colours);
}

namespace
{
// Counts its runs.
class CCountingModifier final : public ObjectModifier
{
public:
    void Apply(Object*) override { ++m_nRuns; }
    int GetRuns() const { return m_nRuns; }

private:
    int m_nRuns = 0;
};
}  // namespace

// The hierarchy is updated once a frame: a modifier of an object drawn under the water and one of an
// object drawn above it each run once per frame.
TEST_F(FrameOrderTest, EveryModifierRunsOnceAFrame)
{
    CTestingClock clock;
    CPondwickApp& app = MakeApp();
    Record();
    Scene& scene = *CPondAppAccess::GetScene(app);
    CCountingModifier under;
    CCountingModifier above;
    GeomObject* const stone = scene.FindGeomObject("Underwater_Stone01");
    GeomObject* const bank = scene.FindGeomObject("Bank01");
    ASSERT_NE(nullptr, stone);
    ASSERT_NE(nullptr, bank);
    stone->AddModifier(&under);
    bank->AddModifier(&above);
    constexpr int kFrames = 3;
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        clock.SetTime(0.04 * frame);
        app.RenderScene();
    }
    stone->RemoveModifier(&under);
    bank->RemoveModifier(&above);
    EXPECT_EQ(kFrames, under.GetRuns());
    EXPECT_EQ(kFrames, above.GetRuns());
}
