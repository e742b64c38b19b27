/*
 * Fills the underwater lists from a loaded scene: each scenery group is gathered by a name pattern
 * through the scene's geometry search, then fish records are built by number from a root dummy and
 * three named geometry parts.
 */
#include "FishObjectLists.h"

#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"

#include <cstdio>

namespace
{
// Names longer than 63 characters are cut short by the buffer.
std::string FishObjectName(const char* format, int number)
{
    char name[64];
    std::snprintf(name, sizeof(name), format, number);
    return name;
}
}  // namespace

void CollectObjectGroup(const Scene& scene, const std::string& pattern, std::vector<GeomObject*>& group)
{
    scene.CollectGeomObjects(pattern, group);
}

void InitFishObjects(const Scene& scene, UnderwaterObjects& objects)
{
    CollectObjectGroup(scene, "Underwater_Pond.*", objects.Pond);
    CollectObjectGroup(scene, "Underwater_Grass.*", objects.Grass);
    CollectObjectGroup(scene, "Underwater_Alga.*", objects.Alga);
    CollectObjectGroup(scene, "Underwater_Stone.*", objects.Stone);
    CollectObjectGroup(scene, "Underwater_Trunk.*", objects.Trunk);

    // Fish are counted from 1 with no upper bound; the first number without a root dummy ends the
    // list, even where higher numbers exist.
    for (int number = 1;; ++number)
    {
        Object* const dummy = scene.FindObject(FishObjectName("Fish%02i_Dummy01", number), Object::kObject);
        if (!dummy)
            return;
        FishRecord fish;
        fish.Dummy = dummy;
        // Parts keep the order eye01, eye02, body01, with null for any the scene lacks.
        for (const char* part : {"Fish%02i_eye01", "Fish%02i_eye02", "Fish%02i_body01"})
            fish.Parts.push_back(scene.FindGeomObject(FishObjectName(part, number)));
        objects.Fish.push_back(std::move(fish));
    }
}
