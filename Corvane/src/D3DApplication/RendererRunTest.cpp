// Runs the renderer program itself in the virtual display: a testing session must leave its log
// lines in order and two real pictures, and end with exit code 0.
#include "TestDevice.h"
#include "TestFolder.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace
{
// A relative path. FullPath resolves it against the test process's current directory.
const char kRendererPath[] = "..\\bin\\Pondwick 3D Screensaver.exe";
// Generous: a testing session of 2 x 25 frames takes a few seconds under Wine.
constexpr DWORD kRunLimitMilliseconds = 120000;

// On failure the buffer stays zeroed and the result is an empty string.
std::string FullPath(const char* path)
{
    char full[MAX_PATH] = {};
    GetFullPathNameA(path, MAX_PATH, full, nullptr);
    return full;
}

// The exit code, or -1 when the program could not be started or did not end.
int RunRenderer(const std::string& arguments, const std::string& folder)
{
    const std::string program = FullPath(kRendererPath);
    // The program path is quoted because it contains spaces. CreateProcessA may write into the
    // command-line buffer, so a mutable string is passed.
    std::string commandLine = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // The working directory is the test folder, so the log and the screenshots land where the test
    // reads them.
    if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process))
        return -1;
    // Stays -1 if the wait times out. The process is then killed and its exit code is not read.
    DWORD exitCode = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, kRunLimitMilliseconds) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &exitCode);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}

std::string ReadText(const std::string& path)
{
    // Reads the bytes unchanged. A missing file gives an empty string.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The number of distinct colours in the picture (sampled on a grid), read back through D3DX.
size_t CountColours(IDirect3DDevice9* device, const std::string& path, D3DXIMAGE_INFO& info)
{
    // Returning 0 with info left default tells the caller the file could not be read.
    if (FAILED(D3DXGetImageInfoFromFileA(path.c_str(), &info)))
        return 0;
    IDirect3DSurface9* surface = nullptr;
    // A scratch-pool surface lives in system memory and can be locked without a device-bound
    // resource.
    if (FAILED(device->CreateOffscreenPlainSurface(info.Width, info.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                   &surface, nullptr)))
        return 0;
    std::set<uint32_t> colours;
    if (SUCCEEDED(D3DXLoadSurfaceFromFileA(surface, nullptr, nullptr, path.c_str(), nullptr, D3DX_FILTER_NONE, 0,
                                           nullptr)))
    {
        D3DLOCKED_RECT locked = {};
        surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        // Samples every 16th pixel in both directions.
        for (UINT y = 0; y < info.Height; y += 16)
        {
            // Rows are stepped by Pitch, which may be larger than Width * 4.
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < info.Width; x += 16)
                colours.insert(row[x] & 0x00F0F0F0u);
        }
        surface->UnlockRect();
    }
    surface->Release();
    return colours.size();
}
}  // namespace

class RendererRunTest : public CTestDeviceFixture
{
};

TEST_F(RendererRunTest, TestingSessionLogsItsStartUpInOrderAndSavesTwoPictures)
{
    CTestFolder folder("RendererRun");
    ASSERT_EQ(RunRenderer("/TESTINGMODE=2,1,1", folder.GetPath()), 0);

    const std::string log = ReadText(folder.GetPath() + "\\Pondwick.log");
    const char* const inOrder[] = {
        "Multimedia timer resolution: ",
        // The testing clock's fixed moment: Monday 1 August 2022, 01:35:25.
        "Local date/time: 01.08.2022 01 01:35:25",
        "CPU: ",
        "Microsoft Windows",
        "Monitor 0 found. l: 0 r: ",
        "Adapter description: ",
        "Caps = ",
        "VertexShaderVersion = ",
        "MaxPixelShader30InstructionSlots = ",
        "Using device: HAL (hw vp): ",
        "Release m_pd3dDevice",
        "Release m_pD3D",
    };
    // Each search starts at the previous match, so the lines must appear in the listed order.
    size_t position = 0;
    for (const char* line : inOrder)
    {
        const size_t found = log.find(line, position);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
        position = found;
    }

    size_t colours[2] = {};
    for (int shot = 0; shot < 2; ++shot)
    {
        // The files are numbered 01 and 02.
        const std::string name = folder.GetPath() + "\\Pondwick 3D Screensaver0" + std::to_string(shot + 1) + ".jpg";
        D3DXIMAGE_INFO info = {};
        colours[shot] = CountColours(Device(), name, info);
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG) << name;
        D3DDISPLAYMODE mode = {};
        TestDevice().GetDirect3D()->GetAdapterDisplayMode(0, &mode);
        // Only the width is checked, against adapter 0's current display mode.
        EXPECT_EQ(info.Width, mode.Width) << "a screenshot has the display mode's size";
        EXPECT_GT(colours[shot], 1u) << name << " is one flat colour";
    }
}
