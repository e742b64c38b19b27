// One hot key of the running screensaver: the key and the message that trigger it, what it does,
// and the label and help text that the loading screen and the on-screen help show for it. The
// application keeps them in registration order; the key dispatch walks that list:
//   if (key.uVirtualKey == wParam && key.uMessage == message && key.OnPress(key.Argument)) ...
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct CHotKey
{
    // True when the key was handled; the argument is the key's own entry.
    using Callback = std::function<bool(uintptr_t)>;

    uint32_t uVirtualKey = 0;
    uint32_t uMessage = 0;
    Callback OnPress;
    // Either empty keeps the key out of both helps; it still works.
    std::string strLabel;
    std::string strHelp;
    uintptr_t Argument = 0;

    bool IsShownInHelp() const { return !strLabel.empty() && !strHelp.empty(); }
};
