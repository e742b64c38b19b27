// The pond's fish in the process on the test device with the real pack and control file: the fish
// system built over the pond cameras with all sixteen fish driven, the tuning read into every fish
// (goal weights held above 0, the visible rectangle widened with the picture), a minute of frames
// with fish swimming into the camera's view, and the debug rectangle around the camera.
#include "App/PondwickApp.h"
#include "App/Testing/PondAppAccess.h"
#include "App/Testing/PondAppFixture.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/Node.h"
#include "Fish/AquaSystem.h"
#include "Fish/FishGroup.h"
#include "Fish/FishMotion.h"
#include "Fish/FishObjectControl.h"
#include "Fish/Pondwick.h"

#include "FakeShellSystem.h"
#include "LogCapture.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace
{
constexpr float kFrame = 0.04f;

class FishSetupTest : public CPondAppFixture
{
protected:
    void SetUp() override
    {
        CPondAppFixture::SetUp();
        m_pApp = std::make_unique<CPondwickApp>("", m_System);
        D3DPRESENT_PARAMETERS params = {};
        m_pApp->Devices().UseDevice(Device(), params);
        m_pApp->SettingsValues().Get("DisableSound") = NodeValue(1);
        ASSERT_TRUE(m_pApp->Tuning().LoadFile(POND_DATA_FOLDER "/ControlFile.txt", 0));
        // As the shell's start-up does: edits reach the application.
        m_pApp->Tuning().SetChangeHandler(m_pApp.get());
        m_Clock.Timer().SetSpeed(kFrame);
    }

    void Frame()
    {
        m_Clock.Timer().Update();
        CPondAppAccess::UpdateFish(*m_pApp);
        CPondAppAccess::GetScene(*m_pApp)->GetRoot()->Update();
    }

    CAquaSystem& Fish() const { return *CPondAppAccess::Fish(*m_pApp).GetAquaSystem(); }

    // The fish of the group on screen whose body is shown and whose root lies in the camera's view.
    int VisibleFish() const
    {
        int visible = 0;
        const CFishGroup& group = Fish().GetGroup(Fish().GetCurrentGroup());
        for (size_t n = 0; n < group.GetFish().size(); ++n)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "Fish%02i_", static_cast<int>(n) + 1);
            const GeomObject* const body = CPondAppAccess::GetScene(*m_pApp)->FindGeomObject(std::string(name) + "body01");
            const Object* const root = CPondAppAccess::GetScene(*m_pApp)->FindObject(std::string(name) + "Dummy01", Object::kObject);
            if (!body || !root || !body->IsVisible())
                continue;
            const float* p = root->GetWorldPosition();
            visible += group.GetFish()[n]->GetMotion().IsInVisibleRect(D3DXVECTOR3(p[0], p[1], p[2]));
        }
        return visible;
    }

    CTestingClock m_Clock;
};
}  // namespace

TEST_F(FishSetupTest, TheRealPondHasSixteenDrivenFishThatSwimIntoView)
{
    const CLogCapture log;
    m_pApp->InitScene();
    ASSERT_NE(nullptr, CPondAppAccess::Fish(*m_pApp).GetAquaSystem()) << log.Text();
    EXPECT_EQ(CPondAppAccess::Cameras(*m_pApp).size(), Fish().GetGrids().size());
    for (int g = 0; g < 2; ++g)
    {
        ASSERT_EQ(8u, Fish().GetGroup(g).GetFish().size());
        for (const auto& fish : Fish().GetGroup(g).GetFish())
            EXPECT_TRUE(fish->GetObjectControl().IsDriven());
    }
    EXPECT_FALSE(log.Contains("not driven")) << log.Text();
    EXPECT_EQ(static_cast<size_t>(CAquaSystem::kSkinCount), Fish().GetTexturePool().size())
        << "fourteen skins of body and fins";
    EXPECT_FALSE(log.Contains("Fish skin")) << log.Text();

    // A minute of frames: the current group swims in the first camera's view.
    int framesWithFishInView = 0;
    for (int frame = 0; frame < static_cast<int>(60.0f / kFrame); ++frame)
    {
        Frame();
        framesWithFishInView += VisibleFish() > 0;
    }
    EXPECT_EQ(0, Fish().GetCurrentCamera());
    EXPECT_GT(framesWithFishInView, 0);
    // Every fish object, the bent spine among them, has a finite world matrix.
    for (const auto& [name, object] : CPondAppAccess::GetScene(*m_pApp)->GetObjects())
    {
        if (name.rfind("Fish", 0) != 0)
            continue;
        const D3DXMATRIX& m = object->GetWorldMatrix();
        for (int i = 0; i < 16; ++i)
            ASSERT_TRUE(std::isfinite(m(i / 4, i % 4))) << name;
    }
    EXPECT_FALSE(log.Contains("Error in")) << log.Text();
    EXPECT_FALSE(log.Contains("Error!")) << log.Text();
    EXPECT_FALSE(log.Contains("can't find bone")) << log.Text();
    EXPECT_FALSE(log.Contains("doesn't contain bones")) << log.Text();

    // Released before the scene goes: no fish system is left, and the scene still updates.
    m_pApp->ReleaseScene();
    EXPECT_EQ(nullptr, CPondAppAccess::Fish(*m_pApp).GetAquaSystem());
    CPondAppAccess::GetScene(*m_pApp)->GetRoot()->Update();
}

TEST_F(FishSetupTest, TuningReachesEveryFishAndBothChoosers)
{
    m_pApp->InitScene();
    ASSERT_NE(nullptr, CPondAppAccess::Fish(*m_pApp).GetAquaSystem());
    const auto expectEveryFish = [&](int32_t left, int32_t right, float airWeight) {
        for (int g = 0; g < 2; ++g)
        {
            // The chooser keeps the weights as shares of their sum (Bottom 1 and Research 2 here).
            EXPECT_FLOAT_EQ(airWeight / (airWeight + 3.0f), Fish().GetGroup(g).GetChooser().GetSettings().Probabilities[0])
                << g;
            EXPECT_EQ(5u, Fish().GetGroup(g).GetChooser().GetSettings().ResearchPoints.size());
            for (const auto& fish : Fish().GetGroup(g).GetFish())
            {
                EXPECT_EQ(left, fish->GetMotion().GetSettings().VisibleRectLeft);
                EXPECT_EQ(right, fish->GetMotion().GetSettings().VisibleRectRight);
            }
        }
    };
    // The control file's values at 4:3 (850 and 610 times 1.3333334 / 1.333).
    expectEveryFish(850, 610, 4.0f);

    // Weights of 0 or below keep 0.01; a wider first camera widens the rectangle at the next edit.
    struct Case
    {
        float air;
        float aspect;
        int32_t left;
        int32_t right;
        float storedAir;
    };
    const Case cases[] = {
        {0.0f, 4.0f / 3.0f, 850, 610, 0.01f},
        {-3.0f, 4.0f / 3.0f, 850, 610, 0.01f},
        {0.02f, 16.0f / 9.0f, 1133, 813, 0.02f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.air);
        CPondAppAccess::Cameras(*m_pApp).front()->SetAspectRatio(c.aspect);
        EditTuning("Fish.Goals.Probabilities.Air", c.air);
        expectEveryFish(c.left, c.right, c.storedAir);
    }

    // The idle group starts 45 s after a change with the control file's period and preparation, and
    // an edit of either moves the start.
    Frame();
    EXPECT_FLOAT_EQ(45.0f, Fish().GetPreparationStart());
    const struct
    {
        const char* pKey;
        float value;
        float start;
    } edits[] = {
        {"CameraChangePrepTime", 20.0f, 40.0f},
        {"CameraPeriod", 30.0f, 10.0f},
    };
    for (const auto& edit : edits)
    {
        EditTuning(edit.pKey, edit.value);
        Frame();
        EXPECT_FLOAT_EQ(edit.start, Fish().GetPreparationStart()) << edit.pKey;
    }
}

TEST_F(FishSetupTest, TheVisibleRectangleIsDrawnAroundTheCurrentCamera)
{
    m_pApp->InitScene();
    ASSERT_FALSE(CPondAppAccess::Cameras(*m_pApp).empty());
    CPondAppAccess::DrawVisibleRect(*m_pApp);
    const float* p = CPondAppAccess::Cameras(*m_pApp).front()->GetWorldPosition();
    const float f = CPondAppAccess::Cameras(*m_pApp).front()->GetAspectRatio() / 1.333f;
    const std::vector<CDebugLines::Point>& points = CPondAppAccess::Fish(*m_pApp).GetVisibleRectLines().GetPoints();
    ASSERT_EQ(8u, points.size());
    const float corners[4][2] = {
        {p[0] - f * 850, p[1] + 840}, {p[0] + f * 610, p[1] + 840}, {p[0] + f * 610, p[1] - 610}, {p[0] - f * 850, p[1] - 610}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(corners[i][0], points[2 * i].x);
        EXPECT_FLOAT_EQ(corners[i][1], points[2 * i].y);
        EXPECT_FLOAT_EQ(-500.0f, points[2 * i].z);
        EXPECT_FLOAT_EQ(corners[(i + 1) % 4][0], points[2 * i + 1].x);
    }
}
