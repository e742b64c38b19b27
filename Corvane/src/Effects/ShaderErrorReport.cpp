#include "ShaderErrorReport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <regex>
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

std::string WithoutTrailingReturns(std::string line)
{
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}
}  // namespace

std::string AnnotateShaderErrors(const std::string& source, const std::string& messages)
{
    static const std::regex place(R"(.*\((\d+),(\d+)\):.*)");
    const std::vector<std::string> sourceLines = SplitKeepingEmpty(source, "\n");
    std::string report;
    for (const std::string& message : SplitKeepingEmpty(messages, "\n\r"))
    {
        std::smatch match;
        if (!std::regex_match(message, match, place))
            continue;
        unsigned long line = 0;
        unsigned long column = 0;
        if (!ReadPlaceNumber(match[1].str(), line) || !ReadPlaceNumber(match[2].str(), column))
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
