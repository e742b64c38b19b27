#include "Engine/Graphics/ShaderLength.h"

#include <algorithm>

namespace
{
constexpr uint32_t kVertexShaderType = 0xFFFE0000u;
constexpr uint32_t kPixelShaderType = 0xFFFF0000u;
constexpr uint32_t kVersionTypeMask = 0xFFFF0000u;
constexpr uint32_t kEndToken = 0x0000FFFFu;
constexpr uint32_t kOpcodeMask = 0xFFFFu;
constexpr uint32_t kCommentOpcode = 0xFFFEu;
// ps_1_4 marks where its second phase begins; the mark runs nothing.
constexpr uint32_t kPhaseOpcode = 0xFFFDu;
// Parameter tokens carry this bit, instruction tokens never do.
constexpr uint32_t kParameterBit = 0x80000000u;
// Before version 2 a pixel shader may pair an alpha instruction with a colour one ("+"): the pair
// takes one slot, and the second carries this bit.
constexpr uint32_t kCoIssueBit = 0x40000000u;

// Opcodes that declare or define rather than run.
constexpr uint32_t kDeclare = 0x1F;
constexpr uint32_t kDefine = 0x51;
constexpr uint32_t kDefineBoolean = 0x2F;
constexpr uint32_t kDefineInteger = 0x30;
// Before version 2 the definition's four constants follow its register without the parameter bit:
// the instruction, the register and the four values.
constexpr size_t kDefineVersion1Tokens = 6;

// The texture instructions: texcoord to texm3x3vspec, texreg2rgb to texdepth, texldd and texldl.
struct SOpcodeRange
{
    uint32_t uFirst;
    uint32_t uLast;
};
constexpr SOpcodeRange kTextureOpcodes[] = {{0x40, 0x4D}, {0x52, 0x57}, {0x5D, 0x5D}, {0x5F, 0x5F}};

struct SVersionLimit
{
    uint32_t uType;
    uint32_t uMajor;
    uint32_t uMinor;
    // Every instruction, or only the arithmetic ones where texture instructions have a limit of
    // their own.
    uint32_t uInstructions;
    // 0 where texture instructions count among the others.
    uint32_t uTextureInstructions;
    // The limits hold for each phase on its own.
    bool bPerPhase;
    const char* pName;
};

// The x versions are written as version 2.1 in their token.
constexpr SVersionLimit kShaderLimits[] = {
    {kVertexShaderType, 1, 0, 128, 0, false, "vs_1_0"},
    {kVertexShaderType, 1, 1, 128, 0, false, "vs_1_1"},
    {kVertexShaderType, 2, 0, 256, 0, false, "vs_2_0"},
    {kVertexShaderType, 2, 1, 256, 0, false, "vs_2_x"},
    {kVertexShaderType, 3, 0, 512, 0, false, "vs_3_0"},
    {kPixelShaderType, 1, 1, 8, 4, false, "ps_1_1"},
    {kPixelShaderType, 1, 2, 8, 4, false, "ps_1_2"},
    {kPixelShaderType, 1, 3, 8, 4, false, "ps_1_3"},
    {kPixelShaderType, 1, 4, 8, 6, true, "ps_1_4"},
    {kPixelShaderType, 2, 0, 64, 32, false, "ps_2_0"},
    {kPixelShaderType, 2, 1, 64, 32, false, "ps_2_x"},
    {kPixelShaderType, 3, 0, 512, 0, false, "ps_3_0"},
};

struct SStage
{
    EShaderStage eStage;
    uint32_t uType;
    const char* pNotOfStage;
};

constexpr SStage kStages[] = {
    {EShaderStage::Vertex, kVertexShaderType, "it is no vertex shader of a version from vs_1_0 to vs_3_0"},
    {EShaderStage::Pixel, kPixelShaderType, "it is no pixel shader of a version from ps_1_1 to ps_3_0"},
};

struct SInstructionCount
{
    uint32_t uArithmetic = 0;
    uint32_t uTexture = 0;
};

const SStage& FindStage(EShaderStage stage)
{
    return *std::find_if(std::begin(kStages), std::end(kStages), [stage](const SStage& s) { return s.eStage == stage; });
}

uint32_t Major(uint32_t version)
{
    return (version >> 8) & 0xFF;
}

uint32_t Minor(uint32_t version)
{
    return version & 0xFF;
}

const SVersionLimit* FindLimit(uint32_t type, uint32_t version)
{
    if ((version & kVersionTypeMask) != type)
        return nullptr;
    for (const SVersionLimit& limit : kShaderLimits)
    {
        if (limit.uType == type && limit.uMajor == Major(version) && limit.uMinor == Minor(version))
            return &limit;
    }
    return nullptr;
}

bool IsInstruction(uint32_t opcode)
{
    return opcode != kDeclare && opcode != kDefine && opcode != kDefineInteger && opcode != kDefineBoolean &&
           opcode != kCommentOpcode && opcode != kPhaseOpcode;
}

bool IsTextureInstruction(uint32_t opcode)
{
    return std::any_of(std::begin(kTextureOpcodes), std::end(kTextureOpcodes),
                       [opcode](const SOpcodeRange& range) { return opcode >= range.uFirst && opcode <= range.uLast; });
}

// The tokens of the instruction at the index: from version 2 on its token says how many parameters
// follow; before, the parameters are the tokens that carry the parameter bit.
size_t InstructionTokens(const uint32_t* tokens, size_t index, size_t tokenCount, uint32_t major)
{
    const uint32_t token = tokens[index];
    if ((token & kOpcodeMask) == kCommentOpcode)
        return 1 + ((token >> 16) & 0x7FFF);
    if (major >= 2)
        return 1 + ((token >> 24) & 0x0F);
    if ((token & kOpcodeMask) == kDefine)
        return kDefineVersion1Tokens;
    size_t length = 1;
    while (index + length < tokenCount && (tokens[index + length] & kParameterBit))
        ++length;
    return length;
}

// The instructions of each kind; by phase, the most that any one phase holds of each.
SInstructionCount CountInstructionKinds(const uint32_t* tokens, size_t tokenCount, bool byPhase)
{
    SInstructionCount most;
    if (!tokens || tokenCount == 0)
        return most;
    const uint32_t major = Major(tokens[0]);
    const bool pairsInstructions = (tokens[0] & kVersionTypeMask) == kPixelShaderType && major < 2;
    SInstructionCount phase;
    for (size_t index = 1; index < tokenCount && tokens[index] != kEndToken;
         index += InstructionTokens(tokens, index, tokenCount, major))
    {
        const uint32_t opcode = tokens[index] & kOpcodeMask;
        if (opcode == kPhaseOpcode && byPhase)
            phase = SInstructionCount();
        if (!IsInstruction(opcode) || (pairsInstructions && (tokens[index] & kCoIssueBit)))
            continue;
        ++(IsTextureInstruction(opcode) ? phase.uTexture : phase.uArithmetic);
        most.uArithmetic = std::max(most.uArithmetic, phase.uArithmetic);
        most.uTexture = std::max(most.uTexture, phase.uTexture);
    }
    return most;
}

std::string LimitFault(uint32_t count, const char* kind, uint32_t limit, const SVersionLimit& version)
{
    if (count <= limit)
        return std::string();
    return "its " + std::to_string(count) + " " + kind + "instructions " + (version.bPerPhase ? "in one phase " : "") +
           "are more than the " + std::to_string(limit) + " of " + version.pName;
}
}  // namespace

uint32_t CountShaderInstructions(const uint32_t* tokens, size_t tokenCount)
{
    const SInstructionCount count = CountInstructionKinds(tokens, tokenCount, false);
    return count.uArithmetic + count.uTexture;
}

std::string FindShaderLengthFault(EShaderStage stage, const uint32_t* tokens, size_t tokenCount)
{
    const SStage& kind = FindStage(stage);
    const SVersionLimit* const limit = tokens && tokenCount > 0 ? FindLimit(kind.uType, tokens[0]) : nullptr;
    if (!limit)
        return kind.pNotOfStage;
    const SInstructionCount count = CountInstructionKinds(tokens, tokenCount, limit->bPerPhase);
    if (limit->uTextureInstructions == 0)
        return LimitFault(count.uArithmetic + count.uTexture, "", limit->uInstructions, *limit);
    const std::string fault = LimitFault(count.uArithmetic, "arithmetic ", limit->uInstructions, *limit);
    return fault.empty() ? LimitFault(count.uTexture, "texture ", limit->uTextureInstructions, *limit) : fault;
}
