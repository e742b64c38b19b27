#include "Engine/Graphics/ShaderLength.h"

namespace
{
constexpr uint32_t kVertexShaderVersion = 0xFFFE0000u;
constexpr uint32_t kVersionTypeMask = 0xFFFF0000u;
constexpr uint32_t kEndToken = 0x0000FFFFu;
constexpr uint32_t kOpcodeMask = 0xFFFFu;
constexpr uint32_t kCommentOpcode = 0xFFFEu;
// Parameter tokens carry this bit, instruction tokens never do.
constexpr uint32_t kParameterBit = 0x80000000u;

// Opcodes that declare or define rather than run.
constexpr uint32_t kDeclare = 0x1F;
constexpr uint32_t kDefine = 0x51;
constexpr uint32_t kDefineBoolean = 0x2F;
constexpr uint32_t kDefineInteger = 0x30;
// Before version 2 the definition's four constants follow its register without the parameter bit:
// the instruction, the register and the four values.
constexpr size_t kDefineVersion1Tokens = 6;

struct SVersionLimit
{
    uint32_t uMajor;
    uint32_t uMinor;
    uint32_t uInstructions;
    const char* pName;
};

// vs_2_x is written as version 2.1 in its token.
constexpr SVersionLimit kVertexShaderLimits[] = {
    {1, 0, 128, "vs_1_0"},
    {1, 1, 128, "vs_1_1"},
    {2, 0, 256, "vs_2_0"},
    {2, 1, 256, "vs_2_x"},
    {3, 0, 512, "vs_3_0"},
};

uint32_t Major(uint32_t version)
{
    return (version >> 8) & 0xFF;
}

uint32_t Minor(uint32_t version)
{
    return version & 0xFF;
}

const SVersionLimit* FindVertexShaderLimit(uint32_t version)
{
    if ((version & kVersionTypeMask) != kVertexShaderVersion)
        return nullptr;
    for (const SVersionLimit& limit : kVertexShaderLimits)
    {
        if (limit.uMajor == Major(version) && limit.uMinor == Minor(version))
            return &limit;
    }
    return nullptr;
}

bool IsInstruction(uint32_t opcode)
{
    return opcode != kDeclare && opcode != kDefine && opcode != kDefineInteger && opcode != kDefineBoolean;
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
}  // namespace

uint32_t CountShaderInstructions(const uint32_t* tokens, size_t tokenCount)
{
    if (!tokens || tokenCount == 0)
        return 0;
    const uint32_t major = Major(tokens[0]);
    uint32_t count = 0;
    for (size_t index = 1; index < tokenCount && tokens[index] != kEndToken;
         index += InstructionTokens(tokens, index, tokenCount, major))
    {
        const uint32_t opcode = tokens[index] & kOpcodeMask;
        if (opcode != kCommentOpcode && IsInstruction(opcode))
            ++count;
    }
    return count;
}

std::string FindVertexShaderLengthFault(const uint32_t* tokens, size_t tokenCount)
{
    const SVersionLimit* const limit = tokens && tokenCount > 0 ? FindVertexShaderLimit(tokens[0]) : nullptr;
    if (!limit)
        return "it is no vertex shader of a version from vs_1_0 to vs_3_0";
    const uint32_t count = CountShaderInstructions(tokens, tokenCount);
    if (count <= limit->uInstructions)
        return std::string();
    return "its " + std::to_string(count) + " instructions are more than the " +
           std::to_string(limit->uInstructions) + " of " + limit->pName;
}
