/*
 * Pulls every geometry object whose name matches "Bbox.*" out of a scene and owns it until Release
 * or destruction deletes it.
 */
#include "ObstacleBoxes.h"

#include "Engine/Scene/Graph/Object.h"
#include "Engine/Scene/Graph/Scene.h"

namespace
{
const char kObstacleBoxPattern[] = "Bbox.*";
}  // namespace

CObstacleBoxes::CObstacleBoxes() = default;

CObstacleBoxes::~CObstacleBoxes()
{
    Release();
}

void CObstacleBoxes::TakeOut(Scene& scene)
{
    std::vector<Object*> found;
    // Matches are collected first and removed afterwards, so the scene is not changed while
    // ForEachObject walks it.
    scene.ForEachObject(kObstacleBoxPattern, [&found](Object* object) {
        if (object->GetType() == Object::kGeomObject)
            found.push_back(object);
    });
    for (Object* const box : found)
    {
        if (Object* const parent = box->GetParent())
            parent->RemoveChild(box);
        if (std::unique_ptr<Object> owned = scene.RemoveObject(box))
            m_Boxes.push_back(std::move(owned));
    }
}

void CObstacleBoxes::Release()
{
    m_Boxes.clear();
}
