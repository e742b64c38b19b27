// The states the device manager caches, as data: their Direct3D 9 defaults (what a freshly created
// or reset device holds), their names and the range of values the state-cache self-check draws.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>

// How the self-check draws a random value for a state.
enum class EStateRange : uint8_t
{
    Bool,       // 0 or 1
    Enum,       // uMin to uMax
    Bits,       // any 32-bit colour or mask
    Float01,    // the bit pattern of a float from 0 to 1
};

struct SRenderStateInfo
{
    D3DRENDERSTATETYPE eState;
    const char* pName;
    DWORD uDefault;
    EStateRange eRange;
    DWORD uMin;
    DWORD uMax;
};

struct STextureStageStateInfo
{
    D3DTEXTURESTAGESTATETYPE eType;
    const char* pName;
    DWORD uStage0Default;
    // Stages 1 to 7; kStageNumber means the stage's own number.
    DWORD uOtherDefault;
    EStateRange eRange;
    DWORD uMin;
    DWORD uMax;
};

struct SSamplerStateInfo
{
    D3DSAMPLERSTATETYPE eType;
    DWORD uDefault;
};

constexpr DWORD kStageNumber = 0xFFFFFFFFu;

// The 69 render states the engine manages.
extern const SRenderStateInfo g_ManagedRenderStates[69];
// The remaining Direct3D 9 render states, reset to their defaults with the managed ones.
extern const SRenderStateInfo g_OtherRenderStates[34];
// The 17 texture stage states initialised per stage (D3DTSS_CONSTANT is among the others).
extern const STextureStageStateInfo g_ManagedTextureStageStates[17];
extern const STextureStageStateInfo g_OtherTextureStageStates[1];
extern const SSamplerStateInfo g_SamplerStates[13];

// The name of a managed state, or null when it has none.
const char* FindRenderStateName(DWORD state);
const char* FindTextureStageStateName(DWORD type);
