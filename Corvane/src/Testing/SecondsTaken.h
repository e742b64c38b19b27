// How long one call took, for the tables of hostile input whose every case must be answered
// within a second (a reader that recursed or rescanned would take far longer, or never return).
//   EXPECT_LT(SecondsTaken([&] { storage.FindFiles(pattern, &names); }), 1.0) << what;
#pragma once

#include <chrono>

template <typename Call>
double SecondsTaken(Call&& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
