/*
 * Makes an empty folder under the working folder and writes files into it, including large files
 * made only by moving the end of file. The destructor removes the whole tree.
 */
#include "TestFolder.h"

#include <windows.h>

#include <filesystem>
#include <fstream>

CTestFolder::CTestFolder(const std::string& name) : m_strPath(name)
{
    // Anything left there by an earlier run that never reached its destructor is cleared first. In
    // the constructor a failure throws, while the destructor swallows errors through error_code.
    std::filesystem::remove_all(m_strPath);
    std::filesystem::create_directories(m_strPath);
}

CTestFolder::~CTestFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_strPath, ignored);
}

std::string CTestFolder::WriteFile(const std::string& relativePath, const std::string& bytes) const
{
    const std::filesystem::path path = std::filesystem::path(m_strPath) / relativePath;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the path is returned.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::string CTestFolder::MakeFolder(const std::string& relativePath) const
{
    const std::filesystem::path path = std::filesystem::path(m_strPath) / relativePath;
    std::filesystem::create_directories(path);
    return path.string();
}

std::string CTestFolder::WriteSparseFile(const std::string& relativePath, uint64_t size) const
{
    // WriteFile with no bytes creates the empty file and its parent folders.
    const std::string path = WriteFile(relativePath, "");
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // Moving the pointer to the size and setting the end there extends the file without writing
    // any bytes.
    SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    return path;
}
