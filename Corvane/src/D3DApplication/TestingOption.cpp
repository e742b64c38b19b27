/*
 * Finds "/TESTINGMODE=a,b,c" in a command line and reads its three counts. It returns a default
 * option with bFound false when the option is absent or any count is out of range.
 */
#include "TestingOption.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <regex>

namespace
{
bool ReadNumber(const std::string& digits, uint32_t& value)
{
    // errno is cleared first because strtoull only sets it on overflow, and a stale ERANGE would
    // reject a good number.
    errno = 0;
    const unsigned long long number = strtoull(digits.c_str(), nullptr, 10);
    // The regex admits only digits, so no sign reaches strtoull. The INT32_MAX cap refuses, for
    // example, 2147483648, even though it fits in a uint32_t.
    if (errno == ERANGE || number > static_cast<unsigned long long>(INT32_MAX))
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}
}  // namespace

TestingOption ParseTestingOption(const std::string& commandLine)
{
    static const std::regex pattern("/TESTINGMODE=(\\d+),(\\d+),(\\d+)");
    std::smatch match;
    TestingOption option;
    if (!std::regex_search(commandLine, match, pattern))
        return option;
    // One rejected number discards the whole option, so a partly read option never reaches the
    // session.
    if (!ReadNumber(match[1].str(), option.nShots) || !ReadNumber(match[2].str(), option.nFirstDelay) ||
        !ReadNumber(match[3].str(), option.nInterval))
        return TestingOption();
    option.bFound = true;
    return option;
}
