// Where the product is installed and where its renderer program is found. The folder this program
// itself was started from comes first; the installation's registry entries and the standard
// program folder follow. The current folder is never searched, so a file planted there is not run.
// The search runs on UTF-16 paths, so that a folder named outside the ANSI code page is found.
#pragma once

#include <string>
#include <vector>

// The text up to and including the last backslash; empty when there is none.
std::wstring GetDirectoryOfPath(const std::wstring& path);

// The installation folder exactly as stored: the product's "AppPath", else the installer's
// "InstallLocation"; empty when neither is known.
std::string ReadInstallFolder();

// The places where the file is looked for, in the order they are tried.
std::vector<std::wstring> GetRendererCandidates(const std::wstring& fileName);

// True only for an existing file that is not a folder.
bool IsRegularFile(const std::wstring& path);

// The first candidate that is a regular file, or the empty text.
std::wstring FindRendererProgram(const std::wstring& fileName);
