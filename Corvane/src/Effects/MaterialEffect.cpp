// The effect part of a material: construction, copies, the map slots and how the scene pack's map
// entries fill them, and the process-wide multipass depth bias.
#include "Engine/Effects/MaterialEffect.h"

#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log.h"
#include "Engine/Tuning/TuningControl.h"

namespace
{
// Passed as the default when BindMultipassDepthBias registers the tuning key; the global below
// keeps its own starting value until the tuning callback calls SetMultipassDepthBias.
constexpr float kDefaultMultipassDepthBias = -0.00001f;
constexpr const char* kMultipassDepthBiasKey = "MultipassDepthBias";

// Until the application binds its tuning key.
float g_fMultipassDepthBias = 0.001f;
}  // namespace

// Only the owner pointer is kept, because the owner may be a Material still being built.
// RebuildMapSlots then aims the slot table at this object's own map members.
MaterialEffect::MaterialEffect(Material* owner) : m_pDeviceManager(CDeviceManager::GetInstance()), m_pOwner(owner)
{
    RebuildMapSlots();
}

// m_pOwner is not copied, so the effect keeps its owner; the Material copy constructor sets it
// with SetOwner.
MaterialEffect& MaterialEffect::operator=(const MaterialEffect& other)
{
    if (this == &other)
        return *this;
    m_Effect = other.m_Effect;
    m_bFound = other.m_bFound;
    m_bEffectChanged = other.m_bEffectChanged;
    m_strEffectName = other.m_strEffectName;
    m_strAmbientEffectName = other.m_strAmbientEffectName;
    m_pDevice = other.m_pDevice;
    m_pDeviceManager = other.m_pDeviceManager;
    m_Timer = other.m_Timer;
    m_Slots = other.m_Slots;
    m_DiffuseMap = other.m_DiffuseMap;
    m_Diffuse2Map = other.m_Diffuse2Map;
    m_Diffuse3Map = other.m_Diffuse3Map;
    m_BumpMap = other.m_BumpMap;
    m_EnvironmentMap = other.m_EnvironmentMap;
    m_AlphaMap = other.m_AlphaMap;
    m_LightMap = other.m_LightMap;
    m_DiffuseAlphaMap = other.m_DiffuseAlphaMap;
    m_EnvAlphaMap = other.m_EnvAlphaMap;
    m_ProjectionMap = other.m_ProjectionMap;
    m_SpecularMap = other.m_SpecularMap;
    // The copied slots still point at the source's maps. Rebuilding re-aims them at this object's
    // members and keeps the copied present flags, because resize leaves existing entries alone.
    RebuildMapSlots();
    m_bOmniPass = other.m_bOmniPass;
    m_pAmbientEffect = other.m_pAmbientEffect;
    m_TrackedChannels = other.m_TrackedChannels;
    m_strTechniqueName = other.m_strTechniqueName;

    // Whatever points into the source's effect copy stays behind.
    m_pTechnique = nullptr;
    m_MapBindings.clear();
    m_StandardBindings.clear();
    m_AmbientTechnique.Reset();
    m_LightVariables = {};
    m_AmbientMapBindings = {};
    m_pAmbientTextureFactor.reset();
    m_uPassCount = 0;
    // m_bReady false and a pass count of zero mean PrepareTechnique must run again before this
    // effect is drawn.
    m_bReady = false;
    m_bTexCoordChanged = false;
    return *this;
}

void MaterialEffect::RebuildMapSlots()
{
    // The array index is the slot number, so this order defines the slots: slot 0 holds the
    // diffuse map and slot 3 the bump map. A slot whose entry here is out of place reads the wrong
    // map.
    Map* const maps[kMapSlotCount] = {
        &m_DiffuseMap, &m_Diffuse2Map, &m_Diffuse3Map,    &m_BumpMap,       &m_EnvironmentMap, &m_AlphaMap,
        &m_LightMap,   &m_DiffuseAlphaMap, &m_EnvAlphaMap, &m_ProjectionMap, &m_SpecularMap,
    };
    // On an empty table this creates every slot as not present. On a filled table it keeps the
    // sizes and flags.
    m_Slots.resize(kMapSlotCount);
    for (int32_t slot = 0; slot < kMapSlotCount; ++slot)
    {
        m_Slots[slot].strLookupName = GetMapSlotLookupName(slot);
        m_Slots[slot].pMap = maps[slot];
    }
}

void MaterialEffect::CreateMaps(const std::vector<MaterialMapDesc>& maps, const TextureImageLookup& images,
                                CSceneTextureCache* scene)
{
    // Entries are handled in list order, so a later entry with the same id loads over an earlier
    // one. Ids that are not enabled are skipped without a log.
    for (const MaterialMapDesc& entry : maps)
    {
        const int32_t id = GetMapIdFromTypeName(entry.strTypeName);
        if (!IsMapIdEnabled(id))
            continue;
        // A slot counts as present only when at least one texture loaded, so an entry with no
        // usable textures clears a presence set earlier.
        const auto loadInto = [&](int32_t slot) {
            Map& map = GetMap(slot);
            map.LoadTextures(entry.Textures, images, scene, std::string());
            SetMapPresent(slot, map.GetTextureCount() > 0);
        };
        switch (id)
        {
        case kSlotDiffuse:
        case kSlotDiffuse2:
        case kSlotDiffuse3:
        case kSlotBump:
        case kSlotEnvAlpha:
        case kSlotDiffuseAlpha:
            loadInto(id);
            break;
        case kSlotEnvironment:
            loadInto(id);
            // A cube texture counts when the images gave no frames.
            SetMapPresent(id, IsMapPresent(id) || m_EnvironmentMap.GetTexture() != nullptr);
            break;
        case kSlotAlpha:
            // The alpha textures are combined with the diffuse map only when a diffuse entry came
            // earlier in the list and set the combine flag. If it worked, the diffuse slot is
            // swapped for the diffuse-alpha slot. Otherwise the textures load into the alpha slot.
            if (IsMapPresent(kSlotDiffuse) && (m_DiffuseMap.GetAddressWord() & Map::kAddressCombineWithDiffuse))
            {
                m_DiffuseAlphaMap.LoadWithSource(entry.Textures, images, scene, &m_DiffuseMap);
                if (m_DiffuseAlphaMap.GetTextureCount() > 0)
                {
                    SetMapPresent(kSlotDiffuse, false);
                    SetMapPresent(kSlotDiffuseAlpha, true);
                }
            }
            else
            {
                loadInto(kSlotAlpha);
            }
            break;
        // When light maps are off, a light entry is dropped without a log.
        case kSlotLight:
            if (AreLightMapsEnabled())
                loadInto(kSlotLight);
            break;
        // Every id that is enabled but has no case above ends here.
        default:
            LogPrint(GlobalLog, "ERROR: material %s, unknown map id %s\n",
                     m_pOwner ? m_pOwner->GetName().c_str() : "", entry.strTypeName.c_str());
            break;
        }
    }
}

// A negative or out-of-range slot, or any slot before the table is built, reads as absent.
bool MaterialEffect::IsMapPresent(int32_t slot) const
{
    return slot >= 0 && slot < static_cast<int32_t>(m_Slots.size()) && m_Slots[slot].bPresent;
}

void MaterialEffect::SetMapPresent(int32_t slot, bool present)
{
    if (slot >= 0 && slot < static_cast<int32_t>(m_Slots.size()))
        m_Slots[slot].bPresent = present;
}

// Bit n stands for slot n. For example, only a diffuse map (slot 0) and a bump map (slot 3) give
// 0b1001, which is 9.
uint32_t MaterialEffect::GetMapMask() const
{
    uint32_t mask = 0;
    for (size_t slot = 0; slot < m_Slots.size(); ++slot)
        if (m_Slots[slot].bPresent)
            mask |= 1u << slot;
    return mask;
}

bool MaterialEffect::HasAlphaMap() const
{
    return IsMapPresent(kSlotAlpha) || IsMapPresent(kSlotDiffuseAlpha);
}

// Slots out of range are ignored.
void MaterialEffect::SetMapFrameRate(uint32_t framesPerSecond, int32_t slot)
{
    if (slot >= 0 && slot < static_cast<int32_t>(m_Slots.size()))
        m_Slots[slot].pMap->SetFrameRate(static_cast<float>(framesPerSecond));
}

// The device manager is asked only when no device is held yet, so an existing device is kept.
void MaterialEffect::TakeDevice()
{
    if (!m_pDevice)
        m_pDevice = m_pDeviceManager->GetDevice();
}

// Reads the flag and clears it, so each change is reported once.
bool MaterialEffect::TakeTexCoordChanged()
{
    const bool changed = m_bTexCoordChanged;
    m_bTexCoordChanged = false;
    return changed;
}

// A static value that every material's effect shares.
void MaterialEffect::SetMultipassDepthBias(float bias)
{
    g_fMultipassDepthBias = bias;
}

float MaterialEffect::GetMultipassDepthBias()
{
    return g_fMultipassDepthBias;
}

void MaterialEffect::BindMultipassDepthBias(TuningControl& tuning)
{
    tuning.GetValuePointerWithDefault(kMultipassDepthBiasKey, kDefaultMultipassDepthBias);
    tuning.BindCallback(kMultipassDepthBiasKey, &MaterialEffect::SetMultipassDepthBias);
}
