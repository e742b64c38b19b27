// The product's texts as the program itself carries them: the file version and the names of its
// version resource (of any program file too) and the build hash of its "BUILDHASH" resource.
#pragma once

#include <string>

// "<major>.<minor>" of the program file's version resource; empty when it has none readable.
std::string ReadProgramFileVersion();
// A text of the file's version resource ("CompanyName", "ProductName", ...) in its first
// language; empty when the file has no such text.
std::string ReadFileVersionText(const std::string& path, const char* name);
// The zero-terminated text of the program's RCDATA resource "BUILDHASH"; empty when it is missing.
std::string LoadBuildHash();
// The window title's notice after the product's name: the current year (UTC) and the maker.
std::string MakeTitleNotice(const std::string& makerName);
