// The one shader-file loader: a file is read up to its bound, assembled on its own (no #include
// reaches past it) and measured against its version, each refusal one line naming the file.
#include "Engine/Graphics/ShaderFile.h"

#include "LogCapture.h"
#include "TestFolder.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
// A vertex shader padded with comment lines to exactly the size.
std::string VertexShaderOfSize(size_t size)
{
    std::string text = "vs_1_1\nmov oPos, c0\n";
    while (text.size() < size)
    {
        const size_t line = std::min<size_t>(64, size - text.size());
        text += line == 1 ? std::string("\n") : ";" + std::string(line - 2, '-') + "\n";
    }
    return text;
}
}  // namespace

TEST(ShaderFile, AFileIsAssembledWithinItsBoundsOrRefusedWithItsLine)
{
    const CTestFolder folder("ShaderFiles");
    const std::string included = folder.WriteFile("Included.vsh", "mov oPos, c0\n");
    const struct
    {
        const char* pWhat;
        std::string Text;
        EShaderStage Stage;
        EShaderFile Result;
        std::string Reason;
    } cases[] = {
        {"a shader at the bound", VertexShaderOfSize(65536), EShaderStage::Vertex, EShaderFile::Assembled, ""},
        {"a byte past the bound", VertexShaderOfSize(65537), EShaderStage::Vertex, EShaderFile::Refused,
         "the file holds 65537 bytes, more than the 65536 of a shader file"},
        {"a pixel shader", "ps_2_0\nmov oC0, c0\n", EShaderStage::Pixel, EShaderFile::Assembled, ""},
        {"a pixel shader for the vertex stage", "ps_2_0\nmov oC0, c0\n", EShaderStage::Vertex, EShaderFile::Refused,
         "it is no vertex shader of a version from vs_1_0 to vs_3_0"},
        {"an empty file", "", EShaderStage::Pixel, EShaderFile::Refused, ""},
        {"an include of another file", "vs_1_1\n#include \"" + included + "\"\n", EShaderStage::Vertex,
         EShaderFile::Refused, ""},
    };
    for (const auto& c : cases)
    {
        const std::string path = folder.WriteFile("Shader.sh", c.Text);
        const CLogCapture log;
        ComRef<ID3DXBuffer> code;
        EXPECT_EQ(c.Result, AssembleShaderFile(path.c_str(), c.Stage, code)) << c.pWhat;
        EXPECT_EQ(c.Result == EShaderFile::Assembled, code.Get() != nullptr) << c.pWhat;
        if (c.Result == EShaderFile::Assembled)
            EXPECT_EQ("", log.Text()) << c.pWhat;
        else
            EXPECT_EQ(1u, log.Count(path + " is not used: " + c.Reason)) << c.pWhat << ": " << log.Text();
    }

    // A missing file is no fault: the caller takes its own shader without a line.
    const CLogCapture log;
    ComRef<ID3DXBuffer> code;
    EXPECT_EQ(EShaderFile::Missing, AssembleShaderFile((folder.GetPath() + "\\None.vsh").c_str(), EShaderStage::Vertex, code));
    EXPECT_EQ(nullptr, code.Get());
    EXPECT_EQ("", log.Text());
}

// The line says where the file was looked for: a bare name in the working folder.
TEST(ShaderFile, TheRefusalLineSaysWhereTheFileWas)
{
    const CLogCapture log;
    LogShaderFileRefusal("Caustic.vsh", "the device refuses the assembled shader");
    LogShaderFileRefusal("C:\\Tuning\\Caustic.vsh", "the device refuses the assembled shader");
    EXPECT_EQ("Caustic.vsh in the working folder is not used: the device refuses the assembled shader\n"
              "C:\\Tuning\\Caustic.vsh is not used: the device refuses the assembled shader\n",
              log.UnstampedText());
}
