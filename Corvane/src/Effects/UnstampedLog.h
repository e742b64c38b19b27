// The effect tests compare log text as written, without the time stamps that start its lines.
#pragma once

#include "LogCapture.h"

#include <regex>
#include <string>

inline std::string Unstamped(const std::string& text)
{
    static const std::regex stamp("[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{4} - ");
    return std::regex_replace(text, stamp, "");
}

inline std::string UnstampedLog(const CLogCapture& log)
{
    return Unstamped(log.Text());
}
