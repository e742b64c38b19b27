/*
 * Expands a text in which code between an open tag and a close tag runs as Lua and is replaced by
 * what it prints. SetText and SetTags store the input and mark the result stale. Parse cuts the
 * text into literal pieces and blocks, and m_Order records their sequence as indexes into the two
 * lists. Update rebuilds the environment's Lua state, then runs each block while the shared
 * CMetaTextState knows which block is running, and joins the pieces into the result. Update
 * answers the variable names that CMetaTextState recorded as accessed.
 */
#include "Engine/Effects/LuaMetaText.h"

#include "Engine/Effects/LuaEnvironment.h"
#include "Engine/Utils/Log.h"
#include "LuaStateLimits.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstring>

namespace
{
// Block output reaches shader code and XML read on Windows: every lone line feed gets its carriage
// return (a carriage return already in place and a lone carriage return stay).
std::string WithCarriageReturns(const std::string& text)
{
    std::string result;
    // This reserves room for one added carriage return per 16 bytes, so that most texts need no
    // regrowth; the string still grows if more returns are needed.
    result.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i)
    {
        // For example, "a\nb\r\nc" becomes "a\r\nb\r\nc": the second feed already follows a
        // return.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            result += '\r';
        result += text[i];
    }
    return result;
}

void LogBlockError(lua_State* state, const std::string& code)
{
    const char* const message = lua_tostring(state, -1);
    LogPrint(GlobalLog, "Error CLuaMetaText::Update in block:\n");
    GlobalLog.Write(code);
    GlobalLog.Write("\n");
    // A failure at the memory cap carries only Lua's own message, so the limit is added; a
    // kMaxLuaMemoryBytes of 64 MiB prints as 64.
    if (HitLuaMemoryCap(state))
        LogPrint(GlobalLog, "Error message: %s: the block may use at most %u MiB\n", message ? message : "",
                 unsigned(kMaxLuaMemoryBytes / (1024 * 1024)));
    else
        LogPrint(GlobalLog, "Error message: %s\n", message ? message : "(error object is not a string)");
}

// Loads the code as text and runs it under a whole instruction budget; false (logged) when either
// fails. What a failed block left behind is collected before the next one runs.
bool RunBlock(lua_State* state, const std::string& code)
{
    RestartLuaInstructionBudget(state);
    const char* const chunk = code.c_str();
    // The code doubles as the chunk name, so errors read [string "code"]:1:. The mode "t" refuses
    // precompiled chunks.
    const bool succeeded = luaL_loadbufferx(state, chunk, std::strlen(chunk), chunk, "t") == 0 &&
                           lua_pcall(state, 0, LUA_MULTRET, 0) == 0;
    if (!succeeded)
    {
        LogBlockError(state, code);
        lua_gc(state, LUA_GCCOLLECT, 0);
    }
    // Drops the error message or any values the chunk returned, so each block starts on an empty
    // stack.
    lua_settop(state, 0);
    return succeeded;
}
}  // namespace

void CLuaMetaText::SetText(const char* text, int length)
{
    // A null text or a length of zero or less leaves an empty text.
    m_strText.assign(text && length > 0 ? text : "", text && length > 0 ? static_cast<size_t>(length) : 0);
    m_bUpdated = false;
}

void CLuaMetaText::Parse()
{
    m_Literals.clear();
    m_Blocks.clear();
    m_Order.clear();
    size_t position = 0;
    // With no open tag the loop is skipped and the whole text becomes one literal; an empty tag
    // would match at every position.
    while (!m_strOpenTag.empty())
    {
        const size_t open = m_strText.find(m_strOpenTag, position);
        if (open == std::string::npos)
            break;
        const size_t codeStart = open + m_strOpenTag.size();
        // Blocks do not nest: the first close tag after the open tag ends the block, so an open
        // tag inside the code stays code. Without a close tag, the rest of the text, open tag
        // included, is literal.
        const size_t close = m_strText.find(m_strCloseTag, codeStart);
        if (close == std::string::npos)
            break;
        AddLiteral(m_strText.substr(position, open - position));
        m_Blocks.push_back({m_strText.substr(codeStart, close - codeStart), std::string()});
        m_Order.push_back({true, static_cast<int32_t>(m_Blocks.size() - 1)});
        position = close + m_strCloseTag.size();
    }
    AddLiteral(m_strText.substr(position));
}

void CLuaMetaText::AddLiteral(std::string literal)
{
    // Empty literals, such as the one between two adjacent blocks, get no entry in m_Order.
    if (literal.empty())
        return;
    m_Literals.push_back(std::move(literal));
    m_Order.push_back({false, static_cast<int32_t>(m_Literals.size() - 1)});
}

const std::set<std::string>& CLuaMetaText::Update(const MetaVariableMap* variables)
{
    CMetaTextState* const context = CMetaTextState::GetInstance();
    // The state is rebuilt only when there are blocks, so a text without blocks leaves the state
    // and its globals untouched.
    if (HasBlocks() && m_pEnvironment)
        m_pEnvironment->Reset();
    context->BeginUpdate(variables);
    RunBlocks();
    BuildResult();
    m_bUpdated = true;
    return context->GetAccessedVariables();
}

void CLuaMetaText::RunBlocks()
{
    CMetaTextState* const context = CMetaTextState::GetInstance();
    lua_State* const state = m_pEnvironment ? m_pEnvironment->GetState() : nullptr;
    if (HasBlocks() && !state)
        LogPrint(GlobalLog, "Error CLuaMetaText::Update: no Lua state to run the blocks in\n");
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        context->BeginBlock(static_cast<int32_t>(i));
        if (state)
            RunBlock(state, m_Blocks[i].strCode);
        // The output is taken even when the block failed, so text printed before the error stays
        // in the result.
        m_Blocks[i].strOutput = WithCarriageReturns(context->GetOutput());
    }
}

void CLuaMetaText::BuildResult()
{
    m_strResult.clear();
    for (const TPiece& piece : m_Order)
        m_strResult += piece.bIsBlock ? m_Blocks[piece.iIndex].strOutput : m_Literals[piece.iIndex];
}

void CLuaMetaText::ClearResult()
{
    m_strResult.clear();
    m_bUpdated = false;
}

void CLuaMetaText::SetTags(const std::pair<std::string, std::string>& tags)
{
    m_strOpenTag = tags.first;
    m_strCloseTag = tags.second;
    m_bUpdated = false;
}
