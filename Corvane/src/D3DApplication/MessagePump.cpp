/*
 * Drains the thread's queue, dispatching each message until the optional stop predicate claims
 * one. A WM_QUIT met on the way is held and reposted at the end.
 */
#include "Engine/D3DApplication/MessagePump.h"

#include <optional>

bool DispatchWaitingMessages(const std::function<bool(const MSG&)>& stop)
{
    std::optional<WPARAM> quitCode;
    bool stopped = false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        if (message.message == WM_QUIT)
        {
            quitCode = message.wParam;
            continue;
        }
        if (stop && stop(message))
        {
            stopped = true;
            // The claimed message is left undispatched, and the rest stay queued.
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (quitCode)
        PostQuitMessage(static_cast<int>(*quitCode));
    return stopped;
}
