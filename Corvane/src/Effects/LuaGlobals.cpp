/*
 * Reads and writes Lua globals through the pseudo-index LUA_GLOBALSINDEX, as Lua 5.1 and LuaJIT
 * provide it.
 */
#include "Engine/Effects/LuaGlobals.h"

extern "C" {
#include <lua.h>
}

void LuaGetGlobal(lua_State* state, const char* name)
{
    lua_getfield(state, LUA_GLOBALSINDEX, name);
}

void LuaSetGlobal(lua_State* state, const char* name)
{
    lua_setfield(state, LUA_GLOBALSINDEX, name);
}
