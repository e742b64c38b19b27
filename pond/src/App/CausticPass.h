// The caustic's part of the pond's frame: its set-up from the "Caustic.*" keys of the tuning, and
// the pass that draws the current water grid into the caustic texture once a frame (after the water
// pass) and, for tuning, shows that texture on screen. The application forwards to them
// (CPondwickApp::ReadCausticTuning, RenderCaustic); the underwater pass projects the texture.
//   SetUpCaustic(caustic, tuning);                             // at quality 3 and above
//   RenderCausticPass(caustic, water.get(), manager, tuning);  // each frame
#pragma once

#include <windows.h>
#include <d3dx9math.h>

class CCaustic;
class CDeviceManager;
class CWaterSurface;
class TuningControl;

// The light the caustic is thrown by, as the scene's sun "Omni01" and the shadow camera see it.
D3DXVECTOR3 CausticLightDirection();
// Initialises the caustic (a failure leaves it off) and gives it its projection and normal scale.
void SetUpCaustic(CCaustic& caustic, TuningControl& tuning);
// The tuning panel's edits: the brightness texture made again from "Caustic.BrightStart" and
// "Caustic.BrightStep" (nothing before the caustic is initialised: it has no device yet), the
// projection from "Caustic.ProjectionWidth/Height", the normal scale from "Caustic.NormalScale".
void ApplyCausticBrightness(CCaustic& caustic, TuningControl& tuning);
void ApplyCausticProjection(CCaustic& caustic, TuningControl& tuning);
void ApplyCausticNormalScale(CCaustic& caustic, TuningControl& tuning);
// Nothing unless the caustic is initialised. The device's vertex shader and declaration are the
// same afterwards, their reference counts too, also when the caustic target cannot be bound.
void RenderCausticPass(CCaustic& caustic, CWaterSurface* water, CDeviceManager& manager, TuningControl& tuning);
// The midpoint of the water grid's first and last points; the origin without a grid.
D3DXVECTOR3 CausticCentre(const CWaterSurface* water);
// The on-screen preview from "Caustic.Preview.X/Y/Width/Height": each edge summed in float and
// truncated toward zero.
RECT CausticPreviewRect(TuningControl& tuning);
