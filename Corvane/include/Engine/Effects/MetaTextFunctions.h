// The engine's functions for the Lua code of effect texts. They keep their context in
// CMetaTextState, so they serve one expansion at a time. Each catches its own C++ exceptions and
// raises them as Lua errors; a bad argument raises "incorrect argument".
#pragma once

#include <memory>

struct lua_State;
class CLuaEnvironment;

// "print": appends the text of every argument (a string or a number) to the running block's output,
// without separators or a line end.
int MetaTextPrint(lua_State* state);
// "PrintToLog": one log line per argument, naming the effect file and the block.
int PrintToLog(lua_State* state);
// "require": for each name and each module pattern, runs every storage file whose name is the
// pattern with "?" replaced by the name (compared whole and without regard to case). A candidate
// name is searched once per expansion; modules define their functions as globals.
int LoadLuaLibraries(lua_State* state);
// The "__index" of the variable table: the value of the variable named by the key, 0 for a name the
// values lack (which is then recorded as accessed).
int VariableIndex(lua_State* state);

// Registers "PrintToLog", "require" and "print", in this order.
void RegisterMetaTextFunctions(CLuaEnvironment& environment);
// The environment effect texts run in: the variable table "Variable" and the functions above.
std::unique_ptr<CLuaEnvironment> CreateMetaTextEnvironment();
