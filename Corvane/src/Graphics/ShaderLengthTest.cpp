// The instructions of assembled shaders against what their versions allow.
#include "Engine/Graphics/ShaderLength.h"

#include "Engine/Utils/ComRef.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Assembles the source with D3DX and keeps its code as 32-bit tokens, the byte size divided by
// four. Any assembly failure, or success without code, gives an empty vector, so the caller's
// assertion stops a source the assembler rejects from passing as a zero count.
std::vector<uint32_t> Assemble(const std::string& source)
{
    ComRef<ID3DXBuffer> code;
    ComRef<ID3DXBuffer> errors;
    if (FAILED(D3DXAssembleShader(source.c_str(), UINT(source.size()), nullptr, nullptr, 0, &code, &errors)) || !code)
        return {};
    const uint32_t* const tokens = static_cast<const uint32_t*>(code->GetBufferPointer());
    return std::vector<uint32_t>(tokens, tokens + code->GetBufferSize() / sizeof(uint32_t));
}

// Concatenates the line count times, and a count of 0 or less gives an empty string. The boundary
// cases are built with it, such as 128 and 129 copies around the vs_1_1 limit.
std::string Repeated(const std::string& line, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line;
    return text;
}

// One source with two expected results: its total from CountShaderInstructions, which is
// arithmetic plus texture summed over all phases, and the text from FindShaderLengthFault, which
// is empty where the shader is within its limits.
struct SLengthCase
{
    std::string source;
    uint32_t instructions;
    std::string fault;
};

// Each source assembled, its instructions counted and its fault for the stage found.
void ExpectLengths(EShaderStage stage, const std::vector<SLengthCase>& cases)
{
    for (const SLengthCase& c : cases)
    {
        const std::vector<uint32_t> tokens = Assemble(c.source);
        // ASSERT ends the whole test at the first source that fails to assemble, since the counts
        // below would otherwise be read from no tokens.
        ASSERT_FALSE(tokens.empty()) << c.source;
        EXPECT_EQ(c.instructions, CountShaderInstructions(tokens.data(), tokens.size())) << c.source;
        EXPECT_EQ(c.fault, FindShaderLengthFault(stage, tokens.data(), tokens.size())) << c.source;
    }
}
}  // namespace

// Declarations and definitions are no instructions; before version 2 a definition's constants
// follow without the parameter bit and must not be taken for instructions.
TEST(ShaderLength, CountsTheInstructionsOfEveryVersion)
{
    // Each limit is met exactly and then passed by one. In the first case dcl and def count for
    // nothing, leaving m4x4 and mov for 2. In the vs_2_0 case dcl, def and defi leave 255 mad plus
    // one mov, exactly the 256 limit.
    const std::vector<SLengthCase> cases = {
        {"vs_1_1\ndcl_position v0\ndef c20, 1, 0.5, 0.25, 2\nm4x4 oPos, v0, c0\nmov oD0, c20\n", 2, ""},
        {"vs_1_1\n" + Repeated("add r0, r0, c1\n", 128), 128, ""},
        {"vs_1_1\n" + Repeated("add r0, r0, c1\n", 129), 129, "its 129 instructions are more than the 128 of vs_1_1"},
        {"vs_2_0\ndcl_position v0\ndef c20, 1, 0.5, 0.25, 2\ndefi i0, 3, 0, 0, 0\n" +
             Repeated("mad r0, v0, c20, r0\n", 255) + "mov oPos, r0\n",
         256, ""},
        {"vs_2_0\n" + Repeated("add r0, r0, c1\n", 257), 257, "its 257 instructions are more than the 256 of vs_2_0"},
        {"vs_2_x\ndefb b0, true\nmov oPos, c0\n", 1, ""},
        {"vs_3_0\ndcl_position v0\ndcl_position o0\n" + Repeated("add r0, r0, c1\n", 513), 513,
         "its 513 instructions are more than the 512 of vs_3_0"},
        {"ps_2_0\ndcl t0\nmov oC0, t0\n", 1, "it is no vertex shader of a version from vs_1_0 to vs_3_0"},
    };
    ExpectLengths(EShaderStage::Vertex, cases);
    // A null array has no version token to match, so it reads as not being of the stage.
    EXPECT_EQ("it is no vertex shader of a version from vs_1_0 to vs_3_0",
              FindShaderLengthFault(EShaderStage::Vertex, nullptr, 0));
}

// Pixel shaders count their texture instructions apart from the arithmetic ones. A co-issued pair
// takes one slot before version 2; ps_1_4 holds its limits in each phase.
TEST(ShaderLength, PixelShadersCountArithmeticAndTextureInstructions)
{
    const std::string defines = "def c0, 0.2, 0.4, 0.6, 1.0\n";
    // Four texld and eight add keep one phase within ps_1_4's 6 texture and 8 arithmetic
    // instructions. Two such phases total 24 and still pass, because each phase is measured alone.
    // One more add before the phase mark makes 9 in the first phase.
    const std::string ps14Phase = Repeated("texld r0, t0\n", 4) + Repeated("add r0, r0, c0\n", 8);
    // The co-issued case writes 16 instructions but counts 8, because each '+' shares its pair's
    // slot. The passing ps_2_0 case meets both limits exactly: 32 texld, and 63 add plus mov for
    // 64 arithmetic.
    const std::vector<SLengthCase> cases = {
        {"ps_1_1\n" + defines + "tex t0\n" + Repeated("add r0, r0, c0\n", 8), 9, ""},
        {"ps_1_1\n" + defines + "tex t0\n" + Repeated("add r0, r0, c0\n", 9), 10,
         "its 9 arithmetic instructions are more than the 8 of ps_1_1"},
        {"ps_1_1\n" + defines + Repeated("add r0.rgb, r0, c0\n+add r0.a, r0, c0\n", 8), 8, ""},
        {"ps_1_3\n" + defines + "tex t0\ntex t1\ntex t2\ntex t3\nmov r0, t0\n", 5, ""},
        {"ps_1_4\n" + defines + ps14Phase + "phase\n" + ps14Phase, 24, ""},
        {"ps_1_4\n" + defines + ps14Phase + "add r0, r0, c0\nphase\n" + ps14Phase, 25,
         "its 9 arithmetic instructions in one phase are more than the 8 of ps_1_4"},
        {"ps_2_0\ndcl t0\ndcl_2d s0\n" + defines + Repeated("texld r0, t0, s0\n", 32) + Repeated("add r0, r0, c0\n", 63) +
             "mov oC0, r0\n",
         96, ""},
        {"ps_2_0\ndcl t0\ndcl_2d s0\n" + Repeated("texld r0, t0, s0\n", 33) + "mov oC0, r0\n", 34,
         "its 33 texture instructions are more than the 32 of ps_2_0"},
        {"ps_2_0\n" + defines + Repeated("add r0, r0, c0\n", 64) + "mov oC0, r0\n", 65,
         "its 65 arithmetic instructions are more than the 64 of ps_2_0"},
        {"ps_3_0\n" + defines + Repeated("add r0, r0, c0\n", 512) + "mov oC0, r0\n", 513,
         "its 513 instructions are more than the 512 of ps_3_0"},
        {"vs_1_1\nmov oPos, c0\n", 1, "it is no pixel shader of a version from ps_1_1 to ps_3_0"},
    };
    ExpectLengths(EShaderStage::Pixel, cases);
    EXPECT_EQ("it is no pixel shader of a version from ps_1_1 to ps_3_0",
              FindShaderLengthFault(EShaderStage::Pixel, nullptr, 0));
}
