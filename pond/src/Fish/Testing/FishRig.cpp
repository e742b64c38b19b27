/*
 * Builds one fish's named hierarchy in a scene. Every object goes through Add, which skips names
 * in leaveOut, places the object by a local translation and parents it. The spine chain stops at
 * the first left-out bone, and the eyes, face dummy, jaw and gill bones hang on the head bone, or
 * on the root when there is no head. The scene root is updated once at the end. AddSkinMaterials
 * registers the fish's two skin materials, and FakeTexture gives distinct pointer values that
 * tests only compare.
 */
#include "FishRig.h"

#include "Engine/Effects/Material.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"

#include <cstdio>
#include <memory>

namespace
{
constexpr float kSpineStep = 7.5f;

// Formats up to two integers; a format with one specifier ignores the second.
// Name("Fish%02i_Bone%02i", 1, 3) gives "Fish01_Bone03".
std::string Name(const char* format, int32_t fishNumber, int32_t number = 0)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, fishNumber, number);
    return text;
}

// Returns null when the name is left out or AddObject returns null. A null parent leaves the
// object unparented at its translation, as happens to every child of a left-out root.
Object* Add(Scene& scene, std::unique_ptr<Object> object, Object* parent, const D3DXVECTOR3& at,
            const std::set<std::string>& leaveOut)
{
    if (leaveOut.count(object->GetName()))
        return nullptr;
    D3DXMATRIX place;
    D3DXMatrixTranslation(&place, at.x, at.y, at.z);
    object->SetLocalMatrix(place);
    Object* const added = scene.AddObject(std::move(object));
    if (added && parent)
        parent->AddChild(added);
    return added;
}
}  // namespace

IDirect3DBaseTexture9* FakeTexture(uintptr_t number)
{
    // Distinct numbers give distinct pointers. Number 0 gives null, which AddSkinMaterials takes
    // as no texture.
    return reinterpret_cast<IDirect3DBaseTexture9*>(number * 16);
}

void AddFishRig(Scene& scene, int32_t n, const std::set<std::string>& leaveOut)
{
    const D3DXVECTOR3 none(0, 0, 0);
    Object* root = Add(scene, std::make_unique<Object>(Name("Fish%02i_Dummy01", n)), nullptr, D3DXVECTOR3(0, 0, -100),
                       leaveOut);
    Object* body = Add(scene, std::make_unique<GeomObject>(Name("Fish%02i_body01", n)), root, none, leaveOut);
    // The spine: the head bone at the snout, 12 ahead of the root, turned so that every bone's
    // local +y is the fish's up and its local +z runs towards the tail, 7.5 to the next bone.
    Object* parent = root;
    Object* head = nullptr;
    // Nine bones: the head 12 ahead of the root, then eight steps of 7.5 put the tail bone 60 − 12
    // = 48 behind it.
    for (int32_t bone = 2; bone <= 10; ++bone)
    {
        const D3DXVECTOR3 at = bone == 2 ? D3DXVECTOR3(0, 12.0f, 0) : D3DXVECTOR3(0, 0, kSpineStep);
        Object* added = Add(scene, std::make_unique<Object>(Name("Fish%02i_Bone%02i", n, bone)), parent, at, leaveOut);
        // A left-out bone ends the chain: leaving out "Fish01_Bone05" also drops bones 6 to 10.
        if (!added)
            break;
        if (bone == 2)
        {
            // Replaces Add's plain translation with the same 12 offset plus a turn. In the
            // row-vector form, local +y maps to the parent's +z and local +z to the parent's −y.
            const D3DXMATRIX upAndBack(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 12.0f, 0, 1);
            added->SetLocalMatrix(upAndBack);
            head = added;
        }
        parent = added;
    }
    // Without a head the face parts hang on the root, or stay unparented if the root is left out
    // too.
    Object* eyesOn = head ? head : root;
    Add(scene, std::make_unique<GeomObject>(Name("Fish%02i_eye01", n)), eyesOn, D3DXVECTOR3(4, 0, 2), leaveOut);
    Add(scene, std::make_unique<GeomObject>(Name("Fish%02i_eye02", n)), eyesOn, D3DXVECTOR3(-4, 0, 2), leaveOut);
    Add(scene, std::make_unique<Object>(Name("Fish%02i_facedummy01", n)), eyesOn, D3DXVECTOR3(0, 5, 0), leaveOut);
    Add(scene, std::make_unique<Object>(Name("Fish%02i_plavdummy01", n)), root, D3DXVECTOR3(0, -10, 12), leaveOut);
    for (int32_t bone = 1; bone <= 4; ++bone)
        Add(scene, std::make_unique<Object>(Name("Fish%02i_jaw_Bone%02i", n, bone)), eyesOn, none, leaveOut);
    for (int32_t bone = 1; bone <= 2; ++bone)
        Add(scene, std::make_unique<Object>(Name("Fish%02i_gills_Bone%02i", n, bone)), eyesOn, none, leaveOut);
    for (int32_t bone = 1; bone <= 12; ++bone)
        Add(scene, std::make_unique<Object>(Name("Fish%02i_plav_Bone%02i", n, bone)), root, none, leaveOut);
    (void)body;
    // Done once, after every object is added and parented.
    scene.GetRoot()->Update();
}

void AddSkinMaterials(Scene& scene, int32_t number, IDirect3DBaseTexture9* body, IDirect3DBaseTexture9* fin)
{
    // For number 1 the body material is "Fish 01" and the fin material "Fish 01_01".
    const std::pair<std::string, IDirect3DBaseTexture9*> skins[2] = {{Name("Fish %02i", number), body},
                                                                     {Name("Fish %02i_01", number), fin}};
    for (const auto& [name, texture] : skins)
    {
        auto material = std::make_unique<Material>();
        material->SetName(name);
        // A null texture leaves the material's diffuse map without a frame.
        if (texture)
            material->GetDiffuseAlphaMap().AddTexture(texture);
        scene.SetMaterial(name, std::move(material));
    }
}
