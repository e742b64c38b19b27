#include "Engine/Storage/TuningStorage.h"

#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/TuningControl.h"
#include "TestFolder.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// A disk folder behind the program's resources for as long as the object lives.
class StorageFolder
{
public:
    explicit StorageFolder(const std::string& name) : m_Folder(name)
    {
        m_Storage.SetRoot(m_Folder.GetPath().c_str());
        Storage::GetMainStorage()->AddStorage(&m_Storage, false);
    }
    ~StorageFolder() { Storage::GetMainStorage()->RemoveStorage(&m_Storage); }
    const CTestFolder& GetFolder() const { return m_Folder; }

private:
    CTestFolder m_Folder;
    Storage::CDiskStorage m_Storage;
};
}  // namespace

TEST(TuningStorage, StorageLinesSplitAtEverySeparator)
{
    StorageFolder folder("TuningStorageLines");
    folder.GetFolder().WriteFile("lines.txt", "a\r\nb\n");
    std::vector<std::string> lines = {"old"};
    ReadLinesFromStorage("lines.txt", lines);
    EXPECT_EQ((std::vector<std::string>{"a", "", "b", ""}), lines);

    folder.GetFolder().WriteFile("empty.txt", "");
    for (const char* name : {"empty.txt", "missing.txt"})
    {
        const CLogCapture log;
        ReadLinesFromStorage(name, lines);
        EXPECT_EQ((std::vector<std::string>{"a", "", "b", ""}), lines);
        EXPECT_NE(std::string::npos,
                  log.Text().find(std::string("Error: Failed to open strings file name \"") + name + "\"."));
    }
}

TEST(TuningStorage, LoadsThroughTheStorage)
{
    StorageFolder folder("TuningStorageLoad");
    folder.GetFolder().WriteFile("values.txt", "A.x 1\r\n#A.y 2\r\n(A.y)\r\n");
    TuningControl control;
    EXPECT_TRUE(control.LoadFromStorage("values.txt", 1));
    EXPECT_FALSE(control.GetRoot().FindLeaf({"A", "y"})->IsHidden());
    EXPECT_EQ("A.y", control.GetCursorPath());
    EXPECT_FALSE(control.LoadFromStorage("absent.txt", 1));
}
