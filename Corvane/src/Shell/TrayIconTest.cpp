// The tray icon's record and the shell calls made with it, through a recording notify function.
#include "Engine/Shell/TrayIcon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The record is copied by value when the call is made, so later changes to the icon's own record
// don't change what a test sees.
struct SNotifyCall
{
    DWORD message;
    NOTIFYICONDATAA data;
};

// The fixture swaps the shell's notify function for a recorder, so no real tray icon is made.
class TrayIconTest : public ::testing::Test
{
protected:
    TrayIconTest()
    {
        m_Icon.SetNotifyFunction([this](DWORD message, NOTIFYICONDATAA* data) {
            m_Calls.push_back({message, *data});
            // NIM_MODIFY answers with m_bModifyWorks and every other message answers TRUE. This
            // lets a test make a modify fail, as a newly started taskbar that doesn't know the
            // icon would.
            return message == NIM_MODIFY ? m_bModifyWorks : TRUE;
        });
    }

    CTrayIcon m_Icon;
    std::vector<SNotifyCall> m_Calls;
    BOOL m_bModifyWorks = TRUE;
};
}  // namespace

TEST_F(TrayIconTest, AddGivesTheShellTheRecordAndRegistersTaskbarCreated)
{
    const HWND window = reinterpret_cast<HWND>(0x1234);
    m_Icon.Add(window, "Pondwick 3D Animated Wallpaper");

    ASSERT_EQ(1u, m_Calls.size());
    EXPECT_EQ(static_cast<DWORD>(NIM_ADD), m_Calls[0].message);
    const NOTIFYICONDATAA& data = m_Calls[0].data;
    EXPECT_EQ(sizeof(NOTIFYICONDATAA), data.cbSize);
    EXPECT_EQ(window, data.hWnd);
    // These checks require kTrayIconId to be 15 and kTrayCallbackMessage to be 2024.
    EXPECT_EQ(15u, data.uID);
    EXPECT_EQ(static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP), data.uFlags);
    EXPECT_EQ(2024u, data.uCallbackMessage);
    EXPECT_STREQ("Pondwick 3D Animated Wallpaper", data.szTip);
    EXPECT_EQ(3u, data.uTimeout);
    // RegisterWindowMessageA returns the same id for the same name within a session, so
    // registering again here must give the value Add stored.
    EXPECT_EQ(RegisterWindowMessageA("TaskbarCreated"), m_Icon.GetTaskbarCreatedMessage());
}

// The ANSI record's fields hold 128, 64 and 256 chars. Each keeps room for the terminating zero,
// so 400 x's become 127, 63 and 255.
TEST_F(TrayIconTest, LongTextsAreCutToTheirFields)
{
    const std::string longText(400, 'x');
    m_Icon.Add(nullptr, longText);
    m_Icon.ShowBalloon(longText, longText, 3.0f);

    ASSERT_EQ(2u, m_Calls.size());
    EXPECT_EQ(std::string(127, 'x'), m_Calls[0].data.szTip);
    EXPECT_EQ(std::string(63, 'x'), m_Calls[1].data.szInfoTitle);
    EXPECT_EQ(std::string(255, 'x'), m_Calls[1].data.szInfo);
}

// ShowBalloon sends a changed copy of the record. The kept record still has its original flags and
// an empty szInfo, so a later Refresh does not show the balloon again. The time-out is traced as
// 3.0 s × 1000 = 3000.
TEST_F(TrayIconTest, BalloonIsAModifyOfACopyThatARefreshDoesNotRepeat)
{
    m_Icon.Add(nullptr, "Wallpaper");
    m_Icon.ShowBalloon("Wallpaper", "Wallpaper has been stopped.", 3.0f);
    m_Icon.Refresh();

    ASSERT_EQ(3u, m_Calls.size());
    const NOTIFYICONDATAA& balloon = m_Calls[1].data;
    EXPECT_EQ(static_cast<DWORD>(NIM_MODIFY), m_Calls[1].message);
    EXPECT_EQ(static_cast<UINT>(NIF_INFO), balloon.uFlags);
    EXPECT_EQ(static_cast<DWORD>(NIIF_INFO), balloon.dwInfoFlags);
    EXPECT_EQ(3000u, balloon.uTimeout);
    EXPECT_STREQ("Wallpaper", balloon.szInfoTitle);
    EXPECT_STREQ("Wallpaper has been stopped.", balloon.szInfo);

    const NOTIFYICONDATAA& refreshed = m_Calls[2].data;
    EXPECT_EQ(static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP), refreshed.uFlags);
    EXPECT_STREQ("", refreshed.szInfo);
}

// When the modify fails, Refresh sends the same kept record again as NIM_ADD.
TEST_F(TrayIconTest, RefreshAddsTheIconWhenTheNewTaskbarDoesNotKnowIt)
{
    m_Icon.Add(nullptr, "Wallpaper");
    m_bModifyWorks = FALSE;
    m_Icon.Refresh();

    ASSERT_EQ(3u, m_Calls.size());
    EXPECT_EQ(static_cast<DWORD>(NIM_MODIFY), m_Calls[1].message);
    EXPECT_EQ(static_cast<DWORD>(NIM_ADD), m_Calls[2].message);
    EXPECT_EQ(15u, m_Calls[2].data.uID);
}

// Remove is guarded by the added flag. Before Add it makes no call, and a second Remove makes no
// call either, so only the add and one delete are recorded.
TEST_F(TrayIconTest, RemoveDeletesAnAddedIconOnce)
{
    m_Icon.Remove();
    EXPECT_TRUE(m_Calls.empty()) << "never added";
    m_Icon.Add(nullptr, "Wallpaper");
    m_Icon.Remove();
    m_Icon.Remove();
    ASSERT_EQ(2u, m_Calls.size());
    EXPECT_EQ(static_cast<DWORD>(NIM_DELETE), m_Calls[1].message);
    EXPECT_EQ(15u, m_Calls[1].data.uID);
}
