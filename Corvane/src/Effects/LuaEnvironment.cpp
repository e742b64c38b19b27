#include "Engine/Effects/LuaEnvironment.h"

#include "Engine/Effects/LuaGlobals.h"
#include "Engine/Utils/Log.h"
#include "LuaPatternFunctions.h"
#include "LuaStateLimits.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <array>

namespace
{
constexpr char kVariableIndexName[] = "__variable_index";

// The parts of the os library that only read the clock and the calendar: effect texts are data,
// and os.execute, os.remove, os.rename, os.exit, os.getenv and os.tmpname must not be theirs.
constexpr std::array<const char*, 3> kOsFunctions = {"clock", "time", "date"};

// Base functions that read files from disk: data reach modules only through "require".
constexpr std::array<const char*, 2> kFileLoaders = {"dofile", "loadfile"};
// Base functions that load chunks: kept, but for text only. A precompiled chunk is not checked by
// LuaJIT, and a corrupted one crashes the program.
constexpr std::array<const char*, 2> kChunkLoaders = {"load", "loadstring"};

void OpenLibrary(lua_State* state, lua_CFunction open, const char* name)
{
    lua_pushcfunction(state, open);
    lua_pushstring(state, name);
    lua_call(state, 1, 0);
}

// Replaces the global "os" by a table holding only the clock and calendar functions.
void LimitOsLibrary(lua_State* state)
{
    OpenLibrary(state, luaopen_os, LUA_OSLIBNAME);
    LuaGetGlobal(state, LUA_OSLIBNAME);
    lua_createtable(state, 0, static_cast<int>(kOsFunctions.size()));
    for (const char* function : kOsFunctions)
    {
        lua_getfield(state, -2, function);
        lua_setfield(state, -2, function);
    }
    LuaSetGlobal(state, LUA_OSLIBNAME);
    lua_pop(state, 1);
}

// load and loadstring with the mode fixed to text: (chunk, chunk name) go to the base library's
// load (the closure's upvalue) with the mode "t"; a mode or an environment given is dropped.
int LoadTextChunk(lua_State* state)
{
    lua_settop(state, 2);
    lua_pushliteral(state, "t");
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, 3, LUA_MULTRET);
    return lua_gettop(state);
}

// No file loaders, chunk loaders for text only, and no string.dump (which makes precompiled chunks).
void LimitChunkLoading(lua_State* state)
{
    for (const char* name : kFileLoaders)
    {
        lua_pushnil(state);
        LuaSetGlobal(state, name);
    }
    LuaGetGlobal(state, "load");
    for (const char* name : kChunkLoaders)
    {
        lua_pushvalue(state, -1);
        lua_pushcclosure(state, &LoadTextChunk, 1);
        LuaSetGlobal(state, name);
    }
    lua_pop(state, 1);
    LuaGetGlobal(state, LUA_STRLIBNAME);
    lua_pushnil(state);
    lua_setfield(state, -2, "dump");
    lua_pop(state, 1);
}

lua_State* OpenState()
{
    lua_State* const state = OpenLimitedLuaState();
    if (!state)
    {
        LogPrint(GlobalLog, "Error: can't open a Lua state\n");
        return nullptr;
    }
    OpenLibrary(state, luaopen_base, "");
    OpenLibrary(state, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(state, luaopen_math, LUA_MATHLIBNAME);
    OpenLibrary(state, luaopen_string, LUA_STRLIBNAME);
    LimitOsLibrary(state);
    LimitChunkLoading(state);
    BoundPatternFunctions(state);
    return state;
}
}  // namespace

void CLuaEnvironment::SStateCloser::operator()(lua_State* state) const
{
    CloseLimitedLuaState(state);
}

CLuaEnvironment::CLuaEnvironment() : m_pState(OpenState())
{
}

CLuaEnvironment::~CLuaEnvironment() = default;

void CLuaEnvironment::SetVariableTable(const std::string& name, LuaCFunction index)
{
    m_strVariableTableName = name;
    m_pVariableIndex = index;
    CreateVariableTable();
}

void CLuaEnvironment::CreateVariableTable()
{
    lua_State* const state = m_pState.get();
    if (!state || m_strVariableTableName.empty() || !m_pVariableIndex)
        return;
    // The table stays empty, so every read of a field reaches the index function.
    lua_newtable(state);
    LuaSetGlobal(state, m_strVariableTableName.c_str());
    lua_pushcfunction(state, m_pVariableIndex);
    LuaSetGlobal(state, kVariableIndexName);
    LuaGetGlobal(state, m_strVariableTableName.c_str());
    lua_newtable(state);
    LuaGetGlobal(state, kVariableIndexName);
    lua_setfield(state, -2, "__index");
    lua_setmetatable(state, -2);
    lua_pop(state, 1);
}

void CLuaEnvironment::RegisterFunction(LuaCFunction function, const std::string& name)
{
    m_Functions.emplace_back(function, name);
    if (!m_pState)
        return;
    lua_pushcfunction(m_pState.get(), function);
    LuaSetGlobal(m_pState.get(), name.c_str());
}

void CLuaEnvironment::Reset()
{
    m_pState.reset(OpenState());
    CreateVariableTable();
    RegisterFunctions();
}

void CLuaEnvironment::RegisterFunctions()
{
    lua_State* const state = m_pState.get();
    if (!state)
        return;
    for (const auto& [function, name] : m_Functions)
    {
        lua_pushcfunction(state, function);
        LuaSetGlobal(state, name.c_str());
    }
}
