#include "ShaderErrorReport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace
{
// Pieces between the delimiters, empty ones kept, so that piece k is line k of the text.
std::vector<std::string> SplitKeepingEmpty(const std::string& text, const char* delimiters)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find_first_of(delimiters, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

// A decimal number of the message; false when it does not fit (the compiler's text is not ours).
bool ReadPlaceNumber(const std::string& digits, unsigned long& number)
{
    errno = 0;
    number = std::strtoul(digits.c_str(), nullptr, 10);
    return errno == 0;
}

// The digits of the message's place: its last "(line,column):" (the compiler writes it after the
// file name, and the message text may hold parentheses of its own). A scan from the right that
// tries each "(" once and reads the digits after it, so a message line of any length costs a pass
// or two (a regular expression recursed once a character).
bool FindPlace(const std::string& message, std::string& line, std::string& column)
{
    static const char kDigits[] = "0123456789";
    for (size_t end = message.size(); end != 0;)
    {
        const size_t open = message.rfind('(', end - 1);
        if (open == std::string::npos)
            return false;
        end = open;
        const size_t comma = message.find_first_not_of(kDigits, open + 1);
        if (comma == open + 1 || comma == std::string::npos || message[comma] != ',')
            continue;
        const size_t close = message.find_first_not_of(kDigits, comma + 1);
        if (close == comma + 1 || close == std::string::npos || message.compare(close, 2, "):") != 0)
            continue;
        line = message.substr(open + 1, comma - open - 1);
        column = message.substr(comma + 1, close - comma - 1);
        return true;
    }
    return false;
}

std::string WithoutTrailingReturns(std::string line)
{
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}
}  // namespace

std::string AnnotateShaderErrors(const std::string& source, const std::string& messages)
{
    const std::vector<std::string> sourceLines = SplitKeepingEmpty(source, "\n");
    std::string report;
    for (const std::string& message : SplitKeepingEmpty(messages, "\n\r"))
    {
        std::string lineDigits;
        std::string columnDigits;
        if (!FindPlace(message, lineDigits, columnDigits))
            continue;
        unsigned long line = 0;
        unsigned long column = 0;
        if (!ReadPlaceNumber(lineDigits, line) || !ReadPlaceNumber(columnDigits, column))
            continue;
        report += message + "\n";
        // Line 0 and lines past the end have no source to show.
        if (line == 0 || line > sourceLines.size())
            continue;
        const std::string shown = WithoutTrailingReturns(sourceLines[line - 1]);
        report += shown + "\n";
        // The caret stays within one place past the shown line.
        report += std::string(std::min<unsigned long>(column, shown.size() + 1), ' ') + "^\n";
    }
    return report;
}
