// The shell's frame in this process on a recording device: the clear (with the widescreen frame),
// the input it arms, the frame statistics and the memory report of the first frame, and the
// overlays it queues: the tuning panel with its switches and keys, and the frame rate.
#include "InputTestApp.h"

#include "LogCapture.h"
#include "ScopedManagerDevice.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace InputTest;

namespace
{
// Each test gets its own folder, which lives as long as the test, for the control files it loads.
class ScreensaverOverlays : public ::testing::Test
{
protected:
    ScreensaverOverlays() : m_Folder("ScreensaverOverlays") {}

    // Writes the text to Control.txt in that folder and loads it as the app's tuning tree. Each
    // "Name value" line sets one tuning value.
    void Load(CInputTestApp& app, const std::string& controlFile)
    {
        app.Tuning().LoadFile(m_Folder.WriteFile("Control.txt", controlFile), 2);
    }
    // Whether the frame's overlays queued anything.
    static bool QueueFrame(CInputTestApp& app)
    {
        // Cleared first, so the result tells only what this frame queued, not entries left from an
        // earlier Queue.
        app.Overlay().m_OverlayText.Clear();
        app.FrameOverlays().Queue();
        return !app.Overlay().m_OverlayText.GetEntries().empty();
    }
    // True whenever attributes can be read, for a file or a folder alike.
    static bool FileExists(const char* name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }

    CTestFolder m_Folder;
};

// The colour argument of each Clear, and which viewport was set before it.
struct SClear
{
    // The fourth argument of the recorded Clear call.
    D3DCOLOR color;
    // The viewport last set before that Clear; null if none was set before it.
    const D3DVIEWPORT9* viewport;
};

// Walks the recorded calls in order, so each Clear is paired with the viewport set just before it.
// The viewports are recorded pointers, compared by identity with the display's own viewport
// objects.
std::vector<SClear> ClearsOf(const CRecordingDevice& device)
{
    std::vector<SClear> clears;
    const D3DVIEWPORT9* viewport = nullptr;
    for (const SDeviceCall& call : device.GetCalls())
    {
        if (call.strMethod == "SetViewport")
            viewport = reinterpret_cast<const D3DVIEWPORT9*>(call.Args[0]);
        else if (call.strMethod == "Clear")
            clears.push_back({static_cast<D3DCOLOR>(call.Args[3]), viewport});
    }
    return clears;
}
}  // namespace

// After a Queue with text scale 0.5, the stored Tuning.FontScale is still 3, because the style
// scales a copy it returns. The loop checks that the panel is queued for every background value,
// whether it is read as off (0, 0.5) or as on (0.51, 1).
TEST_F(ScreensaverOverlays, PanelStyleSwitchesTheBackgroundAtOneHalfAndScalesTheFontWithTheShellText)
{
    CInputTestApp app;
    Load(app, "Tuning.EnableDraw 1\nEnableControl 1\nTuning.EnableBackground 0.51\nTuning.FontScale 3\n");
    app.Overlay().m_fTextScale = 0.5f;
    app.FrameOverlays().Queue();
    EXPECT_FLOAT_EQ(3.0f, *app.Tuning().GetValuePointer("Tuning.FontScale"));
    // The panel reads its style every frame: a new background switch takes effect at once.
    for (const float background : {0.0f, 0.5f, 0.51f, 1.0f})
    {
        *app.Tuning().GetValuePointer("Tuning.EnableBackground") = background;
        EXPECT_TRUE(QueueFrame(app)) << background;
    }
}

// The panel is drawn only if EnableDraw and EnableControl are both above 0.5 at the first frame
// and the panel is allowed. Exactly 0.5 counts as off.
TEST_F(ScreensaverOverlays, PanelIsDrawnOnlyWhenBothSwitchesWereOnAtTheFirstFrame)
{
    const struct
    {
        const char* controlFile;
        bool allowed;
        bool drawn;
    } cases[] = {
        {"Tuning.EnableDraw 1\nEnableControl 1\n", true, true},
        {"Tuning.EnableDraw 0.5\nEnableControl 1\n", true, false},
        {"Tuning.EnableDraw 1\nEnableControl 0.5\n", true, false},
        // A tree without the control switch creates it as 0.
        {"Tuning.EnableDraw 0\n", true, false},
        {"Tuning.EnableDraw 1\n", true, false},
        {"Tuning.EnableDraw 1\nEnableControl 1\n", false, false},
    };
    for (const auto& c : cases)
    {
        CInputTestApp app;
        Load(app, c.controlFile);
        // Set before the first frame, which is when the switches are read.
        app.FrameOverlays().SetTuningPanelAllowed(c.allowed);
        EXPECT_EQ(c.drawn, QueueFrame(app)) << c.controlFile << c.allowed;
    }
}

// The switches are read once, at the first Queue. Turning EnableDraw off afterwards still draws,
// and turning it on in an app that started with 0 still draws nothing.
TEST_F(ScreensaverOverlays, SwitchesChangedAfterTheFirstFrameDoNotChangeTheDrawing)
{
    CInputTestApp app;
    Load(app, "Tuning.EnableDraw 1\nEnableControl 1\n");
    EXPECT_TRUE(QueueFrame(app));
    // The panel's X key switches its draw value off; the shell keeps what it took at the start.
    *app.Tuning().GetValuePointer("Tuning.EnableDraw") = 0.0f;
    EXPECT_TRUE(QueueFrame(app));

    CInputTestApp later;
    Load(later, "Tuning.EnableDraw 0\nEnableControl 1\n");
    EXPECT_FALSE(QueueFrame(later));
    *later.Tuning().GetValuePointer("Tuning.EnableDraw") = 1.0f;
    EXPECT_FALSE(QueueFrame(later));
}

// With EnableControl 0 the handler returns false for every key. So Escape neither closes nor
// saves, and X leaves EnableDraw at 1.
TEST_F(ScreensaverOverlays, TuningKeysAreLeftAloneWhileTheControlSwitchIsOff)
{
    CInputTestApp app;
    Load(app, "Tuning.EnableDraw 1\nEnableControl 0\nPond.Depth 1\n");
    for (const WPARAM key : {WPARAM(VK_ESCAPE), WPARAM('A'), WPARAM('X')})
        EXPECT_FALSE(app.OnTuningControlKey(nullptr, WM_KEYDOWN, key, 0)) << key;
    EXPECT_FALSE(app.TakeCloseRequest());
    EXPECT_FLOAT_EQ(1.0f, *app.Tuning().GetValuePointer("Tuning.EnableDraw"));
}

// Only key-downs reach the panel. A key-up and a character message are swallowed (true) without
// moving the cursor, while the key-down of 'A' moves it and does not close.
TEST_F(ScreensaverOverlays, TuningKeyDownsGoToThePanelAndOtherMessagesAreSwallowed)
{
    CInputTestApp app;
    Load(app, "Tuning.EnableDraw 1\nEnableControl 1\nPond.Depth 1\nPond.Width 2\n%Pond\n(Pond.Depth)\n");
    const std::string start = app.Tuning().GetCursorPath();

    EXPECT_TRUE(app.OnTuningControlKey(nullptr, WM_KEYUP, 'A', 0));
    EXPECT_TRUE(app.OnTuningControlKey(nullptr, WM_CHAR, 'a', 0));
    EXPECT_EQ(start, app.Tuning().GetCursorPath());

    EXPECT_TRUE(app.OnTuningControlKey(nullptr, WM_KEYDOWN, 'A', 0));
    EXPECT_NE(start, app.Tuning().GetCursorPath());
    EXPECT_FALSE(app.TakeCloseRequest());
}

// Escape always asks for a close. values.txt is written only for a changed tree: writing back the
// loaded 1 leaves the tree unchanged, while 2.5 changes it.
TEST_F(ScreensaverOverlays, TuningEscapeClosesAndSavesOnlyAChangedTree)
{
    const struct
    {
        float depth;
        bool saved;
    } cases[] = {{1.0f, false}, {2.5f, true}};
    // The values are saved in the current folder.
    char previousFolder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previousFolder);
    char folder[MAX_PATH] = {};
    // Made absolute before the current folder changes.
    GetFullPathNameA(m_Folder.GetPath().c_str(), MAX_PATH, folder, nullptr);
    for (const auto& c : cases)
    {
        CInputTestApp app;
        Load(app, "EnableControl 1\nPond.Depth 1\n");
        *app.Tuning().GetValuePointer("Pond.Depth") = c.depth;

        // The save goes to the current folder, so it is switched for the call and the read, and
        // set back before the checks.
        SetCurrentDirectoryA(folder);
        // Removes the file from the previous case, so saved reflects this call only.
        DeleteFileA("values.txt");
        const bool handled = app.OnTuningControlKey(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
        const bool saved = FileExists("values.txt");
        std::ifstream file("values.txt");
        std::stringstream text;
        text << file.rdbuf();
        file.close();
        SetCurrentDirectoryA(previousFolder);

        EXPECT_TRUE(handled);
        EXPECT_TRUE(app.TakeCloseRequest()) << c.depth;
        EXPECT_EQ(c.saved, saved) << c.depth;
        if (c.saved)
        {
            EXPECT_NE(std::string::npos, text.str().find("Pond.Depth 2.5")) << text.str();
        }
    }
}

// The shadow is queued first, in black, and the text second, one unit up and to the left of it
// (the shift of 1), in the colour 228, 170 and 5 over 255.
TEST_F(ScreensaverOverlays, FrameRateIsQueuedOverItsShadowInTheLogoColour)
{
    CInputTestApp app;
    Load(app, "NamesTextShadowShiftX 1\nNamesTextShadowShiftY 1\nLogoColorR 228\nLogoColorG 170\nLogoColorB 5\n");
    // Nothing is queued until the frame rate is both offered and shown.
    EXPECT_FALSE(QueueFrame(app)) << "hidden until shown";

    app.FrameOverlays().SetFrameRateOffered(true);
    app.FrameOverlays().ShowFrameRate(true);
    ASSERT_TRUE(QueueFrame(app));
    const std::vector<CachedText::Entry> entries = app.Overlay().m_OverlayText.GetEntries();
    ASSERT_EQ(2u, entries.size());
    // No frame has been paced yet, so the rate is 0, printed four characters wide as " 0.0".
    EXPECT_EQ("FPS:  0.0", entries[0].text);
    EXPECT_FLOAT_EQ(8.5f, entries[0].x);
    EXPECT_FLOAT_EQ(8.5f, entries[0].y);
    EXPECT_FLOAT_EQ(0.0f, entries[0].color[0]);
    EXPECT_FLOAT_EQ(1.0f, entries[0].color[3]);
    EXPECT_FLOAT_EQ(7.5f, entries[1].x);
    EXPECT_FLOAT_EQ(7.5f, entries[1].y);
    EXPECT_FLOAT_EQ(228.0f / 255.0f, entries[1].color[0]);
    EXPECT_FLOAT_EQ(170.0f / 255.0f, entries[1].color[1]);
    EXPECT_FLOAT_EQ(5.0f / 255.0f, entries[1].color[2]);

    // The colour is taken once.
    *app.Tuning().GetValuePointer("LogoColorR") = 0.0f;
    // LogoColorR was set to 0, but the text keeps 228, because the colour is read only on the
    // first draw.
    ASSERT_TRUE(QueueFrame(app));
    EXPECT_FLOAT_EQ(228.0f / 255.0f, app.Overlay().m_OverlayText.GetEntries()[1].color[0]);
}

// Rendering arms input and renders the scene in both frames. Each line of the memory report
// appears only once, at the first frame.
TEST_F(ScreensaverOverlays, FrameArmsInputAndReportsMemoryOnce)
{
    CInputTestApp app;
    const CScopedManagerDevice manager(&app.Device);
    const CLogCapture log;
    EXPECT_FALSE(app.Input().IsArmed());
    EXPECT_EQ(S_OK, app.RenderFrame());
    EXPECT_EQ(S_OK, app.RenderFrame());
    EXPECT_TRUE(app.Input().IsArmed());
    EXPECT_EQ(2, app.nRenderSceneCalls);
    for (const char* line : {"Total video memory used: ", " vertex buffers: ", " index buffers: ", " created textures: ",
                             " loaded textures: "})
        EXPECT_EQ(1u, log.Count(line)) << line << log.Text();
    EXPECT_EQ(2u, app.Device.CountCalls("EndScene"));
}

// When BeginScene fails, the frame still returns S_OK but renders no scene, clears nothing, arms
// no input and ends no scene. The memory report is still written.
TEST_F(ScreensaverOverlays, FailedBeginSceneDrawsNothingButStillReportsTheMemory)
{
    CInputTestApp app;
    const CScopedManagerDevice manager(&app.Device);
    app.Device.SetResult("BeginScene", D3DERR_INVALIDCALL);
    const CLogCapture log;
    EXPECT_EQ(S_OK, app.RenderFrame());
    EXPECT_EQ(0, app.nRenderSceneCalls);
    EXPECT_EQ(0u, app.Device.CountCalls("Clear"));
    EXPECT_FALSE(app.Input().IsArmed());
    EXPECT_EQ(0u, app.Device.CountCalls("EndScene"));
    EXPECT_TRUE(log.Contains("Total video memory used: "));
}

// With emulation or a screen wider than 16:9, the frame clears the full viewport to black for the
// bars, then the emulated viewport to the clear colour. Without either, or when the clear colour
// is black already, one clear is enough.
TEST_F(ScreensaverOverlays, WidescreenFrameIsClearedApartFromItsBars)
{
    const D3DCOLOR sky = D3DCOLOR_XRGB(40, 80, 120);
    const struct
    {
        const char* what;
        bool widescreen;
        bool ultraWide;
        D3DCOLOR clearColor;
        bool twoClears;
    } cases[] = {
        {"no emulation", false, false, sky, false},
        {"emulation", true, false, sky, true},
        {"a screen wider than 16:9", false, true, sky, true},
        {"emulation with a black clear colour", true, false, 0, false},
    };
    for (const auto& c : cases)
    {
        CInputTestApp app;
        const CScopedManagerDevice manager(&app.Device);
        app.Display().SetWidescreenMode(c.widescreen);
        app.Display().SetUltraWideScreen(c.ultraWide);
        app.SetClearColor(c.clearColor);
        app.RenderFrame();

        // Each case starts a new app, so the recorded calls hold only its one frame.
        const std::vector<SClear> clears = ClearsOf(app.Device);
        if (c.twoClears)
        {
            ASSERT_EQ(2u, clears.size()) << c.what;
            EXPECT_EQ(0u, clears[0].color) << c.what;
            EXPECT_EQ(&app.Display().GetFullViewport(), clears[0].viewport) << c.what;
            EXPECT_EQ(c.clearColor, clears[1].color) << c.what;
            EXPECT_EQ(&app.Display().GetEmulatedViewport(), clears[1].viewport) << c.what;
        }
        else
        {
            ASSERT_EQ(1u, clears.size()) << c.what;
            EXPECT_EQ(c.clearColor, clears[0].color) << c.what;
        }
        // The scene and the overlays inside the frame; only the emulation gives the full viewport back.
        const std::vector<SDeviceCall> viewports = app.Device.GetCallsOf("SetViewport");
        // Emulation ends by setting the full viewport back; the ultra-wide case leaves the
        // emulated one set. With neither, no viewport is ever set.
        if (c.widescreen || c.ultraWide)
        {
            ASSERT_FALSE(viewports.empty());
            const auto last = reinterpret_cast<const D3DVIEWPORT9*>(viewports.back().Args[0]);
            EXPECT_EQ(c.widescreen ? &app.Display().GetFullViewport() : &app.Display().GetEmulatedViewport(), last) << c.what;
        }
        else
        {
            EXPECT_TRUE(viewports.empty()) << c.what;
        }
    }
}
