// The user's pictures folder is the given folder for the life of the object, for tests of what is
// saved there: files an earlier run left in the real one do not count. The folder must exist.
//   const CTestFolder pictures("Pictures");
//   const CScopedPicturesFolder picturesFolder(pictures.GetPath());
#pragma once

#include "ScopedUserText.h"

#include <windows.h>

#include <string>

class CScopedPicturesFolder
{
public:
    explicit CScopedPicturesFolder(const std::string& folder)
        : m_Value("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", "My Pictures",
                  FullPath(folder).c_str())
    {
    }

private:
    static std::string FullPath(const std::string& path)
    {
        char full[MAX_PATH] = {};
        GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
        return full;
    }

    const CScopedUserText m_Value;
};
