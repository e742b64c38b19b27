/*
 * Tests the folder helpers on a real disk and the process-wide main storage. It covers the program
 * folder, where a pack's texture folder lies, mounting that folder behind the built-in resources,
 * which names count as tangent cache files, and the cache folder mounted ahead of the resources
 * for those names only. Several tests write files beside the program or in the user's cache folder
 * and then remove them again.
 */
#include "Engine/Storage/StorageFolders.h"

#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Singleton.h"

#include "TestFolder.h"

#include "StorageFileText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>

namespace
{
using Storage::IStorageFile;
using Names = std::vector<std::string>;

// True only for an existing folder, not for a file of that name.
bool IsFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
}  // namespace

TEST(StorageFolders, ProgramFolderHoldsTheProgram)
{
    const std::string folder = Storage::GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ('\\', folder.back());
    // The folder ends in a backslash, so a file name can be appended directly.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + "StorageTests.exe").c_str()));
}

TEST(StorageFolders, SceneTextureFolderLiesBesideTheProgram)
{
    const std::string program = Storage::GetProgramFolder();
    // The last four characters are dropped as the extension, so "Pondwick.SSS" gives
    // "Pondwick.textures", while "ab", shorter than four, is kept whole. A path starting with a
    // drive or a backslash is used as it stands, and any other is placed in the program folder.
    const struct
    {
        const char* pack;
        std::string folder;
    } cases[] = {
        {"Pondwick.SSS", program + "Pondwick.textures"},
        {"Scenes\\Pond.sss", program + "Scenes\\Pond.textures"},
        {"ab", program + "ab.textures"},
        {"C:\\Packs\\Pond.SSS", "C:\\Packs\\Pond.textures"},
        {"\\\\server\\share\\Pond.SSS", "\\\\server\\share\\Pond.textures"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.folder, Storage::GetSceneTextureFolder(c.pack)) << c.pack;
}

TEST(StorageFolders, SceneTextureFolderServesBehindTheResourcesWhileMounted)
{
    // The test program's folder is its working folder.
    const CTestFolder folder("StorageTestPack.textures");
    folder.WriteFile("only-here.bmp", "texture");
    folder.WriteFile("DIFFUSE.XML", "planted effect");
    Storage::CMainStorage* const main = Storage::GetMainStorage();
    IStorageFile* stillOpen = nullptr;
    {
        // Mounting needs "StorageTestPack.textures" beside the program, and the folder was created
        // above.
        const Storage::CSceneTextureFolder textures("StorageTestPack.SSS");
        ASSERT_TRUE(textures.IsMounted());
        // The planted DIFFUSE.XML loses to the built-in resource, so the texture folder stands
        // behind the resources.
        IStorageFile* const effect = main->Open("diffuse.xml");
        ASSERT_NE(nullptr, effect);
        EXPECT_EQ("<Effect><Name>Diffuse</Name></Effect>", ReadWholeStorageFile(*effect));
        main->Close(effect);
        stillOpen = main->Open("only-here.bmp");
        ASSERT_NE(nullptr, stillOpen);
        EXPECT_EQ("texture", ReadWholeStorageFile(*stillOpen));
    }
    // Unmounting closed the file that was still open and took it out of the main storage's table.
    main->Close(stillOpen);
    // Once unmounted, names found only in the texture folder no longer open.
    EXPECT_EQ(nullptr, main->Open("only-here.bmp"));

    const Storage::CSceneTextureFolder missing("NoSuchPack.SSS");
    // Without a texture folder nothing is mounted.
    EXPECT_FALSE(missing.IsMounted());
}

TEST(StorageFolders, TangentCacheNamesOnly)
{
    // A cache name needs digits right before a .mend, .mends, .tbn or .tbns extension, in any
    // case. It must hold no backslash, slash or colon, so paths and drive-relative names are
    // refused.
    const struct
    {
        const char* name;
        bool isCache;
    } cases[] = {
        {"Box01.mend", true},   {"Box010.mends", true},  {"Lily Pad2.tbn", true}, {"Fish3.TBNS", true},
        {"0.mend", true},       {"Box.mend", false},     {"PONDWICK.SSS", false}, {"Diffuse.xml", false},
        {"util.lua", false},    {"..\\Box01.mend", false}, {"a/Box01.mend", false}, {"C:Box01.mend", false},
        {"Box01.mend.xml", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.isCache, Storage::IsTangentCacheName(c.name)) << c.name;
}

TEST(StorageFolders, TangentCacheStorageServesCacheFilesOnly)
{
    const CTestFolder folder("TangentFolder");
    folder.WriteFile("Box01.mend", "cache");
    folder.WriteFile("PONDWICK.SSS", "planted pack");
    folder.WriteFile("Diffuse.xml", "planted effect");
    Storage::CTangentCacheStorage storage;
    storage.SetRoot(folder.GetPath().c_str());

    // Opening ignores case, so "box01.mend" finds "Box01.mend".
    IStorageFile* const cache = storage.Open("box01.mend");
    ASSERT_NE(nullptr, cache);
    EXPECT_EQ("cache", ReadWholeStorageFile(*cache));
    storage.Close(cache);
    // Files that are not cache names are not served even though they exist in the folder.
    EXPECT_EQ(nullptr, storage.Open("PONDWICK.SSS"));
    EXPECT_EQ(nullptr, storage.Open("Diffuse.xml"));
    EXPECT_EQ(0, storage.GetModificationTime("Diffuse.xml"));

    Names names;
    EXPECT_TRUE(storage.FindFiles(".*", &names));
    // The listing holds only the cache file.
    EXPECT_EQ(Names{"Box01.mend"}, names);
    EXPECT_TRUE(storage.FindFiles(".*\\.xml", nullptr));
}

TEST(StorageFolders, MountedTangentCacheStandsBeforeResourcesForCacheNamesOnly)
{
    const std::string cacheFolder = Storage::GetTangentCacheFolder();
    ASSERT_TRUE(IsFolder(cacheFolder)) << cacheFolder;
    // The program folder's path does not occur in the cache folder's path.
    EXPECT_EQ(cacheFolder.npos, cacheFolder.find(Storage::GetProgramFolder())) << cacheFolder;

    Storage::CTangentCacheStorage* const storage = Storage::MountTangentCacheStorage();
    // Repeated calls return the same mounted instance.
    EXPECT_EQ(storage, Storage::MountTangentCacheStorage());
    EXPECT_EQ(cacheFolder, storage->GetRoot());

    const std::string planted = cacheFolder + "PONDWICK.SSS";
    const std::string cacheFile = cacheFolder + "StorageTestBox7.mend";
    std::ofstream(planted, std::ios::binary) << "planted pack";
    std::ofstream(cacheFile, std::ios::binary) << "cache";

    Storage::CMainStorage* const main = Storage::GetMainStorage();
    IStorageFile* const pack = main->Open("Pondwick.SSS");
    ASSERT_NE(nullptr, pack);
    // The built-in pack wins over the one planted in the cache folder, since the mounted cache
    // storage serves cache names only.
    EXPECT_EQ("scene pack bytes", ReadWholeStorageFile(*pack));
    main->Close(pack);
    IStorageFile* const cache = main->Open("StorageTestBox7.mend");
    ASSERT_NE(nullptr, cache);
    EXPECT_EQ("cache", ReadWholeStorageFile(*cache));
    main->Close(cache);

    // A fresh process state mounts the folder again into the fresh main storage.
    ResetSingletons();
    ASSERT_NE(nullptr, Storage::MountTangentCacheStorage());
    IStorageFile* const again = Storage::GetMainStorage()->Open("StorageTestBox7.mend");
    ASSERT_NE(nullptr, again);
    EXPECT_EQ("cache", ReadWholeStorageFile(*again));
    Storage::GetMainStorage()->Close(again);

    // The files written into the real cache folder are removed.
    remove(planted.c_str());
    remove(cacheFile.c_str());
}
