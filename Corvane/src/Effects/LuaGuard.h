// The one wrapper of every C function the engine hands to Lua. A C++ exception must never unwind
// through Lua's own frames (an error there would skip Lua's bookkeeping, and on x64 Windows Lua's
// errors are themselves system exceptions): the body's exception is caught in the wrapper's own
// frame and raised again as a Lua error with the exception's text, which the running protected
// call reports. Only std::exception is caught, so that a Lua error passing through a body on its
// way to the protected call is never intercepted.
//
//   environment.RegisterFunction(&LuaGuarded<PrintBody>, "print");
#pragma once

extern "C" {
#include <lua.h>
}

#include <stdexcept>

// Raised by a body for an argument of the wrong kind; Lua code sees the error "incorrect argument".
class CLuaArgumentError : public std::runtime_error
{
public:
    CLuaArgumentError() : std::runtime_error("incorrect argument") {}
};

namespace LuaGuardDetail
{
// Runs the body; on a C++ exception leaves its text on the Lua stack and answers false.
template <int (*Body)(lua_State*)>
bool RunBody(lua_State* state, int& results)
{
    try
    {
        results = Body(state);
        return true;
    }
    catch (const std::exception& error)
    {
        lua_pushstring(state, error.what());
        return false;
    }
}
}  // namespace LuaGuardDetail

// Holds nothing that needs destroying when lua_error leaves it.
template <int (*Body)(lua_State*)>
int LuaGuarded(lua_State* state)
{
    int results = 0;
    if (LuaGuardDetail::RunBody<Body>(state, results))
        return results;
    return lua_error(state);
}
