// A material: how a surface is drawn. It holds the Direct3D material colours and power, a name, the
// two-sided flag, the alpha reference, up to eleven texture maps, named integer overrides of effect
// variables, the values a meta effect's Lua code reads and the scene pack's JSON metadata. It
// chooses its effect from the effect library by the set of its maps and a name pattern, and draws
// itself pass by pass:
//
//   for (uint32_t pass = 0; pass < material.GetPassCount(); ++pass)
//       if (SUCCEEDED(material.BeginPass(device, pass)))
//           DrawGeometry();
//
// The scene makes one per scene pack material; mesh code makes the engine's default material; a
// geometry object's clone copies one under a new name. Every material observes the effect library,
// which tells it when an effect is loaded again.
#pragma once

#include "Engine/Effects/EffectUpdateObserver.h"
#include "Engine/Effects/MaterialEffect.h"
#include "Engine/Effects/MetaTextState.h"

#include <d3d9.h>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSceneTextureCache;
class TuningControl;

namespace ScenePack
{
class Material;
}  // namespace ScenePack

// What a material is made of, as the scene pack gives it.
struct MaterialDesc
{
    std::string strName;
    // Ambient, diffuse, specular, emissive and power.
    D3DMATERIAL9 Colors{};
    bool bHasMetadata = false;
    std::string strMetadata;
    int32_t iAlphaRef = 0;
    bool bTwoSided = false;
    // In the pack's order, which decides where an Alpha map goes.
    std::vector<MaterialMapDesc> Maps;
};

// A named integer for an effect variable. A meta override is read by the meta effect's Lua code, so
// a new value needs a new expansion.
struct VariableOverride
{
    EffectVariablePtr pVariable;
    bool bMeta = false;
    int32_t iValue = 0;
};

class Material : public EffectUpdateObserver
{
public:
    using OverrideMap = std::map<std::string, VariableOverride>;

    // The engine's default material: diffuse and ambient white, everything else 0; two-sided; no
    // name.
    Material();
    // A scene pack material; its maps find their images among the pack's images and in the scene's
    // texture cache. Metadata that is no valid JSON is logged and left out.
    Material(const MaterialDesc& desc, const TextureImageLookup& images, CSceneTextureCache* scene);
    // The same from the message; the scene graph defines it.
    Material(const ScenePack::Material& message, const TextureImageMap& images, CSceneTextureCache* scene);
    // A copy of the source under another name: maps, overrides and metadata; its effect is chosen
    // again at the next use.
    Material(const Material& source, const std::string& name);
    Material(const Material&) = delete;
    // Everything but the meta variable map, which the next update rebuilds; needs an update after.
    Material& operator=(const Material& other);
    ~Material() override;

    void OnEffectUpdated(const std::weak_ptr<Effect>& effect) override;

    D3DMATERIAL9& GetDeviceMaterial() { return m_DeviceMaterial; }
    const D3DMATERIAL9& GetDeviceMaterial() const { return m_DeviceMaterial; }
    std::string GetName() const { return m_strName; }
    void SetName(const std::string& name) { m_strName = name; }
    // A two-sided material is drawn without culling.
    bool IsTwoSided() const { return m_bTwoSided; }
    void SetTwoSided(bool twoSided) { m_bTwoSided = twoSided; }
    int32_t GetAlphaRef() const { return m_iAlphaRef; }
    void SetAlphaRef(int32_t alphaRef) { m_iAlphaRef = alphaRef; }

    // Map slots (MaterialMapSlots.h). Code that fills a map through the accessors sets its slot
    // present here; a change of the map set marks the material for an update.
    bool IsMapPresent(int32_t slot) const { return m_Effect.IsMapPresent(slot); }
    void SetMapPresent(int32_t slot, bool present);
    uint32_t GetMapMask() const { return m_Effect.GetMapMask(); }
    // An Alpha or a DiffuseAlpha map: the surface needs blending.
    bool HasAlphaMap() const { return m_Effect.HasAlphaMap(); }
    void SetMapFrameRate(uint32_t framesPerSecond, int32_t slot) { m_Effect.SetMapFrameRate(framesPerSecond, slot); }
    Map& GetMap(int32_t slot) { return m_Effect.GetMap(slot); }
    DiffuseMap& GetDiffuseMap() { return m_Effect.GetDiffuseMap(); }
    DiffuseMap& GetBumpMap() { return m_Effect.GetBumpMap(); }
    EnvironmentMap& GetEnvironmentMap() { return m_Effect.GetEnvironmentMap(); }
    LightMap& GetLightMap() { return m_Effect.GetLightMap(); }
    DiffuseAlphaMap& GetDiffuseAlphaMap() { return m_Effect.GetDiffuseAlphaMap(); }
    ProjectionMap& GetProjectionMap() { return m_Effect.GetProjectionMap(); }
    EnvironmentMap& GetSpecularMap() { return m_Effect.GetSpecularMap(); }

    // Requested effect-name patterns; setting one marks the material for an update. Code that
    // writes GetEffectName directly marks it itself (MarkForUpdate) or calls UpdateEffect.
    void SetEffectName(const std::string& pattern);
    void SetAmbientEffectName(const std::string& pattern);
    std::string& GetEffectName() { return m_Effect.GetEffectName(); }
    bool IsOmniPass() const { return m_Effect.IsOmniPass(); }
    MaterialEffect& GetEffectPart() { return m_Effect; }
    const MaterialEffect& GetEffectPart() const { return m_Effect; }
    CLocalTimer& GetTimer() { return m_Effect.GetTimer(); }

    // Chooses and prepares the effect (runs whenever the material is marked for an update).
    void UpdateEffect();
    bool NeedsUpdate() const { return m_bDirty; }
    void MarkForUpdate() { m_bDirty = true; }
    // Another technique of the chosen effect; false when none was ever found, it is the chosen one
    // or the effect has none of that name.
    bool SetTechnique(const char* name);
    // After an update: whether a pass of the chosen technique reads tangents.
    bool NeedsTangentStream() const { return m_Effect.NeedsTangentStream(); }
    // Update when needed; the chosen (or ambient) technique of a ready material, else null.
    Technique* GetTechnique();
    Technique* GetAmbientTechnique();

    // A named integer for the effect's variable of that name. A meta override whose value changed
    // makes the material expand its effect again.
    void SetVariableOverride(const char* name, int32_t value);
    void ApplyVariableOverrides();
    const OverrideMap& GetOverrides() const { return m_Overrides; }
    const MetaVariableMap& GetMetaVariables() const { return m_MetaVariables; }
    // Null without metadata.
    const nlohmann::json* GetMetadata() const { return m_pMetadata.get(); }

    // Drawing: updates when needed; 0 when the material has no prepared effect.
    uint32_t GetPassCount();
    // E_FAIL (nothing set) when the material has no prepared effect.
    HRESULT BeginPass(IDirect3DDevice9* device, uint32_t pass);

    // Binds the tuning parameters the chosen technique's constants name (MaterialTuning.h).
    void RegisterTuningVariables(TuningControl& tuning, const std::string& prefix);

    void PrintInfo() const;
    // Expires when the material goes; bindings that outlive it check it.
    std::weak_ptr<const bool> GetLifetime() const { return m_pLifetime; }

    // While on, every expanded meta effect is written to "CompiledMetaEffects\<name>.xml".
    static void SetDumpCompiledMetaEffects(bool dump);

private:
    void ApplyDiffuseMixMode();
    bool CompileMetaEffect();
    void ResetMetaBindings();
    void ExpandMetaText();
    void DumpExpandedMetaText() const;
    VariableOverride& MarkMetaOverride(const std::string& name);

    D3DMATERIAL9 m_DeviceMaterial{};
    std::string m_strName;
    bool m_bTwoSided = true;
    MaterialEffect m_Effect;
    int32_t m_iAlphaRef = 0;
    OverrideMap m_Overrides;
    MetaVariableMap m_MetaVariables;
    bool m_bDirty = true;
    std::unique_ptr<nlohmann::json> m_pMetadata;
    std::shared_ptr<const bool> m_pLifetime = std::make_shared<const bool>(true);
};
