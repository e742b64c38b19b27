/*
 * Tests the defaults and the restoring of mistyped stored values. The first two tests call
 * SetProductDefaultSettings on a fresh Node. The third copies those defaults, plants wrong values,
 * calls RestoreMistypedSettings and checks both the values and the lines that CLogCapture caught.
 * The last goes through the registry and CShellSettings, with RestoreMistypedSettings set as the
 * load check, so that it runs when Load reads the stored key.
 */
#include "Product/ProductSettings.h"

#include "Engine/Utils/Node.h"
#include "Engine/Utils/Registry.h"
#include "LogCapture.h"
#include "TestProductIdentity.h"

#include <gtest/gtest.h>

TEST(ProductSettings, HardwareChoosesQualityAndVideoMode)
{
    const struct
    {
        const char* name;
        GraphicsHardwareFacts hardware;
        int quality;
        int useDesktop;
        int width;
        int height;
        int format;
    } cases[] = {
        {"NVIDIA ps 2.0, 512 MiB", {512, 20, kVendorNvidia}, 4, 1, 1024, 768, 22},
        {"NVIDIA ps 3.0, 512 MiB", {512, 30, kVendorNvidia}, 4, 1, 1024, 768, 22},
        {"ATI ps 2.0, exactly 256 MiB", {256, 20, kVendorAti}, 3, 1, 1024, 768, 22},
        {"ATI ps 2.0, exactly 128 MiB", {128, 20, kVendorAti}, 2, 0, 1024, 768, 22},
        {"ATI ps 1.4, exactly 64 MiB", {64, 14, kVendorAti}, 1, 0, 1024, 768, 22},
        {"NVIDIA ps 2.0, 8 MiB", {8, 20, kVendorNvidia}, 1, 0, 1024, 768, 23},
        {"other vendor ps 2.0, 128 MiB", {128, 20, 0x8086}, 1, 0, 800, 600, 22},
        {"other vendor ps 3.0, 128 MiB", {128, 30, 0x8086}, 2, 0, 1024, 768, 22},
        {"other vendor ps 2.0, exactly 64 MiB", {64, 20, 0x8086}, 0, 0, 800, 600, 22},
        {"NVIDIA ps 1.3, 512 MiB", {512, 13, kVendorNvidia}, 0, 0, 800, 600, 22},
        {"other vendor ps 1.1, 8 MiB", {8, 11, 0x8086}, 0, 0, 800, 600, 23},
        {"nothing known", {0, 0, 0}, 0, 0, 800, 600, 23},
    };
    // The rows probe both sides of each memory step (exactly 256, 128 and 64 MiB fall to the lower
    // step) and show that a capable board with 8 MiB still gets the 16-bit format (23).
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new Node for each row, so no value of an earlier row is left behind.
        Node settings;
        SetProductDefaultSettings(settings, c.hardware);
        EXPECT_EQ(c.quality, settings.Get("GraphicsQuality").GetInt());
        EXPECT_EQ(c.useDesktop, settings.Get("UseDesktopRes").GetInt());
        EXPECT_EQ(c.width, settings.Get("ModeWidth").GetInt());
        EXPECT_EQ(c.height, settings.Get("ModeHeight").GetInt());
        EXPECT_EQ(c.format, settings.Get("ModeFormat").GetInt());
    }
}

TEST(ProductSettings, FixedDefaultsAreIntegersAndReplaceWhatWasThere)
{
    Node settings;
    // Set before the defaults, so the test shows the fixed table overwriting a text with the
    // integer 80 instead of keeping the stored kind.
    settings.Get("SoundsVolumePercentage") = NodeValue("loud");
    // A key that is not in the defaults, which must survive the call.
    settings.Get("UsePlaylist") = NodeValue(1);
    SetProductDefaultSettings(settings, {});
    const struct
    {
        const char* key;
        int value;
    } expected[] = {
        {"EnableMultiMonitorMode", 1}, {"ShowBlackScreens", 1}, {"ShowFPS", 0},
        {"GammaControl", 50},          {"DisableOnMouseActivate", 1}, {"DisableSound", 0},
        {"DisableMusic", 0},           {"MonitorAspectRatio", 4},     {"WidescreenMode", 0},
        {"MusicVolumePercentage", 60}, {"SoundsVolumePercentage", 80},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.key);
        EXPECT_EQ(NodeValue::TypeInt, settings.Get(e.key).GetType());
        EXPECT_EQ(e.value, settings.Get(e.key).GetInt());
    }
    EXPECT_EQ(1, settings.Get("UsePlaylist").GetInt()) << "an undeclared setting is left alone";
    // Eleven fixed entries plus the five hardware-dependent ones (GraphicsQuality, UseDesktopRes,
    // ModeWidth, ModeHeight, ModeFormat) make 16, and the earlier UsePlaylist makes 17.
    EXPECT_EQ(16u + 1u, settings.GetEntries().size());
}

TEST(ProductSettings, MistypedStoredValuesGiveTheDefaultBack)
{
    Node settings;
    SetProductDefaultSettings(settings, {});
    // The copy is taken before anything is mistyped, because RestoreMistypedSettings takes its
    // fallbacks from this Node.
    const Node defaults = settings;
    settings.Get("GammaControl") = NodeValue("bright");
    settings.Get("MusicVolumePercentage") = NodeValue(0.5f);
    settings.Get("SoundsVolumePercentage") = NodeValue(35);
    settings.Get("Language") = NodeValue("de");
    // 5 keeps the integer type but lies outside 0 to 4, so the range check rejects it, not the
    // type check.
    settings.Get("GraphicsQuality") = NodeValue(5);

    const CLogCapture log;
    RestoreMistypedSettings(settings, defaults);
    EXPECT_EQ(50, settings.Get("GammaControl").GetInt());
    EXPECT_EQ(60, settings.Get("MusicVolumePercentage").GetInt());
    EXPECT_EQ(35, settings.Get("SoundsVolumePercentage").GetInt()) << "a stored integer stands";
    EXPECT_EQ("de", settings.Get("Language").GetString()) << "values without a default are not judged";
    // The quoted value is FormatNodeValueText's form; in these expectations it is a type number, a
    // colon and the value.
    EXPECT_TRUE(log.Contains("Settings value \"GammaControl\" skipped: \"3: bright\" is not an integer\n"));
    EXPECT_TRUE(log.Contains("Settings value \"MusicVolumePercentage\" skipped: \"1: 0.500000\" is not an integer\n"));
    EXPECT_EQ(0, settings.Get("GraphicsQuality").GetInt()) << "the default of unknown hardware";
    EXPECT_TRUE(log.Contains("Settings value \"GraphicsQuality\" skipped: \"2: 5\" is not an integer from 0 to 4\n"));
    // Exactly three rejections: neither the integer 35 nor the undeclared Language produces a
    // line.
    EXPECT_EQ(3u, log.Count(" skipped: "));
}

// A stored graphics quality outside 0-4 or of another type keeps the product's default, with the
// line every skipped value gets.
TEST(ProductSettings, StoredGraphicsQualityOutsideItsRangeOrTypeKeepsTheDefault)
{
    const struct
    {
        const char* stored;
        int quality;
        const char* logLine;  // "" for none
    } cases[] = {
        {"2: 3", 3, ""},
        {"2: 0", 0, ""},
        {"2: 4", 4, ""},
        {"2: 99", 2, "Settings value \"GraphicsQuality\" skipped: \"2: 99\" is not an integer from 0 to 4\n"},
        {"2: -1", 2, "Settings value \"GraphicsQuality\" skipped: \"2: -1\" is not an integer from 0 to 4\n"},
        {"1: 3.5", 2, "Settings value \"GraphicsQuality\" skipped: \"1: 3.500000\" is not an integer\n"},
        {"1: nan", 2, "Settings value \"GraphicsQuality\" skipped: "},
        {"3: high", 2, "Settings value \"GraphicsQuality\" skipped: \"3: high\" is not an integer\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        const std::string key = TestProductKeyOf("ProductSettingsTest 3D Screensaver");
        // Written as text of the form type, colon, value; the expectations below show that "2: 3"
        // loads as the integer 3, so 2 marks an integer, 1 a float and 3 a text here.
        ASSERT_EQ(S_OK, RegistryWriteString(HKEY_LOCAL_MACHINE, key, "GraphicsQuality", c.stored, RegistryView::Force64));
        CShellSettings settings(key);
        settings.DeclareShellDefaults();
        // Set before Load, which is where the check runs.
        settings.SetLoadCheck(RestoreMistypedSettings);
        // A board with 128 MiB and pixel shader 3.0 gets quality 2.
        SetProductDefaultSettings(settings.Values(), {128, 30, 0});
        const CLogCapture log;
        settings.Load();
        // A rejected value falls back to 2, the quality for 128 MiB with pixel shader 3.0; the
        // bounds 0 and 4 themselves stand.
        EXPECT_EQ(c.quality, settings.GetInt("GraphicsQuality"));
        EXPECT_EQ(NodeValue::TypeInt, settings.Values().Get("GraphicsQuality").GetType());
        // The nan row gives only the prefix up to " skipped: ", so the printed form of the NaN is
        // not checked.
        if (*c.logLine)
            EXPECT_EQ(1u, log.Count(c.logLine)) << log.Text();
        else
            EXPECT_FALSE(log.Contains(" skipped: ")) << log.Text();
        // Removes the key each round, so the next row starts with only the value it writes.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, key.c_str());
    }
}
