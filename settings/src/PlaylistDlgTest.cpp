// The playlist editor on real files: it shows the stored list (files that are not there now stay,
// marked), adds files and the entries of ".m3u" lists, removes the selected items, and writes the
// list on OK only.
#include "PlaylistDlg.h"

#include "Engine/Utils/Translator.h"
#include "ProductInfo.h"
#include "SettingsResources.h"
#include "TestFolder.h"
#include "TestRegistry.h"

#include <commctrl.h>
#include <gtest/gtest.h>

namespace
{
// The editor without a modal loop: the test sends it its messages and reads its list.
class PlaylistDlgTest : public ::testing::Test
{
protected:
    // Five small files under full paths; their contents do not matter to the editor.
    void SetUp() override
    {
        // A full folder path, so the expected ".m3u" entries can be built as folder, backslash and
        // name.
        m_strFolder = Full(m_Folder.GetPath());
        for (const char* name : {"one.mp3", "two.ogg", "three.wav", "four.mid", "five.flac"})
            m_Files.push_back(Write(name, "music"));
    }
    void TearDown() override { Close(); }

    // The stored list is read when the dialog starts, so Store must come before Open.
    void Open()
    {
        m_hDialog = m_Dialog.Create(IDD_PLAYLIST);
        ASSERT_NE(nullptr, m_hDialog);
        m_hList = GetDlgItem(m_hDialog, IDC_PLAYLIST);
    }
    void Close()
    {
        // Close runs both in a test and in TearDown; resetting the handle makes the second call do
        // nothing.
        if (m_hDialog != nullptr && IsWindow(m_hDialog))
            DestroyWindow(m_hDialog);
        m_hDialog = nullptr;
    }
    void Press(int id) const
    {
        // The same WM_COMMAND a click sends, with the button's handle as lParam, so the editor's
        // command entries handle it.
        SendMessageA(m_hDialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(m_hDialog, id)));
    }
    void Select(int item) const
    {
        LVITEMA state = {};
        state.stateMask = LVIS_SELECTED;
        state.state = LVIS_SELECTED;
        // Only the selected bit is set, and earlier selections stay: Select(1) then Select(2)
        // leaves both selected.
        SendMessageA(m_hList, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&state));
    }
    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        const int count = static_cast<int>(SendMessageA(m_hList, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
        {
            // The row text as shown, any missing mark included.
            char text[1024] = {};
            LVITEMA item = {};
            item.pszText = text;
            item.cchTextMax = sizeof(text);
            SendMessageA(m_hList, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
            items.push_back(text);
        }
        return items;
    }
    static std::string Stored() { return ReadRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "PlayList"); }
    static void Store(const std::string& text) { WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "PlayList", text); }
    static std::string Full(const std::string& path)
    {
        char full[MAX_PATH] = {};
        GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
        return full;
    }
    // The file's full path, as the file dialog gives it.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        return Full(m_Folder.WriteFile(name, bytes));
    }

    // Made before the dialog and the folder, and destroyed after them, since members go in reverse
    // order.
    CCleanProductRegistry m_Registry;
    CTestFolder m_Folder{"PlaylistEditor"};
    std::string m_strFolder;
    std::vector<std::string> m_Files;
    // One dialog object lasts the whole test; Open and Close only make and destroy its window.
    CPlaylistDlg m_Dialog{kProductSettingsKey};
    HWND m_hDialog = nullptr;
    HWND m_hList = nullptr;
};
}  // namespace

TEST_F(PlaylistDlgTest, StoredListShownWithTheMissingFilesKept)
{
    // A comment line and an empty line to be dropped, and a path on a drive that does not exist,
    // to be kept with a mark.
    Store("# my music\n" + m_Files[0] + "\n\nZ:\\Unplugged\\gone.mp3\n" + m_Files[1] + "\n");
    Open();
    EXPECT_EQ((std::vector<std::string>{m_Files[0], "Z:\\Unplugged\\gone.mp3  (missing)", m_Files[1]}), Items());
    LVCOLUMNA column = {};
    column.mask = LVCF_WIDTH;
    ASSERT_TRUE(SendMessageA(m_hList, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column)));
    // The width comes from the column's blank-padded text, not from the paths.
    EXPECT_GT(column.cx, 300) << "room for long paths";

    Press(IDOK);
    // The comment and empty line are gone; the missing path stays, without its mark.
    EXPECT_EQ(m_Files[0] + "\nZ:\\Unplugged\\gone.mp3\n" + m_Files[1] + "\n", Stored());
}

TEST_F(PlaylistDlgTest, MissingFilesMarkedInTheDialogsLanguage)
{
    // The settings dialog leaves another text block current; the editor marks in its own.
    GlobalTranslator.SetLanguage("de");
    GlobalTranslator.SetTextBlock("Screensaver");
    Store("Z:\\Unplugged\\gone.mp3\n");
    Open();
    const std::vector<std::string> items = Items();
    // The language is reset before the check, so a failed expectation does not leave German for
    // later tests.
    GlobalTranslator.SetLanguage("en");
    EXPECT_EQ((std::vector<std::string>{"Z:\\Unplugged\\gone.mp3  (nicht gefunden)"}), items);
}

TEST_F(PlaylistDlgTest, FilesAndListFilesAdded)
{
    // A bare name, a full path, a missing name and an empty line; bare names resolve against the
    // list file's folder.
    const std::string list = Write("list.m3u", "#EXTM3U\n" + std::string("one.mp3\n") + m_Files[1] +
                                                                "\nnot-there.mp3\n\n" + "three.wav\n");
    const std::string upperList = Write("MORE.M3U", "one.mp3\n");
    const std::string pls = Write("radio.pls", "[playlist]\n");
    Open();
    const struct
    {
        const char* name;
        std::string path;
        std::vector<std::string> added;
    } cases[] = {
        {"a file", m_Files[4], {m_Files[4]}},
        {"an .m3u: its bare names in its folder and full paths, comments and missing files left out",
         list,
         {m_strFolder + "\\one.mp3", m_Files[1], m_strFolder + "\\three.wav"}},
        {"an upper-case .M3U itself", upperList, {upperList}},
        {"a .pls itself", pls, {pls}},
        {"the same file again", m_Files[4], {m_Files[4]}},
    };
    std::vector<std::string> expected;
    // The cases run in order on one dialog, so expected grows by each case's additions.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(m_Dialog.AddFile(c.path));
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(expected, Items());
    }
    Press(IDOK);
    std::string value;
    for (const std::string& path : expected)
        value += path + "\n";
    // The value is every row in order, duplicates included.
    EXPECT_EQ(value, Stored());
}

TEST_F(PlaylistDlgTest, SelectedItemsRemoved)
{
    Open();
    for (const std::string& file : m_Files)
        m_Dialog.AddFile(file);
    Press(IDC_PLAYLIST_REMOVE);
    // Remove with no selection leaves every row.
    EXPECT_EQ(m_Files, Items()) << "nothing selected, nothing removed";
    Select(1);
    Select(2);
    Press(IDC_PLAYLIST_REMOVE);
    // Rows 1 and 2 are removed; the rest keep their order.
    EXPECT_EQ((std::vector<std::string>{m_Files[0], m_Files[3], m_Files[4]}), Items());
    Press(IDOK);
    EXPECT_EQ(m_Files[0] + "\n" + m_Files[3] + "\n" + m_Files[4] + "\n", Stored());
}

TEST_F(PlaylistDlgTest, OkWithAnEmptyListWritesAnEmptyValue)
{
    Store(m_Files[0] + "\n");
    Open();
    Select(0);
    Press(IDC_PLAYLIST_REMOVE);
    EXPECT_TRUE(Items().empty());
    Press(IDOK);
    // With the only row removed, OK writes an empty string in place of the old value.
    EXPECT_EQ("", Stored());
}

TEST_F(PlaylistDlgTest, CancelAndCloseWriteNothing)
{
    // The Cancel button and WM_CLOSE both reach OnCancel.
    for (const bool close : {false, true})
    {
        // The value is stored again before each round, so both rounds start from the same value.
        Store(m_Files[0] + "\n");
        Open();
        m_Dialog.AddFile(m_Files[1]);
        if (close)
            SendMessageA(m_hDialog, WM_CLOSE, 0, 0);
        else
            Press(IDCANCEL);
        // AddFile changed only the editor's list, not the stored value.
        EXPECT_EQ(m_Files[0] + "\n", Stored());
        // The window is destroyed so that the next round can Open again.
        Close();
    }
}
