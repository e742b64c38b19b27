// Skins a geometry object on the processor: attached to the object, it binds the bones its meshes
// name (scene objects found by name) the first time it runs, and on every later update pass writes
// every vertex (with its normal, tangent and binormal) in world space from the bones' current world
// matrices into the meshes' buffers, with the object's own world matrix set to identity. An object
// it cannot skin (a mesh without bones or bone weights, a bone that is not in the scene) is logged
// once and left as it is, drawn unskinned. The fish code finds it by its name.
//   SkeletalAnimationModifier skin(&scene);
//   fish->AddModifier(&skin);
#pragma once

#include "Engine/Scene/Animation/ObjectModifier.h"
#include "Engine/Utils/LocalTimer.h"

#include <d3dx9math.h>

#include <cstdint>
#include <string>
#include <vector>

class GeomObject;
class Object;
class Scene;

class SkeletalAnimationModifier : public ObjectModifier
{
public:
    static constexpr uint32_t kPaletteSize = 255;

    // The scene is where bones are looked up by name; not owned.
    explicit SkeletalAnimationModifier(Scene* scene);
    ~SkeletalAnimationModifier();
    SkeletalAnimationModifier(const SkeletalAnimationModifier&) = delete;
    SkeletalAnimationModifier& operator=(const SkeletalAnimationModifier&) = delete;

    // The object must be a geometry object; others are left alone.
    void Apply(Object* object) override;
    std::string GetName() const override { return "SkeletalAnimationModifier"; }

    // Reads the rest data of every mesh and binds the bones of the first mesh's list, as they
    // stand now (Apply binds on its first run; an owner may bind earlier, while the bones are at
    // rest). The next Apply writes the skin.
    void Bind(GeomObject* object);
    // A palette slot from 0 to 254 takes the object as it is placed now; a taken slot, or another
    // index, is refused with a log line.
    void SetBone(Object* bone, int32_t index);
    void ClearBone(int32_t index);
    Object* GetBone(int32_t index) const;
    // False after a binding that found something it cannot skin.
    bool IsSkinning() const { return m_bBound && m_bSkinnable; }
    bool SkinsNormals() const { return m_bSkinNormals; }

private:
    // What binding read of one mesh: its rest data (none when the mesh cannot be skinned), the
    // vertices they come from and the vertex count they were read for.
    struct SBoundMesh;

    bool NeedsBinding(const GeomObject& object) const;
    bool BindMesh(GeomObject& object, uint32_t index, SBoundMesh& bound);
    bool BindBones(GeomObject& object);
    void UpdatePalette();
    void SkinMeshes(GeomObject& object);

    // One a mesh, in mesh order, so that they stay lined up with the meshes.
    std::vector<SBoundMesh> m_Meshes;
    bool m_bBound = false;
    bool m_bSkinnable = false;
    // Bound since the skin was last written: the next Apply writes it whatever the clock says.
    bool m_bSkinPending = false;
    std::vector<Object*> m_BoneObjects;
    std::vector<D3DXMATRIX> m_InverseBindMatrices;
    std::vector<D3DXMATRIX> m_SkinMatrices;
    std::vector<D3DXMATRIX> m_NormalMatrices;
    Scene* m_pScene;
    bool m_bEnabled = true;
    bool m_bSkinNormals = true;
    CLocalTimer m_UpdateTimer;
};
