/*
 * Tests LaunchProcess against the user's real ScreenSaverIsSecure value, which the fixture saves
 * and puts back. A recording helper stands in for the launch helper, and its calls and result sit
 * in globals because a helper is a plain function pointer.
 */
#include "Engine/Utils/LaunchProcess.h"

#include "Engine/Utils/Registry.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const char kDesktopKey[] = "Control Panel\\Desktop";

struct HelperCall
{
    int calls = 0;
    std::string program;
    std::string arguments;
    bool useShell = false;
};
HelperCall g_HelperCall;
int g_iHelperResult = 0;

int RecordingHelper(const char* program, const char* arguments, bool useShell)
{
    ++g_HelperCall.calls;
    g_HelperCall.program = program;
    g_HelperCall.arguments = arguments;
    g_HelperCall.useShell = useShell;
    return g_iHelperResult;
}

// Sets the user's "ScreenSaverIsSecure" for one case and puts the old value back afterwards.
class LaunchProcessTest : public ::testing::Test
{
protected:
    LaunchProcessTest()
    {
        // Whether the read succeeds decides if the value is rewritten or deleted afterwards.
        m_bHadValue = SUCCEEDED(RegistryReadString(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaverIsSecure", m_strOld, true));
        g_HelperCall = HelperCall();
        g_iHelperResult = 0;
    }
    ~LaunchProcessTest() override
    {
        // Restores the default helper so later tests don't reach the recording one.
        SetLaunchHelper(nullptr);
        if (m_bHadValue)
            RegistryWriteString(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaverIsSecure", m_strOld, true);
        else
            RegistryDeleteValue(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaverIsSecure", true);
    }
    static void SetSecure(const char* value)
    {
        // An ASSERT here ends only SetSecure, not the calling test.
        ASSERT_EQ(S_OK, RegistryWriteString(HKEY_CURRENT_USER, kDesktopKey, "ScreenSaverIsSecure", value, true));
    }
    static std::string SystemProgram(const char* name)
    {
        char folder[MAX_PATH] = {};
        GetSystemDirectoryA(folder, MAX_PATH);
        return std::string(folder) + "\\" + name;
    }

    bool m_bHadValue = false;
    std::string m_strOld;
};
}  // namespace

TEST_F(LaunchProcessTest, SecureSaverWithoutHelperLibraryStartsPlainly)
{
    SetSecure("1");
    const std::string cmd = SystemProgram("cmd.exe");
    // The default helper is expected to return 0 here, so the plain CreateProcessA path starts cmd
    // and fails on a missing program.
    EXPECT_TRUE(LaunchProcess(cmd.c_str(), "cmd.exe /c exit 0", false));
    EXPECT_FALSE(LaunchProcess("Z:\\no\\such\\program.exe", "", false));
}

TEST_F(LaunchProcessTest, HelperIsAskedOnlyWhenTheSaverIsSecure)
{
    SetLaunchHelper(RecordingHelper);
    const struct
    {
        const char* secure;
        int helperResult;
        int expectedCalls;
        bool expectedStarted;
    } cases[] = {
        {"1", 1, 1, true},
        {"1", 0, 1, false},
        {"0", 1, 0, false},
        {"", 1, 0, false},
    };
    for (const auto& c : cases)
    {
        SetSecure(c.secure);
        g_HelperCall = HelperCall();
        g_iHelperResult = c.helperResult;
        EXPECT_EQ(c.expectedStarted, LaunchProcess("Z:\\no\\such\\program.exe", "/x", false)) << c.secure;
        EXPECT_EQ(c.expectedCalls, g_HelperCall.calls) << c.secure;
    }
    SetSecure("1");
    g_iHelperResult = 1;
    // The strings and the shell flag reach the helper unchanged.
    EXPECT_TRUE(LaunchProcess("saver.exe", "/s", true));
    EXPECT_EQ("saver.exe", g_HelperCall.program);
    EXPECT_EQ("/s", g_HelperCall.arguments);
    EXPECT_TRUE(g_HelperCall.useShell);
}
