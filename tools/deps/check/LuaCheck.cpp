// Runs a Lua chunk through the engine the program links; with LuaJIT it also checks that the
// program exports the C API.
#include "DependencyCheck.h"

#include <windows.h>

#include <lua.hpp>

namespace {

bool LuaRunsChunk(std::string& detail)
{
    lua_State* const state = luaL_newstate();
    if (!state) {
        detail = "no state";
        return false;
    }
    luaL_openlibs(state);
    const int status = luaL_loadstring(state, "return string.format('%d', 6 * 7)") ||
                       lua_pcall(state, 0, 1, 0);
    const char* const result = lua_tostring(state, -1);
    detail = std::string(LUA_RELEASE) + ": " + (result ? result : "(nothing)");
    const bool ok = status == 0 && result && std::string(result) == "42";
    lua_close(state);
#ifdef LUAJIT_VERSION
    const bool exported = GetProcAddress(GetModuleHandleW(nullptr), "luaL_newstate") != nullptr;
    detail += exported ? ", C API exported" : ", C API NOT exported";
    return ok && exported;
#else
    return ok;
#endif
}

} // namespace

const DependencyCheck LuaCheck = {"Lua", LuaRunsChunk};
