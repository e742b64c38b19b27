// The music player with the outside audio library present: the tests put a stand-in of ours
// (TestBass, which plays silence and keeps time) as "bass.dll" into the test program's folder, or
// into the current folder only, and take it away again.
#include "Engine/Sound/DirectSound.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Utils/Singleton.h"
#include "Engine/Utils/SystemHelpers.h"

#include "LogCapture.h"
#include "SoundDeviceFixture.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A file copied into a folder for the life of the object.
class CPlacedFile
{
public:
    CPlacedFile(const std::string& source, const std::string& folder, const std::string& name)
        : m_strPath(folder + "\\" + name)
    {
        m_bPlaced = CopyFileA(source.c_str(), m_strPath.c_str(), FALSE) != 0;
    }
    CPlacedFile(const CPlacedFile&) = delete;
    CPlacedFile& operator=(const CPlacedFile&) = delete;
    ~CPlacedFile() { DeleteFileA(m_strPath.c_str()); }

    bool IsPlaced() const { return m_bPlaced; }

private:
    std::string m_strPath;
    bool m_bPlaced = false;
};

// The stand-in library of a variant as "bass.dll" in the program's folder.
class CPlacedLibrary : public CPlacedFile
{
public:
    explicit CPlacedLibrary(const char* variant, const std::string& folder = GetModuleDirectory())
        : CPlacedFile(GetModuleDirectory() + "TestBass\\" + variant + ".dll", folder, "bass.dll")
    {
    }
};

// The current folder changed for the life of the object.
class CCurrentFolder
{
public:
    explicit CCurrentFolder(const std::string& folder)
    {
        GetCurrentDirectoryA(MAX_PATH, m_szPrevious);
        SetCurrentDirectoryA(folder.c_str());
    }
    CCurrentFolder(const CCurrentFolder&) = delete;
    CCurrentFolder& operator=(const CCurrentFolder&) = delete;
    ~CCurrentFolder() { SetCurrentDirectoryA(m_szPrevious); }

private:
    char m_szPrevious[MAX_PATH] = {};
};

// The stream volume of the library the player loaded, asked of the library itself.
DWORD LibraryStreamVolume()
{
    const HMODULE library = GetModuleHandleA((GetModuleDirectory() + "bass.dll").c_str());
    using GetConfig = DWORD(WINAPI*)(DWORD);
    const auto get = reinterpret_cast<GetConfig>(reinterpret_cast<void*>(GetProcAddress(library, "BASS_GetConfig")));
    return get ? get(5) : DWORD(-1);
}

class MusicLibrary : public CSoundDeviceFixture
{
};
}  // namespace

TEST_F(MusicLibrary, StartUpAsTheLibraryInTheProgramFolderAllows)
{
    const struct
    {
        const char* variant;
        bool failInit;
        bool usable;
        std::vector<const char*> lines;
    } cases[] = {
        {nullptr, false, false, {"Loading bass library FAILED!\n"}},
        {"TestBass",
         false,
         true,
         {"Using bass library 2041000\n", "Bass: FAILED to load basswma.dll with error: 2!\n",
          "Bass: FAILED to load bassmidi.dll with error: 2!\n", "Bass: FAILED to load bassflac.dll with error: 2!\n",
          "Bass: FAILED to load bass_aac.dll with error: 2!\n"}},
        {"TestBassWithoutPluginLoad",
         false,
         true,
         {"Using bass library 2041000\n", "Bass: no BASS_PluginLoad function found!\n"}},
        // Without the error-code query no failure could be told: the library is not used at all.
        {"TestBassWithoutErrorCode", false, false, {"Can't use bass library 2041000\n"}},
        {"TestBass", true, false, {"Using bass library 2041000\n", "Bass init FAILED with error: 23!\n"}},
    };
    for (const auto& test : cases)
    {
        const std::string name = test.variant ? test.variant : "no library";
        std::unique_ptr<CPlacedLibrary> library;
        if (test.variant)
        {
            library = std::make_unique<CPlacedLibrary>(test.variant);
            ASSERT_TRUE(library->IsPlaced()) << name;
        }
        SetEnvironmentVariableA("TESTBASS_FAIL_INIT", test.failInit ? "1" : nullptr);
        CLogCapture log;
        {
            CMusicPlayer player;
            EXPECT_EQ(test.usable, player.IsLibraryUsable()) << name;
        }
        for (const char* line : test.lines)
            EXPECT_EQ(1u, log.Count(line)) << name << ": " << line;
        EXPECT_EQ(test.lines.size(), log.Count("\n")) << name << ":\n" << log.Text();
        SetEnvironmentVariableA("TESTBASS_FAIL_INIT", nullptr);
    }
}

TEST_F(MusicLibrary, OnlyTheCopiesInTheProgramFolderAreLoaded)
{
    CTestFolder planted("PlantedLibrary");
    const CPlacedFile flac(GetModuleDirectory() + "SoundTests.exe", GetModuleDirectory(), "bassflac.dll");
    const CPlacedFile wma(GetModuleDirectory() + "SoundTests.exe", planted.GetPath(), "basswma.dll");
    const CCurrentFolder current(planted.GetPath());
    {
        // The library in the current folder only is refused.
        const CPlacedLibrary library("TestBass", planted.GetPath());
        CLogCapture log;
        CMusicPlayer player;
        EXPECT_FALSE(player.IsLibraryUsable());
        EXPECT_EQ(1u, log.Count("Loading bass library FAILED!\n"));
    }
    // In the program folder it is used, and so is the plug-in there, but not the one planted in the
    // current folder.
    const CPlacedLibrary library("TestBass");
    CLogCapture log;
    CMusicPlayer player;
    EXPECT_TRUE(player.IsLibraryUsable());
    EXPECT_EQ(1u, log.Count("Bass: FAILED to load basswma.dll with error: 2!\n"));
    EXPECT_FALSE(log.Contains("bassflac.dll"));
}

TEST_F(MusicLibrary, TracksPlayThroughTheLibraryWithAVolumeOfTheirOwn)
{
    const CPlacedLibrary library("TestBass");
    CLogCapture log;
    CMusicPlayer player;
    ASSERT_TRUE(player.IsLibraryUsable());
    // Resource 203 holds a 0.5 s tone; the stand-in opens it from the program's memory.
    ASSERT_TRUE(player.AddTrack({"music01.ogg", 203, MusicTrackDesc::kOggStream, 0, 100}));
    ASSERT_TRUE(player.AddTrack({"STREAM.OGG", 0, MusicTrackDesc::kOggStream, 0, 100}));
    player.GetTrack(1)->SetVolumeRange(0, 20);
    CMusicTrack& tone = *player.GetTrack(0);

    player.SetVolume(50);
    player.Play(false, false);
    EXPECT_TRUE(tone.IsPlaying());
    EXPECT_NEAR(0.5f, tone.GetDuration(), 0.01f);
    EXPECT_EQ(5000u, LibraryStreamVolume());
    // The other track's volume does not touch the playing one.
    player.GetTrack(1)->SetVolume(100);
    EXPECT_EQ(5000u, LibraryStreamVolume());
    // Muting every track and unmuting them again gives the playing track its own volume back.
    player.ToggleMute();
    EXPECT_EQ(0u, LibraryStreamVolume());
    player.ToggleMute();
    EXPECT_EQ(5000u, LibraryStreamVolume());

    // At its end the next track starts at its own volume (half of its range).
    for (int frame = 0; frame < 100 && player.GetPlayingIndex() != 1; ++frame)
    {
        Sleep(20);
        player.Update();
    }
    EXPECT_FALSE(tone.IsPlaying());
    EXPECT_TRUE(player.GetTrack(1)->IsPlaying());
    EXPECT_NEAR(5.0f, player.GetTrack(1)->GetDuration(), 0.01f);
    EXPECT_EQ(1000u, LibraryStreamVolume());
    EXPECT_FALSE(log.Contains("BASS_StreamCreateFile FAILED"));
}

TEST_F(MusicLibrary, ATrackTheLibraryCannotOpenFallsBackToItsKind)
{
    const CPlacedLibrary library("TestBass");
    char wave[MAX_PATH] = {};
    GetFullPathNameA("SoundTestData\\stream44100.wav", MAX_PATH, wave, nullptr);
    CLogCapture log;
    CMusicPlayer player;
    ASSERT_TRUE(player.AddTrack({wave, 0, MusicTrackDesc::kDirectShow, 0, 100}));
    player.Play(false, false);
    EXPECT_EQ(1u, log.Count("BASS_StreamCreateFile FAILED with error: 41!\n"));
    // DirectShow plays it.
    EXPECT_NEAR(5.0f, player.GetFirstTrack()->GetDuration(), 0.01f);
}
