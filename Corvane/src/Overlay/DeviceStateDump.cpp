/*
 * Writes a snapshot of the Direct3D 9 device's state into one folder. It produces text files of
 * the render states, the texture stage states, the world, view and projection transforms plus the
 * transforms of stages 0 to 7, the material, and the bound shader addresses. It also saves one BMP
 * per level or cube face of each bound texture. DumpDeviceState builds the folder from a root and
 * a sanitised name, creates it, then calls each writer in turn. The text writers open their own
 * files and stop quietly when a file cannot be opened, and all but the matrix writer also stop
 * without a device. Files are opened for writing, so a second dump replaces the first.
 */
#include "Engine/Overlay/DeviceStateDump.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Overlay/DeviceStateNames.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/DeviceName.h"
#include "Engine/Utils/Log.h"

#include <d3dx9.h>

#include <cctype>
#include <cstdint>
#include <memory>

namespace
{
constexpr DWORD kDumpedStageCount = 8;
// Ordered as the D3DCUBEMAP_FACES values 0 to 5, which index this array below.
const char* const kCubeFaceWords[6] = {"PosX", "NegX", "PosY", "NegY", "PosZ", "NegZ"};

struct SFileCloser
{
    // unique_ptr calls this only for a non-null file, so a failed fopen needs no check here.
    void operator()(FILE* file) const { fclose(file); }
};
// Text mode: every line end is stored as CR LF.
using TextFile = std::unique_ptr<FILE, SFileCloser>;

TextFile OpenText(const std::string& path)
{
    // "w" truncates an existing file; "t" selects the C runtime's text mode.
    return TextFile(fopen(path.c_str(), "wt"));
}

IDirect3DDevice9* Device()
{
    return CDeviceManager::GetInstance()->GetDevice();
}

// Creates the text file only when there is a device to read, and hands both to write.
template <typename Write>
void WriteDeviceFile(const std::string& path, const Write& write)
{
    // The device is checked before the file is opened, so no empty file is left behind when there
    // is no device.
    IDirect3DDevice9* const device = Device();
    if (!device)
        return;
    if (const TextFile file = OpenText(path))
        write(*device, file.get());
}

bool IsSafeCharacter(char c)
{
    // The cast keeps isalnum's argument in the unsigned char range, because negative char values
    // other than EOF are undefined for it.
    return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

std::string SafeFolderName(const std::string& name)
{
    std::string safe = name;
    // Slashes, backslashes, colons and spaces all become underscores, so '..\..\evil:name' becomes
    // '.._.._evil_name', and then '_._.._evil_name' once its leading dot is replaced below.
    for (char& c : safe)
        if (!IsSafeCharacter(c))
            c = '_';
    // "." and ".." would leave the root, and Windows drops dots at the end of a name.
    if (safe.empty())
        return "_";
    if (safe.front() == '.')
        safe.front() = '_';
    if (safe.back() == '.')
        safe.back() = '_';
    // A leading underscore turns a name that IsDeviceName accepts, such as NUL or com1.bmp in the
    // tests, into an ordinary one.
    if (IsDeviceName(safe))
        safe.insert(0, "_");
    return safe;
}

void WriteStateLine(FILE* file, const char* prefix, const std::string& name, const std::string& value)
{
    fprintf(file, "%s%s = %s\n", prefix, name.c_str(), value.c_str());
}

void DumpTexture(const std::string& folder, DWORD stage, IDirect3DTexture9* texture)
{
    // Each mip level goes to Texture_<stage>_<level>.bmp; a level whose surface cannot be fetched
    // is skipped.
    for (DWORD level = 0; level < texture->GetLevelCount(); ++level)
    {
        ComRef<IDirect3DSurface9> surface;
        if (SUCCEEDED(texture->GetSurfaceLevel(level, &surface)))
            SaveSurfaceAsBmp(folder + FormatTemp("\\Texture_%u_%u.bmp", unsigned(stage), unsigned(level)),
                             surface.Get());
    }
}

void DumpCubeTexture(const std::string& folder, DWORD stage, IDirect3DCubeTexture9* texture)
{
    // The names add the face word between stage and level, e.g. Texture_1_NegX_0.bmp for face 1 of
    // level 0.
    for (DWORD level = 0; level < texture->GetLevelCount(); ++level)
        for (DWORD face = 0; face < 6; ++face)
        {
            ComRef<IDirect3DSurface9> surface;
            if (SUCCEEDED(texture->GetCubeMapSurface(D3DCUBEMAP_FACES(face), level, &surface)))
                SaveSurfaceAsBmp(folder + FormatTemp("\\Texture_%u_%s_%u.bmp", unsigned(stage), kCubeFaceWords[face],
                                                     unsigned(level)),
                                 surface.Get());
        }
}
}  // namespace

std::string GetDeviceStateDumpFolder(const std::string& root, const std::string& name)
{
    // An empty root becomes the current folder, and trailing slashes are trimmed, so 'root\' and
    // 'root' both give 'root\name'.
    std::string folder = root.empty() ? std::string(".") : root;
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder + "\\" + SafeFolderName(name);
}

void DumpDeviceState(const std::string& name)
{
    DumpDeviceState(std::string(), name);
}

void DumpDeviceState(const std::string& root, const std::string& name)
{
    const std::string folder = GetDeviceStateDumpFolder(root, name);
    // An existing folder is fine; without a folder every file below is skipped.
    CreateDirectoryA(folder.c_str(), nullptr);
    DumpRenderStates(folder + "\\RenderStates.txt");
    DumpTextureStageStates(folder + "\\TextureStageStates.txt");
    DumpMatrices(folder + "\\Matrices.txt");
    DumpTextures(folder);
    DumpMaterial(folder + "\\Material.txt");
    DumpShaders(folder + "\\Shaders.txt");
}

void DumpRenderStates(const std::string& path)
{
    WriteDeviceFile(path, [](IDirect3DDevice9& device, FILE* file) {
        // Writes one line per entry of the dumped render state list, as 'Name = text', with the
        // names and texts taken from DeviceStateNames.
        for (size_t i = 0; i < kDumpedRenderStateCount; ++i)
        {
            const D3DRENDERSTATETYPE state = GetDumpedRenderState(i);
            WriteStateLine(file, "", GetRenderStateName(state), GetRenderStateText(&device, state));
        }
    });
}

void DumpTextureStageStates(const std::string& path)
{
    WriteDeviceFile(path, [](IDirect3DDevice9& device, FILE* file) {
        for (DWORD stage = 0; stage < kDumpedStageCount; ++stage)
        {
            // Each stage gets a 'Stage: n' header, then one tab-indented line per dumped texture
            // stage state.
            fprintf(file, "Stage: %u\n", unsigned(stage));
            for (size_t i = 0; i < kDumpedTextureStageStateCount; ++i)
            {
                const D3DTEXTURESTAGESTATETYPE type = GetDumpedTextureStageState(i);
                WriteStateLine(file, "\t", GetTextureStageStateName(type),
                               GetTextureStageStateText(&device, stage, type));
            }
        }
    });
}

void WriteMatrix(FILE* file, const D3DMATRIX& matrix)
{
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            fprintf(file, "%f ", matrix.m[row][column]);
        fprintf(file, "\n");
    }
}

void DumpMatrices(const std::string& path)
{
    // There is no device check here: the transforms come from the device manager's cache, so this
    // file is written even without a device.
    const TextFile file = OpenText(path);
    if (!file)
        return;
    const CDeviceManager& manager = *CDeviceManager::GetInstance();
    const struct
    {
        const char* title;
        D3DTRANSFORMSTATETYPE type;
    } matrices[] = {{"World:\n", D3DTS_WORLD}, {"View:\n", D3DTS_VIEW}, {"Projections:\n", D3DTS_PROJECTION}};
    for (const auto& entry : matrices)
    {
        fputs(entry.title, file.get());
        // Writes four rows of '%f ' values, so every row ends in a space.
        WriteMatrix(file.get(), *manager.GetTransform(entry.type));
    }
    for (int stage = 0; stage < int(kDumpedStageCount); ++stage)
    {
        // Titles run from Texture00 to Texture07, one for each stage's D3DTS_TEXTUREn transform.
        fprintf(file.get(), "Texture%02i:\n", stage);
        WriteMatrix(file.get(), *manager.GetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage)));
    }
}

void SaveSurfaceAsBmp(const std::string& path, IDirect3DSurface9* pSurface)
{
    D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, pSurface, nullptr, nullptr);
}

void DumpTextures(const std::string& folder)
{
    IDirect3DDevice9* const device = Device();
    if (!device)
        return;
    for (DWORD stage = 0; stage < kDumpedStageCount; ++stage)
    {
        ComRef<IDirect3DBaseTexture9> texture;
        device->GetTexture(stage, &texture);
        // The first stage without a texture ends the loop, so textures bound at later stages are
        // not saved.
        if (!texture)
            return;
        // Other resource types, such as volume textures, are skipped and produce no file.
        const D3DRESOURCETYPE type = texture->GetType();
        if (type == D3DRTYPE_TEXTURE)
            DumpTexture(folder, stage, static_cast<IDirect3DTexture9*>(texture.Get()));
        else if (type == D3DRTYPE_CUBETEXTURE)
            DumpCubeTexture(folder, stage, static_cast<IDirect3DCubeTexture9*>(texture.Get()));
    }
}

void DumpMaterial(const std::string& path)
{
    WriteDeviceFile(path, [](IDirect3DDevice9& device, FILE* file) {
        // Zeroed first, so a failed GetMaterial writes all zeros.
        D3DMATERIAL9 material = {};
        device.GetMaterial(&material);
        const struct
        {
            const char* title;
            const D3DCOLORVALUE& color;
        } colors[] = {{"Ambient", material.Ambient},
                      {"Diffuse", material.Diffuse},
                      {"Emissive", material.Emissive},
                      {"Specular", material.Specular}};
        for (const auto& entry : colors)
            fprintf(file, "%s: R:%f G:%f B:%f A:%f\n", entry.title, entry.color.r, entry.color.g, entry.color.b,
                    entry.color.a);
        fprintf(file, "Power: %f\n", material.Power);
    });
}

void DumpShaders(const std::string& path)
{
    WriteDeviceFile(path, [](IDirect3DDevice9& device, FILE* file) {
        ComRef<IDirect3DVertexShader9> vertexShader;
        ComRef<IDirect3DPixelShader9> pixelShader;
        device.GetVertexShader(&vertexShader);
        device.GetPixelShader(&pixelShader);
        // The address as "0x%p" writes it on Windows: sixteen upper-case hexadecimal digits.
        fprintf(file, "VertexShader: 0x%016llX\n", static_cast<unsigned long long>(uintptr_t(vertexShader.Get())));
        fprintf(file, "PixelShader: 0x%016llX\n", static_cast<unsigned long long>(uintptr_t(pixelShader.Get())));
    });
}
