// Test support for the tray menu shown by its thread in this process: finds the open popup menu,
// reads its lines and dismisses it, and takes the command the thread posts.
//   CTrayMenuProbe probe;               // a hidden window that receives the command
//   StartTrayMenuThread(probe.Window(), items);
//   ASSERT_TRUE(probe.WaitForMenu());
//   probe.Lines(); probe.Dismiss(); probe.WaitForCommand(command);
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CTrayMenuProbe
{
public:
    struct SLine
    {
        UINT id;
        std::string strText;
        UINT state;
    };

    CTrayMenuProbe()
        : m_hWindow(CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr))
    {
    }
    ~CTrayMenuProbe()
    {
        if (m_hMenuWindow && IsWindow(m_hMenuWindow))
            Dismiss();
        DestroyWindow(m_hWindow);
    }
    CTrayMenuProbe(const CTrayMenuProbe&) = delete;
    CTrayMenuProbe& operator=(const CTrayMenuProbe&) = delete;

    HWND Window() const { return m_hWindow; }

    // Waits up to ten seconds for a visible popup menu of this process.
    bool WaitForMenu()
    {
        for (int waited = 0; waited < 10000 && !m_hMenuWindow; waited += 20)
        {
            EnumWindows(FindMenuWindow, reinterpret_cast<LPARAM>(&m_hMenuWindow));
            if (!m_hMenuWindow)
                Sleep(20);
        }
        return m_hMenuWindow != nullptr;
    }

    // The open menu's lines: id, text and state (MF_ flags) of each, in order.
    std::vector<SLine> Lines() const
    {
        std::vector<SLine> lines;
        const HMENU menu = reinterpret_cast<HMENU>(SendMessageA(m_hMenuWindow, MN_GETHMENU, 0, 0));
        const int count = menu ? GetMenuItemCount(menu) : 0;
        for (int position = 0; position < count; ++position)
        {
            char text[128] = {};
            GetMenuStringA(menu, position, text, sizeof(text), MF_BYPOSITION);
            lines.push_back({GetMenuItemID(menu, position), text, GetMenuState(menu, position, MF_BYPOSITION)});
        }
        return lines;
    }

    // Escape closes the menu without a choice.
    void Dismiss()
    {
        PostMessageA(m_hMenuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
        m_hMenuWindow = nullptr;
    }

    // Waits up to ten seconds for the WM_COMMAND the menu's thread posts to the window.
    bool WaitForCommand(WORD& command) const
    {
        for (int waited = 0; waited < 10000; waited += 20)
        {
            MSG message;
            if (PeekMessageA(&message, m_hWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            {
                command = LOWORD(message.wParam);
                return true;
            }
            Sleep(20);
        }
        return false;
    }

private:
    static BOOL CALLBACK FindMenuWindow(HWND window, LPARAM context)
    {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        char className[16] = {};
        GetClassNameA(window, className, sizeof(className));
        if (process != GetCurrentProcessId() || lstrcmpA(className, "#32768") != 0 || !IsWindowVisible(window))
            return TRUE;
        *reinterpret_cast<HWND*>(context) = window;
        return FALSE;
    }

    HWND m_hWindow;
    HWND m_hMenuWindow = nullptr;
};
