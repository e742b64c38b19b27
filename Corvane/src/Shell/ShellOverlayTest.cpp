// The shell's side of the tuning panel: the text scale, the panel style it reads from the tree,
// the switches taken at the first frame and the panel's keyboard entry with its Escape.
#include "Engine/Shell/ShellOverlay.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
class ShellOverlay : public ::testing::Test
{
protected:
    ShellOverlay() : m_Folder("ShellOverlay") {}

    void Load(const std::string& controlFile) { LoadInto(m_Overlay, controlFile); }
    void LoadInto(CShellOverlay& overlay, const std::string& controlFile)
    {
        overlay.m_TuningControl.LoadFile(m_Folder.WriteFile("Control.txt", controlFile), 2);
    }

    float& Value(const char* path) { return *m_Overlay.m_TuningControl.GetValuePointer(path); }

    // Whether the panel queued anything into the text batch this frame.
    bool DrawFrame()
    {
        m_Overlay.m_OverlayText.Clear();
        m_Overlay.DrawTuningPanel();
        return !m_Overlay.m_OverlayText.GetEntries().empty();
    }

    // True when the key left a close request for the thread.
    static bool TakeCloseRequest()
    {
        MSG message;
        return PeekMessageA(&message, reinterpret_cast<HWND>(-1), WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
    }

    CTestFolder m_Folder;
    bool m_bActive = true;
    CShellOverlay m_Overlay{[this] { m_bActive = false; }};
};

bool FileExists(const char* name)
{
    return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}
}  // namespace

TEST(OverlayTextScale, FollowsTheBackBufferAndTheFontLineHeight)
{
    const struct
    {
        UINT width, height;
        int lineHeight;
        float expected;
    } cases[] = {
        {800, 600, 30, 600.0f / 768.0f * 15.0f / 30.0f * 1.35f},
        {640, 480, 15, 480.0f / 768.0f * 1.5f},
        {641, 480, 15, 480.0f / 768.0f * 1.35f},
        {1024, 768, 15, 1.2f},
        {1280, 1024, 43, 1024.0f / 768.0f * 15.0f / 43.0f * 1.1f},
        {1920, 1080, 15, 1080.0f / 768.0f},
        // A font that did not load has no lines: nothing is drawn, and nothing is divided by zero.
        {1024, 768, 0, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.expected, OverlayTextScale(c.width, c.height, c.lineHeight))
            << c.width << " x " << c.height << ", line height " << c.lineHeight;
}

TEST_F(ShellOverlay, StyleSwitchesTheBackgroundAtOneHalfAndScalesTheFontWithTheShellText)
{
    Load("Tuning.Colors.Leaves.r 0.25\nTuning.Colors.Leaves.g 0.5\nTuning.Colors.Leaves.b 0.75\nTuning.Pos.y 240\n");
    m_Overlay.m_fTextScale = 0.5f;

    const struct
    {
        float enableBackground;
        bool on;
    } cases[] = {{0.0f, false}, {0.5f, false}, {0.51f, true}, {1.0f, true}};
    for (const auto& c : cases)
    {
        Value("Tuning.EnableBackground") = c.enableBackground;
        EXPECT_EQ(c.on, m_Overlay.ReadOverlayStyle().m_bBackground) << c.enableBackground;
    }

    TuningControl::COverlayStyle style = m_Overlay.ReadOverlayStyle();
    // A missing font scale is created with 1.
    EXPECT_FLOAT_EQ(0.5f, style.m_fFontScale);
    EXPECT_FLOAT_EQ(1.0f, Value("Tuning.FontScale"));
    Value("Tuning.FontScale") = 3.0f;
    style = m_Overlay.ReadOverlayStyle();
    EXPECT_FLOAT_EQ(1.5f, style.m_fFontScale);
    const float leaves[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(leaves[i], style.m_Leaves[i]);
    EXPECT_FLOAT_EQ(240.0f, style.m_fPosY);
}

TEST_F(ShellOverlay, PanelIsDrawnOnlyWhenBothSwitchesWereOnAtTheFirstFrame)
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
        bool active = true;
        CShellOverlay overlay([&active] { active = false; });
        LoadInto(overlay, c.controlFile);
        overlay.m_bTuningPanelAllowed = c.allowed;
        overlay.DrawTuningPanel();
        EXPECT_EQ(c.drawn, !overlay.m_OverlayText.GetEntries().empty()) << c.controlFile << c.allowed;
    }
}

TEST_F(ShellOverlay, SwitchesChangedAfterTheFirstFrameDoNotChangeTheDrawing)
{
    Load("Tuning.EnableDraw 1\nEnableControl 1\n");
    EXPECT_TRUE(DrawFrame());
    // The panel's X key switches its draw value off; the shell keeps what it took at the start.
    Value("Tuning.EnableDraw") = 0.0f;
    EXPECT_TRUE(DrawFrame());

    bool active = true;
    CShellOverlay later([&active] { active = false; });
    LoadInto(later, "Tuning.EnableDraw 0\nEnableControl 1\n");
    later.DrawTuningPanel();
    *later.m_TuningControl.GetValuePointer("Tuning.EnableDraw") = 1.0f;
    later.m_OverlayText.Clear();
    later.DrawTuningPanel();
    EXPECT_TRUE(later.m_OverlayText.GetEntries().empty());
}

TEST_F(ShellOverlay, KeysAreLeftAloneWhileTheControlSwitchIsOff)
{
    Load("Tuning.EnableDraw 1\nEnableControl 0\nPond.Depth 1\n");
    Value("Pond.Depth") = 2.0f;
    for (const WPARAM key : {WPARAM(VK_ESCAPE), WPARAM('A'), WPARAM('X')})
        EXPECT_FALSE(m_Overlay.OnTuningControlKey(nullptr, WM_KEYDOWN, key, 0)) << key;
    EXPECT_TRUE(m_bActive);
    EXPECT_FALSE(TakeCloseRequest());
    EXPECT_FLOAT_EQ(1.0f, Value("Tuning.EnableDraw"));
}

TEST_F(ShellOverlay, KeyDownsGoToThePanelAndOtherMessagesAreSwallowed)
{
    Load("Tuning.EnableDraw 1\nEnableControl 1\nPond.Depth 1\nPond.Width 2\n%Pond\n(Pond.Depth)\n");
    const std::string start = m_Overlay.m_TuningControl.GetCursorPath();

    EXPECT_TRUE(m_Overlay.OnTuningControlKey(nullptr, WM_KEYUP, 'A', 0));
    EXPECT_TRUE(m_Overlay.OnTuningControlKey(nullptr, WM_CHAR, 'a', 0));
    EXPECT_EQ(start, m_Overlay.m_TuningControl.GetCursorPath());

    EXPECT_TRUE(m_Overlay.OnTuningControlKey(nullptr, WM_KEYDOWN, 'A', 0));
    EXPECT_NE(start, m_Overlay.m_TuningControl.GetCursorPath());
    EXPECT_TRUE(m_bActive);
    EXPECT_FALSE(TakeCloseRequest());
}

TEST_F(ShellOverlay, EscapeClosesAndSavesOnlyAChangedTree)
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
    GetFullPathNameA(m_Folder.GetPath().c_str(), MAX_PATH, folder, nullptr);
    for (const auto& c : cases)
    {
        bool active = true;
        CShellOverlay overlay([&active] { active = false; });
        LoadInto(overlay, "EnableControl 1\nPond.Depth 1\n");
        *overlay.m_TuningControl.GetValuePointer("Pond.Depth") = c.depth;

        SetCurrentDirectoryA(folder);
        DeleteFileA("values.txt");
        const bool handled = overlay.OnTuningControlKey(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
        const bool saved = FileExists("values.txt");
        std::ifstream file("values.txt");
        std::stringstream text;
        text << file.rdbuf();
        file.close();
        SetCurrentDirectoryA(previousFolder);

        EXPECT_TRUE(handled);
        EXPECT_FALSE(active) << c.depth;
        EXPECT_TRUE(TakeCloseRequest()) << c.depth;
        EXPECT_EQ(c.saved, saved) << c.depth;
        if (c.saved)
        {
            EXPECT_NE(std::string::npos, text.str().find("Pond.Depth 2.5")) << text.str();
        }
    }
}
