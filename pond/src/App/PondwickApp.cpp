#include "PondwickApp.h"

#include "App/QualitySwitches.h"
#include "Cameras/CameraLogic.h"
#include "Dragonflies/PondDragonfly.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Fish/PondFish.h"
#include "Product/ProductSettings.h"
#include "Product/ProductFacts.h"
#include "Engine/Utils/Node.h"
#include "Lighting/CausticPass.h"
#include "Lighting/PondShadows.h"
#include "Water/WaterSurface.h"

#include <optional>
#include <utility>

namespace
{
constexpr float kFrameRateCap = 60.0f;
constexpr uint32_t kBytesPerMiB = 1024 * 1024;
constexpr D3DCOLOR kClearColor = D3DCOLOR_ARGB(255, 255, 255, 255);
}  // namespace

CPondwickApp::CPondwickApp(std::string commandLine, IShellSystem& system)
    : CScreensaverApp(std::move(commandLine), GetProductIdentity(), system),
      m_Timer(1.0f, 0.0f, GetGlobalTimer()),
      m_pFish(std::make_unique<CPondFish>(Tuning(), m_PondSounds.SplashSelector())),
      m_pDragonfly(std::make_unique<CPondDragonfly>(Tuning()))
{
    // The pond has no widescreen emulation key.
    Display().SetWidescreenHotKeyOffered(false);
    Settings().SetLoadCheck(RestoreMistypedSettings);
    Pacing().SetMaxFrameRate(kFrameRateCap);
    // The shell clears every frame with it before the pond draws.
    SetClearColor(kClearColor);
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

// The picture's one fade writer: the start-up fade, then the camera changes' fade; the pond's sounds
// and music take their share of the start-up fade.
HRESULT CPondwickApp::UpdateFrame()
{
    const double time = m_Timer.GetTime();
    const std::optional<SStartFadeLevels> start = m_StartFade.Step(time);
    const std::optional<float> cameraFade = m_pCameraLogic ? m_pCameraLogic->GetFadeLevel() : std::nullopt;
    if (const std::optional<float> level = FrameFadeLevel(time, start, cameraFade))
        Fade().SetLevel(*level);
    m_PondSounds.Update(start);
    return S_OK;
}

void CPondwickApp::InitSounds()
{
    CScreensaverApp::InitSounds();
    m_PondSounds.Create();
}

void CPondwickApp::InitDragonflies()
{
    m_pDragonfly->Attach(*GetMainScene(), m_PondSounds.WingSounds());
}

void CPondwickApp::ReadDragonflyTuning()
{
    m_pDragonfly->ReadTuning();
}

void CPondwickApp::ReadDragonflyNoiseTuning()
{
    m_pDragonfly->ReadNoiseTuning();
}

// The flight box spans the water's visible part in the grid the frame handed to the water.
void CPondwickApp::UpdateDragonfly()
{
    Scene* const scene = GetMainScene();
    if (!scene)
        return;
    const CWaterSurface* const water = m_pWater->GetSurface();
    m_pDragonfly->Update(scene->GetCurrentCamera(), [water] {
        const D3DXVECTOR3 none(0.0f, 0.0f, 0.0f);
        return water ? water->GetVisibleCorners(false) : std::make_pair(none, none);
    });
}
