// The pond's dragonfly over a small scene on the recording device: the models it takes from the
// scene with their wobble and flutter, the noise tuning read at the set-up and again on an edit, and
// the frames on which it asks for the flight box over the water.
#include "Dragonflies/PondDragonfly.h"

#include "Engine/Scene/Animation/NoiseModifiers.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Tuning/TuningControl.h"

#include "RecordingDeviceFixture.h"
#include "SceneObjectsTestSupport.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
const char* const kWings[] = {"_lwing01", "_lwing02", "_rwing01", "_rwing02"};

class PondDragonflyTest : public CRecordingDeviceFixture
{
protected:
    void SetUp() override
    {
        CRecordingDeviceFixture::SetUp();
        // The clock before the dragonfly: its timers follow the testing clock.
        m_pClock = std::make_unique<CTestingClock>();
        m_pScene = std::make_unique<Scene>();
    }

    void TearDown() override
    {
        m_pDragonfly.reset();
        m_pScene.reset();
        m_pClock.reset();
        CRecordingDeviceFixture::TearDown();
    }

    GeomObject* AddBox(const std::string& name, Object* parent)
    {
        auto object = MakeBoxObject(name, D3DXVECTOR3(0, 0, 0), 1);
        if (parent)
            parent->AddChild(object.get());
        return static_cast<GeomObject*>(m_pScene->AddObject(std::move(object)));
    }

    // A model as the scene pack has it: the root "Dragonfly_<nn>", the body "Dragonfly<nn>" below
    // it and four wings below the body.
    void AddModel(int number)
    {
        char root[32];
        std::snprintf(root, sizeof(root), "Dragonfly_%02i", number);
        char body[32];
        std::snprintf(body, sizeof(body), "Dragonfly%02i", number);
        GeomObject* const bodyObject = AddBox(body, AddBox(root, nullptr));
        for (const char* wing : kWings)
            AddBox(std::string(body) + wing, bodyObject);
    }

    CPondDragonfly& Attach()
    {
        m_pDragonfly = std::make_unique<CPondDragonfly>(m_Tuning);
        m_pDragonfly->Attach(*m_pScene, {});
        return *m_pDragonfly;
    }

    const CNoiseCoord& Noise(const std::string& object, const char* kind) const
    {
        const ObjectModifier* const modifier = m_pScene->FindGeomObject(object)->FindModifier(kind);
        const CNoiseCoord* const noise = dynamic_cast<const CNoiseCoord*>(modifier);
        EXPECT_NE(nullptr, noise) << object;
        static const CNoiseRotation kNone;
        return noise ? *noise : kNone;
    }

    void Set(const char* key, float value) { *m_Tuning.GetValuePointer(key) = value; }

    std::unique_ptr<CTestingClock> m_pClock;
    TuningControl m_Tuning;
    std::unique_ptr<Scene> m_pScene;
    std::unique_ptr<CPondDragonfly> m_pDragonfly;
};
}  // namespace

TEST(PondDragonfly, AWingsSeedKeysAreNamedAfterTheLastSevenCharactersOfItsName)
{
    const struct
    {
        const char* wing;
        const char* prefix;
    } cases[] = {
        {"Dragonfly01_lwing01", "Dragonfly_lwing01_Seed"},
        {"Dragonfly12_rwing02", "Dragonfly_rwing02_Seed"},
        // A name shorter than that is taken whole.
        {"wing", "Dragonfly_wing_Seed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.prefix, DragonflyWingSeedPrefix(c.wing)) << c.wing;
}

TEST_F(PondDragonflyTest, TakesEveryModelHiddenWithAWobbleOnItsBodyAndAFlutterOnEachWing)
{
    AddModel(1);
    AddModel(2);
    // Only the whole name counts as a model.
    AddBox("Dragonfly_03b", nullptr);
    Set("DragonflyNoiseFreq", 2.0f);
    Set("DragonflyNoiseStrengthY", 4.0f);
    Set("DragonflyWingsNoiseFreq", 30.0f);
    Set("Dragonfly_lwing01_SeedX", 5.0f);
    const CPondDragonfly& dragonfly = Attach();

    EXPECT_EQ(2u, dragonfly.Dragonfly().GetModelCount());
    EXPECT_FALSE(dragonfly.Dragonfly().IsActive());
    for (const char* body : {"Dragonfly01", "Dragonfly02"})
    {
        SCOPED_TRACE(body);
        EXPECT_FALSE(m_pScene->FindGeomObject(body)->IsVisible());
        EXPECT_FLOAT_EQ(2.0f, Noise(body, "NoiseTranslation").GetSpeed().x);
        EXPECT_FLOAT_EQ(4.0f, Noise(body, "NoiseTranslation").GetAmplitude().y);
        for (const char* wing : kWings)
        {
            EXPECT_FALSE(m_pScene->FindGeomObject(body + std::string(wing))->IsVisible()) << wing;
            EXPECT_FLOAT_EQ(30.0f, Noise(body + std::string(wing), "NoiseRotation").GetSpeed().x) << wing;
        }
    }
    EXPECT_EQ(nullptr, m_pScene->FindGeomObject("Dragonfly_03b")->FindModifier("NoiseTranslation"));

    // An edit reaches every modifier once the noise is read again.
    Set("DragonflyNoiseFreq", 3.0f);
    Set("DragonflyWingsNoiseFreq", 12.0f);
    m_pDragonfly->ReadNoiseTuning();
    EXPECT_FLOAT_EQ(3.0f, Noise("Dragonfly02", "NoiseTranslation").GetSpeed().x);
    EXPECT_FLOAT_EQ(12.0f, Noise("Dragonfly02_rwing02", "NoiseRotation").GetSpeed().x);

    // A scene attached again: the models and the modifiers of the last are forgotten.
    m_pScene = std::make_unique<Scene>();
    AddModel(7);
    m_pDragonfly->Attach(*m_pScene, {});
    EXPECT_EQ(1u, m_pDragonfly->Dragonfly().GetModelCount());
    EXPECT_EQ(1, m_pScene->FindGeomObject("Dragonfly07")->GetModifierCount());
}

// The flight box is asked for when the camera changes, again on the next frame while the water
// gives no box (a grid without points), and after a release whatever the camera.
TEST_F(PondDragonflyTest, AsksForTheFlightBoxOnACameraChangeUntilTheWaterGivesOne)
{
    AddModel(1);
    CPondDragonfly& dragonfly = Attach();
    Camera first("First");
    Camera second("Second");
    const D3DXVECTOR3 zero(0, 0, 0);
    const std::pair<D3DXVECTOR3, D3DXVECTOR3> box(D3DXVECTOR3(-300, -200, 0), D3DXVECTOR3(300, 200, 0));
    const struct
    {
        const char* name;
        Camera* camera;
        bool waterHasBox;
        bool release;
        bool asks;
    } frames[] = {
        {"the first frame", &first, false, false, true},
        {"no box yet", &first, false, false, true},
        {"the box comes", &first, true, false, true},
        {"the same camera", &first, true, false, false},
        {"another camera", &second, true, false, true},
        {"and again the same", &second, true, false, false},
        {"after a release", &second, true, true, true},
    };
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(frame.name);
        if (frame.release)
            dragonfly.Release();
        int asked = 0;
        dragonfly.Update(frame.camera, [&] {
            ++asked;
            return frame.waterHasBox ? box : std::make_pair(zero, zero);
        });
        EXPECT_EQ(frame.asks ? 1 : 0, asked);
    }
}
