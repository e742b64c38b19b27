// Files a product keeps beside the program rather than among its resources, above all its scene
// pack "<short name>.sss". A file is looked for where an installation may have put it: the
// program's own folder, the stored installation folder ("AppPath" of the product key, else the
// installer's "InstallLocation" entries, read in the 32-bit view where the installer writes them),
// the standard program folder and the current folder. A scene pack found nowhere makes the program
// start itself again with "/SHOWNORES" (which shows the message) and end.
#pragma once

#include <string>
#include <vector>

class IShellSystem;
struct SProductIdentity;

class CProgramFiles
{
public:
    // The identity's product key holds "AppPath", its full name names the installer's entries, its
    // id the folder under the standard program folder and the scene pack.
    CProgramFiles(IShellSystem& system, const SProductIdentity& identity);

    // The places tried for the file, in their order; a place whose source is unknown is left out.
    std::vector<std::string> GetCandidates(const std::string& name) const;
    // The first candidate that exists (a file or a folder), or the empty text.
    std::string FindProgramFile(const std::string& name) const;
    // The folder of the scene pack with its final backslash, empty when the path has none. A pack
    // found nowhere is logged, the log closed and the program started again with "/SHOWNORES";
    // when that start works this process ends with exit code 1, else the empty text comes back.
    std::string GetScenePackDirectory() const;

private:
    std::vector<std::string> GetInstallFolders() const;

    IShellSystem& m_System;
    std::string m_strProductKey;
    std::string m_strFullProductName;
    std::string m_strProductId;
};
