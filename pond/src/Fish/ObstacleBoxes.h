// The fish's obstacle boxes ("Bbox..." geometry objects) leave the drawn scene once the fish system
// has their shapes: each is taken out of the scene and unlinked from its parent, and kept here
// until Release (before the scene goes) deletes them.
//   boxes.TakeOut(scene);
//   boxes.Release();
#pragma once

#include <memory>
#include <vector>

class Object;
class Scene;

class CObstacleBoxes
{
public:
    CObstacleBoxes();
    CObstacleBoxes(const CObstacleBoxes&) = delete;
    CObstacleBoxes& operator=(const CObstacleBoxes&) = delete;
    ~CObstacleBoxes();

    void TakeOut(Scene& scene);
    void Release();
    size_t GetCount() const { return m_Boxes.size(); }

private:
    std::vector<std::unique_ptr<Object>> m_Boxes;
};
