// How long one call took, for the tables of hostile input whose every case must be answered in
// bounded time. The bound is there to catch a reader that recurses, rescans or never returns (that
// takes minutes, or forever); it is not a speed figure, so it leaves room for a loaded test machine.
//   EXPECT_LT(SecondsTaken([&] { storage.FindFiles(pattern, &names); }), kHostileInputSeconds) << what;
#pragma once

#include <chrono>

inline constexpr double kHostileInputSeconds = 10.0;

template <typename Call>
double SecondsTaken(Call&& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
