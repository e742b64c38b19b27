// A fresh folder under the test's working folder, filled by the test and removed with everything
// in it when the object goes.
#pragma once

#include <cstdint>
#include <string>

class CTestFolder
{
public:
    explicit CTestFolder(const std::string& name);
    CTestFolder(const CTestFolder&) = delete;
    CTestFolder& operator=(const CTestFolder&) = delete;
    ~CTestFolder();

    // The folder's path without a final separator.
    const std::string& GetPath() const { return m_strPath; }
    // Writes the bytes to the file at the relative path (folders on the way are created) and
    // returns the file's full path.
    std::string WriteFile(const std::string& relativePath, const std::string& bytes) const;
    std::string MakeFolder(const std::string& relativePath) const;
    // A file of that size that takes no room on a file system with holes (its bytes read as 0),
    // for sizes past what 32 bits hold; returns its full path.
    std::string WriteSparseFile(const std::string& relativePath, uint64_t size) const;

private:
    std::string m_strPath;
};
