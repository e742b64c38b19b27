// The tray menu's lines and the thread that shows them.
#include "Engine/Shell/TrayMenu.h"

#include <memory>

namespace
{
constexpr UINT kGreyed = MF_GRAYED | MF_DISABLED;
// TPM_RETURNCMD with TPM_NONOTIFY and TPM_RIGHTALIGN: the command comes back, the owner hears nothing.
constexpr UINT kTrackFlags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTALIGN;

struct STrayMenuRequest
{
    HWND hCommandWindow;
    std::vector<STrayMenuItem> Items;
};

UINT StateFlags(bool greyed, bool checked)
{
    return MF_STRING | (greyed ? kGreyed : 0) | (checked ? MF_CHECKED : 0);
}

// Shows the menu at the cursor and posts the choice. The hidden window owns the menu: it must be
// the foreground window for a click elsewhere to close the menu, and the WM_NULL after it lets the
// menu go away at once.
void TrackMenu(HMENU menu, HWND owner, HWND commandWindow)
{
    POINT cursor = {};
    if (!GetCursorPos(&cursor) || !SetForegroundWindow(owner))
        return;
    const BOOL command = TrackPopupMenu(menu, kTrackFlags, cursor.x, cursor.y, 0, owner, nullptr);
    PostMessageA(owner, WM_NULL, 0, 0);
    PostMessageA(commandWindow, WM_COMMAND, LOWORD(command), 0);
}

DWORD WINAPI TrayMenuThread(LPVOID parameter)
{
    const std::unique_ptr<STrayMenuRequest> request(static_cast<STrayMenuRequest*>(parameter));
    const HWND owner = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    if (const HMENU menu = BuildTrayMenu(request->Items))
    {
        TrackMenu(menu, owner, request->hCommandWindow);
        DestroyMenu(menu);
    }
    DestroyWindow(owner);
    return 0;
}
}  // namespace

std::vector<STrayMenuItem> MakeTrayMenuItems(const STrayMenuState& state,
                                             const std::function<std::string(const std::string&)>& translate)
{
    const auto command = [&](WORD id, const char* key, UINT flags) { return STrayMenuItem{id, translate(key), flags}; };
    std::vector<STrayMenuItem> items = {
        command(kTrayCommandStart, "Start", StateFlags(state.bRunning, false)),
        command(kTrayCommandStop, "Stop", StateFlags(!state.bRunning, false)),
        STrayMenuItem(),
        command(kTrayCommandRestart, "Restart", MF_STRING),
        STrayMenuItem(),
    };
    if (state.bSoundsItem)
        items.push_back(command(kTrayCommandSounds, "Enable sounds", StateFlags(false, state.bSoundsOn)));
    if (state.bMusicItem)
        items.push_back(command(kTrayCommandMusic, "Enable music", StateFlags(false, state.bMusicOn)));
    items.push_back(STrayMenuItem());
    items.push_back(command(kTrayCommandSettings, "Settings...", MF_STRING));
    items.push_back(STrayMenuItem());
    items.push_back(command(kTrayCommandRunAtStartup, "Run at Windows startup", StateFlags(false, state.bRunAtStartup)));
    items.push_back(STrayMenuItem());
    items.push_back(command(kTrayCommandExit, "Exit", MF_STRING));
    return items;
}

HMENU BuildTrayMenu(const std::vector<STrayMenuItem>& items)
{
    const HMENU menu = CreatePopupMenu();
    if (!menu)
        return nullptr;
    for (const STrayMenuItem& item : items)
        AppendMenuA(menu, item.flags, item.id, item.id ? item.strText.c_str() : nullptr);
    return menu;
}

// The thread is never waited for: its handle goes at once.
bool StartTrayMenuThread(HWND commandWindow, std::vector<STrayMenuItem> items)
{
    auto request = std::make_unique<STrayMenuRequest>(STrayMenuRequest{commandWindow, std::move(items)});
    const HANDLE thread = CreateThread(nullptr, 0, TrayMenuThread, request.get(), 0, nullptr);
    if (!thread)
        return false;
    request.release();
    CloseHandle(thread);
    return true;
}
