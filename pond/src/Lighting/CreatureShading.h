// The fish and dragonfly materials' shading: on capable hardware the "CookTorrance" effect with
// shading values the tuning panel edits live (one CBumpEffectVariables a material, owned here),
// otherwise the plain "Basic.*" effects without the bump and sheen maps. The materials are the
// scene's.
//
//   CCreatureShading shading(tuning);
//   shading.Attach(scene, cookTorrance);   // after the scene is loaded
//   shading.Release();                     // before the scene goes
#pragma once

#include <memory>
#include <vector>

class CBumpEffectVariables;
class Material;
class Scene;
class TuningControl;

class CCreatureShading
{
public:
    explicit CCreatureShading(TuningControl& tuning);
    CCreatureShading(const CCreatureShading&) = delete;
    CCreatureShading& operator=(const CCreatureShading&) = delete;
    ~CCreatureShading();

    // Shades every fish and dragonfly material of the scene ("Fish 01", "Fish 01_01",
    // "Dragonfly 01", "D01_motionwings 01" and "02", numbered until a name is missing).
    void Attach(const Scene& scene, bool cookTorrance);
    // Drops the shading values and their tuning bindings.
    void Release();

    const std::vector<std::shared_ptr<CBumpEffectVariables>>& GetShadingValues() const { return m_ShadingValues; }

private:
    void Shade(Material& material, bool cookTorrance, const char* group);

    TuningControl& m_Tuning;
    std::vector<std::shared_ptr<CBumpEffectVariables>> m_ShadingValues;
};
