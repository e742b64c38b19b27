// The quality switches over every quality and the pixel shader versions around 2.0.
#include "App/QualitySwitches.h"

#include <gtest/gtest.h>

TEST(QualitySwitches, FollowTheQualityAndBumpNeedsPixelShaderTwo)
{
    for (int quality = 0; quality <= 4; ++quality)
    {
        for (const int shader : {0, 14, 20, 30})
        {
            SCOPED_TRACE(testing::Message() << "quality " << quality << ", pixel shader " << shader);
            const SQualitySwitches switches = ChooseQualitySwitches(quality, shader);
            EXPECT_EQ(quality, switches.graphicsQuality);
            EXPECT_EQ(quality >= 2, switches.fullSizeTextures);
            EXPECT_EQ(quality >= 2 && shader >= 20, switches.waterBump);
            EXPECT_EQ(quality >= 2 && shader >= 20, switches.bumpMaterials);
            EXPECT_EQ(quality >= 1, switches.fullWater);
            EXPECT_EQ(quality >= 3, switches.caustic);
            EXPECT_EQ(quality >= 4, switches.shadows);
        }
    }
    EXPECT_EQ(20, PixelShaderVersionOf(D3DPS_VERSION(2, 0)));
    EXPECT_EQ(14, PixelShaderVersionOf(D3DPS_VERSION(1, 4)));
}
