// The camera of each frame on a scene of 33 pond cameras: automatic and manual choice, the free
// and the light camera, the shadow renderer kept in step, and the camera the water uses.
#include "Cameras/CameraLogic.h"

#include "Cameras/ShadowCamera.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Tuning/TuningControl.h"

#include "LcgRandom.h"
#include "LogCapture.h"
#include "ScopedTestScene.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kCameraCount = 33;
const char kNoLightCameraLine[] = "Error: scene has no camera \"SCamera01\"; the light camera view stays off\n";

class CShadowRecord : public IShadowCamera
{
public:
    void SetCameraPosition(const D3DXVECTOR3& position) override { m_Positions.push_back(position); }
    void InvalidateStaticShadows() override { ++m_iInvalidations; }

    std::vector<D3DXVECTOR3> m_Positions;
    int m_iInvalidations = 0;
};

class CameraLogicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 1; i <= kCameraCount; ++i)
        {
            char name[16];
            std::snprintf(name, sizeof(name), "Camera%02d", i);
            auto camera = std::make_unique<Camera>(name);
            camera->SetLocalPosition(10.0f * i, 20.0f * i, 30.0f * i);
            m_Cameras.push_back(static_cast<Camera*>(m_pScene->AddObject(std::move(camera))));
        }
        m_pScene->GetRoot()->Update();
        const struct
        {
            const char* key;
            float value;
        } kDefaults[] = {{"CameraAutoChange", 1},       {"CameraPeriod", 60},       {"CameraPeriodWallpaper", 600},
                         {"CameraBlackTime", 3},        {"CameraNo", 33},           {"CameraEnableControl", 0},
                         {"CameraEnableControlSetInitPos", 0}, {"ShadowCameraEnable", 0}};
        for (const auto& key : kDefaults)
            Set(key.key, key.value);
    }
    std::unique_ptr<CCameraLogic> Make(bool wallpaper = false)
    {
        const CCameraLogic::FreeCameraSource free = [this](Camera* sceneCamera) {
            m_FreeCameraAskedWith = sceneCamera;
            return &m_FreeCamera;
        };
        auto logic = std::make_unique<CCameraLogic>(*m_pScene, m_Cameras, m_Tuning, wallpaper, free, &m_Clock.Timer(),
                                                    &m_iRuns);
        m_pLogic = logic.get();
        return logic;
    }
    Camera* AddLightCamera()
    {
        return static_cast<Camera*>(m_pScene->AddObject(std::make_unique<Camera>("SCamera01")));
    }
    // Before the logic is made: it reads the keys then.
    void Set(const char* key, float value) { *m_Tuning.GetValuePointer(key) = value; }
    // A panel edit of a key, handed to the last logic made as the application's dispatch does.
    void Edit(const char* key, float value)
    {
        Set(key, value);
        m_pLogic->ReadTuning();
    }
    float Get(const char* key) { return *m_Tuning.GetValuePointer(key); }

    const CScopedLcgRandom m_Random{38};
    const CScopedTestScene m_TestScene;
    Scene* const m_pScene = &m_TestScene.Get();
    std::vector<Camera*> m_Cameras;
    TuningControl m_Tuning;
    CTestingClock m_Clock;
    int m_iRuns = 0;
    Camera m_FreeCamera{"ControlledCamera"};
    Camera* m_FreeCameraAskedWith = nullptr;
    CCameraLogic* m_pLogic = nullptr;
};
}  // namespace

TEST_F(CameraLogicTest, ManualNumberChoosesTheCamera)
{
    const struct
    {
        float key;
        int number;
        float keyAfter;
        int next;
    } kCases[] = {
        {0.0f, 0, 1.0f, 32},   {1.0f, 0, 1.0f, 32},   {2.9f, 1, 2.9f, 0},    {33.0f, 32, 33.0f, 31},
        {34.0f, 32, 33.0f, 31}, {-1.0f, 32, 33.0f, 31}, {1e10f, 32, 33.0f, 31}, {-1e10f, 32, 33.0f, 31},
    };
    const auto logic = Make();
    Edit("CameraAutoChange", 0);
    for (const auto& c : kCases)
    {
        Edit("CameraNo", c.key);
        logic->UpdateCamera();
        EXPECT_EQ(c.number, logic->GetCurrentNumber()) << "CameraNo " << c.key;
        EXPECT_EQ(m_Cameras[c.number], logic->GetCurrentCamera()) << "CameraNo " << c.key;
        EXPECT_EQ(m_Cameras[c.number], m_pScene->GetCurrentCamera()) << "CameraNo " << c.key;
        EXPECT_FLOAT_EQ(c.keyAfter, Get("CameraNo")) << "CameraNo " << c.key;
        EXPECT_EQ(c.next, logic->GetNextNumber()) << "CameraNo " << c.key;
    }
}

// Automatic mode shows the switcher's camera and writes its 1-based number; switched off and on
// again it goes on in the switcher's order, which kept running meanwhile.
TEST_F(CameraLogicTest, AutomaticFollowsTheSwitcher)
{
    const auto logic = Make();
    logic->UpdateCamera();
    const int first = logic->Switcher().GetCurrentNumber();
    EXPECT_EQ(first, logic->GetCurrentNumber());
    EXPECT_EQ(logic->Switcher().GetNextNumber(), logic->GetNextNumber());
    EXPECT_EQ(m_Cameras[first], m_pScene->GetCurrentCamera());
    EXPECT_FLOAT_EQ(first + 1.0f, Get("CameraNo"));

    Edit("CameraAutoChange", 0);
    const int manual = (first + 5) % kCameraCount;
    Edit("CameraNo", manual + 1.0f);
    m_Clock.SetTime(60.5);
    logic->UpdateCamera();
    EXPECT_EQ(manual, logic->GetCurrentNumber());
    const int switcherCamera = logic->Switcher().GetCurrentNumber();
    EXPECT_NE(first, switcherCamera) << "the switcher changed in the background";

    Edit("CameraAutoChange", 1);
    logic->UpdateCamera();
    EXPECT_EQ(switcherCamera, logic->GetCurrentNumber());
    EXPECT_FLOAT_EQ(switcherCamera + 1.0f, Get("CameraNo"));
}

// Automatic mode's number is the manual choice once the changes are switched off: the view stays
// where it was, also when the switcher changes in the background.
TEST_F(CameraLogicTest, SwitchedToManualTheViewStaysOnTheLastCameraShown)
{
    const auto logic = Make();
    logic->UpdateCamera();
    const int shown = logic->GetCurrentNumber();
    ASSERT_NE(kCameraCount - 1, shown) << "the number the control file holds would pass unnoticed";
    Edit("CameraAutoChange", 0);
    m_Clock.SetTime(60.5);
    logic->UpdateCamera();
    EXPECT_EQ(shown, logic->GetCurrentNumber());
    EXPECT_FLOAT_EQ(shown + 1.0f, Get("CameraNo"));
}

// A log names the view of every moment: one line a change of the pond camera, none while it stays.
TEST_F(CameraLogicTest, EachChangeOfThePondCameraIsLoggedOnce)
{
    const auto logic = Make();
    const CLogCapture log;
    auto line = [this](int number, const char* time) {
        return "Pond camera " + std::to_string(number + 1) + " of 33 from " + time + " s: \"" +
               m_Cameras[number]->GetName() + "\"\n";
    };
    logic->UpdateCamera();
    logic->UpdateCamera();
    const int first = logic->GetCurrentNumber();
    m_Clock.SetTime(60.5);
    logic->UpdateCamera();
    logic->UpdateCamera();
    const int second = logic->GetCurrentNumber();
    Edit("CameraAutoChange", 0);
    Edit("CameraNo", second + 1.0f);
    logic->UpdateCamera();

    ASSERT_NE(first, second);
    EXPECT_EQ(1u, log.Count(line(first, "0.00"))) << log.Text();
    EXPECT_EQ(1u, log.Count(line(second, "60.50"))) << log.Text();
    EXPECT_EQ(2u, log.Count("Pond camera ")) << log.Text();
}

TEST_F(CameraLogicTest, WallpaperChangesAtItsOwnPeriod)
{
    for (const bool wallpaper : {false, true})
    {
        m_Clock.SetTime(0.0);
        const auto logic = Make(wallpaper);
        logic->UpdateCamera();
        const int first = logic->GetCurrentNumber();
        m_Clock.SetTime(61.0);
        logic->UpdateCamera();
        EXPECT_EQ(wallpaper, first == logic->GetCurrentNumber()) << "wallpaper " << wallpaper;
        m_Clock.SetTime(601.0);
        logic->UpdateCamera();
        EXPECT_NE(first, logic->GetCurrentNumber()) << "wallpaper " << wallpaper;
    }
}

// The camera changes give a fade only while they are on (the start-up fade's share is the frame's
// fade writer's: Sound/StartFadeTest.cpp).
TEST_F(CameraLogicTest, FadeLevelOnlyWithAutomaticChanges)
{
    const auto logic = Make();
    logic->UpdateCamera();
    m_Clock.SetTime(59.25);
    ASSERT_TRUE(logic->GetFadeLevel().has_value());
    EXPECT_FLOAT_EQ(0.5f, *logic->GetFadeLevel());
    Edit("CameraAutoChange", 0);
    EXPECT_FALSE(logic->GetFadeLevel().has_value());
}

TEST_F(CameraLogicTest, LightCameraViewWithoutTheCameraKeepsThePondCamera)
{
    const auto logic = Make();
    Edit("ShadowCameraEnable", 1);
    const CLogCapture log;
    logic->UpdateCamera();
    logic->UpdateCamera();
    EXPECT_EQ(1u, log.Count(kNoLightCameraLine)) << log.Text();
    EXPECT_EQ(logic->GetCurrentCamera(), m_pScene->GetCurrentCamera());

    Camera* const light = AddLightCamera();
    logic->UpdateCamera();
    EXPECT_EQ(light, m_pScene->GetCurrentCamera());
    EXPECT_EQ(m_Cameras[logic->GetCurrentNumber()], logic->GetCurrentCamera());
}

// The free camera is made from the scene's camera and, when pinned, stands where the pond camera
// stands (y up in its own frame); the light-camera view wins over it.
TEST_F(CameraLogicTest, FreeCameraAndLightCamera)
{
    const auto logic = Make();
    logic->UpdateCamera();
    Camera* const pond = logic->GetCurrentCamera();
    Edit("CameraEnableControl", 1);
    Edit("CameraEnableControlSetInitPos", 1);
    logic->UpdateCamera();
    EXPECT_EQ(pond, m_FreeCameraAskedWith);
    EXPECT_EQ(&m_FreeCamera, m_pScene->GetCurrentCamera());
    const D3DXMATRIX& world = pond->GetWorldMatrix();
    EXPECT_EQ(D3DXVECTOR3(world._41, world._43, world._42), m_FreeCamera.GetLocalPosition());

    Camera* const light = AddLightCamera();
    Edit("ShadowCameraEnable", 1);
    logic->UpdateCamera();
    EXPECT_EQ(light, m_pScene->GetCurrentCamera());

    Edit("ShadowCameraEnable", 0);
    Edit("CameraEnableControl", 0);
    logic->UpdateCamera();
    EXPECT_EQ(pond, m_pScene->GetCurrentCamera());
}

// The first two runs of the process redraw the static shadows, then only a new pond camera does;
// the runs count with no shadow renderer too. The light camera travels with the viewer.
TEST_F(CameraLogicTest, ShadowRendererKeptInStep)
{
    const auto logic = Make();
    logic->UpdateCamera();
    logic->UpdateCamera();
    EXPECT_EQ(2, m_iRuns);

    CShadowRecord shadow;
    const D3DXVECTOR3 offset(5.0f, -5.0f, 100.0f);
    logic->SetShadowCamera(&shadow, offset);
    logic->UpdateCamera();
    EXPECT_EQ(0, shadow.m_iInvalidations) << "same camera after the first two runs";
    ASSERT_EQ(1u, shadow.m_Positions.size());
    EXPECT_EQ(D3DXVECTOR3(logic->GetCurrentCamera()->GetWorldPosition()) + offset, shadow.m_Positions[0]);

    m_Clock.SetTime(60.5);
    logic->UpdateCamera();
    EXPECT_EQ(1, shadow.m_iInvalidations) << "a cut";

    // The first frame through the free camera still comes from the pond camera; from then on the
    // scene's camera is never the pond camera.
    Edit("CameraEnableControl", 1);
    logic->UpdateCamera();
    logic->UpdateCamera();
    logic->UpdateCamera();
    EXPECT_EQ(3, shadow.m_iInvalidations) << "every frame through the free camera";
    EXPECT_EQ(D3DXVECTOR3(m_FreeCamera.GetWorldPosition()) + offset, shadow.m_Positions.back());
}

TEST_F(CameraLogicTest, WaterUsesTheSceneCameraOnlyWhenItIsAPondCamera)
{
    Camera* const current = m_Cameras[7];
    Camera light("SCamera01");
    const struct
    {
        Camera* sceneCamera;
        Camera* expected;
    } kCases[] = {{m_Cameras[3], m_Cameras[3]}, {current, current}, {&m_FreeCamera, current}, {&light, current},
                  {nullptr, current}};
    for (const auto& c : kCases)
        EXPECT_EQ(c.expected, ChooseWaterCamera(c.sceneCamera, m_Cameras, current));
}
