/*
 * Tests the main storage with two recording storages over scratch folders, so each test can see
 * which member was asked, in what order, and which one closed a file. The fixture puts the back
 * folder behind the resources, and tests that need the front folder add it at the front, giving
 * the order front, resources, back. Open returns the first member's file, and Close goes only to
 * the member that opened it through the main storage. FindFiles asks every member,
 * GetModificationTime takes the first nonzero answer, and RemoveStorage closes the removed
 * member's open files.
 */
#include "Engine/Storage/MainStorage.h"

#include "Engine/Storage/DiskStorage.h"

#include "TestFolder.h"

#include "StorageFileText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Storage::CDiskStorage;
using Storage::CMainStorage;
using Storage::IStorage;
using Storage::IStorageFile;
using Names = std::vector<std::string>;

// A storage that records what is asked of it, to see the asking order and the routing of Close.
class CRecordingStorage : public IStorage
{
public:
    // The call list is held by reference, so it must outlive the storage; the fixture declares
    // m_Calls before both storages.
    CRecordingStorage(std::string label, std::vector<std::string>& calls) : m_strLabel(std::move(label)), m_Calls(calls) {}

    IStorageFile* Open(const char* name) override
    {
        m_Calls.push_back(m_strLabel + " open " + name);
        return m_Inner.Open(name);
    }
    void Close(IStorageFile* file) override
    {
        m_Calls.push_back(m_strLabel + " close");
        m_Inner.Close(file);
    }
    bool FindFiles(const char* pattern, Names* names) override
    {
        m_Calls.push_back(m_strLabel + " find");
        return m_Inner.FindFiles(pattern, names);
    }
    int64_t GetModificationTime(const char* name) override { return m_Inner.GetModificationTime(name); }

    // The fixture sets each recording storage's folder through this member.
    CDiskStorage m_Inner;

private:
    std::string m_strLabel;
    std::vector<std::string>& m_Calls;
};

class MainStorageTest : public ::testing::Test
{
protected:
    MainStorageTest() : m_Front("MainStorageFront"), m_Back("MainStorageBack")
    {
        m_Front.WriteFile("PONDWICK.SSS", "front pack");
        m_Front.WriteFile("front.txt", "front only");
        m_Back.WriteFile("pondwick.sss", "back pack");
        m_Back.WriteFile("diffuse.xml", "back effect");
        m_Back.WriteFile("back.txt", "back only");
        m_FrontStorage.m_Inner.SetRoot(m_Front.GetPath().c_str());
        m_BackStorage.m_Inner.SetRoot(m_Back.GetPath().c_str());
        // Only the back storage joins here, behind the resources; the tests that want the front
        // storage add it themselves.
        m_Main.AddStorage(&m_BackStorage, false);
    }

    CTestFolder m_Front;
    CTestFolder m_Back;
    Names m_Calls;
    CRecordingStorage m_FrontStorage{"front", m_Calls};
    CRecordingStorage m_BackStorage{"back", m_Calls};
    // Declared after the storages it points to, so it is destroyed before them.
    CMainStorage m_Main;
};
}  // namespace

TEST_F(MainStorageTest, FirstMemberThatHasTheNameWins)
{
    m_Main.AddStorage(&m_FrontStorage, true);
    // Pondwick.SSS comes from the front folder even though its case differs. diffuse.xml is found
    // among the resources, which record no call, so the back storage is never asked; only back.txt
    // reaches the back folder.
    const struct
    {
        const char* name;
        const char* contents;
        Names calls;
    } cases[] = {
        {"Pondwick.SSS", "front pack", {"front open Pondwick.SSS"}},
        {"diffuse.xml", "<Effect><Name>Diffuse</Name></Effect>", {"front open diffuse.xml"}},
        {"back.txt", "back only", {"front open back.txt", "back open back.txt"}},
        {"front.txt", "front only", {"front open front.txt"}},
    };
    for (const auto& c : cases)
    {
        m_Calls.clear();
        IStorageFile* const file = m_Main.Open(c.name);
        ASSERT_NE(nullptr, file) << c.name;
        EXPECT_EQ(c.contents, ReadWholeStorageFile(*file)) << c.name;
        EXPECT_EQ(c.calls, m_Calls) << c.name;
        m_Main.Close(file);
    }
    EXPECT_EQ(nullptr, m_Main.Open("nowhere.bin"));
}

TEST_F(MainStorageTest, AddStorageAtFrontOrBehindEveryMember)
{
    CRecordingStorage last("last", m_Calls);
    m_Main.AddStorage(&m_FrontStorage, true);
    m_Main.AddStorage(&last, false);
    m_Main.Open("nowhere.bin");
    // The resources record nothing, so the calls show only the order front, back, last.
    EXPECT_EQ((Names{"front open nowhere.bin", "back open nowhere.bin", "last open nowhere.bin"}), m_Calls);
}

TEST_F(MainStorageTest, FilesCloseThroughTheMemberThatOpenedThem)
{
    m_Main.AddStorage(&m_FrontStorage, true);
    // Both opens reach the back folder, which puts two distinct files from the same member in the
    // open-file table.
    IStorageFile* const first = m_Main.Open("back.txt");
    IStorageFile* const second = m_Main.Open("back.txt");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(second, first);
    m_Calls.clear();
    m_Main.Close(first);
    EXPECT_EQ(Names{"back close"}, m_Calls);
    m_Main.Close(first);  // already closed: not known any more
    EXPECT_EQ(Names{"back close"}, m_Calls);
    EXPECT_EQ("back only", ReadWholeStorageFile(*second));
    m_Main.Close(second);
    EXPECT_EQ((Names{"back close", "back close"}), m_Calls);

    // A file opened directly through a member is not the main storage's to close.
    IStorageFile* const direct = m_FrontStorage.Open("front.txt");
    m_Calls.clear();
    // The main storage has no entry for this file or for null, so no member is called.
    m_Main.Close(direct);
    m_Main.Close(nullptr);
    EXPECT_TRUE(m_Calls.empty());
    EXPECT_EQ("front only", ReadWholeStorageFile(*direct));
    m_FrontStorage.Close(direct);
}

TEST_F(MainStorageTest, FindFilesAsksEveryMemberInOrder)
{
    Names names;
    // The alternation matches both names in the resources and in the back folder, which gives four
    // names.
    EXPECT_TRUE(m_Main.FindFiles("pondwick\\.sss|diffuse\\.xml", &names));
    ASSERT_EQ(4u, names.size());
    // The resources' names come first, in the upper case of the resource directory; each member
    // keeps its own order, so only the halves are sorted.
    std::sort(names.begin(), names.begin() + 2);
    std::sort(names.begin() + 2, names.end());
    EXPECT_EQ((Names{"DIFFUSE.XML", "PONDWICK.SSS", "diffuse.xml", "pondwick.sss"}), names);

    m_Calls.clear();
    EXPECT_TRUE(m_Main.FindFiles("nothing at all", nullptr));  // the back folder exists
    EXPECT_EQ(Names{"back find"}, m_Calls);

    CMainStorage resourcesOnly;
    // With only the resources, a pattern that matches nothing answers false.
    EXPECT_FALSE(resourcesOnly.FindFiles("nothing at all", nullptr));
    EXPECT_TRUE(resourcesOnly.FindFiles("#?111", nullptr));
}

TEST_F(MainStorageTest, ModificationTimeIsTheFirstKnownOne)
{
    EXPECT_EQ(0, m_Main.GetModificationTime("waterdepth.xml"));  // only among the resources
    EXPECT_NE(0, m_Main.GetModificationTime("diffuse.xml"));     // the resources answer 0, the folder knows
    EXPECT_EQ(0, m_Main.GetModificationTime("nowhere.bin"));
}

TEST_F(MainStorageTest, RemoveStorageClosesItsOpenFiles)
{
    m_Main.AddStorage(&m_FrontStorage, true);
    IStorageFile* const front = m_Main.Open("front.txt");
    IStorageFile* const back = m_Main.Open("back.txt");
    ASSERT_NE(nullptr, front);
    m_Calls.clear();
    // Only the front storage's file is closed; the back file stays open and readable.
    m_Main.RemoveStorage(&m_FrontStorage);
    EXPECT_EQ(Names{"front close"}, m_Calls);
    m_Main.Close(front);  // gone from the table
    EXPECT_EQ(Names{"front close"}, m_Calls);
    EXPECT_EQ("back only", ReadWholeStorageFile(*back));
    m_Main.Close(back);
    m_Calls.clear();
    // The front storage is no longer asked once removed, so only the back storage records the
    // open.
    EXPECT_EQ(nullptr, m_Main.Open("front.txt"));
    EXPECT_EQ(Names{"back open front.txt"}, m_Calls);
}

TEST(GetMainStorage, IsOneInstanceOverTheProgramsResources)
{
    // Each call returns the same instance, and that instance serves names from the program's
    // resources.
    Storage::CMainStorage* const main = Storage::GetMainStorage();
    EXPECT_EQ(main, Storage::GetMainStorage());
    IStorageFile* const file = main->Open("pondwick.sss");
    ASSERT_NE(nullptr, file);
    EXPECT_EQ("scene pack bytes", ReadWholeStorageFile(*file));
    main->Close(file);
}
