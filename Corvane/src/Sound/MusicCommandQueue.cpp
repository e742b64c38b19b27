/*
 * Queues player command codes with an interrupt flag: posting an interrupting code drops the plain
 * codes ahead of the first interrupting entry, and Pop flags an interrupt once one reaches the
 * front.
 */
#include "Engine/Sound/MusicCommandQueue.h"

void CMusicCommandQueue::Post(int32_t code, bool interrupt)
{
    m_Commands.emplace_back(code, interrupt);
    if (!interrupt)
        return;
    while (!m_Commands.front().second)
        m_Commands.pop_front();
    m_bInterruptPending = true;
}

int32_t CMusicCommandQueue::Pop()
{
    if (m_Commands.empty())
        return 0;
    const int32_t code = m_Commands.front().first;
    m_Commands.pop_front();
    m_bInterruptPending = !m_Commands.empty() && m_Commands.front().second;
    return code;
}
