// The bounds every Lua state of the effect texts runs under, since the texts are data anyone who can
// write to the program folder may change: its memory is capped by an allocator of ours, each chunk
// runs under an instruction-count hook with a budget, and the JIT compiler is off (LuaJIT calls
// hooks from its interpreter only). Past either bound the running chunk fails with a Lua error.
//
//   lua_State* state = OpenLimitedLuaState();
//   RestartLuaInstructionBudget(state);   // before each block
//   ... lua_pcall ...
//   CloseLimitedLuaState(state);
#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;

// Far above what any block of the shipped effects needs (a few hundred instructions, a few KB).
constexpr uint64_t kMaxLuaInstructions = 1000000;
constexpr size_t kMaxLuaMemoryBytes = 64 * 1024 * 1024;

// Null (logged by the caller) when Lua cannot open a state.
lua_State* OpenLimitedLuaState();
void CloseLimitedLuaState(lua_State* state);
// Gives the state a whole instruction budget again.
void RestartLuaInstructionBudget(lua_State* state);
// True when the last memory refusal of the state was the cap, not the system.
bool HitLuaMemoryCap(lua_State* state);
