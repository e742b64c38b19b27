// The bounds every Lua state of the effect texts runs under, since the texts are data anyone who can
// write to the program folder may change: its memory is capped by an allocator of ours, and each
// chunk runs under an instruction-count hook with a budget, a time budget the hook checks, and a
// budget of pattern-matching work that looks at the same deadline (a pattern search is one library
// call, inside which no hook runs); the JIT compiler is off (LuaJIT calls hooks from its interpreter
// only). Past any bound the running chunk fails with a Lua error, and so does every instruction
// after it.
//
//   lua_State* state = OpenLimitedLuaState();
//   RestartLuaInstructionBudget(state);   // before each block
//   ... lua_pcall ...
//   CloseLimitedLuaState(state);
#pragma once

#include <cstddef>
#include <cstdint>

class CLuaPatternBudget;
struct lua_State;

// Far above what any block of the shipped effects needs (a few hundred instructions, a few KB, no
// pattern search, well under a millisecond).
constexpr uint64_t kMaxLuaInstructions = 1000000;
constexpr size_t kMaxLuaMemoryBytes = 64 * 1024 * 1024;
constexpr uint64_t kMaxLuaPatternSteps = 10000000;
constexpr int kMaxLuaBlockMilliseconds = 1000;

// Null (logged by the caller) when Lua cannot open a state.
lua_State* OpenLimitedLuaState();
void CloseLimitedLuaState(lua_State* state);
// Gives the state whole budgets again (instructions, time, pattern steps).
void RestartLuaInstructionBudget(lua_State* state);
// The pattern-matching work the running chunk may still do; the pattern functions draw on it.
CLuaPatternBudget& LuaPatternBudget(lua_State* state);
// Fails the running chunk on the bound its pattern budget hit, steps or time (a Lua error; it does
// not return).
int RaiseLuaPatternBudgetError(lua_State* state);
// True when the last memory refusal of the state was the cap, not the system.
bool HitLuaMemoryCap(lua_State* state);
