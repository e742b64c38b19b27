// The quality switches over every quality, on devices below and from pixel shader 2.0.
#include "App/QualitySwitches.h"

#include <gtest/gtest.h>

TEST(QualitySwitches, FollowTheQualityAndBumpNeedsPixelShaderTwo)
{
    const struct
    {
        int quality;
        int pixelShader;
        // The water and the creatures' materials go bumped together.
        bool bump;
        bool fullWater;
        bool caustic;
        bool shadows;
    } cases[] = {
        // Nothing on at the lowest quality: reduced water.
        {0, 0, false, false, false, false},
        {0, 30, false, false, false, false},
        {1, 14, false, true, false, false},
        {1, 20, false, true, false, false},
        {2, 14, false, true, false, false},
        {2, 20, true, true, false, false},
        {3, 14, false, true, true, false},
        {3, 20, true, true, true, false},
        {3, 30, true, true, true, false},
        // Shadows below pixel shader 2.0, without the bump.
        {4, 14, false, true, true, true},
        {4, 20, true, true, true, true},
        {4, 30, true, true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", pixel shader " << c.pixelShader);
        const SQualitySwitches switches = ChooseQualitySwitches(c.quality, c.pixelShader);
        EXPECT_EQ(c.bump, switches.waterBump);
        EXPECT_EQ(c.bump, switches.bumpMaterials);
        EXPECT_EQ(c.fullWater, switches.fullWater);
        EXPECT_EQ(c.caustic, switches.caustic);
        EXPECT_EQ(c.shadows, switches.shadows);
    }
    EXPECT_EQ(20, PixelShaderVersionOf(D3DPS_VERSION(2, 0)));
    EXPECT_EQ(14, PixelShaderVersionOf(D3DPS_VERSION(1, 4)));
    EXPECT_EQ(30, PixelShaderVersionOf(D3DPS_VERSION(3, 0)));
}
