// The shell's sounds on a scripted DirectSound: the set-up of sound and music from the settings and
// the device, the distance factor from the scene's metre marks, the sounds it makes and keeps, the
// listener at the current camera, the volumes and the wallpaper's sound and music toggles.
#include "InputTestApp.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Sound/DirectSound.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Registry.h"
#include "Engine/Utils/Singleton.h"
#include "FakeDirectSound.h"
#include "LogCapture.h"
#include "ScopedRegistryText.h"
#include "TestFolder.h"
#include "TestWaveFile.h"

#include <gtest/gtest.h>

#include <d3dx9math.h>

#include <memory>
#include <new>

using namespace InputTest;

namespace
{
constexpr char kWarning[] = "Warning: DirectSound init failed!\n";
constexpr char kSoundsErrorUnit[] = "Error in Corvane\\src\\Shell\\ScreensaverSounds, line ";

class CSoundTestApp : public CInputTestApp
{
public:
    void SetText(const char* name, const char* text) { SettingsValues().Get(name) = NodeValue(text); }
    int GetSetting(const char* name) { return Settings().GetInt(name); }
    bool HasEntry(const char* name) const { return Values().GetEntries().count(name) != 0; }
    const Node& Values() const { return const_cast<CSoundTestApp*>(this)->SettingsValues(); }
    void SetActive(bool active) { SetRenderingActive(active); }
};

// Every test starts DirectSound anew on a scripted device, and gives the sound singletons back.
class ScreensaverSounds : public ::testing::Test
{
protected:
    void SetUp() override { m_Device.Install(); }
    void TearDown() override
    {
        ReleaseDirectSound();
        ResetSingletons();
    }

    CFakeDirectSound m_Device;
};

// The scene's two metre marks at the given places (a null place leaves that mark out).
std::unique_ptr<Scene> MakeSceneWithMarks(const D3DXVECTOR3* first, const D3DXVECTOR3* second)
{
    auto scene = std::make_unique<Scene>();
    const auto addMark = [&scene](const char* name, const D3DXVECTOR3* at) {
        if (!at)
            return;
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, at->x, at->y, at->z);
        scene->AddObject(std::make_unique<Object>(name))->SetWorldMatrix(world);
    };
    addMark("Dummy_meter01", first);
    addMark("Dummy_meter02", second);
    return scene;
}
}  // namespace

TEST_F(ScreensaverSounds, SetsUpSoundAndMusicOnceAsTheSettingsAndTheDeviceAllow)
{
    const struct
    {
        int disableSound;
        int disableMusic;
        bool device;
        bool soundReady;
        bool musicReady;
        int deviceRequests;
        size_t warnings;
        int disableSoundAfter;
        int disableMusicAfter;
    } cases[] = {
        {0, 0, true, true, true, 1, 0, 0, 0},
        // The music asks for the device itself.
        {1, 0, true, false, true, 1, 0, 1, 0},
        {0, 1, true, true, false, 1, 0, 0, 1},
        {1, 1, true, false, false, 0, 0, 1, 1},
        // No sound device: each half tries once, warns once and switches itself off for the run.
        {0, 0, false, false, false, 2, 2, 1, 1},
        {1, 0, false, false, false, 1, 1, 1, 1},
        {0, 1, false, false, false, 1, 1, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.disableSound << c.disableMusic << c.device);
        CFakeDirectSound device;
        device.CreateResult = c.device ? S_OK : DSERR_NODRIVER;
        device.Install();
        {
            CSoundTestApp app;
            app.SetSetting("DisableSound", c.disableSound);
            app.SetSetting("DisableMusic", c.disableMusic);
            const CLogCapture log;
            app.InitSounds();
            EXPECT_EQ(c.soundReady, app.Sounds().IsSoundReady());
            EXPECT_EQ(c.musicReady, app.Sounds().IsMusicReady());
            EXPECT_NE(nullptr, app.Sounds().MusicPlayer()) << "the player is made in every case";
            EXPECT_EQ(c.deviceRequests, device.CreateCalls);
            EXPECT_EQ(c.warnings, log.Count(kWarning)) << log.Text();
            EXPECT_EQ(c.disableSoundAfter, app.GetSetting("DisableSound"));
            EXPECT_EQ(c.disableMusicAfter, app.GetSetting("DisableMusic"));

            // Both halves are done for the run.
            CMusicPlayer* const player = app.Sounds().MusicPlayer();
            const std::string before = log.Text();
            app.InitSounds();
            EXPECT_EQ(c.deviceRequests, device.CreateCalls);
            EXPECT_EQ(player, app.Sounds().MusicPlayer());
            EXPECT_EQ(before, log.Text());
        }
        ReleaseDirectSound();
        ResetSingletons();
    }
}

TEST_F(ScreensaverSounds, TakesTheDistanceFactorFromTheSceneMetreMarks)
{
    const D3DXVECTOR3 pondWest(-500.0f, -2600.0f, 0.0f);
    const D3DXVECTOR3 pondEast(500.0f, -2600.0f, 0.0f);
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 twoUp(0.0f, 0.0f, 2.0f);
    const struct
    {
        const char* name;
        const D3DXVECTOR3* first;
        const D3DXVECTOR3* second;
        HRESULT listenerResult;
        float factor;
        const char* logged;
    } cases[] = {
        {"a metre of 1000 units", &pondWest, &pondEast, S_OK, 0.001f, " SetDistanceFactor: 0.001000\n"},
        {"a metre of 2 units", &origin, &twoUp, S_OK, 0.5f, " SetDistanceFactor: 0.500000\n"},
        {"a mark missing", &pondWest, nullptr, S_OK, DS3D_DEFAULTDISTANCEFACTOR, nullptr},
        {"marks at one place", &pondWest, &pondWest, S_OK, DS3D_DEFAULTDISTANCEFACTOR,
         "Warning: Dummy_meter01 and Dummy_meter02 do not mark a distance (0.000000), the sound distance factor stays\n"},
        {"the factor refused", &pondWest, &pondEast, DSERR_INVALIDPARAM, DS3D_DEFAULTDISTANCEFACTOR, kSoundsErrorUnit},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFakeDirectSound device;
        device.Install();
        {
            CSoundTestApp app;
            app.SetMainScene(MakeSceneWithMarks(c.first, c.second));
            // The listener exists only once the device is made: the refusal is scripted on the
            // primary buffer of a device made beforehand, which the set-up's start-up finds again.
            ASSERT_EQ(S_OK, InitDirectSound(nullptr));
            device.Primary()->Listener.SetDistanceFactorResult = c.listenerResult;
            const CLogCapture log;
            app.InitSounds();
            EXPECT_FLOAT_EQ(c.factor, device.Primary()->Listener.Parameters.flDistanceFactor);
            if (c.logged)
                EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
            else
                EXPECT_FALSE(log.Contains("SetDistanceFactor") || log.Contains("Dummy_meter")) << log.Text();
        }
        ReleaseDirectSound();
        ResetSingletons();
    }
}

TEST_F(ScreensaverSounds, MakesEachSoundAsItsNameSaysAndPrimesOnlyTheFirst)
{
    // The sounds are read from files of the test's folder: a wave file under every spelling (file
    // names do not mind the case), so a sound read as Ogg Vorbis fails.
    const CTestFolder folder("ScreensaverSoundsKinds");
    const std::string wave = MakeSilentWave(22050, 4410);
    for (const char* name : {"drop.wav", "a.wav", ".wav"})
        folder.WriteFile(name, wave);
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.GetPath().c_str()));

    const struct
    {
        const char* name;
        bool readAsWave;
    } cases[] = {
        {"drop.wav", true}, {"drop.WAV", true}, {"drop.Wav", false}, {"a.wav", true}, {".wav", false},
    };
    {
        CSoundTestApp app;
        app.SetSetting("SoundsVolumePercentage", 60);
        app.InitSounds();
        for (const auto& c : cases)
        {
            const CLogCapture log;
            SoundObject* const sound = app.Sounds().CreateSound(0, c.name, false, false);
            ASSERT_NE(nullptr, sound) << c.name;
            EXPECT_EQ(sound, app.Sounds().GetSounds().back().get());
            EXPECT_TRUE(log.Contains(std::string("Loading sound ") + c.name + "\n")) << c.name;
            // A sound that could not be read stays listed without a buffer.
            EXPECT_EQ(c.readAsWave ? 60u : 0u, sound->GetVolume()) << c.name;
            EXPECT_EQ(!c.readAsWave, log.Contains(kSoundsErrorUnit)) << c.name << log.Text();
        }
        EXPECT_EQ(std::size(cases), app.Sounds().GetSounds().size());
        // The name-only form reads the same way.
        EXPECT_EQ(60u, app.Sounds().CreateSound(std::string("a.wav"), false, false)->GetVolume());

        // The first sound played once at no volume and stopped; no other played.
        ASSERT_EQ(4u, m_Device.BufferCount());
        EXPECT_EQ(1, m_Device.Buffer(0).PlayCalls);
        EXPECT_FALSE(m_Device.Buffer(0).Playing);
        for (size_t i = 1; i < m_Device.BufferCount(); ++i)
            EXPECT_EQ(0, m_Device.Buffer(i).PlayCalls) << i;
    }
    SetCurrentDirectoryA(previous);
}

TEST_F(ScreensaverSounds, WithoutSoundEverySoundIsASilentObject)
{
    CSoundTestApp app;
    app.SetSetting("DisableSound", 1);
    app.InitSounds();
    const CLogCapture log;
    SoundObject* const sound = app.Sounds().CreateSound(202, "ambient01.ogg", false, false);
    ASSERT_NE(nullptr, sound);
    EXPECT_EQ(1u, app.Sounds().GetSounds().size());
    EXPECT_FALSE(log.Contains("Loading sound")) << log.Text();
    EXPECT_EQ(E_FAIL, sound->PlayBuffer(true));
    EXPECT_EQ(0u, m_Device.BufferCount());
}

TEST_F(ScreensaverSounds, KeepsTheVolumesAsAShareOfTheSetting)
{
    const CTestFolder folder("ScreensaverSoundsVolume");
    const std::string path = folder.WriteFile("drop.wav", MakeSilentWave(22050, 4410));
    CSoundTestApp app;
    app.SetSetting("SoundsVolumePercentage", 75);
    app.InitSounds();
    SoundObject* const flat = app.Sounds().CreateSound(0, path.c_str(), false, false);
    SoundObject* const placed = app.Sounds().CreateSound(0, path.c_str(), true, false);
    ASSERT_TRUE(placed->Is3D());

    const struct
    {
        int percent;
        bool only3D;
        uint32_t flat;
        uint32_t placed;
    } steps[] = {
        {50, false, 37, 37},  // 37.5 truncated
        {100, true, 37, 75},  // only the 3-D sound
        {0, false, 0, 0},
        {100, false, 75, 75},
    };
    for (const auto& s : steps)
    {
        app.Sounds().SetVolume(s.percent, s.only3D);
        EXPECT_EQ(s.flat, flat->GetVolume()) << s.percent << s.only3D;
        EXPECT_EQ(s.placed, placed->GetVolume()) << s.percent << s.only3D;
    }
}

TEST_F(ScreensaverSounds, TheListenerFollowsTheCurrentCamera)
{
    CSoundTestApp app;
    Scene& scene = app.MakeMainScene();
    Camera* const camera = static_cast<Camera*>(scene.AddObject(std::make_unique<Camera>("Camera01")));
    app.InitSounds();
    const DS3DLISTENER& listener = m_Device.Primary()->Listener.Parameters;

    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 100.0f, 200.0f, 300.0f);
    camera->SetWorldMatrix(world);
    app.Sounds().Update(&scene);
    EXPECT_FLOAT_EQ(0.0f, listener.vPosition.x) << "no current camera: the listener stays";

    scene.SetCurrentCamera(camera);
    app.Sounds().Update(&scene);
    // DirectSound's y is the engine's z.
    EXPECT_FLOAT_EQ(100.0f, listener.vPosition.x);
    EXPECT_FLOAT_EQ(300.0f, listener.vPosition.y);
    EXPECT_FLOAT_EQ(200.0f, listener.vPosition.z);
    EXPECT_FLOAT_EQ(0.0f, listener.flDopplerFactor);
    const D3DXMATRIX& view = camera->GetViewMatrix();
    EXPECT_FLOAT_EQ(view._13, listener.vOrientFront.x);
    EXPECT_FLOAT_EQ(view._33, listener.vOrientFront.y);
    EXPECT_FLOAT_EQ(view._23, listener.vOrientFront.z);

    // Taken anew every frame.
    D3DXMatrixTranslation(&world, -5.0f, 6.0f, 7.0f);
    camera->SetWorldMatrix(world);
    app.Sounds().Update(&scene);
    EXPECT_FLOAT_EQ(-5.0f, listener.vPosition.x);
    EXPECT_FLOAT_EQ(7.0f, listener.vPosition.y);
    scene.SetCurrentCamera(nullptr);
}

TEST_F(ScreensaverSounds, DeletingStopsEverySoundAndEndsThePlayer)
{
    const CTestFolder folder("ScreensaverSoundsDelete");
    const std::string path = folder.WriteFile("drop.wav", MakeSilentWave(22050, 4410));
    CSoundTestApp app;
    app.InitSounds();
    app.Sounds().CreateSound(0, path.c_str(), false, false)->PlayBuffer(true);
    app.Sounds().CreateSound(0, path.c_str(), true, false)->PlayBuffer(true);
    ASSERT_TRUE(m_Device.Buffer(1).Playing);

    app.Sounds().DeleteAll();
    EXPECT_TRUE(app.Sounds().GetSounds().empty());
    EXPECT_EQ(nullptr, app.Sounds().MusicPlayer());
    EXPECT_FALSE(m_Device.Buffer(0).Playing);
    EXPECT_FALSE(m_Device.Buffer(1).Playing);
}

TEST_F(ScreensaverSounds, WallpaperSoundsToggleMutesAtOnceOrLeavesItToTheNextStart)
{
    const CScopedRegistryText stored(kProductKey, "SoundsInWallpaper", nullptr);
    const CTestFolder folder("ScreensaverSoundsToggle");
    const std::string path = folder.WriteFile("drop.wav", MakeSilentWave(22050, 4410));
    CSoundTestApp app;
    app.SetSetting("SoundsVolumePercentage", 80);
    app.InitSounds();
    SoundObject* const sound = app.Sounds().CreateSound(0, path.c_str(), false, false);

    // A missing setting reads as off and is not made by asking.
    EXPECT_FALSE(app.Sounds().GetSoundsInWallpaper());
    EXPECT_FALSE(app.HasEntry("SoundsInWallpaper"));

    // Running: every sound is muted or unmuted at once; the key follows each toggle.
    const struct
    {
        int setting;
        uint32_t volume;
    } running[] = {{1, 0}, {0, 80}};
    for (const auto& r : running)
    {
        app.Sounds().ToggleSoundsInWallpaper(app.IsRenderingActive());
        EXPECT_EQ(r.setting, app.GetSetting("SoundsInWallpaper"));
        EXPECT_EQ(r.setting == 1, app.Sounds().GetSoundsInWallpaper());
        EXPECT_EQ(r.volume, sound->GetVolume());
        std::string text;
        RegistryReadString(HKEY_LOCAL_MACHINE, kProductKey, "SoundsInWallpaper", text, true);
        EXPECT_EQ("2: " + std::to_string(r.setting), text);
    }
    EXPECT_FALSE(app.Sounds().IsSoundsMutedByShell());

    // Stopped with sounds on (and so muted by the stop): two toggles leave the setting on, the
    // sounds muted, and the next start to unmute them.
    app.SetSetting("SoundsInWallpaper", 1);
    app.Sounds().MuteForWallpaperPause();
    app.SetActive(false);
    app.Sounds().ToggleSoundsInWallpaper(app.IsRenderingActive());
    EXPECT_FALSE(app.Sounds().IsSoundsMutedByShell());
    app.Sounds().ToggleSoundsInWallpaper(app.IsRenderingActive());
    EXPECT_TRUE(app.Sounds().IsSoundsMutedByShell());
    EXPECT_EQ(1, app.GetSetting("SoundsInWallpaper"));
    EXPECT_EQ(0u, sound->GetVolume());
    std::string text;
    RegistryReadString(HKEY_LOCAL_MACHINE, kProductKey, "SoundsInWallpaper", text, true);
    EXPECT_EQ("2: 1", text);

    // Only an integer above 0 counts as on.
    app.SetText("SoundsInWallpaper", "1");
    EXPECT_FALSE(app.Sounds().GetSoundsInWallpaper());
}

TEST_F(ScreensaverSounds, WallpaperMusicToggleNeedsThePlayer)
{
    const CScopedRegistryText stored(kProductKey, "MusicInWallpaper", nullptr);
    CSoundTestApp app;
    app.Sounds().ToggleMusicInWallpaper(app.IsRenderingActive());
    EXPECT_FALSE(app.HasEntry("MusicInWallpaper")) << "nothing changes without the player";
    std::string text;
    EXPECT_TRUE(FAILED(RegistryReadString(HKEY_LOCAL_MACHINE, kProductKey, "MusicInWallpaper", text, true)));

    app.InitSounds();
    app.Sounds().ToggleMusicInWallpaper(app.IsRenderingActive());
    EXPECT_TRUE(app.Sounds().GetMusicInWallpaper());
    ASSERT_TRUE(SUCCEEDED(RegistryReadString(HKEY_LOCAL_MACHINE, kProductKey, "MusicInWallpaper", text, true)));
    EXPECT_EQ("2: 1", text);
    EXPECT_FALSE(app.Sounds().IsMusicMutedByShell());

    app.SetActive(false);
    app.Sounds().ToggleMusicInWallpaper(app.IsRenderingActive());
    EXPECT_FALSE(app.Sounds().GetMusicInWallpaper());
    EXPECT_FALSE(app.Sounds().IsMusicMutedByShell()) << "music off: the next start leaves it muted";
    app.Sounds().ToggleMusicInWallpaper(app.IsRenderingActive());
    EXPECT_TRUE(app.Sounds().IsMusicMutedByShell());
}

// The sound loaders report to the loading progress from the device set-up on; after the teardown
// (and after the application is gone) a sound that loads reports to nobody.
TEST_F(ScreensaverSounds, LoadersStopReportingToTheApplicationAtTheTeardown)
{
    class CCountingApp : public CSoundTestApp
    {
    public:
        void DrawLoadingScreen(uint32_t) override { ++nSteps; }
        int nSteps = 0;
    };
    const CTestFolder folder("ScreensaverSoundsProgress");
    const std::string path = folder.WriteFile("drop.wav", MakeSilentWave(22050, 4410));
    const auto loadSound = [&path] {
        SoundObject sound;
        EXPECT_EQ(S_OK, sound.Create(0, path, SoundObject::kWave, false, false));
    };
    ASSERT_EQ(S_OK, InitDirectSound(nullptr));
    {
        CCountingApp app;
        app.Loading().RegisterWithSoundLoaders();
        loadSound();
        EXPECT_GT(app.nSteps, 0) << "a load is a loading step";
        const int steps = app.nSteps;
        app.DestroyDeviceObjects();
        ASSERT_EQ(S_OK, InitDirectSound(nullptr));
        loadSound();
        EXPECT_EQ(steps, app.nSteps);
    }

    // An application that goes without its teardown takes itself out all the same. Another one made
    // in its place and never registered hears what a registration left behind would report (a load
    // reporting to the gone one itself would call into a dead object).
    struct SPlace
    {
        alignas(CCountingApp) unsigned char bytes[sizeof(CCountingApp)];
    };
    const auto place = std::make_unique<SPlace>();
    CCountingApp* const gone = new (place->bytes) CCountingApp;
    gone->Loading().RegisterWithSoundLoaders();
    gone->~CCountingApp();
    CCountingApp* const successor = new (place->bytes) CCountingApp;
    loadSound();
    EXPECT_EQ(0, successor->nSteps) << "the gone application's registration was left behind";
    successor->~CCountingApp();
}
