// The window layer: message maps pick their record by message, control and notification code, and
// a dialog runs modally from its resource until EndDialog.
#include "Dialog.h"
#include "MessageMap.h"
#include "SettingsResources.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A dialog whose handlers record their calls, so the test can see which posted messages reached a
// handler and in what order.
class CScriptedDialog : public CDialogImpl
{
public:
    bool ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override
    {
        static const MessageMapEntry<CScriptedDialog> kMap[] = {
            MessageEntry(WM_INITDIALOG, &CScriptedDialog::OnInitDialog),
            CommandEntry(IDOK, BN_CLICKED, &CScriptedDialog::OnOK),
            CommandEntry(IDC_PLAYLIST_ADD, BN_CLICKED, &CScriptedDialog::OnAdd),
            MessageEntry(WM_CLOSE, &CScriptedDialog::OnClose),
        };
        // Any map id other than 0 counts as unhandled, so DialogProc returns FALSE and the
        // system's default handling runs.
        return mapId == 0 && DispatchMessageMap(*this, kMap, WindowMessage{message, wParam, lParam}, result);
    }

    std::vector<std::string> m_Calls;
    LPARAM m_InitParam = 0;
    std::string m_Caption;

private:
    LRESULT OnInitDialog(const WindowMessage& message)
    {
        m_Calls.push_back("init");
        m_InitParam = message.lParam;
        // This is read here because m_hWnd is first set when WM_INITDIALOG arrives.
        m_Caption = GetText();
        // The add button's click, a click of an unmapped control, a mapped control with another
        // notification, then OK.
        PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_PLAYLIST_ADD, BN_CLICKED), 0);
        PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_PLAYLIST_REMOVE, BN_CLICKED), 0);
        PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_PLAYLIST_ADD, BN_SETFOCUS), 0);
        // Posted messages are handled in order after initialisation, so OK comes last and its
        // EndDialog ends the modal loop.
        PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    }
    LRESULT OnAdd(const WindowMessage& message)
    {
        m_Calls.push_back("add");
        return 0;
    }
    LRESULT OnOK(const WindowMessage&)
    {
        m_Calls.push_back("ok");
        // 7 becomes DoModal's return value.
        EndDialog(7);
        return 0;
    }
    LRESULT OnClose(const WindowMessage&)
    {
        m_Calls.push_back("close");
        return 0;
    }
};
}  // namespace

TEST(WindowLayer, ModalDialogRunsItsMessageMapUntilEndDialog)
{
    CScriptedDialog dialog;
    EXPECT_EQ(7, dialog.DoModal(IDD_PLAYLIST, nullptr, 42));
    // The unmapped remove click and the add button's focus notification leave no entry, and no
    // WM_CLOSE arrives.
    EXPECT_EQ((std::vector<std::string>{"init", "add", "ok"}), dialog.m_Calls);
    EXPECT_EQ(42, dialog.m_InitParam);
    EXPECT_EQ("Playlist", dialog.m_Caption);
    // DialogProc cleared the handle on WM_NCDESTROY.
    EXPECT_EQ(nullptr, dialog.GetHandle()) << "the object forgets its window once it is destroyed";
}

TEST(WindowLayer, MissingResourceGivesMinusOne)
{
    CScriptedDialog dialog;
    // With no dialog of that number, DialogBoxParamA fails with -1 before any message reaches the
    // map.
    EXPECT_EQ(-1, dialog.DoModal(4242));
    EXPECT_TRUE(dialog.m_Calls.empty());
}
