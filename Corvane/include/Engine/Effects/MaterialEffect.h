// Everything of a material that concerns its effect: the private copy of the chosen effect and its
// chosen technique, the eleven texture-map slots, the bindings through which the maps and the
// engine's standard values reach the technique's variables, and the per-light ("OmniPass") drawing
// with its ambient technique. A Material holds one by value and drives it; drawing code goes
// through the Material (GetPassCount, BeginPass).
#pragma once

#include "Engine/Effects/Effect.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "Engine/Effects/MaterialSceneValues.h"
#include "Engine/Graphics/TexMap.h"
#include "Engine/Utils/LocalTimer.h"

#include <d3d9.h>
#include <d3dx9math.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CDeviceManager;
class Material;
class TuningControl;

// One texture map entry of a material: the pack's type name ("Diffuse", "EnvAlpha") and its textures.
struct MaterialMapDesc
{
    std::string strTypeName;
    TextureMapDesc Textures;
};

// The six variables through which one map reaches a technique: M, M + "TexCoordIndex",
// M + "TransformMatrix", M + "TransformFlags", M + "AddressU" and M + "AddressV". The references
// are borrowed from the technique that was bound.
class MapVariableBinding
{
public:
    enum : uint32_t
    {
        kTexture = 1,
        kTexCoordIndex = 2,
        kTransformMatrix = 4,
        kTransformFlags = 8,
        kAddressU = 16,
        kAddressV = 32,
    };

    // A name the technique's passes do not use clears its bit.
    void Bind(Technique& technique, const std::string& mapName);
    // A static map (no animation, or no texture) is written only after it changed, or when forced;
    // an animated one at every call.
    void Write(Map& map, bool force) const;
    uint32_t GetFoundBits() const { return m_uFound; }

private:
    uint32_t m_uFound = 0;
    std::array<EffectVariable*, 6> m_Variables{};
};

// A standard variable the technique uses, with its id, and the scratch array an array-valued light
// variable points into (moving the binding keeps the array where it is).
struct StandardVariableBinding
{
    EffectVariablePtr pVariable;
    int32_t iId;
    std::vector<D3DXVECTOR4> Rows;
};

class MaterialEffect
{
public:
    // The per-light variables of an OmniPass technique and its ambient technique's map bindings.
    static constexpr size_t kLightVariableCount = 8;
    static constexpr size_t kAmbientMapCount = 5;

    explicit MaterialEffect(Material* owner);
    MaterialEffect(const MaterialEffect&) = delete;
    // Copies the effect copy, flags, patterns, maps and slots, overrides nothing. The chosen
    // technique, the ambient technique and every binding are left empty and not ready: they would
    // refer to the source's effect copy, so the owner re-prepares after the assignment.
    MaterialEffect& operator=(const MaterialEffect& other);

    // Loads the map entries into the slots, in order (an Alpha entry after a Diffuse one that asks
    // for it becomes the diffuse map's alpha).
    void CreateMaps(const std::vector<MaterialMapDesc>& maps, const TextureImageLookup& images, CSceneTextureCache* scene);
    // Points the slot table at this part's own maps; present flags stay.
    void RebuildMapSlots();

    // Slots; none of these mark the owner for an update.
    bool IsMapPresent(int32_t slot) const;
    void SetMapPresent(int32_t slot, bool present);
    uint32_t GetMapMask() const;
    bool HasAlphaMap() const;
    void SetMapFrameRate(uint32_t framesPerSecond, int32_t slot);
    // The map of the slot; no range check.
    Map& GetMap(int32_t slot) { return *m_Slots[slot].pMap; }
    const std::vector<MapSlot>& GetSlots() const { return m_Slots; }
    DiffuseMap& GetDiffuseMap() { return m_DiffuseMap; }
    DiffuseMap& GetDiffuse2Map() { return m_Diffuse2Map; }
    DiffuseMap& GetDiffuse3Map() { return m_Diffuse3Map; }
    DiffuseMap& GetBumpMap() { return m_BumpMap; }
    EnvironmentMap& GetEnvironmentMap() { return m_EnvironmentMap; }
    AlphaMap& GetAlphaMap() { return m_AlphaMap; }
    LightMap& GetLightMap() { return m_LightMap; }
    DiffuseAlphaMap& GetDiffuseAlphaMap() { return m_DiffuseAlphaMap; }
    AlphaMap& GetEnvAlphaMap() { return m_EnvAlphaMap; }
    ProjectionMap& GetProjectionMap() { return m_ProjectionMap; }
    EnvironmentMap& GetSpecularMap() { return m_SpecularMap; }

    // Requested effect-name patterns ("Basic.*" until set).
    void SetEffectName(const std::string& pattern) { m_strEffectName = pattern; }
    std::string& GetEffectName() { return m_strEffectName; }
    void SetAmbientEffectName(const std::string& pattern) { m_strAmbientEffectName = pattern; }
    const std::string& GetAmbientEffectName() const { return m_strAmbientEffectName; }

    Effect& GetEffect() { return m_Effect; }
    const Effect& GetEffect() const { return m_Effect; }
    Technique* GetTechnique() const { return m_pTechnique; }
    const Technique& GetAmbientTechnique() const { return m_AmbientTechnique; }
    Technique& GetAmbientTechnique() { return m_AmbientTechnique; }
    const Effect* GetAmbientEffect() const { return m_pAmbientEffect; }
    // The name of the ambient effect last found (empty when none was); kept by value, since the
    // library drops the effect itself when its file is loaded again.
    const std::string& GetAmbientEffectFoundName() const { return m_strAmbientEffectFound; }
    bool IsOmniPass() const { return m_bOmniPass; }
    bool IsFound() const { return m_bFound; }
    bool IsReady() const { return m_bReady; }
    bool IsEffectChanged() const { return m_bEffectChanged; }
    void ClearEffectChanged() { m_bEffectChanged = false; }
    void ClearReady() { m_bReady = false; }
    bool TakeTexCoordChanged();
    const std::string& GetChosenTechniqueName() const { return m_strTechniqueName; }
    CLocalTimer& GetTimer() { return m_Timer; }
    Material* GetOwner() const { return m_pOwner; }
    void SetOwner(Material* owner) { m_pOwner = owner; }
    IDirect3DDevice9* GetDevice() const { return m_pDevice; }
    // Takes the device manager's device when none is set yet.
    void TakeDevice();

    // Selection and preparation.
    bool SelectEffect();
    void SelectEffectWithDevice();
    void PrepareTechnique();
    bool SetTechnique(const char* name);
    bool NeedsTangentStream() const;
    // Points the meta variable entry at the channel of the last present slot whose lookup name
    // followed by "TexCoordIndex" is its name (tracked from then on); false when none is.
    bool BindTexCoordVariable(MetaVariableMap::value_type& entry);
    void ClearTrackedChannels() { m_TrackedChannels.clear(); }

    // Passes.
    uint32_t GetPassCount();
    uint32_t GetCachedPassCount() const { return m_uPassCount; }
    void ApplyPass(int32_t pass);
    void ApplyOmniPass(int32_t pass);
    void ApplyAmbientPass(CDeviceManager& manager, int32_t ambientPass);
    int32_t GetLightIndexForPass(int32_t pass) const;
    int32_t GetTechniquePassIndex(int32_t pass) const;

    // Bindings and writes.
    void BindMapVariables();
    void BindStandardVariables(Technique& technique, std::vector<StandardVariableBinding>& list);
    void BindLightVariables();
    void SelectAmbientEffect();
    void BindAmbientVariables();
    void UpdateMapsAndStandardVariables(int32_t lightSlot);
    void UpdateStandardVariables(int32_t lightSlot);
    void UpdateLightParameters(int32_t lightSlot);

    // The depth bias of every OmniPass pass after the first; process-wide.
    static void SetMultipassDepthBias(float bias);
    static float GetMultipassDepthBias();
    // Creates the tuning key "MultipassDepthBias" (-0.00001 when the tree has none) and binds it
    // to SetMultipassDepthBias, which therefore runs at once and after every edit.
    static void BindMultipassDepthBias(TuningControl& tuning);

private:
    // The lookup names of the present slots, in slot order.
    std::vector<std::string> GetPresentLookupNames() const;
    std::vector<std::string> GetAmbientLookupNames() const;
    // The line of a lookup that found nothing: the format takes the material name and the pattern.
    void LogMissingEffect(const char* format, const std::string& pattern, const std::vector<std::string>& names) const;
    // The ambient technique from the library's ambient effect; a meta effect is compiled for this
    // material's channels (once per set of channels: the library keeps each compile).
    bool TakeAmbientTechnique(const Effect& ambient);
    void TakeFirstTechnique(const Effect& effect);
    void CountAndCachePasses();
    DWORD GetTextureFactor() const;

    Effect m_Effect;
    bool m_bFound = false;
    bool m_bEffectChanged = false;
    std::string m_strEffectName = "Basic.*";
    Technique* m_pTechnique = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
    CDeviceManager* m_pDeviceManager;
    Material* m_pOwner;
    CLocalTimer m_Timer;
    std::vector<MapSlot> m_Slots;

    DiffuseMap m_DiffuseMap;
    DiffuseMap m_Diffuse2Map;
    DiffuseMap m_Diffuse3Map;
    DiffuseMap m_BumpMap;
    EnvironmentMap m_EnvironmentMap;
    AlphaMap m_AlphaMap;
    LightMap m_LightMap;
    DiffuseAlphaMap m_DiffuseAlphaMap;
    AlphaMap m_EnvAlphaMap;
    ProjectionMap m_ProjectionMap;
    EnvironmentMap m_SpecularMap;

    std::vector<MapVariableBinding> m_MapBindings;
    std::vector<StandardVariableBinding> m_StandardBindings;

    bool m_bOmniPass = false;
    const Effect* m_pAmbientEffect = nullptr;
    std::string m_strAmbientEffectFound;
    Technique m_AmbientTechnique;
    std::array<EffectVariablePtr, kLightVariableCount> m_LightVariables;
    std::array<MapVariableBinding, kAmbientMapCount> m_AmbientMapBindings;
    EffectVariablePtr m_pAmbientTextureFactor;
    std::string m_strAmbientEffectName = "Basic.*";
    // This frame's lights, refilled at every update of the standard variables.
    std::vector<SPassLight> m_PassLights;

    uint32_t m_uPassCount = 0;
    bool m_bReady = false;
    bool m_bTexCoordChanged = false;
    // Slot index -> the channel last read from that slot's map.
    std::map<int32_t, int32_t> m_TrackedChannels;
    std::string m_strTechniqueName;
};
