// The screensaver's hot keys in this process: which keys are registered in which mode, what each
// does, a screenshot that fails, the key help's layout and the F1 help's timing on a fixed clock.
#include "InputTestApp.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Shell/CaptionList.h"
#include "Engine/Utils/Registry.h"
#include "Engine/Utils/Timer.h"
#include "LogCapture.h"
#include "ScopedRegistryText.h"
#include "TestingClock.h"
#include "TestProductIdentity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace InputTest;

namespace
{
// Joins the labels of the registered hot keys in registration order, one space apart; for example,
// F1, M, P and S give "F1 M P S". Returns an empty string when no key is registered.
std::string Labels(CScreensaverApp& app)
{
    std::string labels;
    for (const CHotKey& key : app.Input().GetHotKeys())
        labels += (labels.empty() ? "" : " ") + key.strLabel;
    return labels;
}

// The seconds from now until each help line (its label) ends, top line first.
std::vector<float> LineEnds(float now)
{
    std::vector<float> ends;
    // Captions come in pairs, the label and then the help, so stepping by two visits each help
    // line once. An ended line gives a negative value.
    const std::vector<CaptionList::Caption>& captions = CaptionList::GetInstance()->GetCaptions();
    for (size_t i = 0; i < captions.size(); i += 2)
        ends.push_back(captions[i].fStartTime + captions[i].fDuration - now);
    return ends;
}

// Each test starts and ends with no caption list, so captions left by one test never count in
// another test's GetCount.
class ScreensaverHotKeys : public ::testing::Test
{
protected:
    ScreensaverHotKeys() { CaptionList::DestroyInstance(); }
    ~ScreensaverHotKeys() override { CaptionList::DestroyInstance(); }
};
}  // namespace

TEST_F(ScreensaverHotKeys, RegisteredKeysFollowTheModeAndTheMakersSwitches)
{
    // Each row is one start of the app, with its command line, the two display switches, the
    // maker's registry value and the labels it must register. Rows with "1" expect F9 last, while
    // rows with "yes" or nullptr do not. The "/w" row drops S.
    const struct
    {
        const char* commandLine;
        bool noWidescreenKey;
        bool fpsDisabled;
        const char* videoRecording;
        const char* labels;
    } cases[] = {
        {"", true, true, nullptr, "F1 M P S"},
        {"", false, true, nullptr, "F1 W M P S"},
        {"", true, false, nullptr, "F1 F M P S"},
        {"", true, true, "1", "F1 M P S F9"},
        {"", true, true, "yes", "F1 M P S"},
        {"/w", true, true, nullptr, "F1 M P"},
        {"", false, false, "1", "F1 W F M P S F9"},
    };
    for (const auto& c : cases)
    {
        // The registry value lives for one loop pass, so it is in place while the app is built and
        // registers its keys. It is gone before the next row.
        const CScopedRegistryText recording(kTestMakerKey, "EnableVideoRecording", c.videoRecording);
        CInputTestApp app(c.commandLine);
        // Both switches are set before RegisterHotKeys, because registration decides from them
        // whether W and F are offered.
        app.Display().SetWidescreenHotKeyOffered(!c.noWidescreenKey);
        app.FrameOverlays().SetFrameRateOffered(!c.fpsDisabled);
        app.RegisterHotKeys();
        EXPECT_EQ(c.labels, Labels(app)) << c.commandLine << c.noWidescreenKey << c.fpsDisabled;
        // Every key must be a key-down binding whose argument is its own virtual key. Its help
        // must start with a dash, as in "- Hilfe".
        for (const CHotKey& key : app.Input().GetHotKeys())
        {
            EXPECT_EQ(UINT(WM_KEYDOWN), key.uMessage);
            EXPECT_EQ(key.uVirtualKey, key.Argument);
            EXPECT_EQ('-', key.strHelp[0]) << key.strLabel;
        }
    }
}

TEST_F(ScreensaverHotKeys, HelpTextsAreTranslated)
{
    // The language is written in the 64-bit view and the remembered translation choice is dropped,
    // so the app built below reads it afresh. Both are undone afterwards so later tests see the
    // default language again.
    ASSERT_EQ(S_OK, RegistryWriteString(HKEY_LOCAL_MACHINE, kProductKey, "Language", "3: de", RegistryView::Force64));
    ForgetShellTranslationChoice();
    {
        // The app lives in its own scope, so it is destroyed before the registry key is deleted.
        CInputTestApp app;
        app.Display().SetWidescreenHotKeyOffered(false);
        app.RegisterHotKeys();
        ASSERT_FALSE(app.Input().GetHotKeys().empty());
        EXPECT_EQ("F1", app.Input().GetHotKeys()[0].strLabel);
        EXPECT_EQ("- Hilfe", app.Input().GetHotKeys()[0].strHelp);
    }
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProductKey);
    ForgetShellTranslationChoice();
}

TEST_F(ScreensaverHotKeys, KeysAct)
{
    CInputTestApp app;
    app.FrameOverlays().SetFrameRateOffered(true);

    // F turns the frame rate on and marks it changed, and a second F turns it off. With the frame
    // rate not offered, F is not handled and changes nothing.
    EXPECT_TRUE(app.OnHotKey('F'));
    EXPECT_TRUE(app.FrameOverlays().IsShowingFps());
    EXPECT_TRUE(app.FrameOverlays().IsShowFpsChanged());
    EXPECT_TRUE(app.OnHotKey('F'));
    EXPECT_FALSE(app.FrameOverlays().IsShowingFps());
    {
        CInputTestApp withoutRate;
        withoutRate.FrameOverlays().SetFrameRateOffered(false);
        EXPECT_FALSE(withoutRate.OnHotKey('F'));
        EXPECT_FALSE(withoutRate.FrameOverlays().IsShowingFps());
        EXPECT_FALSE(withoutRate.FrameOverlays().IsShowFpsChanged());
    }

    // M is handled each time, so two presses return the state to where it began.
    EXPECT_TRUE(app.OnHotKey('M'));
    EXPECT_TRUE(app.OnHotKey('M'));
    EXPECT_TRUE(app.OnHotKey(VK_F9));
    // Q is no hot key, so it falls through.
    EXPECT_FALSE(app.OnHotKey('Q'));
    EXPECT_FALSE(app.OnHotKey('S')) << "S goes on to close the screensaver";
    EXPECT_TRUE(app.IsOpenSettingsAfterRun());
    // F1 adds two captions, a label and a help, for each registered key.
    EXPECT_TRUE(app.OnHotKey(VK_F1));
    EXPECT_EQ(2 * app.Input().GetHotKeys().size(), CaptionList::GetInstance()->GetCount());
}

TEST_F(ScreensaverHotKeys, WidescreenKeyTurnsTheEmulationAndTheCamerasShape)
{
    // W acts only when the key is offered, panel drawing is 0 and the screen is not ultra-wide.
    // Each of the last three rows breaks one of these conditions.
    const struct
    {
        bool noWidescreenKey;
        float panelDraw;
        bool ultraWide;
        bool acts;
    } cases[] = {
        {false, 0.0f, false, true},
        {true, 0.0f, false, false},
        {false, 0.5f, false, false},
        {false, 0.0f, true, false},
    };
    for (const auto& c : cases)
    {
        CInputTestApp app;
        app.SetSetting("MonitorAspectRatio", 1);
        app.Display().SetWidescreenHotKeyOffered(!c.noWidescreenKey);
        app.Display().SetUltraWideScreen(c.ultraWide);
        *app.Tuning().GetValuePointer("Tuning.EnableDraw") = c.panelDraw;
        // The camera is put in the main scene so the test can see whether the aspect change
        // reaches the scene's camera as well as the display.
        Camera* const camera = static_cast<Camera*>(app.MakeMainScene().AddObject(std::make_unique<Camera>("Camera01")));
        ASSERT_NE(nullptr, camera);

        EXPECT_EQ(c.acts, app.OnHotKey('W')) << c.noWidescreenKey << c.panelDraw << c.ultraWide;
        EXPECT_EQ(c.acts, app.Display().IsWidescreenMode());
        EXPECT_EQ(c.acts, app.Display().IsWidescreenChanged());
        if (!c.acts)
            continue;
        // The first W switches both to 1.6, and the second returns both to 4/3.
        EXPECT_FLOAT_EQ(1.6f, app.Display().GetAspectRatio());
        EXPECT_FLOAT_EQ(1.6f, camera->GetAspectRatio());
        EXPECT_TRUE(app.OnHotKey('W'));
        EXPECT_FALSE(app.Display().IsWidescreenMode());
        EXPECT_FLOAT_EQ(4.0f / 3.0f, app.Display().GetAspectRatio());
        EXPECT_FLOAT_EQ(4.0f / 3.0f, camera->GetAspectRatio());
    }
}

TEST_F(ScreensaverHotKeys, FailingScreenshotIsLoggedAndTheClockRunsOn)
{
    // With no device, the screenshot fails inside the P handler, yet P still counts as handled.
    CInputTestApp app("", false);
    app.Timer().SetSpeed(1.0f);
    const CLogCapture log;
    EXPECT_TRUE(app.OnHotKey('P'));
    EXPECT_TRUE(log.Contains("Screenshot failed: Function \"Screenshot\": LPDIRECT3DDEVICE9 lpDevice is NULL.\n"))
        << log.Text();

    // The clock runs at speed 1, so a 30 ms sleep and an Update must move it forward after the
    // failed screenshot.
    const double before = app.Timer().GetTime();
    Sleep(30);
    app.Timer().Update();
    EXPECT_GT(app.Timer().GetTime(), before) << "the game clock is not left paused";
}

TEST_F(ScreensaverHotKeys, KeyHelpIsLaidOutInColumnsScaledToTheScreen)
{
    const struct
    {
        UINT width, height;
        float labelX, helpX, firstRow, rowStep;
    } cases[] = {
        // 1024 x 768: the factor 1.2 adds 2.4 pixels a line.
        {1024, 768, 37.0f, 57.0f, 100.0f, 17.0f},
        // 800 x 600: 0.78125 of the layout, the factor 1.35.
        {800, 600, 28.0f, 43.0f, 78.0f, 14.0f},
        {1920, 1080, 69.0f, 106.0f, 140.0f, 23.0f},
    };
    for (const auto& c : cases)
    {
        CInputTestApp app;
        D3DPRESENT_PARAMETERS params = {};
        params.BackBufferWidth = c.width;
        params.BackBufferHeight = c.height;
        // The back buffer size given here is what the help layout scales from.
        app.Devices().UseDevice(&app.Device, params);
        app.Display().SetWidescreenHotKeyOffered(false);
        app.RegisterHotKeys();
        // A key with an empty help is added last to show that such keys are left out of the drawn
        // help.
        app.Input().AddHotKey('X', WM_KEYDOWN, "X", "", [](uintptr_t) { return true; }, 'X');
        // Cleared so that only the help's text entries are counted.
        app.Overlay().m_OverlayText.Clear();
        app.FrameOverlays().DrawHotKeyHelp(app.Input().GetHotKeys(), D3DCOLOR_ARGB(255, 255, 0, 0), 37.0f, 100.0f, 15.0f);

        const std::vector<CachedText::Entry>& entries = app.Overlay().m_OverlayText.GetEntries();
        ASSERT_EQ(8u, entries.size()) << "F1 M P S, without the key that has no help";
        for (size_t line = 0; line < 4; ++line)
        {
            // Entries alternate between a label and its help. Every expected position is offset by
            // half a pixel.
            const CachedText::Entry& label = entries[2 * line];
            const CachedText::Entry& help = entries[2 * line + 1];
            EXPECT_FLOAT_EQ(c.labelX + 0.5f, label.x) << c.width;
            EXPECT_FLOAT_EQ(c.helpX + 0.5f, help.x) << c.width;
            EXPECT_FLOAT_EQ(c.firstRow + c.rowStep * line + 0.5f, label.y) << c.width << " line " << line;
            // The red colour passed in comes back as 1, 0 in the label's first two channels.
            EXPECT_FLOAT_EQ(1.0f, label.color[0]);
            EXPECT_FLOAT_EQ(0.0f, label.color[1]);
        }
    }
}

TEST_F(ScreensaverHotKeys, HelpTimingOnAFixedClock)
{
    // The clock is fixed at 10 s, so every caption time below follows only from SetTime.
    CTestingClock clock(10.0);
    CInputTestApp app;
    app.Display().SetWidescreenHotKeyOffered(false);
    app.RegisterHotKeys();
    *app.Tuning().GetValuePointer("LogoColorR") = 228.0f;
    *app.Tuning().GetValuePointer("LogoColorG") = 170.0f;
    *app.Tuning().GetValuePointer("LogoColorB") = 5.0f;

    // F1 M P S: line i shows 0.1 i s after the press and ends 7 - 0.15 i s after it.
    app.FrameOverlays().ShowHelp(app.Input().GetHotKeys());
    const float pressed = CaptionList::GetInstance()->GetTime();
    ASSERT_EQ(8u, CaptionList::GetInstance()->GetCount());
    const CaptionList::Caption& first = CaptionList::GetInstance()->GetCaptions()[0];
    // Caption colours are the logo tuning values divided by 255; for example, 228 gives 228/255.
    EXPECT_FLOAT_EQ(228.0f / 255.0f, first.color[0]);
    EXPECT_FLOAT_EQ(5.0f / 255.0f, first.color[2]);
    // The captions keep the layout's 37 and 57.
    EXPECT_FLOAT_EQ(37.0f, first.x);
    EXPECT_FLOAT_EQ(57.0f, CaptionList::GetInstance()->GetCaptions()[1].x);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_NEAR(pressed + 0.1f * (i / 2), CaptionList::GetInstance()->GetStartTime(i), 1e-4) << i;

    const struct
    {
        double secondsAfterPress;
        const char* what;
        std::vector<float> lineEnds;
        uint32_t captions;
    } presses[] = {
        // The last line is still fading in: nothing happens.
        {0.5, "during the fade-in", {6.5f, 6.35f, 6.2f, 6.05f}, 8},
        // Every line is in: they end from the bottom up, 0.15 s apart.
        {1.0, "while shown", {0.6f, 0.45f, 0.3f, 0.15f}, 8},
        // Before 7 s on the help clock another F1 does nothing.
        {1.2, "while ending", {0.4f, 0.25f, 0.1f, -0.05f}, 8},
        // After 7 s the help is laid out anew (the ended captions are dropped when drawn).
        {8.5, "after seven seconds", {7.0f, 6.85f, 6.7f, 6.55f}, 16},
        // The new help is shown in full: it ends from the bottom up again.
        {10.0, "again while shown", {0.6f, 0.45f, 0.3f, 0.15f}, 16},
    };
    for (const auto& press : presses)
    {
        // Each row is a new F1 press at that many seconds after the first one, at 10 s.
        clock.SetTime(10.0 + press.secondsAfterPress);
        app.FrameOverlays().ShowHelp(app.Input().GetHotKeys());
        const float now = CaptionList::GetInstance()->GetTime();
        EXPECT_EQ(press.captions, CaptionList::GetInstance()->GetCount()) << press.what;
        std::vector<float> ends = LineEnds(now);
        // The lines of the latest help are the last four.
        ends.erase(ends.begin(), ends.end() - 4);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(press.lineEnds[i], ends[i], 1e-3) << press.what << " line " << i;
    }

    CachedText text;
    // Drawing drops the first help's ended captions, leaving only the second help's eight.
    CaptionList::GetInstance()->Draw(text);
    EXPECT_EQ(8u, CaptionList::GetInstance()->GetCount()) << "the first help's captions are gone";
}
