// How long an assembled shader may be before the device is given it: the device (Wine's
// translation of it, for one) takes whatever the assembler made, and a shader of hundreds of
// thousands of instructions keeps it busy for minutes and its memory growing. A shader read from a
// file is measured first and refused with the reason when it is longer than its version allows.
//
//   const std::string fault = FindShaderLengthFault(EShaderStage::Pixel, code, tokenCount);
//   if (!fault.empty()) { ...log the fault, use the built-in shader... }
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class EShaderStage
{
    Vertex,
    Pixel,
};

// The instructions of an assembled shader (declarations, constant definitions, phase marks and
// comments are no instructions); 0 for a token stream that holds no version token.
uint32_t CountShaderInstructions(const uint32_t* tokens, size_t tokenCount);

// Empty when the assembled code is a shader of the stage within the instructions that every device
// of its version runs, else the reason ("its 700000 instructions are more than the 128 of vs_1_1").
// Vertex shaders: "vs_1_0" and "vs_1_1" 128, "vs_2_0" and "vs_2_x" 256, "vs_3_0" 512. Pixel shaders
// count their texture instructions apart: "ps_1_0" to "ps_1_3" 8 arithmetic and 4 texture, "ps_1_4"
// 8 and 6 in each of its phases, "ps_2_0" and "ps_2_x" 64 and 32; "ps_3_0" 512 of any kind.
std::string FindShaderLengthFault(EShaderStage stage, const uint32_t* tokens, size_t tokenCount);
