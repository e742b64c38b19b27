#include "LuaStateLimits.h"

#include "LuaPatternBudget.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <luajit.h>
}

#include <chrono>
#include <cstdlib>
#include <memory>

namespace
{
// The hook runs every this many instructions: often enough to stop soon after the budget, rarely
// enough to cost nothing measurable.
constexpr int kHookInterval = 1000;

using Clock = CLuaPatternBudget::Clock;

// The bounds a chunk can run past, each with its error.
enum class ELuaBound
{
    None,
    Instructions,
    Time,
    PatternSteps,
};

// What the allocator and the hook of one state keep; it lives as long as the state.
struct SLuaLimits
{
    size_t uMemoryUsed = 0;
    bool bMemoryCapHit = false;
    uint64_t uInstructions = 0;
    // Holds the chunk's deadline too, which the hook reads.
    CLuaPatternBudget PatternBudget;
    ELuaBound eBoundHit = ELuaBound::None;
};

void* LimitedAllocate(void* userData, void* block, size_t oldSize, size_t newSize)
{
    SLuaLimits* const limits = static_cast<SLuaLimits*>(userData);
    if (newSize == 0)
    {
        free(block);
        limits->uMemoryUsed -= block ? oldSize : 0;
        return nullptr;
    }
    const size_t oldBytes = block ? oldSize : 0;
    if (newSize > oldBytes && limits->uMemoryUsed - oldBytes + newSize > kMaxLuaMemoryBytes)
    {
        limits->bMemoryCapHit = true;
        return nullptr;
    }
    void* const grown = realloc(block, newSize);
    if (grown)
        limits->uMemoryUsed = limits->uMemoryUsed - oldBytes + newSize;
    return grown;
}

SLuaLimits* Limits(lua_State* state)
{
    void* userData = nullptr;
    lua_getallocf(state, &userData);
    return static_cast<SLuaLimits*>(userData);
}

void CountInstructions(lua_State* state, lua_Debug*);

int RaiseBoundError(lua_State* state, ELuaBound bound)
{
    Limits(state)->eBoundHit = bound;
    // From here every instruction fails, so a pcall inside the chunk cannot catch its way on.
    lua_sethook(state, &CountInstructions, LUA_MASKCOUNT, 1);
    switch (bound)
    {
    case ELuaBound::Time:
        return luaL_error(state, "the code ran longer than %d ms", kMaxLuaBlockMilliseconds);
    case ELuaBound::PatternSteps:
        return luaL_error(state, "the pattern searches took more than %d steps", static_cast<int>(kMaxLuaPatternSteps));
    default:
        return luaL_error(state, "the code ran more than %d instructions", static_cast<int>(kMaxLuaInstructions));
    }
}

void CountInstructions(lua_State* state, lua_Debug*)
{
    SLuaLimits* const limits = Limits(state);
    if (limits->eBoundHit != ELuaBound::None)
        RaiseBoundError(state, limits->eBoundHit);
    limits->uInstructions += kHookInterval;
    if (limits->uInstructions > kMaxLuaInstructions)
        RaiseBoundError(state, ELuaBound::Instructions);
    // Library calls (a long string built again and again) can take their time with few instructions.
    if (limits->PatternBudget.IsPastDeadline())
        RaiseBoundError(state, ELuaBound::Time);
}
}  // namespace

lua_State* OpenLimitedLuaState()
{
    auto limits = std::make_unique<SLuaLimits>();
    lua_State* const state = lua_newstate(&LimitedAllocate, limits.get());
    if (!state)
        return nullptr;
    // From here the state owns its limits: CloseLimitedLuaState frees them after the state.
    limits.release();
    luaJIT_setmode(state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    RestartLuaInstructionBudget(state);
    return state;
}

void CloseLimitedLuaState(lua_State* state)
{
    std::unique_ptr<SLuaLimits> limits(Limits(state));
    lua_close(state);
}

void RestartLuaInstructionBudget(lua_State* state)
{
    SLuaLimits* const limits = Limits(state);
    limits->uInstructions = 0;
    limits->bMemoryCapHit = false;
    limits->PatternBudget.Restart(kMaxLuaPatternSteps, Clock::now() + std::chrono::milliseconds(kMaxLuaBlockMilliseconds));
    limits->eBoundHit = ELuaBound::None;
    lua_sethook(state, &CountInstructions, LUA_MASKCOUNT, kHookInterval);
}

CLuaPatternBudget& LuaPatternBudget(lua_State* state)
{
    return Limits(state)->PatternBudget;
}

int RaiseLuaPatternBudgetError(lua_State* state)
{
    const bool late = LuaPatternBudget(state).GetBoundHit() == CLuaPatternBudget::EBound::Time;
    return RaiseBoundError(state, late ? ELuaBound::Time : ELuaBound::PatternSteps);
}

bool HitLuaMemoryCap(lua_State* state)
{
    return Limits(state)->bMemoryCapHit;
}
