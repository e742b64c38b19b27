/*
 * Translates a map slot index to a lookup name and an id name through one table indexed by slot,
 * and an id name back to its slot. It also holds two process-wide switches: one for light maps and
 * a table of enabled states per map id.
 */
#include "Engine/Effects/MaterialMapSlots.h"

#include <map>

namespace
{
struct SSlotNames
{
    const char* pLookupName;
    const char* pIdName;
};

// Indexed by slot.
constexpr SSlotNames kSlotNames[kMapSlotCount] = {
    {"Diffuse", "Diffuse"},
    {"Diffuse2", "Diffuse2"},
    {"Diffuse3", "Diffuse3"},
    {"Bump", "Bump"},
    {"Environment", "Environment"},
    {"Alpha", "Alpha"},
    {"Light", "Light"},
    {"Diffuse", "DiffuseAlpha"},
    {"EnvironmentAlpha", "EnvAlpha"},
    {"Projection", "Projection"},
    {"Specular", "Specular"},
};

bool g_bLightMapsEnabled = true;

std::map<int32_t, bool>& MapIdEnabledTable()
{
    static std::map<int32_t, bool> table;
    return table;
}
}  // namespace

const char* GetMapSlotLookupName(int32_t slot)
{
    return slot >= 0 && slot < kMapSlotCount ? kSlotNames[slot].pLookupName : "";
}

const char* GetMapIdName(int32_t slot)
{
    return slot >= 0 && slot < kMapSlotCount ? kSlotNames[slot].pIdName : "";
}

int32_t GetMapIdFromTypeName(const std::string& typeName)
{
    // Exact, case-sensitive match on id names: "DiffuseAlpha" gives slot 7, whose lookup name is
    // "Diffuse"; no match gives kUnknownMapId.
    for (int32_t slot = 0; slot < kMapSlotCount; ++slot)
        if (typeName == kSlotNames[slot].pIdName)
            return slot;
    return kUnknownMapId;
}

void SetLightMapsEnabled(bool enabled)
{
    g_bLightMapsEnabled = enabled;
}

bool AreLightMapsEnabled()
{
    return g_bLightMapsEnabled;
}

void SetMapIdEnabled(int32_t id, bool enabled)
{
    MapIdEnabledTable()[id] = enabled;
}

bool IsMapIdEnabled(int32_t id)
{
    const auto found = MapIdEnabledTable().find(id);
    // An id never set counts as enabled.
    return found == MapIdEnabledTable().end() || found->second;
}
