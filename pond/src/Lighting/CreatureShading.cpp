#include "Lighting/CreatureShading.h"

#include "Lighting/BumpEffectVariables.h"

#include "Engine/Effects/Material.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "Engine/Graphics/TexMap.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Tuning/TuningControl.h"

#include <cstdio>
#include <string>

namespace
{
const char kCookTorrance[] = "CookTorrance";
const char kBasicEffects[] = "Basic.*";
const char kShadingPrefix[] = "CookTorrance.";
const char kShadingBindingPattern[] = "CookTorrance\\..*";

// Each pattern is numbered 1, 2, ... until a name is missing; the group names the tuning keys.
struct SShadedMaterials
{
    const char* pPattern;
    const char* pGroup;
};

constexpr SShadedMaterials kShadedMaterials[] = {
    {"Fish %02i", "Fish"},
    {"Fish %02i_01", "Fish"},
    {"Dragonfly %02i", "Dragonfly_body"},
    {"D%02i_motionwings 01", "Dragonfly_wings"},
    {"D%02i_motionwings 02", "Dragonfly_wings"},
};

// The maps the "CookTorrance" effect needs beside the colour; off, the effect choice ignores them.
void SetShadingMapsPresent(Material& material, bool present)
{
    material.SetMapPresent(kSlotBump, present);
    material.SetMapPresent(kSlotEnvAlpha, present);
}

// The material's chosen effect comes from the "CookTorrance" description (a failed choice keeps
// what was chosen before, if anything).
bool ChoseCookTorrance(Material& material)
{
    const MaterialEffect& effect = material.GetEffectPart();
    return material.GetTechnique() && effect.GetEffect().GetFileName().find(kCookTorrance) != std::string::npos;
}

std::string NameOf(const char* pattern, int number)
{
    char name[64];
    std::snprintf(name, sizeof(name), pattern, number);
    return name;
}
}  // namespace

CCreatureShading::CCreatureShading(TuningControl& tuning) : m_Tuning(tuning) {}

CCreatureShading::~CCreatureShading() = default;

void CCreatureShading::Attach(const Scene& scene, bool cookTorrance)
{
    for (const SShadedMaterials& entry : kShadedMaterials)
    {
        for (int number = 1;; ++number)
        {
            Material* const material = scene.FindMaterial(NameOf(entry.pPattern, number));
            if (!material)
                break;
            Shade(*material, cookTorrance, entry.pGroup);
        }
    }
}

// The maps are switched before the effect is chosen: a material chosen with maps it then loses
// would match nothing and never be drawn.
void CCreatureShading::Shade(Material& material, bool cookTorrance, const char* group)
{
    if (!cookTorrance)
    {
        SetShadingMapsPresent(material, false);
        material.SetEffectName(kBasicEffects);
        return;
    }
    SetShadingMapsPresent(material, true);
    material.SetEffectName(kCookTorrance);
    material.SetVariableOverride("BumpTexCoordIndex", static_cast<int32_t>(material.GetMap(kSlotBump).GetTexCoordIndex()));
    material.SetVariableOverride("LightTexCoordIndex", static_cast<int32_t>(material.GetMap(kSlotLight).GetTexCoordIndex()));
    material.SetVariableOverride("EnvironmentAlphaTexCoordIndex",
                                 static_cast<int32_t>(material.GetMap(kSlotEnvAlpha).GetTexCoordIndex()));
    // Chooses the effect at once.
    auto shading = std::make_shared<CBumpEffectVariables>(&material, &m_Tuning, kShadingPrefix + std::string(group));
    if (ChoseCookTorrance(material))
    {
        m_ShadingValues.push_back(std::move(shading));
        return;
    }
    // Without the maps the effect needs: the plain effects, and no shading values to feed.
    SetShadingMapsPresent(material, false);
    material.SetEffectName(kBasicEffects);
}

void CCreatureShading::Release()
{
    m_ShadingValues.clear();
    m_Tuning.UnbindMatching(kShadingBindingPattern);
}
