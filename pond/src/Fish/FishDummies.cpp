/*
 * Copies the world positions of a fish's three dummy objects into that fish's surface records each
 * frame. The constructor files each record under its DummyIndex and looks each dummy up in the
 * scene by a name built from the fish's number. Update writes positions and flags only while the
 * motion reports IsFinished; otherwise every record is switched off. After the per-dummy pass, the
 * body record's Active and Entered flags are overwritten with the object control's just-surfaced
 * value.
 */
#include "FishDummies.h"

#include "FishMotion.h"
#include "FishObjectControl.h"

#include "Engine/Scene/Graph/Object.h"
#include "Engine/Scene/Graph/Scene.h"

#include <cstdio>

namespace
{
constexpr const char* kDummyNames[3] = {"Fish%02i_facedummy01", "Fish%02i_Dummy01", "Fish%02i_plavdummy01"};
constexpr int32_t kBodyDummy = 1;
}  // namespace

CFishDummies::CFishDummies(Scene& scene, int32_t fishNumber, const CPondwick::DummyStates& states,
                           const CFishMotion& motion, const CPondwick::CFishObjectControl& control)
    : m_Motion(motion), m_ObjectControl(control)
{
    // A null record, or one whose index is outside 0 to 2, is skipped; two records with the same
    // index leave the later one in place.
    for (FishDummyState* state : states)
        if (state && state->DummyIndex >= 0 && state->DummyIndex < 3)
            m_States[static_cast<size_t>(state->DummyIndex)] = state;
    for (size_t i = 0; i < m_DummyObjects.size(); ++i)
    {
        char name[64];
        // The fish number fills the two-digit field, so fish 7 looks up "Fish07_Dummy01" for its
        // body.
        std::snprintf(name, sizeof(name), kDummyNames[i], fishNumber);
        m_DummyObjects[i] = scene.FindObject(name, Object::kObject);
    }
}

void CFishDummies::Update()
{
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        FishDummyState* const state = m_States[i];
        if (!state)
            continue;
        // A dummy missing from the scene never touches the water.
        if (!m_Motion.IsFinished() || !m_DummyObjects[i])
        {
            state->Active = 0;
            continue;
        }
        const float* position = m_DummyObjects[i]->GetWorldPosition();
        state->Position[0] = position[0];
        state->Position[1] = position[1];
        state->Position[2] = position[2];
        if (position[2] > kSurfaceDepth)
        {
            // Entered is 1 only on the frame a dummy rises above kSurfaceDepth after being
            // inactive, and 0 on every later frame it stays above.
            state->Entered = state->Active ? 0 : 1;
            state->Active = 1;
            state->Height = position[2] - kSurfaceDepth;
        }
        else
            state->Active = 0;
    }
    // This runs after the loop, so for the body the surfacing flag replaces whatever the height
    // test wrote.
    if (m_Motion.IsFinished())
        if (FishDummyState* body = m_States[kBodyDummy])
        {
            body->Entered = m_ObjectControl.GetJustSurfaced();
            body->Active = m_ObjectControl.GetJustSurfaced();
        }
}
