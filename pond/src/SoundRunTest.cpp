// Runs the renderer program as a screensaver and listens: its ALSA set-up writes what it plays into
// a raw PCM file of the test's. The pond's sounds load and are heard, the scene's metre marks scale
// them, WM_USER silences them and gives them back; without a sound device, or with sound switched
// off, the run goes on without sound work.
#include "RendererProcess.h"
#include "SoundCapture.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace RendererTest;

namespace
{
// Full scale is 32767: the pond's ambient water plays far above this; a muted run is digital
// silence (rounding may leave a step of 1).
constexpr double kAudible = 300.0;
constexpr double kSilent = 2.0;
constexpr char kCaptureFile[] = "PondSoundCapture.raw";
constexpr char kPondSounds[][24] = {
    "ambient01.ogg",       "dragonfly01.ogg",     "dragonfly02.ogg",     "splash_1_01.ogg",
    "splash_2_01.ogg",     "splash_3_01.ogg",     "splash_4_01.ogg",     "water_drop_1_01.ogg",
    "water_drop_2_01.ogg", "water_drop_3_01.ogg", "water_drop_4_01.ogg",
};
constexpr char kDeviceWarning[] = "Warning: DirectSound init failed!";

// An environment variable of this process, and so of the programs it starts, for the life of the
// object.
class CScopedEnvironment
{
public:
    CScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        char previous[4096] = {};
        const DWORD length = GetEnvironmentVariableA(name, previous, sizeof(previous));
        m_bHadValue = length > 0 && length < sizeof(previous);
        m_Previous = previous;
        SetEnvironmentVariableA(name, value);
    }
    ~CScopedEnvironment() { SetEnvironmentVariableA(m_Name.c_str(), m_bHadValue ? m_Previous.c_str() : nullptr); }
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
    std::string m_Name;
    std::string m_Previous;
    bool m_bHadValue = false;
};

double Loudest(const CSoundCapture::SLevels& levels)
{
    return std::max(levels.fLeft, levels.fRight);
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class SoundRunTest : public ::testing::Test
{
protected:
    SoundRunTest() : m_Folder("SoundRun"), m_strFolder(FullPath(m_Folder.GetPath())) {}

    std::string LogPath() const { return m_strFolder + "\\Pondwick.log"; }
    bool HasDrawn() const { return ReadText(LogPath()).find("Total video memory used") != std::string::npos; }

    // What the running renderer plays in the next seconds.
    static CSoundCapture::SLevels Listen(CSoundCapture& capture, DWORD milliseconds)
    {
        capture.Mark();
        Sleep(milliseconds);
        return capture.Measure();
    }

    CTestFolder m_Folder;
    const std::string m_strFolder;
    const CScopedRegistryText m_LogFolder{kMakerKey, "LogsRootDir", m_strFolder.c_str()};
    const CScopedRegistryText m_LoggingOn{kMakerKey, "DisableLogging", nullptr};
    const CScopedRegistryText m_SoundOn{kProductKey, "DisableSound", nullptr};
    const CScopedRegistryText m_MusicOn{kProductKey, "DisableMusic", nullptr};
};
}  // namespace

TEST_F(SoundRunTest, ScreensaverPlaysThePondAndFallsSilentOnRequest)
{
    const CScopedEnvironment alsa("ALSA_CONFIG_PATH", POND_SOUND_CAPTURE_CONF);
    CSoundCapture capture(kCaptureFile);
    const CRendererProcess renderer("", m_strFolder);
    ASSERT_TRUE(renderer.IsStarted());
    ASSERT_TRUE(WaitUntil([&] { return HasDrawn() || !renderer.IsRunning(); })) << ReadText(LogPath());
    ASSERT_TRUE(renderer.IsRunning()) << ReadText(LogPath());
    const HWND window = renderer.FindMainWindow();
    ASSERT_NE(nullptr, window);
    // The sounds fade in over the first three seconds of the run.
    Sleep(4000);

    const CSoundCapture::SLevels playing = Listen(capture, 2500);
    EXPECT_GT(playing.uFrames, 0u);
    EXPECT_GT(Loudest(playing), kAudible);

    PostMessageA(window, WM_USER, 1, 0);
    Sleep(700);
    const CSoundCapture::SLevels silenced = Listen(capture, 2000);
    EXPECT_LT(Loudest(silenced), kSilent) << "frames: " << silenced.uFrames;

    PostMessageA(window, WM_USER, 0, 0);
    Sleep(700);
    const CSoundCapture::SLevels back = Listen(capture, 2500);
    EXPECT_GT(Loudest(back), kAudible);
    EXPECT_EQ(0, renderer.CloseAndWait());

    const std::string log = ReadText(LogPath());
    std::vector<const char*> expected = {"Sound initialization..."};
    std::vector<std::string> loading;
    for (const char* name : kPondSounds)
        loading.push_back(std::string("Loading sound ") + name + "\n");
    for (const std::string& line : loading)
        expected.push_back(line.c_str());
    expected.push_back("Sound initialization completed");
    EXPECT_TRUE(HasLinesInOrder(log, expected));
    EXPECT_EQ(std::size(kPondSounds), CountOf(log, "Loading sound "));
    // The scene's marks lie 1000 units (a metre) apart.
    EXPECT_EQ(1u, CountOf(log, " SetDistanceFactor: 0.001000\n")) << log;
    EXPECT_EQ(0u, CountOf(log, kDeviceWarning));
    EXPECT_EQ(0u, CountOf(log, "Error in Corvane\\src\\Shell\\ScreensaverSounds")) << log;
}

TEST_F(SoundRunTest, WithoutSoundTheRunGoesOnWithoutSoundWork)
{
    const struct
    {
        const char* name;
        const char* alsaSetUp;
        const char* disableSound;
        size_t warnings;
    } cases[] = {
        // Each half of the set-up warns once and switches itself off.
        {"no sound device", POND_NO_SOUND_DEVICE_CONF, nullptr, 2},
        // The settings program's form of the switch; the music still sets up.
        {"sound switched off", POND_SOUND_CAPTURE_CONF, "2: 1", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CScopedEnvironment alsa("ALSA_CONFIG_PATH", c.alsaSetUp);
        const CScopedRegistryText disableSound(kProductKey, "DisableSound", c.disableSound);
        {
            const CRendererProcess renderer("", m_strFolder);
            ASSERT_TRUE(WaitUntil([&] { return HasDrawn() || !renderer.IsRunning(); })) << ReadText(LogPath());
            ASSERT_TRUE(renderer.IsRunning()) << ReadText(LogPath());
            EXPECT_EQ(0, renderer.CloseAndWait());
        }
        const std::string log = ReadText(LogPath());
        EXPECT_EQ(c.warnings, CountOf(log, kDeviceWarning)) << log;
        EXPECT_EQ(0u, CountOf(log, "Loading sound ")) << log;
        EXPECT_EQ(0u, CountOf(log, "SetDistanceFactor")) << log;
        EXPECT_TRUE(HasLinesInOrder(log, {"Sound initialization completed", "Total video memory used",
                                          "Delete sounds", "Releasing DirectSound"}));
    }
}
