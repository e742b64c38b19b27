// A material's data: construction from the scene pack, copies, the slot accessors that mark it for
// an update, and the debug print.
#include "Engine/Effects/Material.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/ShallowJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Strict JSON (no comments); text that does not parse, or nests too deep, is logged and gives no
// metadata.
std::unique_ptr<nlohmann::json> ParseMetadata(const std::string& text, const std::string& materialName)
{
    auto metadata = std::make_unique<nlohmann::json>();
    std::string error;
    switch (ReadShallowJson(text, *metadata, error))
    {
    case EJsonRead::Read:
        return metadata;
    case EJsonRead::TooDeep:
        LogPrint(GlobalLog, "Error: values nested deeper than %d levels in metadata of material %s.\n", kMaxJsonDepth,
                 materialName.c_str());
        return nullptr;
    case EJsonRead::NotJson:
        break;
    }
    LogPrint(GlobalLog, "Error: %s in metadata of material %s.\n", error.c_str(), materialName.c_str());
    return nullptr;
}
}  // namespace

Material::Material() : m_Effect(this)
{
    const D3DCOLORVALUE white{1.0f, 1.0f, 1.0f, 1.0f};
    m_DeviceMaterial.Diffuse = white;
    m_DeviceMaterial.Ambient = white;
}

Material::Material(const MaterialDesc& desc, const TextureImageLookup& images, CSceneTextureCache* scene)
    : m_DeviceMaterial(desc.Colors), m_strName(desc.strName), m_bTwoSided(desc.bTwoSided), m_Effect(this),
      m_iAlphaRef(desc.iAlphaRef)
{
    if (desc.bHasMetadata)
        m_pMetadata = ParseMetadata(desc.strMetadata, m_strName);
    m_Effect.CreateMaps(desc.Maps, images, scene);
}

Material::Material(const Material& source, const std::string& name) : m_Effect(this)
{
    *this = source;
    m_Effect.TakeDevice();
    m_Effect.SelectEffect();
    m_Effect.SetOwner(this);
    m_Effect.RebuildMapSlots();
    m_strName = name;
    m_bDirty = true;
}

Material::~Material() = default;

Material& Material::operator=(const Material& other)
{
    if (this == &other)
        return *this;
    m_DeviceMaterial = other.m_DeviceMaterial;
    m_strName = other.m_strName;
    m_bTwoSided = other.m_bTwoSided;
    m_Effect = other.m_Effect;
    m_iAlphaRef = other.m_iAlphaRef;
    m_Overrides = other.m_Overrides;
    // The meta values point into the source's records; the next update rebuilds them here.
    m_MetaVariables.clear();
    m_pMetadata = other.m_pMetadata ? std::make_unique<nlohmann::json>(*other.m_pMetadata) : nullptr;
    // The effect part's technique and bindings are not carried over, so the copy prepares anew.
    m_bDirty = true;
    return *this;
}

void Material::SetMapPresent(int32_t slot, bool present)
{
    if (m_Effect.IsMapPresent(slot) == present)
        return;
    m_Effect.SetMapPresent(slot, present);
    m_bDirty = true;
}

void Material::SetEffectName(const std::string& pattern)
{
    m_Effect.SetEffectName(pattern);
    m_bDirty = true;
}

void Material::SetAmbientEffectName(const std::string& pattern)
{
    m_Effect.SetAmbientEffectName(pattern);
    m_bDirty = true;
}

void Material::PrintInfo() const
{
    LogPrint(GlobalLog, "Material: %s\n", m_strName.c_str());
    LogPrint(GlobalLog, "Maps: ");
    std::vector<const char*> names;
    for (int32_t slot = 0; slot < kMapSlotCount; ++slot)
        if (m_Effect.IsMapPresent(slot))
            names.push_back(GetMapIdName(slot));
    std::sort(names.begin(), names.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    for (size_t i = 0; i < names.size(); ++i)
        LogPrint(GlobalLog, i == 0 ? "%s" : ", %s", names[i]);
    LogPrint(GlobalLog, "\n");
}
