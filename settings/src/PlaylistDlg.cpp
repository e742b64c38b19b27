/*
 * Runs the playlist editor: the message map sends the dialog's start, the Add, Remove, OK and
 * Cancel buttons and the window's close to their handlers. OnInitDialog reads the stored value and
 * appends each parsed entry. OnAdd and AddFile append chosen files or the entries of list files,
 * and OnRemove deletes the selected rows. Every append and removal goes to both the list view and
 * m_Entries at the same index, so OK can write m_Entries back as the value. Cancel and close end
 * the dialog without writing.
 */
#include "PlaylistDlg.h"

#include "Engine/Utils/Log.h"
#include "Engine/Utils/Registry.h"
#include "Engine/Utils/Translator.h"
#include "Playlist.h"
#include "RegistryWriteError.h"
#include "SettingsResources.h"

#include <commctrl.h>
#include <commdlg.h>

#include <vector>

namespace
{
const char kPlaylistValue[] = "PlayList";
// The column is as wide as this text plus a margin; the header that would show it is hidden.
constexpr size_t kColumnBlanks = 98;
// Pixels added to the measured text width, since LVM_GETSTRINGWIDTH reports pixels.
constexpr int kColumnMargin = 15;
// Room for the names of many files chosen at once.
constexpr size_t kFileBufferSize = 65535;
}  // namespace

CPlaylistDlg::CPlaylistDlg(std::string productKey) : m_strKey(std::move(productKey)) {}

bool CPlaylistDlg::ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                        DWORD mapId)
{
    static const MessageMapEntry<CPlaylistDlg> kMessageMap[] = {
        MessageEntry(WM_INITDIALOG, &CPlaylistDlg::OnInitDialog),
        CommandEntry(IDC_PLAYLIST_ADD, BN_CLICKED, &CPlaylistDlg::OnAdd),
        CommandEntry(IDC_PLAYLIST_REMOVE, BN_CLICKED, &CPlaylistDlg::OnRemove),
        CommandEntry(IDCANCEL, BN_CLICKED, &CPlaylistDlg::OnCancel),
        CommandEntry(IDOK, BN_CLICKED, &CPlaylistDlg::OnOK),
        MessageEntry(WM_CLOSE, &CPlaylistDlg::OnCancel),
    };
    // Only the default map (0) has entries; any other id returns false, leaving the message
    // unhandled here.
    if (mapId != 0)
        return false;
    return DispatchMessageMap(*this, kMessageMap, WindowMessage{message, wParam, lParam}, result);
}

bool CPlaylistDlg::AddFile(const std::string& path)
{
    // Any name not ending in lower-case "m3u", ".M3U" and ".pls" included, becomes one entry as it
    // stands, whether or not the file exists.
    if (!IsPlaylistFile(path))
    {
        AppendEntry(path);
        return true;
    }
    StringVector listed;
    // A failed read is logged, and whatever listed holds after the call is still appended.
    if (!ReadFileList(listed, path))
        LogPrint(GlobalLog, "The playlist file \"%s\" names no file that exists\n", path.c_str());
    // Entries keep the list file's order, and paths already in the playlist are appended again as
    // duplicates.
    for (const std::string& entry : listed)
        AppendEntry(entry);
    return true;
}

LRESULT CPlaylistDlg::OnInitDialog(const WindowMessage&)
{
    // The block first: the list marks the files that are missing in the current language.
    GlobalTranslator.SetTextBlock("Screensaver Settings Dialog");
    // Must come before InsertColumn and AppendEntry, which send their messages to this control.
    m_List = GetDlgItem(IDC_PLAYLIST);
    InsertColumn();
    std::string stored;
    // The read's result is not checked: stored is parsed as it is, and empty text yields no
    // entries.
    RegistryReadString(HKEY_LOCAL_MACHINE, m_strKey, kPlaylistValue, stored, true);
    for (const std::string& entry : ParsePlaylistValue(stored))
        AppendEntry(entry);
    // Runs after the list is filled, under the text block set above.
    GlobalTranslator.TranslateWindow(m_hWnd);
    // TRUE lets the dialog manager give the default focus.
    return TRUE;
}

LRESULT CPlaylistDlg::OnAdd(const WindowMessage&)
{
    const std::string filter = BuildOpenFileFilter();
    // Zero-filled, so the dialog opens with no preset name and the names it writes end in zeros.
    std::vector<char> files(kFileBufferSize, '\0');
    char title[MAX_PATH + 1] = {};
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = m_hWnd;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = files.data();
    dialog.nMaxFile = static_cast<DWORD>(files.size());
    dialog.lpstrFileTitle = title;
    dialog.nMaxFileTitle = sizeof(title);
    dialog.lpstrDefExt = "*.*";
    // With OFN_EXPLORER and multi-select, several chosen files come back as a folder and names
    // separated by zeros, which SplitOpenFileNames takes apart; the must-exist flags refuse typed
    // names of missing files.
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT;
    if (!GetOpenFileNameA(&dialog))
    {
        // Cancelled (0) or failed, as when the chosen names do not fit the buffer: nothing is added.
        const DWORD error = CommDlgExtendedError();
        if (error != 0)
            LogPrint(GlobalLog, "ERROR: the file dialog failed: 0x%lX\n", error);
        return 0;
    }
    // Each path goes through AddFile, so chosen ".m3u" files are replaced by their entries.
    for (const std::string& path : SplitOpenFileNames(files, dialog.nFileOffset))
        AddFile(path);
    return 1;
}

LRESULT CPlaylistDlg::OnRemove(const WindowMessage&)
{
    if (m_List.Send(LVM_GETSELECTEDCOUNT) == 0)
        return 1;
    // The count is read again on every pass because each deletion shrinks the list.
    for (int item = 0; item < static_cast<int>(m_List.Send(LVM_GETITEMCOUNT)); ++item)
    {
        // An LPARAM of -1 is the state mask, asking for every state bit; only LVIS_SELECTED is
        // tested.
        if ((m_List.Send(LVM_GETITEMSTATE, item, static_cast<LPARAM>(-1)) & LVIS_SELECTED) == 0)
            continue;
        m_List.Send(LVM_DELETEITEM, item);
        // Erasing the same index keeps m_Entries in step with the rows. Example: rows 1 and 2 of 5
        // are selected; row 1 goes, old row 2 moves to index 1, and --item makes the next pass
        // test index 1 again and remove it, leaving old rows 0, 3 and 4.
        m_Entries.Erase(static_cast<size_t>(item));
        // The next item has moved into this place.
        --item;
    }
    return 1;
}

LRESULT CPlaylistDlg::OnOK(const WindowMessage&)
{
    // m_Entries holds the plain paths without the missing marks the rows show; an empty list
    // writes an empty string.
    if (FAILED(RegistryWriteString(HKEY_LOCAL_MACHINE, m_strKey, kPlaylistValue, FormatPlaylistValue(m_Entries),
                                   true)))
    {
        // The editor stays open with the list, to be saved again or dropped.
        LogPrint(GlobalLog, "ERROR: the playlist could not be written to the registry\n");
        ShowRegistryWriteError(m_hWnd);
        return 0;
    }
    LogPrint(GlobalLog, "Playlist saved: %u files\n", static_cast<unsigned>(m_Entries.size()));
    // OK and Cancel both end the dialog with 0.
    EndDialog(0);
    return 0;
}

LRESULT CPlaylistDlg::OnCancel(const WindowMessage&)
{
    EndDialog(0);
    return 0;
}

void CPlaylistDlg::InsertColumn() const
{
    // The text is measured with all its blanks, so the width fits "FileName" plus 98 spaces in the
    // list view's font; the test expects more than 300 pixels.
    std::string text = "FileName" + std::string(kColumnBlanks, ' ');
    const int textWidth = static_cast<int>(m_List.Send(LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text.c_str())));
    LVCOLUMNA column = {};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
    column.fmt = LVCFMT_LEFT;
    // LVCOLUMNA wants a non-const pointer; text lives until the send returns.
    column.pszText = &text[0];
    column.cx = textWidth + kColumnMargin;
    m_List.Send(LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
}

void CPlaylistDlg::AppendEntry(const std::string& path)
{
    const std::string text = FormatPlaylistItem(path);
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    // The row's index is the number of entries so far, so it lands at the end, at the index the
    // path gets in m_Entries below.
    item.iItem = static_cast<int>(m_Entries.size());
    item.pszText = const_cast<char*>(text.c_str());
    m_List.Send(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    // The plain path is kept, not the row text with its mark.
    m_Entries.PushBack(path);
}
