// The maker's registry key (HKEY_LOCAL_MACHINE, 64-bit view): the developer switches, the usage
// statistics and the crash report's addresses. The engine knows no maker: each program names the
// key once at its start (the renderer's application from its identity, the settings program and
// the test programs from their own facts). Empty before: nothing is read or written then.
//   SetMakerKey(identity.strMakerKey);
//   RegistryReadString(HKEY_LOCAL_MACHINE, GetMakerKey(), "EnableShowFPS", text, RegistryView::Force64);
#pragma once

#include <string>

void SetMakerKey(std::string key);
const std::string& GetMakerKey();
