// The playlist editor (dialog 162): the music files that the renderer plays instead of its own
// music when "Play my music" is on. It shows the stored list, adds files (the entries of ".m3u"
// lists in their place) and removes the selected ones; its OK writes the list to the product's
// "PlayList" value at once, Cancel writes nothing.
#pragma once

#include "Dialog.h"
#include "Engine/Utils/FileList.h"
#include "MessageMap.h"

#include <string>

class CPlaylistDlg : public CDialogImpl
{
public:
    // The list belongs to the product of that settings key (under HKEY_LOCAL_MACHINE).
    explicit CPlaylistDlg(std::string productKey);

    bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

    // Appends the file, or the existing entries of the list file it names; true.
    bool AddFile(const std::string& path);

private:
    LRESULT OnInitDialog(const WindowMessage& message);
    LRESULT OnAdd(const WindowMessage& message);
    LRESULT OnRemove(const WindowMessage& message);
    LRESULT OnOK(const WindowMessage& message);
    LRESULT OnCancel(const WindowMessage& message);

    void InsertColumn() const;
    void AppendEntry(const std::string& path);

    std::string m_strKey;
    CWindow m_List;
    // Entry i is item i of the list view.
    StringVector m_Entries;
};
