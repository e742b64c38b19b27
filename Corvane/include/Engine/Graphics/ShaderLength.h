// How long an assembled vertex shader may be before the device is given it: the device (Wine's
// translation of it, for one) takes whatever the assembler made, and a shader of hundreds of
// thousands of instructions keeps it busy for minutes and its memory growing. A shader read from a
// file is measured first and refused with the reason when it is longer than its version allows.
//
//   const std::string fault = FindVertexShaderLengthFault(code, tokenCount);
//   if (!fault.empty()) { ...log the fault, use the built-in shader... }
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The instructions of an assembled shader (declarations, constant definitions and comments are no
// instructions); 0 for a token stream that holds no version token.
uint32_t CountShaderInstructions(const uint32_t* tokens, size_t tokenCount);

// Empty when the assembled code is a vertex shader within the instructions that every device of its
// version runs ("vs_1_0" and "vs_1_1" 128, "vs_2_0" and "vs_2_x" 256, "vs_3_0" 512), else the reason
// ("its 700000 instructions are more than the 128 of vs_1_1").
std::string FindVertexShaderLengthFault(const uint32_t* tokens, size_t tokenCount);
