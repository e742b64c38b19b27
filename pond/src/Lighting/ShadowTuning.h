// The shadow renderer's tuning ("Shadow." keys): blur, the light's view and the shadow colour. The
// application calls it after building the renderer and for every changed "Shadow." key.
#pragma once

class CShadowRenderer;
class TuningControl;

// Nothing without a renderer.
void ReadShadowTuning(CShadowRenderer* renderer, TuningControl& tuning);
