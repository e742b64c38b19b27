#include "PondwickApp.h"

#include "App/QualitySwitches.h"
#include "Cameras/CameraLogic.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Fish/AquaSystem.h"
#include "Product/ProductSettings.h"
#include "Product/ProductFacts.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Node.h"
#include "Lighting/CausticPass.h"
#include "Lighting/PondShadows.h"
#include "Water/WaterSurface.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kFadeInSeconds = 3.0f;
constexpr float kFrameRateCap = 60.0f;
constexpr float kHalfPi = 1.5707963f;
constexpr uint32_t kBytesPerMiB = 1024 * 1024;
}  // namespace

CPondwickApp::CPondwickApp(std::string commandLine, IShellSystem& system)
    : CScreensaverApp(std::move(commandLine), GetProductIdentity(), system), m_Timer(1.0f, 0.0f, GetGlobalTimer())
{
    // The pond has no widescreen emulation key.
    Display().SetWidescreenHotKeyOffered(false);
    Settings().SetLoadCheck(RestoreMistypedSettings);
    Pacing().SetMaxFrameRate(kFrameRateCap);
}

CPondwickApp::~CPondwickApp() = default;

GraphicsHardwareFacts CPondwickApp::GetHardwareFacts()
{
    GraphicsHardwareFacts facts;
    facts.videoMemoryMiB = Devices().GetVideoMemory() / kBytesPerMiB;
    facts.pixelShaderVersion = PixelShaderVersionOf(Devices().GetDeviceCaps().PixelShaderVersion);
    if (Devices().Adapters().GetCount() > 0)
        facts.vendorId = Devices().Adapters().Get(0).d3dAdapterIdentifier.VendorId;
    return facts;
}

void CPondwickApp::SetDefaultSettings()
{
    SetProductDefaultSettings(SettingsValues(), GetHardwareFacts());
}

// The picture and the music fade in along a sine, the sounds linearly; after three seconds their
// levels stay where the last step left them.
HRESULT CPondwickApp::UpdateFrame()
{
    // A clock that went back counts as the start; the first frame at or after three seconds sets
    // the full levels once, however late it comes.
    const float part = std::clamp(static_cast<float>(m_Timer.GetTime()) / kFadeInSeconds, 0.0f, 1.0f);
    const float brightness = std::sin(part * kHalfPi);
    if (!m_bFadeInDone)
    {
        Fade().SetLevel(brightness);
        if (Sounds().IsSoundReady())
            Sounds().SetVolume(static_cast<int>(part * 100.0f), false);
    }
    // The ambient loop and the music start on the first frame on which they are ready, whenever it
    // comes: a slow start must not leave the pond silent.
    if (Sounds().IsSoundReady() && !m_bAmbientStarted && m_pAmbientSound)
    {
        m_bAmbientStarted = true;
        m_pAmbientSound->PlayBuffer(true);
    }
    CMusicPlayer* const player = Sounds().MusicPlayer();
    if (Sounds().IsMusicReady() && player)
    {
        if (!m_bFadeInDone)
        {
            const int volume = Settings().GetInt("MusicVolumePercentage");
            player->SetVolume(static_cast<uint32_t>(std::max(0, static_cast<int>(volume * brightness))));
        }
        if (!m_bMusicStarted)
        {
            m_bMusicStarted = true;
            if (!m_bFadeInDone && part < 1.0f)
                player->SetVolume(0);
            player->Play(Settings().GetInt("UsePlaylist") == 0, false);
        }
    }
    if (part >= 1.0f)
        m_bFadeInDone = true;
    if (Sounds().IsMusicReady() && Sounds().MusicPlayer())
        Sounds().MusicPlayer()->Update();
    return S_OK;
}

