/*
 * Works out the shape the shell draws in: a full and an emulated widescreen viewport, whether the
 * emulation is on, the aspect ratio cameras use, the gamma ramp and whether textures are halved.
 * SetUpViewports reads the device viewport and flags ultra-wide screens, a flag
 * ChooseWidescreenMode reads, so it comes first. Each frame ClearTarget, BeginSceneViewport and
 * EndSceneViewport switch the device between the two viewports, and ToggleWidescreen flips the
 * emulation from the hot key.
 */
#include "Engine/Shell/DisplayShape.h"

#include "Engine/D3DApplication/DeviceSetup.h"
#include "Engine/D3DApplication/MonitorWindows.h"
#include "Engine/Graphics/DXUtilHelpers.h"
#include "Engine/Graphics/TexMap.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Shell/ShellSettings.h"
#include "Engine/Shell/WidescreenViewport.h"
#include "Engine/Utils/Node.h"
#include "Engine/Utils/Registry.h"

namespace
{
constexpr float kWidestTargetAspect = 16.0f / 9.0f;
// Monitors at least this wide have no use for the widescreen hot key.
constexpr float kWideMonitorAspect = 1.599999f;
// A desktop-shaped monitor narrower than this gets widescreen emulation.
constexpr float kNarrowDesktopAspect = 1.59f;
constexpr int kNeutralGamma = 50;
constexpr int kFullTextureQuality = 2;
constexpr int kDesktopShapeChoice = 4;

// The desktop shape of an entry of the monitor list; 0 when the list has no such entry.
float DesktopAspectOf(const CMonitorWindows& windows, uint32_t monitor)
{
    if (monitor >= windows.GetMonitorCount())
        return 0.0f;
    const RECT& rect = windows.GetMonitor(monitor).rcMonitor;
    const LONG height = rect.bottom - rect.top;
    // A zero-height rectangle also gives 0; 1920 by 1200 gives 1.6.
    return height > 0 ? static_cast<float>(rect.right - rect.left) / static_cast<float>(height) : 0.0f;
}
}  // namespace

CDisplayShape::CDisplayShape(CShellSettings& settings, CMonitorWindows& windows, CDeviceSetup& devices)
    : m_Settings(settings), m_Windows(windows), m_Devices(devices)
{
}

CDisplayShape::~CDisplayShape()
{
    // Clears the global texture size modifier only while it still points here, so one installed
    // later is left alone.
    if (GetTextureSizeModifier() == this)
        SetTextureSizeModifier(nullptr);
}

void CDisplayShape::SetUpViewports()
{
    m_FullViewport = {};
    // Without a device both viewports stay zero and the function returns below.
    if (IDirect3DDevice9* device = m_Devices.GetDevice())
        device->GetViewport(&m_FullViewport);
    m_EmulatedViewport = m_FullViewport;
    if (m_FullViewport.Width == 0 || m_FullViewport.Height == 0)
        return;
    const float screenAspect = static_cast<float>(m_FullViewport.Width) / static_cast<float>(m_FullViewport.Height);
    // A 3440 by 1440 screen, 2.39, caps the wide aspect at 16:9 and is marked ultra-wide; narrower
    // screens keep the wide aspect already held.
    if (screenAspect > kWidestTargetAspect)
    {
        m_fWideAspectRatio = kWidestTargetAspect;
        m_bUltraWideScreen = true;
    }
    m_EmulatedViewport = EmulateWidescreenViewport(m_FullViewport, m_fWideAspectRatio, GetMonitorAspectRatio());
}

void CDisplayShape::ChooseWidescreenMode(bool wallpaperMode)
{
    m_bWidescreenMode = false;
    if (!wallpaperMode && m_Settings.GetInt("WidescreenMode") != 0)
    {
        // GetInt gives 0 for a value that is no integer: 5:4 as well.
        const int choice = m_Settings.GetInt("MonitorAspectRatio");
        // Choices 0 and 1 turn the emulation on directly.
        if (choice == 0 || choice == 1)
            m_bWidescreenMode = true;
        else if (choice == kDesktopShapeChoice)
        {
            // A monitor that is gone since the setting was made falls back to the one the
            // framework runs on.
            uint32_t monitor = static_cast<uint32_t>(m_Settings.GetInt("CurMonitor"));
            if (monitor >= m_Windows.GetMonitorCount())
                monitor = m_Windows.GetCurrentMonitor();
            const float desktopAspect = DesktopAspectOf(m_Windows, monitor);
            // A 1280 by 1024 desktop, 1.25, is emulated; a 1920 by 1200 one, 1.6, is not.
            m_bWidescreenMode = desktopAspect > 0.0f && desktopAspect < kNarrowDesktopAspect;
        }
    }
    const float monitorAspect = GetMonitorAspectRatio();
    m_fAspectRatio = m_bWidescreenMode || m_bUltraWideScreen ? m_fWideAspectRatio : monitorAspect;
    // A monitor wider than about 1.6 withdraws the hot key offer, which this function never grants
    // again.
    if (monitorAspect > kWideMonitorAspect)
        m_bWidescreenHotKeyOffered = false;
}

float CDisplayShape::GetMonitorAspectRatio()
{
    return MonitorAspectRatioOfChoice(m_Settings.GetInt("MonitorAspectRatio"),
                                      DesktopAspectOf(m_Windows, m_Windows.GetCurrentMonitor()), m_fAspectRatio);
}

void CDisplayShape::ApplyGamma()
{
    const int setting = m_Settings.GetInt("GammaControl");
    // The setting maps linearly: 0 gives 0.5, 50 gives 1.0 and 100 gives 1.5.
    m_fGamma = static_cast<float>(setting) / 100.0f + 0.5f;
    if (setting == kNeutralGamma)
        return;
    // Gammas up to 1.0 use the linear ramp, higher ones the power ramp.
    DXUtil::ApplyGammaRamp(m_Devices.GetDevice(), m_fGamma <= 1.0f ? &DXUtil::GammaLinear : &DXUtil::GammaPower,
                           m_fGamma);
}

void CDisplayShape::ChooseTextureQuality()
{
    // An integer GraphicsQuality takes precedence, 2 or more meaning full size; otherwise the
    // HighQualityTextures flag decides.
    if (m_Settings.Values().HasValue("GraphicsQuality", NodeValue::TypeInt))
        m_bFullSizeTextures = m_Settings.GetInt("GraphicsQuality") >= kFullTextureQuality;
    else
        m_bFullSizeTextures = m_Settings.GetInt("HighQualityTextures") != 0;
}

void CDisplayShape::ModifyTextureSize(const std::string&, uint32_t& width, uint32_t& height)
{
    if (m_bFullSizeTextures)
        return;
    // Halves each side, 512 by 256 becoming 256 by 128; a side of 1 becomes 0.
    width >>= 1;
    height >>= 1;
}

// The cameras take the wide shape while the emulation is on, the monitor's own otherwise.
bool CDisplayShape::ToggleWidescreen(Scene* scene, bool tuningPanelDrawn)
{
    // Returns false without change when the hot key is not offered, the screen is ultra-wide or
    // the tuning panel is drawn.
    if (!m_bWidescreenHotKeyOffered || m_bUltraWideScreen || tuningPanelDrawn)
        return false;
    const bool wasOn = m_bWidescreenMode;
    m_bWidescreenMode = !wasOn;
    m_fAspectRatio = wasOn ? GetMonitorAspectRatio() : m_fWideAspectRatio;
    if (scene)
    {
        for (const auto& entry : scene->GetObjects())
        {
            if (entry.second->GetType() == Object::kCamera)
                static_cast<Camera*>(entry.second.get())->SetAspectRatio(m_fAspectRatio);
        }
    }
    // Marks the mode so WriteChangedToggle stores it only after a toggle.
    m_bWidescreenChanged = true;
    return true;
}

void CDisplayShape::WriteChangedToggle(const std::string& productKey) const
{
    if (m_bWidescreenChanged)
    {
        RegistryWriteString(HKEY_LOCAL_MACHINE, productKey, "WidescreenMode",
                            FormatNodeValueText(NodeValue(m_bWidescreenMode ? 1 : 0)), RegistryView::Force64);
    }
}

void CDisplayShape::ClearTarget(IDirect3DDevice9* device, DWORD flags, D3DCOLOR color) const
{
    // The overlays of the last frame may have left the emulated frame set.
    const bool framed = m_bWidescreenMode || m_bUltraWideScreen;
    if (framed)
        device->SetViewport(&m_FullViewport);
    // With a non-black colour the whole target is cleared black first and only the emulated area
    // gets the colour, leaving black bars; the full viewport is set again at the end.
    if (framed && color != 0)
    {
        device->Clear(0, nullptr, flags, 0, 1.0f, 0);
        device->SetViewport(&m_EmulatedViewport);
        device->Clear(0, nullptr, flags, color, 1.0f, 0);
        device->SetViewport(&m_FullViewport);
        return;
    }
    device->Clear(0, nullptr, flags, color, 1.0f, 0);
}

void CDisplayShape::BeginSceneViewport(IDirect3DDevice9* device) const
{
    if (m_bWidescreenMode || m_bUltraWideScreen)
        device->SetViewport(&m_EmulatedViewport);
}

void CDisplayShape::EndSceneViewport(IDirect3DDevice9* device) const
{
    // Only widescreen mode restores the full viewport here; on an ultra-wide screen the emulated
    // one stays set until ClearTarget.
    if (m_bWidescreenMode)
        device->SetViewport(&m_FullViewport);
}
