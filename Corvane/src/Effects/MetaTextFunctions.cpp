/*
 * Supplies the Lua functions that meta text blocks call while they expand. print adds its
 * arguments to the current expansion output, and PrintToLog writes them to the log tagged with the
 * effect name and block index. require runs the storage files that match the module patterns, and
 * reads of the Variable table return ReadVariable's value. All of them share the one
 * CMetaTextState instance, and each exported function runs its body through LuaGuarded.
 * CreateMetaTextEnvironment builds an environment that has the Variable table and the three named
 * functions registered.
 */
#include "Engine/Effects/MetaTextFunctions.h"

#include "Engine/Effects/LuaEnvironment.h"
#include "Engine/Effects/MetaTextState.h"
#include "Engine/Storage/Storage.h"
#include "Engine/Utils/Log.h"
#include "LuaGuard.h"
#include "StorageText.h"

extern "C" {
#include <lauxlib.h>
}

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Raised by print past the output bound; the block fails with this text as its error.
class CLuaOutputError : public std::runtime_error
{
public:
    // The limit is shown in whole MiB by integer division, so any part of a MiB left over is
    // dropped from the message.
    CLuaOutputError()
        : std::runtime_error("the blocks may print at most " +
                             std::to_string(CMetaTextState::kMaxOutputBytes / (1024 * 1024)) + " MiB")
    {
    }
};

// The text of argument i; a value that is neither a string nor a number is refused.
std::string ArgumentText(lua_State* state, int index)
{
    // lua_isstring is also true for numbers, so a number argument is accepted and lua_tolstring
    // gives its text form; taking the length keeps any embedded zero bytes.
    if (!lua_isstring(state, index))
        throw CLuaArgumentError();
    size_t length = 0;
    const char* const text = lua_tolstring(state, index, &length);
    return std::string(text, length);
}

// A storage pattern that matches exactly this name: every character that means something in a
// regular expression is escaped, so a module name is never read as a pattern.
std::string LiteralNamePattern(const std::string& name)
{
    // The '\0' test is needed because strchr also finds the terminator, which would otherwise put
    // a backslash before every zero byte.
    static const char kSpecial[] = "^$\\.*+?()[]{}|";
    std::string pattern;
    pattern.reserve(name.size() * 2);
    for (const char c : name)
    {
        if (c != '\0' && std::strchr(kSpecial, c))
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// Every '?' becomes the whole module name, so the pattern "lib/?.lua" with the name "fx" gives
// "lib/fx.lua"; a pattern with no '?' comes back unchanged.
std::string ReplaceQuestionMarks(const std::string& pattern, const std::string& name)
{
    std::string result;
    for (const char c : pattern)
    {
        if (c == '?')
            result += name;
        else
            result += c;
    }
    return result;
}

// A file that cannot be read is skipped without a message; if it fails to load or to run, one log
// line names the file, and the stack is always cut back to its height on entry.
void RunModule(lua_State* state, Storage::IStorage& storage, const std::string& name)
{
    std::string text;
    if (!ReadStorageText(storage, name, text))
        return;
    // What a module returns is dropped.
    const int top = lua_gettop(state);
    // Modules are text, like the blocks: a precompiled chunk is refused.
    const char* const chunk = text.c_str();
    // strlen stops at the first zero byte, so any text after an embedded zero is never loaded; the
    // "t" mode only accepts text chunks.
    if (luaL_loadbufferx(state, chunk, std::strlen(chunk), chunk, "t") != 0 || lua_pcall(state, 0, LUA_MULTRET, 0) != 0)
        LogPrint(GlobalLog, "Error LoadLuaLibraries in file '%s' = %i \n", name.c_str(), 1);
    lua_settop(state, top);
}

void RequireModule(lua_State* state, const std::string& moduleName)
{
    CMetaTextState* const context = CMetaTextState::GetInstance();
    // A module may require others while it runs: the patterns are not changed meanwhile.
    const std::vector<std::string> patterns = context->GetModulePatterns();
    for (const std::string& pattern : patterns)
    {
        const std::string candidate = ReplaceQuestionMarks(pattern, moduleName);
        // A candidate that MarkModuleRequired refuses is skipped, and so is every candidate when
        // there is no module storage.
        if (!context->MarkModuleRequired(candidate))
            continue;
        Storage::IStorage* const storage = context->GetModuleStorage();
        if (!storage)
            continue;
        std::vector<std::string> names;
        // The candidate is escaped before the search, so each storage file whose name matches it
        // literally is run, in the order FindFiles returns them.
        storage->FindFiles(LiteralNamePattern(candidate).c_str(), &names);
        for (const std::string& name : names)
            RunModule(state, *storage, name);
    }
}

// Arguments are appended with no separator and no newline; arguments before the one that passes
// the bound stay in the output.
int PrintBody(lua_State* state)
{
    CMetaTextState* const context = CMetaTextState::GetInstance();
    const int count = lua_gettop(state);
    for (int i = 1; i <= count; ++i)
    {
        const std::string text = ArgumentText(state, i);
        if (!context->AppendOutput(text.data(), text.size()))
            throw CLuaOutputError();
    }
    return 0;
}

// Each argument gets its own log line, prefixed with the effect name and the index of the current
// block.
int PrintToLogBody(lua_State* state)
{
    const CMetaTextState* const context = CMetaTextState::GetInstance();
    const int count = lua_gettop(state);
    for (int i = 1; i <= count; ++i)
    {
        const std::string text = ArgumentText(state, i);
        LogPrint(GlobalLog, "%s(%i) ", context->GetName().c_str(), static_cast<int>(context->GetBlockIndex()));
        LogPrint(GlobalLog, "- %s \n", text.c_str());
    }
    return 0;
}

int LoadLuaLibrariesBody(lua_State* state)
{
    const int count = lua_gettop(state);
    for (int i = 1; i <= count; ++i)
        RequireModule(state, ArgumentText(state, i));
    return 0;
}

// Used as the Variable table's lookup: the key is on top of the stack, and its int32 value comes
// back as a Lua number, 0 for a name that has no value.
int VariableIndexBody(lua_State* state)
{
    size_t length = 0;
    const char* const key = lua_tolstring(state, -1, &length);
    if (!key)
        return 1;
    lua_pushnumber(state, CMetaTextState::GetInstance()->ReadVariable(std::string(key, length)));
    return 1;
}
}  // namespace

int MetaTextPrint(lua_State* state)
{
    return LuaGuarded<PrintBody>(state);
}

int PrintToLog(lua_State* state)
{
    return LuaGuarded<PrintToLogBody>(state);
}

int LoadLuaLibraries(lua_State* state)
{
    return LuaGuarded<LoadLuaLibrariesBody>(state);
}

int VariableIndex(lua_State* state)
{
    return LuaGuarded<VariableIndexBody>(state);
}

// Registered under the names print and require, so block code that calls those names reaches these
// functions.
void RegisterMetaTextFunctions(CLuaEnvironment& environment)
{
    environment.RegisterFunction(&PrintToLog, "PrintToLog");
    environment.RegisterFunction(&LoadLuaLibraries, "require");
    environment.RegisterFunction(&MetaTextPrint, "print");
}

// The caller owns the environment that is returned; the fixture in the test keeps it for the
// length of one test.
std::unique_ptr<CLuaEnvironment> CreateMetaTextEnvironment()
{
    auto environment = std::make_unique<CLuaEnvironment>();
    environment->SetVariableTable("Variable", &VariableIndex);
    RegisterMetaTextFunctions(*environment);
    return environment;
}
