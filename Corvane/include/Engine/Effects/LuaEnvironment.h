// The Lua state in which effect texts run their "<lua>" blocks, with the program's own C functions
// as globals and, when named, the variable table through which Lua code reads a material's values
// ("Variable.BumpTexCoordIndex"). Reset replaces the state by a fresh one carrying the same
// functions and table, so no global survives from one expansion to the next. The effect library
// owns the one environment of the program.
//
//   CLuaEnvironment environment;
//   environment.SetVariableTable("Variable", &VariableIndex);
//   RegisterMetaTextFunctions(environment);
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct lua_State;
// A C function Lua can call (lua_CFunction).
using LuaCFunction = int (*)(lua_State*);

class CLuaEnvironment
{
public:
    // Opens a state with the base, table, math and string libraries and the clock, time and date
    // of the os library: data cannot run commands, remove files or end the program. Chunks load as
    // text only and never from a file; the state runs under the bounds of LuaStateLimits (memory,
    // instructions, time, pattern steps, no JIT), the string library's pattern functions included.
    CLuaEnvironment();
    ~CLuaEnvironment();
    CLuaEnvironment(const CLuaEnvironment&) = delete;
    CLuaEnvironment& operator=(const CLuaEnvironment&) = delete;

    // Null when Lua could not open a state.
    lua_State* GetState() const { return m_pState.get(); }

    // Stores the name and makes the table in the current state; an empty name makes none. Every
    // read of a field of the table is answered by the index function (its "__index").
    void SetVariableTable(const std::string& name, LuaCFunction index);
    // Keeps the function for every later state and sets it as a global of this one. The function
    // must not let a C++ exception leave it (see LuaGuard in the effects code).
    void RegisterFunction(LuaCFunction function, const std::string& name);
    // Closes the state and opens a new one with the variable table and every registered function.
    void Reset();
    // Sets every registered function again as a global of the current state.
    void RegisterFunctions();

private:
    struct SStateCloser
    {
        void operator()(lua_State* state) const;
    };

    void CreateVariableTable();

    std::unique_ptr<lua_State, SStateCloser> m_pState;
    std::vector<std::pair<LuaCFunction, std::string>> m_Functions;
    std::string m_strVariableTableName;
    LuaCFunction m_pVariableIndex = nullptr;
};
