// The caustic's part of the pond's frame: the caustic texture (CCaustic) with its "Caustic.*" keys
// read into its settings at set-up and again on every panel edit of them, and the pass that draws
// the current water grid into that texture once a frame (after the water pass) and, for tuning,
// shows the texture on screen. It owns its caustic; the water grid it draws is the caller's.
//
//   CCausticPass caustic(manager, tuning);   // with the scene, so that tuning may reach it
//   caustic.Init();                          // at quality 3 and above; a failure leaves it off
//   caustic.Render(water);                   // each frame
//   caustic.ReadTuning();                    // on a panel edit of a "Caustic." key
#pragma once

#include "Lighting/Caustic.h"

#include <windows.h>
#include <d3dx9math.h>

class CDeviceManager;
class CWaterSurface;
class TuningControl;

// The "Caustic.*" values the caustic works with.
struct SCausticSettings
{
    float brightStart = 0.0f;
    float textureWidth = 0.0f;
    float textureHeight = 0.0f;
    float brightStep = 0.0f;
    float projectionWidth = 0.0f;
    float projectionHeight = 0.0f;
    float normalScale = 0.0f;
    float refraction = 0.0f;
    float bottomHeight = 0.0f;
    float mipMapLodBias = 0.0f;
    float previewVisible = 0.0f;
    float previewX = 0.0f;
    float previewY = 0.0f;
    float previewWidth = 0.0f;
    float previewHeight = 0.0f;
};

class CCausticPass
{
public:
    CCausticPass(CDeviceManager& manager, TuningControl& tuning);
    CCausticPass(const CCausticPass&) = delete;
    CCausticPass& operator=(const CCausticPass&) = delete;

    // Reads the settings and initialises the caustic on the manager's device.
    void Init();
    // The settings again, each in effect from the next frame on: the projection and normal scale at
    // once, the brightness texture made again when its start or step changed (only once the caustic
    // is initialised: before, it has no device); the target size waits for the next Init.
    void ReadTuning();
    // Nothing unless the caustic is initialised. The device's vertex shader and declaration are the
    // same afterwards, their reference counts too, also when the caustic target cannot be bound.
    // Without a water grid the target is the neutral grey.
    void Render(CWaterSurface* water);

    bool IsReady() const { return m_Caustic.IsInitialised(); }
    // The caustic to lay over the underwater meshes; null unless it is initialised.
    CCaustic* GetReadyCaustic() { return IsReady() ? &m_Caustic : nullptr; }
    const CCaustic& GetCaustic() const { return m_Caustic; }
    const SCausticSettings& GetSettings() const { return m_Settings; }

private:
    void ApplySettings();
    void DrawGrid(CWaterSurface* water);

    CDeviceManager& m_Manager;
    TuningControl& m_Tuning;
    CCaustic m_Caustic;
    SCausticSettings m_Settings;
};

// The light the caustic is thrown by, as the scene's sun "Omni01" and the shadow camera see it.
D3DXVECTOR3 CausticLightDirection();
// The midpoint of the water grid's first and last points; the origin without a grid.
D3DXVECTOR3 CausticCentre(const CWaterSurface* water);
// The on-screen preview: each edge summed in float and truncated toward zero.
RECT CausticPreviewRect(const SCausticSettings& settings);
