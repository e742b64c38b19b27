// The pump outside the main loop: what it dispatches, where a stop ends it, and the quit it keeps
// for the main loop.
#include "Engine/D3DApplication/MessagePump.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Every message left on the thread's queue, with its wParam, in the order they come out (a quit
// comes out whatever the filter, so the queue is read whole).
std::vector<std::pair<UINT, WPARAM>> TakeAllMessages()
{
    std::vector<std::pair<UINT, WPARAM>> left;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        left.emplace_back(message.message, message.wParam);
    return left;
}
}  // namespace

TEST(MessagePump, QuitTakenOnTheWayIsPostedAgainWithItsCode)
{
    constexpr UINT kWaiting = WM_USER + 21;
    constexpr UINT kStop = WM_USER + 22;
    constexpr UINT kAfterStop = WM_USER + 23;
    for (const bool withStop : {false, true})
    {
        SCOPED_TRACE(withStop);
        ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), kWaiting, 0, 0));
        PostQuitMessage(5);
        ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), kStop, 0, 0));
        ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), kAfterStop, 0, 0));
        const auto stop = [withStop](const MSG& message) { return withStop && message.message == kStop; };
        EXPECT_EQ(withStop, DispatchWaitingMessages(stop));

        // The stopping message is taken, not dispatched; a stop leaves the rest waiting.
        std::vector<std::pair<UINT, WPARAM>> expected;
        if (withStop)
            expected.emplace_back(kAfterStop, 0);
        expected.emplace_back(WM_QUIT, 5);
        EXPECT_EQ(expected, TakeAllMessages());
    }
}
