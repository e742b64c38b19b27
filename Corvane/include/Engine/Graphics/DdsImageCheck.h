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

// True for data that is no DDS, or a DDS whose sides are not 0, whose level count is at most
// 1 + log2 of its largest side and whose levels (of a format whose size is known) the data hold.
bool AcceptDdsImage(const void* data, uint64_t size, const std::string& name);
// The same for a disk file (its header and its size are read; a file that does not open passes,
// for the loader to report) and for an RCDATA resource of a module.
bool AcceptDdsFile(const std::string& path);
bool AcceptDdsResource(HMODULE module, const char* resource);
