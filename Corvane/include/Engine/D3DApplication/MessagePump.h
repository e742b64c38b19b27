// The window messages waiting on this thread, taken and dispatched outside the main loop (while a
// device is made or a scene loads). A quit among them belongs to the main loop: it is posted again
// once the queue is empty, with its exit code, so that the loop still ends.
//   if (DispatchWaitingMessages([](const MSG& m) { return m.message == WM_CLOSE; })) ... stopped
#pragma once

#include <windows.h>

#include <functional>

// stop, when given, sees each message first; one it returns true for ends the pump undispatched
// (a quit taken before it is posted again all the same). True when stop ended the pump.
bool DispatchWaitingMessages(const std::function<bool(const MSG&)>& stop = nullptr);
