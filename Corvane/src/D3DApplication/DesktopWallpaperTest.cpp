/*
 * Tests DesktopWallpaper against a fake desktop system, while its saved state goes to a real HKCU
 * key that is deleted before and after each test. The tests cover the save, replace and restore
 * cycle, including user changes made during a run. They also cover failure without a saved desktop
 * or renderer, frame delivery until release, and recovery from a killed run through
 * RestoreLeftoverDesktop. Composition switching is tested both as a normal pair of calls and after
 * a kill.
 */
#include "Engine/D3DApplication/DesktopWallpaper.h"
#include "Engine/Utils/SystemHelpers.h"
#include "FakeDesktopSystem.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// Deleted in SetUp and TearDown, so no test sees a mark another test left.
constexpr char kTestStateKey[] = "Software\\Brightmoor\\Pondwick Desktop Wallpaper Test";
// The restore tests expect this picture, style "10" and this colour back, which is what the fake
// desktop shows before Start.
const std::string kUserPicture = "C:\\users\\root\\Pictures\\garden.jpg";
constexpr COLORREF kUserColor = RGB(58, 110, 165);

class DesktopWallpaperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegDeleteKeyA(HKEY_CURRENT_USER, kTestStateKey);
        // Lets the fake DirectDraw accept the overlay format, so CreateOverlayRenderer can
        // succeed.
        m_Desktop.DirectDraw.AcceptOverlayFormat("YUY2");
    }
    void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kTestStateKey); }

    // A running output: desktop saved, renderer made, picture and key colour applied.
    std::unique_ptr<DesktopWallpaper> Start() { return Start(m_Desktop); }
    // EXPECT rather than ASSERT, so a failed step is reported and the output is still returned to
    // the test.
    static std::unique_ptr<DesktopWallpaper> Start(CFakeDesktopSystem& desktop)
    {
        auto output = std::make_unique<DesktopWallpaper>(desktop, kTestStateKey);
        EXPECT_EQ(S_OK, output->CreateOverlayRenderer(16, 8));
        EXPECT_EQ(S_OK, output->SetDesktopWallpaper());
        EXPECT_EQ(S_OK, output->SetDesktopBackgroundColor());
        return output;
    }

    static bool HasSavedState()
    {
        DWORD mark = 0;
        DWORD size = sizeof(mark);
        // RRF_RT_REG_DWORD accepts only a DWORD value; a missing key or value reads as no saved
        // state.
        return RegGetValueA(HKEY_CURRENT_USER, kTestStateKey, "SavedDesktop", RRF_RT_REG_DWORD, nullptr, &mark,
                            &size) == ERROR_SUCCESS &&
               mark == 1;
    }

    CFakeDesktopSystem m_Desktop;
};

TEST_F(DesktopWallpaperTest, KeyPictureLiesBesideTheProgram)
{
    // An empty state key is enough here, since only the path is checked.
    const DesktopWallpaper output(m_Desktop, "");
    const std::string program = GetModulePath();
    // The expected path is the module path cut after its last backslash, plus the picture name.
    EXPECT_EQ(program.substr(0, program.find_last_of('\\') + 1) + "Background.bmp", output.GetKeyPicturePath());
}

TEST_F(DesktopWallpaperTest, SaveSetAndRestoreKeepWhatTheUserChoseMeanwhile)
{
    struct Case
    {
        const char* name;
        std::string userStyleMeanwhile;     // empty: the user changed nothing
        std::string userPictureMeanwhile;   // empty: the user changed nothing
        COLORREF userColorMeanwhile;        // 0: the user changed nothing
        std::string style;
        std::string picture;
        COLORREF color;
    };
    // Each row is one user change during the run, followed by the desktop expected after the
    // restore. A changed style or picture is kept, and the other values come back from the save. A
    // changed colour is no longer the key colour, so it is left as it is.
    const Case cases[] = {
        {"untouched", "", "", 0, "10", kUserPicture, kUserColor},
        {"user style", "6", "", 0, "6", kUserPicture, kUserColor},
        {"user picture", "", "C:\\new.jpg", 0, "10", "C:\\new.jpg", kUserColor},
        {"user colour", "", "", RGB(1, 2, 3), "10", kUserPicture, RGB(1, 2, 3)},
    };
    for (const Case& c : cases)
    {
        // A fresh fake for each case, so one row's changes cannot leak into the next.
        CFakeDesktopSystem desktop;
        desktop.DirectDraw.AcceptOverlayFormat("YUY2");
        auto output = Start(desktop);
        EXPECT_EQ("2", desktop.strStyle) << c.name;
        EXPECT_EQ(output->GetKeyPicturePath(), desktop.strWallpaper) << c.name;
        EXPECT_EQ(kDesktopColorKey, desktop.BackgroundColor) << c.name;
        // One redraw, from SetDesktopWallpaper; changing the colour does not redraw.
        EXPECT_EQ(1, desktop.nRedraws) << c.name;
        EXPECT_FALSE(output->IsStyleOtherThanStretch());
        EXPECT_FALSE(output->IsWallpaperReplaced());
        EXPECT_FALSE(output->IsBackgroundColorReplaced());

        if (!c.userStyleMeanwhile.empty())
            desktop.strStyle = c.userStyleMeanwhile;
        if (!c.userPictureMeanwhile.empty())
            desktop.strWallpaper = c.userPictureMeanwhile;
        if (c.userColorMeanwhile)
            desktop.BackgroundColor = c.userColorMeanwhile;
        EXPECT_EQ(S_OK, output->RestoreDesktopWallpaper()) << c.name;
        EXPECT_EQ(c.style, desktop.strStyle) << c.name;
        EXPECT_EQ(c.picture, desktop.strWallpaper) << c.name;
        EXPECT_EQ(c.color, desktop.BackgroundColor) << c.name;
        // A successful restore deletes the record, mark included.
        EXPECT_FALSE(HasSavedState()) << c.name;
    }
}

TEST_F(DesktopWallpaperTest, NothingIsRestoredBeforeItWasSavedOrWithoutARenderer)
{
    DesktopWallpaper output(m_Desktop, kTestStateKey);
    // Nothing was saved yet and no renderer exists, so all three calls fail and no style is
    // written.
    EXPECT_EQ(E_FAIL, output.RestoreDesktopWallpaper());
    EXPECT_EQ(E_FAIL, output.SetDesktopBackgroundColor());
    EXPECT_EQ(E_FAIL, output.Render(nullptr));
    EXPECT_TRUE(m_Desktop.StylesSet.empty());

    // A renderer that cannot start leaves the output inactive, with the desktop saved but untouched.
    m_Desktop.DirectDraw.Caps().dwCKeyCaps = 0;
    EXPECT_EQ(E_FAIL, output.CreateOverlayRenderer(16, 8));
    EXPECT_FALSE(output.IsActive());
    EXPECT_EQ(nullptr, output.GetRenderer());
    EXPECT_EQ(E_FAIL, output.SetDesktopBackgroundColor());
}

TEST_F(DesktopWallpaperTest, FramesGoToTheRendererUntilItIsReleased)
{
    auto output = Start();
    output->EnablePreconvertedFrames();
    const uint8_t frame[16 * 8 * 4] = {100, 200, 50, 0, 102, 202, 60, 0};
    // Only the first four bytes of the fake overlay's back buffer are compared with what the
    // renderer made of the frame.
    EXPECT_EQ(S_OK, output->Render(frame));
    const std::vector<uint8_t>& pixels = m_Desktop.DirectDraw.GetOverlayBackBuffer()->Pixels();
    EXPECT_EQ((std::vector<uint8_t>{50, 101, 60, 201}), std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4));
    // Once released the output is inactive and Render fails.
    output->ReleaseRenderers();
    EXPECT_FALSE(output->IsActive());
    EXPECT_EQ(E_FAIL, output->Render(frame));
}

TEST_F(DesktopWallpaperTest, AKilledRunsDesktopComesBackAtTheNextStart)
{
    {
        // Start persists the saved desktop before the key picture and colour go on.
        auto output = Start();
        EXPECT_TRUE(HasSavedState());
        // Killed: no restore, no destructor.
        static_cast<void>(output.release());
    }
    // The kill left the key colour on the desktop, so the check below shows a real restore.
    ASSERT_EQ(kDesktopColorKey, m_Desktop.BackgroundColor);

    DesktopWallpaper next(m_Desktop, kTestStateKey);
    const CLogCapture log;
    // The new object reads the record, puts back style, picture and colour, and deletes the
    // record. The second call therefore finds nothing and returns false.
    EXPECT_TRUE(next.RestoreLeftoverDesktop());
    EXPECT_EQ("10", m_Desktop.strStyle);
    EXPECT_EQ(kUserPicture, m_Desktop.strWallpaper);
    EXPECT_EQ(kUserColor, m_Desktop.BackgroundColor);
    EXPECT_FALSE(HasSavedState());
    EXPECT_TRUE(log.Contains("Restoring the desktop wallpaper that the last run left.\n")) << log.Text();
    EXPECT_FALSE(next.RestoreLeftoverDesktop());
}

TEST_F(DesktopWallpaperTest, AnOutputThatEndsEarlyRestoresTheDesktop)
{
    // Destroying a running output triggers the destructor's restore.
    Start().reset();
    EXPECT_EQ("10", m_Desktop.strStyle);
    EXPECT_EQ(kUserPicture, m_Desktop.strWallpaper);
    EXPECT_EQ(kUserColor, m_Desktop.BackgroundColor);

    // After a regular stop the end of the run changes nothing more.
    auto output = Start();
    output->RestoreDesktopWallpaper();
    // Cleared after the regular restore so that any picture the destructor set would show up.
    m_Desktop.WallpapersSet.clear();
    output.reset();
    EXPECT_TRUE(m_Desktop.WallpapersSet.empty());
}

TEST_F(DesktopWallpaperTest, OnlyTheCompositionThisRunSwitchedOffComesBack)
{
    struct Case
    {
        bool onAtStart;
        std::vector<bool> switches;
    };
    // On at start: off, then back on, with the second RestoreComposition adding nothing. Off at
    // start: the object switches nothing in either direction.
    const Case cases[] = {{true, {false, true}}, {false, {}}};
    for (const Case& c : cases)
    {
        m_Desktop.bComposition = c.onAtStart;
        m_Desktop.CompositionSwitches.clear();
        DesktopWallpaper output(m_Desktop, kTestStateKey);
        output.SwitchCompositionOff();
        EXPECT_FALSE(m_Desktop.bComposition);
        output.RestoreComposition();
        output.RestoreComposition();
        EXPECT_EQ(c.switches, m_Desktop.CompositionSwitches) << c.onAtStart;
    }

    // A run killed with composition off: the next start switches it back on.
    m_Desktop.bComposition = true;
    m_Desktop.CompositionSwitches.clear();
    {
        auto killed = std::make_unique<DesktopWallpaper>(m_Desktop, kTestStateKey);
        killed->SwitchCompositionOff();
        // Released without destruction, so the composition mark stays in the registry.
        static_cast<void>(killed.release());
    }
    DesktopWallpaper next(m_Desktop, kTestStateKey);
    // The mark alone makes the call return true and switch composition on; the mark is then
    // deleted, so the second call returns false.
    EXPECT_TRUE(next.RestoreLeftoverDesktop());
    EXPECT_TRUE(m_Desktop.bComposition);
    EXPECT_FALSE(next.RestoreLeftoverDesktop());
}
}  // namespace
