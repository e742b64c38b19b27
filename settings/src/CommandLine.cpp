#include "CommandLine.h"

#include <cctype>

namespace
{
const char* SkipProgramName(const char* at)
{
    if (*at == '"')
    {
        ++at;
        while (*at && *at != '"')
            ++at;
        return *at ? at + 1 : at;
    }
    while (*at && *at != ' ')
        ++at;
    return *at ? at + 1 : at;
}

bool IsDigit(char c)
{
    return isdigit(static_cast<unsigned char>(c)) != 0;
}

// The number that the first digit after the letter starts; 0 when no digit follows. A number too
// big for 32 bits wraps: no window has such a handle, so the owner or parent is then refused.
uint32_t ReadWindowNumber(const char* at)
{
    while (*at && !IsDigit(*at))
        ++at;
    uint32_t number = 0;
    for (; IsDigit(*at); ++at)
        number = number * 10u + uint32_t(*at - '0');
    return number;
}

ScreensaverMode ModeOfLetter(char letter)
{
    switch (tolower(static_cast<unsigned char>(letter)))
    {
    case 'c': return ModeSettings;
    case 'p': return ModePreview;
    case 't': return ModeNone;
    case 'a': return ModeChangePassword;
    default: return ModeRun;
    }
}
}  // namespace

ScreensaverCommand ParseScreensaverCommandLine(const char* commandLine)
{
    ScreensaverCommand command;
    if (commandLine == nullptr)
        return command;
    const char* at = SkipProgramName(commandLine);
    while (*at && *at != '/' && *at != '-')
        ++at;
    if (!*at)
        return command;
    const char letter = at[1];
    command.mode = ModeOfLetter(letter);
    if (command.mode == ModeSettings || command.mode == ModePreview || command.mode == ModeChangePassword)
        command.window = ReadWindowNumber(at + 2);
    return command;
}
