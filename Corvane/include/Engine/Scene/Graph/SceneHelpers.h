// Small glue functions that reach into other subsystems: a breadth-first listing of a scene object
// and its descendants, a material with an all-zero Direct3D material, and a textured screen element
// placed and switched by tuning parameters.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Material;
class TuningControl;

// Appends the root, then visits every entry of the list from the first, the list growing during the
// walk, and appends each visited object's children in order: from an empty list, the root and all
// its descendants breadth first. Returns the list's final length. Object is any scene node whose
// GetChildren() gives its children in order.
template <class Object>
uint32_t CollectObjectTree(Object* root, std::vector<Object*>& objects)
{
    objects.push_back(root);
    for (size_t i = 0; i < objects.size(); ++i)
        for (Object* child : objects[i]->GetChildren())
            objects.push_back(child);
    return static_cast<uint32_t>(objects.size());
}

// The default material with every colour and the power set to 0.
std::unique_ptr<Material> CreateDefaultMaterial();

// Draws the texture at "<name>.X", ".Y", ".Width", ".Height" with ".Alpha" while "<name>.Enable" is
// not 0; missing parameters are created (Enable 0, X 200, Y 10, Width 300, Height 300, Alpha 255).
void DrawOverlayElement(TuningControl& tuning, IDirect3DTexture9* texture, const std::string& name);
