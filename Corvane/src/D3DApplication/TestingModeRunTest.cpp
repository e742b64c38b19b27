/*
 * Runs a whole testing-mode session on the test device from inside a scratch folder, so the
 * screenshots land there. It then checks the exit code, the number of frames rendered, which shot
 * files exist and that the session leaves no device behind.
 */
#include "TestApplication.h"
#include "TestDevice.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

namespace
{
class TestingModeRunTest : public CTestDeviceFixture
{
};

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
}  // namespace

TEST_F(TestingModeRunTest, TwoShotsAfterOneSecondEachAtTwentyFiveFrames)
{
    CTestFolder folder("TestingSession");
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(folder.GetPath().c_str());

    // The option /TESTINGMODE=2,1,1 asks for two shots, the first after one second and the next
    // one second later. At 25 frames a second that is 25 + 25 = 50 render calls.
    CTestApplication app("renderer.exe /TESTINGMODE=2,1,1");
    // Cleanup releases the application's reference; the fixture keeps its own.
    app.Devices().UseDevice(Device(), D3DPRESENT_PARAMETERS());
    const int result = app.RunTestingMode();
    // The working folder is restored right after the run, before any check, so a failed
    // expectation does not leave later tests in the scratch folder.
    SetCurrentDirectoryA(previous);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(app.nRenderCalls, 50);
    EXPECT_TRUE(FileExists(folder.GetPath() + "\\Undefined01.jpg"));
    EXPECT_TRUE(FileExists(folder.GetPath() + "\\Undefined02.jpg"));
    // A third file would mean the session saved more shots than the option asked for.
    EXPECT_FALSE(FileExists(folder.GetPath() + "\\Undefined03.jpg"));
    EXPECT_EQ(app.Devices().GetDevice(), nullptr) << "the session cleans up";
}
