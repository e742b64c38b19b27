#include "Engine/Graphics/ShaderFile.h"

#include "Engine/Utils/FileSize.h"
#include "Engine/Utils/Log.h"

#include <d3dx9.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
struct SFileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};

// Empty with the file's text, else why it is not read. At most one byte past the bound is read, so
// a longer file is known without reading it whole, and a file that grows after a size check
// cannot slip past one.
std::string ReadBoundedText(const char* name, std::string& text)
{
    const std::unique_ptr<FILE, SFileCloser> file(std::fopen(name, "rb"));
    if (!file)
        return "the file does not open";
    text.resize(size_t(kMaxShaderFileBytes) + 1);
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    if (std::ferror(file.get()))
        return "the file does not read";
    if (int64_t(text.size()) <= kMaxShaderFileBytes)
        return std::string();
    return "the file holds " + std::to_string(GetStreamSize(file.get())) + " bytes, more than the " +
           std::to_string(kMaxShaderFileBytes) + " of a shader file";
}

// Empty with the text assembled into code within its version's instructions, else why not (and no
// code).
std::string AssembleBoundedText(const std::string& text, EShaderStage stage, ComRef<ID3DXBuffer>& code)
{
    ComRef<ID3DXBuffer> messages;
    if (FAILED(D3DXAssembleShader(text.data(), UINT(text.size()), nullptr, nullptr, 0, &code, &messages)) || !code)
    {
        code.Reset();
        const std::string message = ShaderMessageText(messages.Get());
        return message.empty() ? std::string("it does not assemble") : message;
    }
    const std::string fault = FindShaderLengthFault(stage, static_cast<const uint32_t*>(code->GetBufferPointer()),
                                                    code->GetBufferSize() / sizeof(uint32_t));
    if (!fault.empty())
        code.Reset();
    return fault;
}
}  // namespace

EShaderFile AssembleShaderFile(const char* name, EShaderStage stage, ComRef<ID3DXBuffer>& code)
{
    code.Reset();
    if (!name || GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES)
        return EShaderFile::Missing;
    std::string text;
    std::string reason = ReadBoundedText(name, text);
    if (reason.empty())
        reason = AssembleBoundedText(text, stage, code);
    if (reason.empty())
        return EShaderFile::Assembled;
    LogShaderFileRefusal(name, reason);
    return EShaderFile::Refused;
}

void LogShaderFileRefusal(const char* name, const std::string& reason)
{
    if (!name)
        name = "";
    // A bare name is looked for in the working folder, and the line says where it was.
    const bool bare = std::strpbrk(name, "\\/:") == nullptr;
    LogPrint(GlobalLog, "%s%s is not used: %s\n", name, bare ? " in the working folder" : "", reason.c_str());
}

std::string ShaderMessageText(ID3DXBuffer* messages)
{
    if (!messages)
        return std::string();
    std::string text(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}
