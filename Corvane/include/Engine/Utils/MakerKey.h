// HKEY_LOCAL_MACHINE "Software\Brightmoor", the maker's key: the developer switches and the values
// the maker sets for every product (the log folder, the report addresses, the statistics values).
#pragma once

#include <string>

constexpr char kMakerKey[] = "Software\\Brightmoor";

// A REG_SZ value of the maker's key (64-bit view); empty when absent or not text. What a value
// may hold is checked by the one who reads it.
std::string ReadMakerValue(const char* name);
