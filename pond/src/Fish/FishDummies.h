// The fish's three marker dummies (face, body, fin): every frame their world positions go into the
// group's surface records, which the water's fish waves read to ripple where a fish touches or
// breaks the surface.
#pragma once

#include "FishGoalChooser.h"
#include "Pondwick.h"

#include <array>
#include <cstdint>

class CFishMotion;
class Object;
class Scene;

class CFishDummies
{
public:
    // Below this height a dummy is under water.
    static constexpr float kSurfaceDepth = -40.0f;

    CFishDummies(Scene& scene, int32_t fishNumber, const CPondwick::DummyStates& states, const CFishMotion& motion,
                 const CPondwick::CFishObjectControl& control);

    void Update();

private:
    const CFishMotion& m_Motion;
    const CPondwick::CFishObjectControl& m_ObjectControl;
    // By the records' DummyIndex: 0 face, 1 body (the root), 2 fin.
    std::array<Object*, 3> m_DummyObjects{};
    std::array<FishDummyState*, 3> m_States{};
};
