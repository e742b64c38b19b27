// The product's application: the pond on the screensaver shell. It names the product, declares the
// user settings with the product's defaults, loads and draws the pond scene through the scene
// viewer, and fades the picture, the sounds and the music in over the first three seconds. The
// pond's own parts (fish, dragonflies, water, cameras, shadows) are components in the rooms beside
// App (see the README's layout); the application keeps the operations' names and forwards to them.
#pragma once

#include "Engine/Shell/ScreensaverApp.h"
#include "Engine/Utils/LeastUsedRandomSelector.h"
#include "Engine/Utils/LocalTimer.h"
#include "SceneViewer.h"

#include <vector>

struct GraphicsHardwareFacts;
class CMusicPlayer;
class SoundObject;

class CPondwickApp : public CScreensaverApp
{
public:
    // The entry point's own command line, without the program path.
    explicit CPondwickApp(std::string commandLine, IShellSystem& system = GetRealShellSystem());
    ~CPondwickApp() override;

    HRESULT UpdateFrame() override;
    HRESULT InitScene() override;
    void InitSounds() override;
    // The product's declaration replaces the shell's: the same keys with the product's defaults,
    // the quality and display mode chosen by the graphics hardware.
    void SetDefaultSettings() override;
    void ReleaseScene() override;
    void RenderScene() override;
    void OnParameterChanged(const std::string& path, const float& value) override;

    // What the framework knows of the graphics hardware so far (zeros before the enumeration).
    GraphicsHardwareFacts GetHardwareFacts();

protected:
    // The scene the viewer loaded: its metre marks scale the sound, its camera carries the listener.
    Scene* GetMainScene() const override { return m_Viewer.GetScene(); }

private:
    // The application's time, counted from construction on the game clock.
    CLocalTimer m_Timer;
    CSceneViewer m_Viewer;
    bool m_bMusicStarted = false;

    // Sounds (PondSounds.cpp), owned by the shell's list.
    void CreatePondSounds();
    void AddMusicTracks(CMusicPlayer& player);
    SoundObject* m_pAmbientSound = nullptr;
    bool m_bAmbientStarted = false;
    // The three seconds of fade-in are over: the levels are the user's (or a mute's) from now on.
    bool m_bFadeInDone = false;
    // The two dragonfly wing sounds and the four splashes, in their table order.
    CLeastUsedRandomSelector<SoundObject*> m_DragonflySoundSelector;
    CLeastUsedRandomSelector<SoundObject*> m_SplashSoundSelector;
    std::vector<SoundObject*> m_WaterDropSounds;
};
