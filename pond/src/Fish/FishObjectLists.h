// The scene objects the underwater pass draws on its own: five groups of underwater scenery and one
// record per fish (its root dummy, eyes and body). Filled once after the scene is loaded, before the
// fish system is built; the objects belong to the scene.
//   UnderwaterObjects underwater;
//   InitFishObjects(scene, underwater);
//   CollectObjectGroup(scene, "Waterlily.*", lilies);
#pragma once

#include <string>
#include <vector>

class GeomObject;
class Object;
class Scene;

// A fish of the scene pack, numbered like the fish of the fish system.
struct FishRecord
{
    Object* Dummy = nullptr;
    // First eye, second eye, body; null where the pack lacks one.
    std::vector<GeomObject*> Parts;
};

struct UnderwaterObjects
{
    std::vector<GeomObject*> Pond;
    std::vector<GeomObject*> Grass;
    std::vector<GeomObject*> Alga;
    std::vector<GeomObject*> Stone;
    std::vector<GeomObject*> Trunk;
    std::vector<FishRecord> Fish;
};

// Appends every geometry object whose whole name matches the pattern (ECMAScript), in name order;
// the group is not cleared first.
void CollectObjectGroup(const Scene& scene, const std::string& pattern, std::vector<GeomObject*>& group);

// The five underwater groups by their name patterns, then the fish "Fish01", "Fish02", ... up to
// the first number without a root dummy.
void InitFishObjects(const Scene& scene, UnderwaterObjects& objects);
