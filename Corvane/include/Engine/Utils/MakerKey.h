// The maker's registry key (HKEY_LOCAL_MACHINE, 64-bit view): the developer switches, the log
// folder, the usage statistics and the crash report's addresses. The engine knows no maker: each
// program names the key once at its start (the renderer's application from its identity, the
// settings program and the test programs from their own facts). Empty before: nothing is read then.
//   SetMakerKey(identity.strMakerKey);
//   const std::string folder = ReadMakerValue("LogsRootDir");
#pragma once

#include <string>

void SetMakerKey(std::string key);
const std::string& GetMakerKey();

// A REG_SZ value of the maker's key; empty when absent, not text, or no key is named. What a value
// may hold is checked by the one who reads it.
std::string ReadMakerValue(const char* name);
