// The pond's soft shadows (from quality 4): the shadow renderer made on three object groups of the
// loaded scene, seen from the light camera "SCamera01": the lilies shade the fish, the fish shade
// the bottom, stones and trunks. It keeps the renderer's "Shadow." keys, "EnableShadow" and
// "ShadowApplyMode" as read at set-up and again on every panel edit of them, and lets the camera
// logic keep the light camera at its set-up offset from the first pond camera "Camera01" as it
// follows the viewer. It owns the renderer; the groups' objects are the scene's.
//
//   CPondShadows shadows(manager, tuning);
//   if (shadows.Attach(scene))                            // after the scene is loaded
//       cameraLogic.SetShadowCamera(&shadows, shadows.GetCameraOffset());
//   shadows.Render();                                     // each frame, before the underwater pass
//   shadows.ApplyMask(1);                                 // after the bottom, stones and trunks
//   shadows.ApplyMask(0);                                 // after the fish
//   shadows.ReadTuning();                                 // on a panel edit of its keys
//   shadows.Release();                                    // before the scene goes
#pragma once

#include "Cameras/ShadowCamera.h"

#include <d3dx9math.h>

#include <cstdint>
#include <memory>

class CDeviceManager;
class CShadowRenderer;
class Scene;
class TuningControl;

// The frame's shadow switches.
struct SShadowSwitches
{
    // Above 0: the maps and masks are drawn.
    float enable = 0.0f;
    // What each mask does to the picture (CShadowRenderer::EPreviewMode), its integer part.
    float applyMode = 0.0f;
};

class CPondShadows final : public IShadowCamera
{
public:
    CPondShadows(CDeviceManager& manager, TuningControl& tuning);
    CPondShadows(const CPondShadows&) = delete;
    CPondShadows& operator=(const CPondShadows&) = delete;
    ~CPondShadows();

    // Makes the renderer and reads the tuning; false, with a log line and no renderer, when the
    // scene lacks either camera: the pond is then drawn unshadowed.
    bool Attach(Scene& scene);
    // The switches and the renderer's keys again; the renderer's part needs a renderer.
    void ReadTuning();
    // A renderer exists and "EnableShadow" is above 0.
    bool IsOn() const;
    // Over a cleared depth buffer: every map drawn, blurred and projected into its mask.
    void Render();
    // Mask 1 over the bottom, stones and trunks; mask 0 over the fish.
    void ApplyMask(int32_t index);
    // The renderer's targets go; the scene may go afterwards.
    void Release();

    // The camera logic's side (IShadowCamera).
    void SetCameraPosition(const D3DXVECTOR3& position) override;
    void InvalidateStaticShadows() override;

    // The light camera's place minus the first pond camera's, both at set-up.
    const D3DXVECTOR3& GetCameraOffset() const { return m_CameraOffset; }
    // Null before Attach, without either camera and after Release.
    CShadowRenderer* GetRenderer() const { return m_pRenderer.get(); }
    const SShadowSwitches& GetSwitches() const { return m_Switches; }

private:
    CDeviceManager& m_Manager;
    TuningControl& m_Tuning;
    std::unique_ptr<CShadowRenderer> m_pRenderer;
    D3DXVECTOR3 m_CameraOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    SShadowSwitches m_Switches;
};
