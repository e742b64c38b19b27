// The pond's water as one part: the simulated surface with a grid under every pond camera and its
// drop emitters, the sky cubes and the refraction target its material shows, the tuning it reads at
// set-up and again on a panel edit, and its pass in the frame. It owns the surface, the cubes and
// the target; it borrows the tuning, the clock, and the scene's cameras and material.
//
//   CPondWater water(tuning, clock);
//   water.SetBumpQuality(bump);                        // with the quality switches
//   cameras = water.Init(manager, scene, setup);       // once the caustic is set up
//   water.HandCamera(camera);                          // each frame, the camera drawn through
//   water.BeginRefraction();  ...the underwater pass...  water.EndRefraction();
//   water.Render();                                    // each frame, after the underwater pass
//   water.ApplyTuning(path);                           // on a panel edit
//   water.Release();                                   // before the scene goes
#pragma once

#include "Water/WaterTechnique.h"

#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Utils/ComRef.h"

#include <memory>
#include <string>
#include <vector>

class Camera;
class CDeviceManager;
class CLocalTimer;
class CWaterSurface;
class Scene;
class SoundObject;
class TuningControl;
struct IDirect3DCubeTexture9;

// What the set-up takes from the rest of the pond.
struct SWaterSetup
{
    // The lowest quality's small grid with narrow margins.
    bool low;
    // The caustic is set up and draws over the tuned margins.
    bool causticReady;
    // The grid's aspect ratio when the scene has no current camera.
    float displayAspect;
    // The drops' sounds, on the last emitter only; none with the sound off.
    const std::vector<SoundObject*>& dropSounds;
};

class CPondWater
{
public:
    CPondWater(TuningControl& tuning, CLocalTimer& clock);
    CPondWater(const CPondWater&) = delete;
    CPondWater& operator=(const CPondWater&) = delete;
    ~CPondWater();

    // The bumped water: a refraction target of the display's own size and the bump techniques.
    void SetBumpQuality(bool bump) { m_bBump = bump; }

    // Sizes the surface from the tuning, lays a grid under every pond camera (the scene's "Camera.."
    // cameras in name order, returned), warms the waves up, loads the sky cubes and prepares the
    // refraction target and the water material. Logged from "InitWater started." to "InitWater end.".
    std::vector<Camera*> Init(CDeviceManager& manager, Scene& scene, const SWaterSetup& setup);
    // The scene may go afterwards; the water is as before its set-up.
    void Release();

    // A panel edit of one of the water's keys, applied to the surface (nothing before the set-up)
    // or to the values the pass gives the water effect; false for a path that is not the water's.
    bool ApplyTuning(const std::string& path);

    // The frame's camera; one without a grid is ignored.
    void HandCamera(Camera* camera);
    // The refraction target took the set-up: the underwater pass goes into it and the water shows it.
    bool HasRefraction() const { return !m_bNoRefraction; }
    // How much wider the underwater picture looks, so that the waves may bend it at the edges.
    float GetRefractFovFactor() const { return m_fRefractFovFactor; }
    // Starts drawing into the refraction target; a target that does not take it leaves the picture
    // in the frame.
    void BeginRefraction();
    void EndRefraction();
    // A refraction target of any size is read without wrapping or filtering between its texels.
    void SetRefractionSamplerStates();
    // Steps the surface and draws it with the refraction, the sky cubes and the effect's values.
    void Render();

    // Null before the set-up and after the release.
    CWaterSurface* GetSurface() const { return m_pSurface.get(); }
    const CRenderToTexture& GetRefractionTarget() const { return m_RefractionTarget; }

private:
    void LoadOrComputeDamping(const Scene& scene);
    void InitRefraction();
    void SetupMaterial();
    void ApplyWaveEmitterTuning();
    void ApplyNormalScale();
    void ApplyViscosity();
    void ApplyUpdateRate();

    TuningControl& m_Tuning;
    CLocalTimer& m_Clock;
    CDeviceManager* m_pManager = nullptr;
    bool m_bBump = false;
    // Until the set-up has a refraction target.
    bool m_bNoRefraction = true;
    bool m_bIntoRefraction = false;
    float m_fRefractFovFactor = 1.2f;
    // Read at set-up for every technique of the water effect, and on an edit.
    SWaterEffectTuning m_EffectTuning;
    ComRef<IDirect3DCubeTexture9> m_pSpecularCube;
    ComRef<IDirect3DCubeTexture9> m_pEnvironmentCube;
    CRenderToTexture m_RefractionTarget;
    std::unique_ptr<CWaterSurface> m_pSurface;
};
