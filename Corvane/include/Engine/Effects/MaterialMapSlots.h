// The eleven texture-map slots of a material: their order (the order of effect lookup names and of
// the map-mask bits), the name an effect condition knows each by, the scene pack's map ids, and the
// process-wide switches that keep maps out of newly made materials.
#pragma once

#include <cstdint>
#include <string>

class Map;

enum MaterialMapSlot : int32_t
{
    kSlotDiffuse = 0,
    kSlotDiffuse2 = 1,
    kSlotDiffuse3 = 2,
    kSlotBump = 3,
    kSlotEnvironment = 4,
    kSlotAlpha = 5,
    kSlotLight = 6,
    kSlotDiffuseAlpha = 7,
    kSlotEnvAlpha = 8,
    kSlotProjection = 9,
    kSlotSpecular = 10,
    kMapSlotCount = 11,
};

// A scene pack map id is its slot; any other type name gets this id.
constexpr int32_t kUnknownMapId = 11;

struct MapSlot
{
    // The name effect conditions use ("Diffuse" for the DiffuseAlpha slot too).
    std::string strLookupName;
    Map* pMap = nullptr;
    bool bPresent = false;
};

// The lookup name of the slot.
const char* GetMapSlotLookupName(int32_t slot);
// The map's id name in the scene pack and in the debug print ("DiffuseAlpha", "EnvAlpha").
const char* GetMapIdName(int32_t slot);
// The id of a scene pack map type name (exact, case-sensitive); kUnknownMapId for any other.
int32_t GetMapIdFromTypeName(const std::string& typeName);

// Light maps are loaded only while on (the application switches them off on devices that cannot
// sample two textures at once).
void SetLightMapsEnabled(bool enabled);
bool AreLightMapsEnabled();
// An id never set is enabled.
void SetMapIdEnabled(int32_t id, bool enabled);
bool IsMapIdEnabled(int32_t id);
