// The music player's queue of commands: each request of the player becomes a sequence of command
// codes, worked off once a frame. A command posted as interrupting drops the ordinary commands
// queued before it (up to an earlier interrupting one), so a new request takes over at once.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>

class CMusicCommandQueue
{
public:
    // Appends the command; an interrupting one first drops the ordinary commands at the front.
    void Post(int32_t code, bool interrupt);
    // The first command's code, taken off the queue; 0 from an empty queue.
    int32_t Pop();
    bool HasCommands() const { return !m_Commands.empty(); }
    // The command at the front interrupts.
    bool IsInterruptPending() const { return m_bInterruptPending; }

    // (code, interrupting) in queue order.
    const std::deque<std::pair<int32_t, bool>>& GetCommands() const { return m_Commands; }

private:
    std::deque<std::pair<int32_t, bool>> m_Commands;
    bool m_bInterruptPending = false;
};
