// Every geometry object's ambient colour follows the tuning colour "Ambient.r", "Ambient.g",
// "Ambient.b" (alpha 1): set at once when bound, again on each edit, until Release (before the
// scene goes) removes the bindings.
//   ambient.Bind(tuning, scene);
//   ambient.Release();
#pragma once

#include <cstdint>

class Scene;
class TuningControl;

class CAmbientBindings
{
public:
    CAmbientBindings() = default;
    CAmbientBindings(const CAmbientBindings&) = delete;
    CAmbientBindings& operator=(const CAmbientBindings&) = delete;
    ~CAmbientBindings();

    void Bind(TuningControl& tuning, Scene& scene);
    void Release();

private:
    TuningControl* m_pTuning = nullptr;
};

// Each channel clamped to 0..1, times 255, rounded; alpha 255.
uint32_t AmbientColorOf(float r, float g, float b);
