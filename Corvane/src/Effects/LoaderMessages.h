// The complaints of one effect load, in the order they were recorded. Each is a complete text; the
// caller prints them after a heading of its own.
#pragma once

#include <string>
#include <vector>

class CLoaderMessages
{
public:
    // Formats like printf; a longer text than the log takes is cut the same way.
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Clear() { m_Messages.clear(); }
    const std::vector<std::string>& Get() const { return m_Messages; }

private:
    std::vector<std::string> m_Messages;
};
