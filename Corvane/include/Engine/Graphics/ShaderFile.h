// The one way a shader file is assembled. A file beside the program (a tuning aid in the working
// folder, a tool's own pass) is read only up to a bound and assembled from memory, so no #include
// reaches past it, and its code must be a shader of the stage within the instructions its version
// allows (ShaderLength.h). A refusal is one log line naming the file and why; the caller goes on
// with the program's own shader, or without one.
//
//   ComRef<ID3DXBuffer> code;
//   if (AssembleShaderFile("Overlay.psh", EShaderStage::Pixel, code) != EShaderFile::Assembled)
//       ...assemble the program's own...
#pragma once

#include "Engine/Graphics/ShaderLength.h"
#include "Engine/Utils/ComRef.h"

#include <cstdint>
#include <string>

struct ID3DXBuffer;

// The longest shader file that is assembled at all. The program's shaders are about a kilobyte: a
// file far longer is no tuning of one, and the assembler's memory and the device's work grow with
// the file, for minutes at a few megabytes of instructions.
constexpr int64_t kMaxShaderFileBytes = 64 * 1024;

enum class EShaderFile
{
    Missing,
    Refused,
    Assembled,
};

// Missing, without a line, when no file has the name. Refused, with its line, when the file does
// not open, is longer than kMaxShaderFileBytes, does not assemble, or is no shader of the stage
// within the instructions of its version. Else Assembled, with the code.
EShaderFile AssembleShaderFile(const char* name, EShaderStage stage, ComRef<ID3DXBuffer>& code);

// The refusal line of a shader file, also for a caller whose device refuses the assembled code:
// "<name> in the working folder is not used: <why>", or "<path> is not used: <why>" for a name that
// holds a folder.
void LogShaderFileRefusal(const char* name, const std::string& reason);

// The assembler's message text without the zero and line ends at its end; empty without messages.
std::string ShaderMessageText(ID3DXBuffer* messages);
