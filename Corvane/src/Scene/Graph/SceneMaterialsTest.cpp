// The scene's materials: found by name, in name order, and owned by the scene, a replaced one and
// one made for a name the scene lacks included, until the scene goes.
#include "Engine/Effects/Material.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Utils/Singleton.h"
#include "LogCapture.h"

#include "Scene.pb.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace
{
// A default material with only its name set.
std::unique_ptr<Material> Named(const std::string& name)
{
    auto material = std::make_unique<Material>();
    material->SetName(name);
    return material;
}
}  // namespace

TEST(SceneMaterials, MaterialsFromTheGardenPack)
{
    // Written by the build beside the test program.
    std::ifstream file("ScenePacks/Garden.sss", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    ScenePack::Scene pack;
    ASSERT_TRUE(pack.ParseFromString(bytes.str()));
    // Images keyed by name, the same way the loader builds them, so the materials can find their
    // textures.
    TextureImageMap images;
    for (const ScenePack::TextureImage& image : pack.textureimage())
        images[image.name()] = &image;
    ASSERT_EQ(2, pack.material_size());
    {
        Scene scene;
        // Not const, because UpdateEffect is called on it below.
        Material stone(pack.material(0), images, &scene);
        const Material leaf(pack.material(1), images, &scene);
        EXPECT_EQ("Stone", stone.GetName());
        EXPECT_FLOAT_EQ(0.7f, stone.GetDeviceMaterial().Diffuse.g);
        EXPECT_FLOAT_EQ(12.5f, stone.GetDeviceMaterial().Power);
        EXPECT_FALSE(stone.IsTwoSided());
        EXPECT_TRUE(leaf.IsTwoSided());
        EXPECT_EQ(128, leaf.GetAlphaRef());

        // Its metadata's mix mode is a number: one line, and the material goes on without it.
        const CLogCapture log;
        stone.UpdateEffect();
        // The expected log shows that the effect search logs its failure on each call, but the
        // unknown mix mode is logged only once.
        stone.UpdateEffect();
        EXPECT_EQ("Stone: FAILED to find suitable effect \"Basic.*\" with maps:\n"
                  "Error: Unknown color mix mode: 1 in material Stone.\n"
                  "Stone: FAILED to find suitable effect \"Basic.*\" with maps:\n",
                  log.UnstampedText());
        // After the failure the material has no metadata and no passes.
        EXPECT_EQ(nullptr, stone.GetMetadata());
        EXPECT_EQ(0u, stone.GetPassCount());
    }
    // The singletons are reset after the scene is gone, so the next test starts fresh.
    ResetSingletons();
}

TEST(SceneMaterials, TheSceneOwnsEveryMaterialItWasGiven)
{
    // Weak pointers watch the materials' lifetimes without keeping them alive.
    std::weak_ptr<const bool> replaced;
    std::weak_ptr<const bool> adopted;
    {
        Scene scene;
        auto first = Named("Stone");
        replaced = first->GetLifetime();
        scene.SetMaterial("Stone", std::move(first));
        scene.SetMaterial("Leaf", Named("Leaf"));
        scene.SetMaterial("Stone", Named("Stone"));
        // SetMaterial only moves the name to the new material, and the scene still owns the
        // replaced one.
        EXPECT_FALSE(replaced.expired()) << "a mesh may still draw with the replaced material";
        auto missing = Named("Moss");
        adopted = missing->GetLifetime();
        Material* const kept = scene.AdoptMaterial(std::move(missing));
        EXPECT_EQ("Moss", kept->GetName());
        // AdoptMaterial owns the material without listing it by name.
        EXPECT_EQ(nullptr, scene.FindMaterial("Moss")) << "kept, not listed";

        ASSERT_EQ(2u, scene.GetMaterialCount());
        // Index order is name order: "Leaf" sorts before "Stone".
        EXPECT_EQ(scene.FindMaterial("Leaf"), scene.GetMaterialAt(0));
        EXPECT_EQ(scene.FindMaterial("Stone"), scene.GetMaterialAt(1));
        EXPECT_EQ(nullptr, scene.GetMaterialAt(2));
        EXPECT_EQ(nullptr, scene.FindMaterial("stone"));
    }
    // Both the replaced and the adopted material are destroyed with the scene.
    EXPECT_TRUE(replaced.expired());
    EXPECT_TRUE(adopted.expired());
    ResetSingletons();
}
