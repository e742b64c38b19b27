/*
 * Checks the message-box text that ShowFatalError produces for several codes. Each case runs on a
 * fresh test application whose translator prefixes "T:", with known maker addresses set first.
 */
#include "TestApplication.h"

#include <gtest/gtest.h>

// The maker's addresses are the product's: they end their texts, translated with them.
TEST(FatalErrorTest, TextsWithTheMakersAddressesAndTheirTranslation)
{
    struct Case
    {
        HRESULT code;
        const char* text;
        bool translated;
    };
    // D3DERR_INVALIDCALL is not in the texts table, so it checks the untranslated generic
    // fallback.
    const Case cases[] = {
        {APP_E_NO_HARDWARE_DEVICE,
         "No hardware-accelerated Direct3D devices were found.\nPlease refer to https://maker.test/help", true},
        {APP_E_NO_COMPATIBLE_DEVICES,
         "Could not find any compatible Direct3D devices.\nPlease refer to https://maker.test/help", true},
        {APP_E_WALLPAPER_FAILED, "Could not initialize wallpaper mode. Please write us at help@maker.test", true},
        {E_OUTOFMEMORY, "Not enough memory.", true},
        {APP_E_RESET_FAILED, "Could not reset the Direct3D device.", false},
        {D3DERR_INVALIDCALL, "Generic application error. Enable\ndebug output for detailed information.", false},
    };
    for (const Case& c : cases)
    {
        CTestApplication app;
        app.strTranslationPrefix = "T:";
        app.FatalErrorTexts().SetMakerAddresses({"https://maker.test/help", "help@maker.test", "https://maker.test"});
        // ShowFatalError hands back the code it was given and shows exactly one box.
        EXPECT_EQ(app.ShowFatalError(c.code), c.code);
        ASSERT_EQ(app.ErrorBoxes.size(), 1u);
        // A translated row gets one "T:" in front of the whole text; the exit notice always
        // carries its own.
        const std::string expected =
            (c.translated ? "T:" : "") + std::string(c.text) + "\n\nT:This screensaver will now exit.";
        EXPECT_EQ(expected, app.ErrorBoxes[0]);
    }
}
