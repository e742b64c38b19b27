// The pattern functions of the string library (find, match, gmatch, gsub) as effect texts get them:
// the same answers as Lua's own, matched by CLuaPatternMatcher on the running chunk's budget of
// pattern steps (LuaStateLimits), so that no search holds the loading inside one library call.
// Plain searches ("find" with its fourth argument, or a pattern without special characters) are
// counted too: comparing a long string at every place of a longer one costs their product. So is
// what gsub writes: its replacement text is read at every match and every byte it writes counts.
//
//   lua_State* state = OpenLimitedLuaState();
//   ... luaopen_string ...
//   BoundPatternFunctions(state);
#pragma once

struct lua_State;

// Replaces the pattern functions of the string table the global "string" holds (which is also what
// strings' methods reach).
void BoundPatternFunctions(lua_State* state);
