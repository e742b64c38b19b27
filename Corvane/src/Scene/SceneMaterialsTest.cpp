// The scene's materials: found by name, in name order, and owned by the scene, a replaced one and
// one made for a name the scene lacks included, until the scene goes.
#include "Engine/Effects/Material.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Singleton.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
std::unique_ptr<Material> Named(const std::string& name)
{
    auto material = std::make_unique<Material>();
    material->SetName(name);
    return material;
}
}  // namespace

TEST(SceneMaterials, TheSceneOwnsEveryMaterialItWasGiven)
{
    std::weak_ptr<const bool> replaced;
    std::weak_ptr<const bool> adopted;
    {
        Scene scene;
        auto first = Named("Stone");
        replaced = first->GetLifetime();
        scene.SetMaterial("Stone", std::move(first));
        scene.SetMaterial("Leaf", Named("Leaf"));
        scene.SetMaterial("Stone", Named("Stone"));
        EXPECT_FALSE(replaced.expired()) << "a mesh may still draw with the replaced material";
        auto missing = Named("Moss");
        adopted = missing->GetLifetime();
        Material* const kept = scene.AdoptMaterial(std::move(missing));
        EXPECT_EQ("Moss", kept->GetName());
        EXPECT_EQ(nullptr, scene.FindMaterial("Moss")) << "kept, not listed";

        ASSERT_EQ(2u, scene.GetMaterialCount());
        EXPECT_EQ(scene.FindMaterial("Leaf"), scene.GetMaterialAt(0));
        EXPECT_EQ(scene.FindMaterial("Stone"), scene.GetMaterialAt(1));
        EXPECT_EQ(nullptr, scene.GetMaterialAt(2));
        EXPECT_EQ(nullptr, scene.FindMaterial("stone"));
    }
    EXPECT_TRUE(replaced.expired());
    EXPECT_TRUE(adopted.expired());
    ResetSingletons();
}
