/*
 * Keeps the shell's hot keys and the first cursor position it was shown. AddHotKey appends a key
 * with its label, help and callback; PressHotKey hands a key message to the matching keys in the
 * order they were added; IsCursorMoved compares each position with the first one it saw.
 */
#include "Engine/Shell/ShellInput.h"

namespace
{
bool IsControlHeld()
{
    constexpr SHORT kDownBits = static_cast<SHORT>(0xF000);
    return (GetKeyState(VK_LCONTROL) & kDownBits) != 0 || (GetKeyState(VK_RCONTROL) & kDownBits) != 0;
}
}  // namespace

void CShellInput::AddHotKey(uint32_t virtualKey, uint32_t message, const std::string& label, const std::string& help,
                            const CHotKey::Callback& callback, uintptr_t argument)
{
    CHotKey key;
    key.uVirtualKey = virtualKey;
    key.uMessage = message;
    key.OnPress = callback;
    key.strLabel = label;
    key.strHelp = help;
    key.Argument = argument;
    m_HotKeys.push_back(std::move(key));
}

// Nothing fires while either Control key is down. A match whose callback returns false lets a
// later match with the same key and message try.
bool CShellInput::PressHotKey(WPARAM virtualKey, UINT message) const
{
    if (IsControlHeld())
        return false;
    for (const CHotKey& key : m_HotKeys)
    {
        if (key.uVirtualKey == virtualKey && key.uMessage == message && key.OnPress && key.OnPress(key.Argument))
            return true;
    }
    return false;
}

// The first call records its position, so it returns false. Example: (10,20) first gives false,
// then (10,21) gives true.
bool CShellInput::IsCursorMoved(int32_t x, int32_t y)
{
    if (m_nFirstCursorX == -1)
        m_nFirstCursorX = x;
    if (m_nFirstCursorY == -1)
        m_nFirstCursorY = y;
    return x != m_nFirstCursorX || y != m_nFirstCursorY;
}
