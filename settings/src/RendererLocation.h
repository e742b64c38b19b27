// Where the product is installed and where its renderer program is found. The folder this program
// itself was started from comes first; the installation's registry entries and the standard
// program folder follow. The current folder is never searched, so a file planted there is not run.
#pragma once

#include <string>
#include <vector>

// The text up to and including the last backslash; empty when there is none.
std::string GetDirectoryOfPath(const std::string& path);

// The installation folder exactly as stored: the product's "AppPath", else the installer's
// "InstallLocation"; empty when neither is known.
std::string ReadInstallFolder();

// The places where the file is looked for, in the order they are tried.
std::vector<std::string> GetRendererCandidates(const std::string& fileName);

// True only for an existing file that is not a folder.
bool IsRegularFile(const std::string& path);

// The first candidate that is a regular file, or the empty text.
std::string FindRendererProgram(const std::string& fileName);
