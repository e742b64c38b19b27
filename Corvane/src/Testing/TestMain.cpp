// Entry point of every engine test program: the maker's key and the per-user folder are the test
// products'.
#include "Engine/Storage/StorageFolders.h"
#include "Engine/Utils/MakerKey.h"
#include "TestProductIdentity.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    SetMakerKey(kTestMakerKey);
    Storage::SetUserDataSubfolder(kTestUserDataFolder);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
