// The check every DDS image passes before D3DX sees it: D3DX walks every mip level a header claims
// (about 10^9 of them keep it busy for more than 20 s) and trusts the sides and the levels to fit
// the file. Data that is no DDS passes unchecked; a refused image is logged in one line naming it.
//
//   if (!AcceptDdsImage(bytes, size, name))
//       return nullptr;
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

struct IDirect3DDevice9;

// True for data that is no DDS, or a DDS whose sides are not 0, whose level count is at most
// 1 + log2 of its largest side and whose levels (of a format whose size is known) the data hold.
bool AcceptDdsImage(const void* data, uint64_t size, const std::string& name);
// The same for a disk file (its header and its size are read; a file that does not open passes,
// for the loader to report) and for an RCDATA resource of a module.
bool AcceptDdsFile(const std::string& path);
bool AcceptDdsResource(HMODULE module, const char* resource);

// The same for the DDS of a cube map, which must besides hold six square faces whose side is a
// power of two and at most maxSide (0: any side), since D3DX fills a whole face of the side a header
// claims before it reads any data.
bool AcceptDdsCubeImage(const void* data, uint64_t size, const std::string& name, uint32_t maxSide);
bool AcceptDdsCubeFile(const std::string& path, uint32_t maxSide);
bool AcceptDdsCubeResource(HMODULE module, const char* resource, uint32_t maxSide);
// The largest cube side the device takes (its largest texture width); 0 when it does not say.
uint32_t GetMaxCubeSide(IDirect3DDevice9* device);
