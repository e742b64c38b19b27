// The floating plants on a small scene made here, seen by a camera high above looking down: which
// objects float and in what order, where they settle on flat and on disturbed water, and what
// happens out of view and on a surface too steep to lie on.
#include "Plants/FloatingPlants.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"

#include "LogCapture.h"
#include "SceneObjectsTestSupport.h"
#include "ScopedTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kLilyRestHeight = 3.0f;
constexpr float kDuckweedRestHeight = 2.0f;

D3DXMATRIX RestMatrix(float x, float y, float z, float turn)
{
    D3DXMATRIX rotation;
    D3DXMatrixRotationZ(&rotation, turn);
    D3DXMATRIX place;
    D3DXMatrixTranslation(&place, x, y, z);
    D3DXMATRIX rest;
    D3DXMatrixMultiply(&rest, &rotation, &place);
    return rest;
}

D3DXVECTOR3 Row(const D3DXMATRIX& m, int row)
{
    return D3DXVECTOR3(m.m[row][0], m.m[row][1], m.m[row][2]);
}

void ExpectNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float tolerance, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

class FloatingPlantsTest : public ::testing::Test
{
protected:
    FloatingPlantsTest() { LookDownFrom(0.0f); }

    // The camera 500 above the water at x, looking straight down.
    void LookDownFrom(float x)
    {
        D3DXMATRIX place;
        m_Camera.SetLocalMatrix(*D3DXMatrixTranslation(&place, x, 0.0f, 500.0f));
        D3DXMATRIX top;
        m_Camera.UpdateTransform(*D3DXMatrixIdentity(&top));
        m_Camera.Apply();
    }

    // A plant pad 40 across at local z 0..1, turned about z and placed at its rest matrix.
    GeomObject* AddPlant(const std::string& name, float x, float y, float z, float turn = 0.0f)
    {
        auto object = MakeBoxObject(name, D3DXVECTOR3(-20.0f, -20.0f, 0.0f), D3DXVECTOR3(20.0f, 20.0f, 1.0f));
        object->SetLocalMatrix(RestMatrix(x, y, z, turn));
        D3DXMATRIX top;
        object->UpdateTransform(*D3DXMatrixIdentity(&top));
        // As the pack leaves a plant: placed once and never updated by the scene.
        object->SetStatic(true);
        return static_cast<GeomObject*>(Get().AddObject(std::move(object)));
    }

    void UpdateWorld() const { Get().GetRoot()->Update(); }

    // Each plant posed, then the world matrices follow as in the frame's scene pass.
    void Float(float rockFactor, const CFloatingPlants::HeightSource& heightAt)
    {
        m_Plants.Update(heightAt, rockFactor);
        UpdateWorld();
    }

    Scene& Get() const { return m_Scene.Get(); }

    const CScopedTestScene m_Scene;
    Camera m_Camera{"cam"};
    CFloatingPlants m_Plants{*CDeviceManager::GetInstance()};
};

const CFloatingPlants::HeightSource kFlatWater = [](const D3DXVECTOR3&) { return 0.0f; };
}  // namespace

TEST_F(FloatingPlantsTest, DuckweedThenLiliesByWholeNameWithoutDepthWritesAndMeshlessPlantsLeftOut)
{
    GeomObject* const lilyB = AddPlant("Waterlily12", 0, 0, kLilyRestHeight);
    GeomObject* const lilyA = AddPlant("Waterlily02", 100, 0, kLilyRestHeight);
    GeomObject* const duckweed = AddPlant("Duckweed01_7", -100, 40, kDuckweedRestHeight);
    AddPlant("Waterlily", 0, 100, kLilyRestHeight);
    AddPlant("Waterlily03_flower", 0, 100, kLilyRestHeight);
    AddPlant("Duckweed02_1", 0, 100, kLilyRestHeight);
    Get().AddObject(std::make_unique<GeomObject>("Waterlily05"));
    Get().AddObject(std::make_unique<Object>("Waterlily06"));
    UpdateWorld();

    const CLogCapture log;
    m_Plants.Attach(Get());
    EXPECT_EQ((std::vector<GeomObject*>{duckweed, lilyA, lilyB}), m_Plants.GetObjects());
    EXPECT_EQ(1u, log.Count("\n")) << log.Text();
    EXPECT_TRUE(log.Contains("Error: water plant \"Waterlily05\" has no mesh")) << log.Text();
    for (GeomObject* const plant : m_Plants.GetObjects())
        EXPECT_EQ(0u, plant->GetZWriteValue()) << plant->GetName();
    EXPECT_EQ(1u, Get().FindGeomObject("Waterlily")->GetZWriteValue()) << "not a plant";

    // Three points on a circle of 45 around the plant, at -90, 30 and 150 degrees.
    const WaterlilyRecord& record = m_Plants.GetRecords()[0];
    ExpectNear(D3DXVECTOR3(-100.0f, -5.0f, kDuckweedRestHeight), record.samplePoints[0], 1e-4f, "first");
    ExpectNear(D3DXVECTOR3(-61.028857f, 62.5f, kDuckweedRestHeight), record.samplePoints[1], 1e-4f, "second");
    ExpectNear(D3DXVECTOR3(-138.971143f, 62.5f, kDuckweedRestHeight), record.samplePoints[2], 1e-4f, "third");
}

TEST_F(FloatingPlantsTest, OnFlatWaterEachPlantSettlesOntoTheWaterInItsRestOrientation)
{
    GeomObject* const lily = AddPlant("Waterlily01", 50, -30, kLilyRestHeight, 0.7f);
    GeomObject* const duckweed = AddPlant("Duckweed01_1", -80, 20, kDuckweedRestHeight, -2.0f);
    UpdateWorld();
    m_Plants.Attach(Get());
    Float(21.700047f, kFlatWater);

    for (GeomObject* const plant : {lily, duckweed})
    {
        const D3DXMATRIX rest = m_Plants.GetRecords()[plant == lily ? 1 : 0].restMatrix;
        const D3DXMATRIX& pose = plant->GetLocalMatrix();
        for (int axis = 0; axis < 3; ++axis)
            ExpectNear(Row(rest, axis), Row(pose, axis), 1e-5f, plant->GetName() + " axis " + std::to_string(axis));
        ExpectNear(D3DXVECTOR3(rest._41, rest._42, 0.0f), Row(pose, 3), 1e-4f, plant->GetName() + " origin");
        EXPECT_FALSE(plant->IsStatic()) << plant->GetName();
    }
}

TEST_F(FloatingPlantsTest, OnDisturbedWaterThePadLiesOnThePlaneThroughItsThreeRaisedSamples)
{
    GeomObject* const lily = AddPlant("Waterlily01", 50, -30, kLilyRestHeight, 0.7f);
    UpdateWorld();
    m_Plants.Attach(Get());
    // A surface whose heights, raised by the factor, form the plane z = 0.2 x - 0.1 y + 1.
    const float k = 10.0f;
    const auto heightAt = [](const D3DXVECTOR3& p) { return 0.02f * p.x - 0.01f * p.y + 0.1f; };
    Float(k, heightAt);

    D3DXVECTOR3 normal(-0.2f, 0.1f, 1.0f);
    D3DXVec3Normalize(&normal, &normal);
    const D3DXMATRIX& world = lily->GetWorldMatrix();
    ExpectNear(normal, Row(world, 2), 1e-4f, "the pad's up axis");
    const D3DXVECTOR3 origin = Row(world, 3);
    EXPECT_NEAR(k * heightAt(origin), origin.z, 1e-3f) << "the origin on the plane";
    EXPECT_NEAR(50.0f, origin.x, 1.0f) << "the pad stays where it floats";
    EXPECT_NEAR(-30.0f, origin.y, 1.0f);

    // Each frame starts from the rest pose: the same water gives the same pose.
    const D3DXMATRIX first = lily->GetLocalMatrix();
    Float(k, heightAt);
    EXPECT_TRUE(first == lily->GetLocalMatrix());

    // Without rocking every plant lies level on z = 0, whatever the water does.
    Float(0.0f, heightAt);
    ExpectNear(D3DXVECTOR3(0.0f, 0.0f, 1.0f), Row(lily->GetWorldMatrix(), 2), 1e-6f, "level");
    EXPECT_NEAR(0.0f, lily->GetWorldMatrix()._43, 1e-5f);
}

TEST_F(FloatingPlantsTest, APlantOutOfViewOrOnTooSteepAPlaneKeepsItsLastPose)
{
    GeomObject* const lily = AddPlant("Waterlily01", 0, 0, kLilyRestHeight);
    UpdateWorld();
    m_Plants.Attach(Get());
    const auto tilted = [](const D3DXVECTOR3& p) { return 0.01f * p.x; };
    Float(1.0f, tilted);
    const D3DXMATRIX inView = lily->GetLocalMatrix();

    // The camera looks elsewhere: the plant freezes, then resumes when it is seen again.
    LookDownFrom(5000.0f);
    Float(1.0f, kFlatWater);
    EXPECT_TRUE(inView == lily->GetLocalMatrix()) << "frozen out of view";
    LookDownFrom(0.0f);
    Float(1.0f, kFlatWater);
    EXPECT_NEAR(0.0f, lily->GetLocalMatrix()._43, 1e-5f) << "resumed on the flat water";
    EXPECT_NEAR(1.0f, lily->GetLocalMatrix()._33, 1e-6f);

    // Heights so steep that the plane through the samples stands upright (|n.z| below 1e-6).
    const D3DXMATRIX level = lily->GetLocalMatrix();
    Float(1e10f, tilted);
    EXPECT_TRUE(level == lily->GetLocalMatrix()) << "kept its last pose";
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(lily->GetLocalMatrix().m[i / 4][i % 4]));
}
