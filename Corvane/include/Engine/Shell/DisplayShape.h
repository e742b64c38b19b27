// The shape the picture takes once the device exists: the full viewport and the widescreen frame
// inside it (letterboxed or pillarboxed), whether the widescreen emulation is on, the aspect ratio
// the cameras take, the gamma ramp and the texture quality, which halves every texture below full
// quality (it is the loaders' texture size modifier).
//   shape.SetUpViewports(); shape.ChooseWidescreenMode(wallpaper); shape.ApplyGamma(); ...
#pragma once

#include "Engine/Graphics/TextureLoading.h"

#include <windows.h>
#include <d3d9.h>

#include <string>

class CDeviceSetup;
class CMonitorWindows;
class CShellSettings;
class Scene;

class CDisplayShape : public ITextureSizeModifier
{
public:
    CDisplayShape(CShellSettings& settings, CMonitorWindows& windows, CDeviceSetup& devices);
    ~CDisplayShape();
    CDisplayShape(const CDisplayShape&) = delete;
    CDisplayShape& operator=(const CDisplayShape&) = delete;

    // The device's viewport and its widescreen frame; a screen wider than 16:9 is ultra-wide and
    // takes the 16:9 frame.
    void SetUpViewports();
    // The user's "WidescreenMode" and "MonitorAspectRatio" (never in the wallpaper); the cameras'
    // aspect ratio follows, and a wide monitor loses the widescreen hot key.
    void ChooseWidescreenMode(bool wallpaperMode);
    // "GammaControl"; the device's own ramp stays untouched at the neutral setting.
    void ApplyGamma();
    // "GraphicsQuality" when the settings program chose one, else "HighQualityTextures".
    void ChooseTextureQuality();
    // Below full texture quality every texture is loaded at half width and height.
    void ModifyTextureSize(const std::string& name, uint32_t& width, uint32_t& height) override;

    // The monitor's shape as the user set it ("MonitorAspectRatio"); 4 takes the selected
    // monitor's desktop size.
    float GetMonitorAspectRatio();
    // The W key: the emulation on or off, every camera of the scene given the new aspect ratio.
    // False when the key is not offered, on an ultra-wide screen or while the tuning panel is drawn.
    bool ToggleWidescreen(Scene* scene, bool tuningPanelDrawn);
    // Writes "WidescreenMode" to the product key when the user toggled it during the run.
    void WriteChangedToggle(const std::string& productKey) const;

    // The frame's clear: the whole target to the colour, or with the widescreen frame the bars to
    // transparent black and the frame to the colour.
    void ClearTarget(IDirect3DDevice9* device, DWORD flags, D3DCOLOR color) const;
    // Around the product's scene: the frame set while emulated (and on ultra-wide screens, for the
    // overlays as well), the full viewport back after it.
    void BeginSceneViewport(IDirect3DDevice9* device) const;
    void EndSceneViewport(IDirect3DDevice9* device) const;

    // The product has no widescreen emulation key.
    void SetWidescreenHotKeyOffered(bool offered) { m_bWidescreenHotKeyOffered = offered; }
    bool IsWidescreenHotKeyOffered() const { return m_bWidescreenHotKeyOffered; }
    void SetWidescreenMode(bool on) { m_bWidescreenMode = on; }
    bool IsWidescreenMode() const { return m_bWidescreenMode; }
    bool IsWidescreenChanged() const { return m_bWidescreenChanged; }
    void SetUltraWideScreen(bool on) { m_bUltraWideScreen = on; }
    bool IsUltraWideScreen() const { return m_bUltraWideScreen; }
    float GetAspectRatio() const { return m_fAspectRatio; }
    float GetWideAspectRatio() const { return m_fWideAspectRatio; }
    const D3DVIEWPORT9& GetFullViewport() const { return m_FullViewport; }
    const D3DVIEWPORT9& GetEmulatedViewport() const { return m_EmulatedViewport; }
    float GetGamma() const { return m_fGamma; }
    bool IsFullSizeTextures() const { return m_bFullSizeTextures; }

private:
    CShellSettings& m_Settings;
    CMonitorWindows& m_Windows;
    CDeviceSetup& m_Devices;
    D3DVIEWPORT9 m_FullViewport = {};
    D3DVIEWPORT9 m_EmulatedViewport = {};
    float m_fWideAspectRatio = 1.6f;
    bool m_bUltraWideScreen = false;
    float m_fAspectRatio = 4.0f / 3.0f;
    bool m_bWidescreenHotKeyOffered = true;
    bool m_bWidescreenMode = false;
    bool m_bWidescreenChanged = false;
    float m_fGamma = 1.0f;
    bool m_bFullSizeTextures = true;
};
