/*
 * Binds each geometry object's ambient colour to the three tuning values, packing them into a word
 * through AmbientColorOf. Release unbinds by the pattern matching the three names, and both Bind
 * and the destructor call it first.
 */
#include "AmbientBindings.h"

#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Tuning/TuningControl.h"

#include <algorithm>
#include <cmath>

namespace
{
const char kAmbientR[] = "Ambient.r";
const char kAmbientG[] = "Ambient.g";
const char kAmbientB[] = "Ambient.b";
const char kAmbientBindingPattern[] = "Ambient\\.[rgb]";

uint32_t ChannelOf(float value)
{
    // 0.5 gives lround(127.5) = 128; values outside 0..1 become 0 or 255.
    return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

uint32_t AmbientColorOf(float r, float g, float b)
{
    // Red goes in bits 16 to 23, so (1, 0.5, 0) gives 0xFFFF8000.
    return 0xFF000000u | ChannelOf(r) << 16 | ChannelOf(g) << 8 | ChannelOf(b);
}

CAmbientBindings::~CAmbientBindings()
{
    Release();
}

void CAmbientBindings::Bind(TuningControl& tuning, Scene& scene)
{
    Release();
    m_pTuning = &tuning;
    for (const auto& [name, object] : scene.GetObjects())
    {
        if (object->GetType() != Object::kGeomObject)
            continue;
        GeomObject* const geometry = static_cast<GeomObject*>(object.get());
        // The callback holds a raw pointer to the geometry, so Release must run while the scene's
        // objects still exist.
        tuning.BindCallback3(kAmbientR, kAmbientG, kAmbientB, [geometry](float r, float g, float b) {
            geometry->SetAmbientColor(AmbientColorOf(r, g, b));
        });
    }
}

void CAmbientBindings::Release()
{
    if (m_pTuning)
        m_pTuning->UnbindMatching(kAmbientBindingPattern);
    m_pTuning = nullptr;
}
