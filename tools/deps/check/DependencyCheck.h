// One check of a third-party library: a real call whose result shows that the library works.
#pragma once

#include <string>

struct DependencyCheck {
    const char* name;
    bool (*run)(std::string& detail);
};

// The Lua engine the program is linked with (LuaJIT or Lua 5.1).
extern const DependencyCheck LuaCheck;
