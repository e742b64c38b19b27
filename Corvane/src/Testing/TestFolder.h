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
    // Writes the head bytes and lengthens the file to size without writing the rest: the file
    // system keeps the gap as a hole, so a test can make a file of gigabytes in no time.
    std::string WriteSparseFile(const std::string& relativePath, const std::string& head, int64_t size) const;
    std::string MakeFolder(const std::string& relativePath) const;

private:
    std::string m_strPath;
};
