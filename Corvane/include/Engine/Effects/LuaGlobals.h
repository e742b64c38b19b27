// The script engine's global table by name. The Lua library itself is linked by the program (the
// renderer and the settings program use different Lua builds with the same C interface).
#pragma once

struct lua_State;

// Pushes the value of the global.
void LuaGetGlobal(lua_State* state, const char* name);
// Pops the top of the stack into the global.
void LuaSetGlobal(lua_State* state, const char* name);
