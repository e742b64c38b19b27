// Entry point of every engine test program: the maker's key is the test products'.
#include "Engine/Utils/MakerKey.h"
#include "TestProductIdentity.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    SetMakerKey(kTestMakerKey);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
