// The scene objects of one dragonfly model: its root, whose local matrix the flight writes, and all
// its objects grouped by an integer key (the pond files every object, the root included, under key
// 0). The objects belong to the scene; a record only points at them.
//   DragonflyParts model;
//   model.pRoot = root;
//   AppendToIndexedList(model, root, 0);
//   model.SetRootMatrix(placement);
#pragma once

#include <d3dx9math.h>

#include <map>
#include <vector>

class Object;

struct DragonflyParts
{
    Object* pRoot = nullptr;
    std::map<int, std::vector<Object*>> Parts;

    // Shows or hides every geometry object of the model and the geometry below its direct children.
    void SetVisible(bool visible) const;
    // Some mesh of some geometry object lies in the frustum of the last applied camera.
    bool IsInView() const;
    // Writes the root's local matrix and brings the world matrices below the root's parent up to
    // date at once, so that the model is drawn and tested where it now is.
    void SetRootMatrix(const D3DXMATRIX& matrix) const;
};

// Files the object under the key; a missing object (null) is left out.
void AppendToIndexedList(DragonflyParts& parts, Object* object, int key);
