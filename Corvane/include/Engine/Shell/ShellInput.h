// The screensaver's input state: the hot keys in registration order, whether input may end the run
// yet (from the first drawn frame on), and the first mouse position of the run, from which any
// other position counts as a move.
//   input.AddHotKey('M', WM_KEYDOWN, "M", "- Mute", onPress, 'M');
//   if (input.PressHotKey(wParam, message)) return true;
#pragma once

#include "Engine/Shell/HotKey.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CShellInput
{
public:
    void AddHotKey(uint32_t virtualKey, uint32_t message, const std::string& label, const std::string& help,
                   const CHotKey::Callback& callback, uintptr_t argument);
    const std::vector<CHotKey>& GetHotKeys() const { return m_HotKeys; }
    // The first hot key of the key and message that handles it; none while a Control key is held.
    bool PressHotKey(WPARAM virtualKey, UINT message) const;

    // Input closes nothing before the first frame is drawn.
    void Arm() { m_bArmed = true; }
    bool IsArmed() const { return m_bArmed; }
    // The first call of the run keeps the position; true for any other position after it.
    bool IsCursorMoved(int32_t x, int32_t y);

private:
    std::vector<CHotKey> m_HotKeys;
    bool m_bArmed = false;
    // The first mouse position of the run; -1 while unset.
    int32_t m_nFirstCursorX = -1;
    int32_t m_nFirstCursorY = -1;
};
