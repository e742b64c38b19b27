// The folder of a test's renderer run: a fresh test folder that the maker's log values point at,
// with logging on, for the life of the object; the values that were there before come back
// afterwards.
//   const CRunLogFolder m_Run{"SoundRun"};
//   const CRendererProcess renderer("", m_Run.GetPath());
#pragma once

#include "RendererProcess.h"
#include "TestFolder.h"

#include <string>

namespace RendererTest
{
class CRunLogFolder
{
public:
    explicit CRunLogFolder(const std::string& name) : m_Folder(name), m_strPath(FullPath(m_Folder.GetPath())) {}
    CRunLogFolder(const CRunLogFolder&) = delete;
    CRunLogFolder& operator=(const CRunLogFolder&) = delete;

    // The full path, without a final separator.
    const std::string& GetPath() const { return m_strPath; }
    // Makes a folder inside and returns its full path.
    std::string MakeFolder(const std::string& name) const { return FullPath(m_Folder.MakeFolder(name)); }

private:
    CTestFolder m_Folder;
    const std::string m_strPath;
    const CScopedRegistryText m_LogFolder{kMakerKey, "LogsRootDir", m_strPath.c_str()};
    const CScopedRegistryText m_LoggingOn{kMakerKey, "DisableLogging", nullptr};
};
}  // namespace RendererTest
