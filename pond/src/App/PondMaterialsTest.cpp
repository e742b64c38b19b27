// The fish and dragonfly materials' set-up on a small pack of its own, assembled in the process on
// the test device: each name pattern is numbered from 1 until a name is missing.
#include "App/PondwickApp.h"
#include "App/Testing/PondAppAccess.h"
#include "App/Testing/PondAppFixture.h"

#include "Engine/Effects/Material.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "Engine/Scene/Graph/Scene.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class PondMaterialsTest : public CPondAppFixture
{
protected:
    void SetUp() override { MountPack("AssemblyPacks/Gap"); }
};
}  // namespace

// "Fish 01", "Fish 02" and "Fish 04": the missing "Fish 03" ends the numbering, so two skins take the
// shading effect and the third stays as the pack made it.
TEST_F(PondMaterialsTest, NumberingStopsAtTheFirstMissingName)
{
    CPondwickApp& app = MakeAppAtQuality(3);
    app.InitScene();

    EXPECT_EQ(2u, CPondAppAccess::BumpEffectVariables(app).size());
    const struct
    {
        const char* name;
        bool shaded;
    } skins[] = {{"Fish 01", true}, {"Fish 02", true}, {"Fish 04", false}};
    for (const auto& skin : skins)
    {
        SCOPED_TRACE(skin.name);
        Material* const material = CPondAppAccess::GetScene(app)->FindMaterial(skin.name);
        ASSERT_NE(nullptr, material);
        EXPECT_EQ(skin.shaded ? "CookTorrance" : "Basic.*", material->GetEffectName());
        EXPECT_EQ(skin.shaded, material->IsMapPresent(kSlotBump));
    }
}
