// What the global log received since the object was made, for tests that check log lines: the one
// way tests read the log.
//   const CLogCapture log;
//   Load("Missing.txt");
//   EXPECT_TRUE(log.Contains("FAILED to find")) << log.Text();
#pragma once

#include "Engine/Utils/Log.h"

#include <regex>
#include <string>

class CLogCapture
{
public:
    CLogCapture() : m_uStart(GlobalLog.GetText().size()) {}

    // The text written since construction, time stamps included.
    std::string Text() const { return GlobalLog.GetText().substr(m_uStart); }
    // The text written since construction without the time stamps that begin its lines.
    std::string UnstampedText() const
    {
        static const std::regex stamp("[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{4} - ");
        return std::regex_replace(Text(), stamp, "");
    }
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }
    size_t Count(const std::string& text) const
    {
        const std::string all = Text();
        size_t count = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
            ++count;
        return count;
    }

private:
    size_t m_uStart;
};
