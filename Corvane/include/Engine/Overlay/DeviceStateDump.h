// The device state dump: the state of the device manager's Direct3D 9 device at one moment of
// drawing, written into a folder as text files (RenderStates.txt, TextureStageStates.txt,
// Matrices.txt, Material.txt, Shaders.txt, with CR LF line ends) and BMP images of every level and
// cube face of the textures bound to the first stages (Texture_<stage>_<level>.bmp,
// Texture_<stage>_<face>_<level>.bmp). A diagnostic for effect and material work:
//   DumpDeviceState(FormatTemp("%s_Mesh%02u_Pass%02u", name, mesh, pass));
// Nothing is logged; a file that cannot be written is skipped and the dump goes on.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdio>
#include <string>

// The dump folder of a name that may come from scene data, under the root: every character but
// letters, digits, '_', '-' and '.' becomes '_', as do dots at either end, and a Windows device name
// ("NUL", "COM1") gets a '_' in front, so the folder is always one plain folder directly below the
// root. An empty root is the working folder.
std::string GetDeviceStateDumpFolder(const std::string& root, const std::string& name);

// Creates the folder (GetDeviceStateDumpFolder) and writes every file into it, replacing files of
// the same names.
void DumpDeviceState(const std::string& name);
void DumpDeviceState(const std::string& root, const std::string& name);

// The steps of the dump, each given its file's path (DumpTextures the folder).
void DumpRenderStates(const std::string& path);
void DumpTextureStageStates(const std::string& path);
// The matrices last set through the device manager, not read back from the device.
void DumpMatrices(const std::string& path);
// Stops at the first stage without a texture.
void DumpTextures(const std::string& folder);
void DumpMaterial(const std::string& path);
void DumpShaders(const std::string& path);

// Four lines of four "%f " values.
void WriteMatrix(FILE* file, const D3DMATRIX& matrix);
void SaveSurfaceAsBmp(const std::string& path, IDirect3DSurface9* pSurface);
