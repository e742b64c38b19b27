/*
 * Finds the geometry objects whose every mesh has bones and bone data, and skins each one either
 * on the processor, through a SkeletalAnimationModifier owned here, or through the bone palette of
 * its materials' effects. It then loops the keyframes of each body's bones. Attach binds every
 * body before it starts any bone animation, and Skin can also be called on its own. m_Bodies owns
 * the modifiers, and Release takes them off their objects before clearing, so it must run while
 * those objects still exist.
 */
#include "SkinnedBodies.h"

#include "Engine/Effects/Material.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Scene/Animation/SkeletalAnimationModifier.h"
#include "Engine/Utils/Log.h"

#include <nlohmann/json.hpp>

#include <string>

namespace
{
// The effects whose vertex shaders skin by the palette, and the palette's variable.
constexpr const char* kShaderSkinningEffects = "Skinned.*";
constexpr const char* kBonePaletteVariable = "BoneMatrices";
constexpr const char* kSkinningKey = "skinning";
constexpr const char* kShaderSkinningValue = "gpu";
constexpr int32_t kEndlessLoop = -1;
}  // namespace

struct CSkinnedBodies::SBody
{
    GeomObject* pObject = nullptr;
    ESkinning eSkinning = ESkinning::Processor;
    // Processor skinning only.
    std::unique_ptr<SkeletalAnimationModifier> pModifier;
};

CSkinnedBodies::CSkinnedBodies() = default;

CSkinnedBodies::~CSkinnedBodies()
{
    Release();
}

bool CSkinnedBodies::IsSkinnedBody(const GeomObject& object)
{
    // An object with no meshes is not a skinned body, though the loop alone would pass it.
    if (object.GetMeshCount() == 0)
        return false;
    for (uint32_t i = 0; i < object.GetMeshCount(); ++i)
    {
        const Mesh* const mesh = object.GetMesh(i);
        // One mesh that is missing, or lacks bones or bone data, rules out the whole object.
        if (!mesh || !mesh->HasBones() || !mesh->HasBoneData())
            return false;
    }
    return true;
}

CSkinnedBodies::ESkinning CSkinnedBodies::RequestedSkinning(const GeomObject& object)
{
    const nlohmann::json& metadata = object.GetPropertyValue();
    // Metadata that is not a JSON object asks for the processor.
    if (!metadata.is_object())
        return ESkinning::Processor;
    const auto value = metadata.find(kSkinningKey);
    // Only the exact string "gpu" selects the shader; a missing key or a value that is not a
    // string gives the processor.
    const bool shader = value != metadata.end() && value->is_string() && *value == kShaderSkinningValue;
    return shader ? ESkinning::Shader : ESkinning::Processor;
}

void CSkinnedBodies::Attach(Scene& scene)
{
    std::vector<GeomObject*> bodies;
    for (const auto& [name, object] : scene.GetObjects())
    {
        // The type check comes first because the static_cast holds only for geometry objects.
        if (object->GetType() == Object::kGeomObject && IsSkinnedBody(static_cast<const GeomObject&>(*object)))
            bodies.push_back(static_cast<GeomObject*>(object.get()));
    }
    // All bind before any bone moves.
    for (GeomObject* body : bodies)
        Skin(scene, *body, RequestedSkinning(*body));
    for (const GeomObject* body : bodies)
        PlayBones(scene, *body);
}

CSkinnedBodies::ESkinning CSkinnedBodies::Skin(Scene& scene, GeomObject& body, ESkinning skinning)
{
    SBody entry;
    entry.pObject = &body;
    entry.eSkinning = skinning;
    // Only a shader request can fail here; processor requests never touch the materials.
    if (skinning == ESkinning::Shader && !SkinOnShader(body))
    {
        LogPrint(GlobalLog, "Skinned body %s: no effect of its materials reads the bone palette; it is skinned on the "
                            "processor\n",
                 body.GetName().c_str());
        entry.eSkinning = ESkinning::Processor;
    }
    if (entry.eSkinning == ESkinning::Processor)
    {
        // The skin is written in world space under an identity world matrix, so the meshes' own
        // boxes no longer say where they are drawn: no frustum test for them.
        for (uint32_t i = 0; i < body.GetMeshCount(); ++i)
            body.GetMesh(i)->SetTestVisibility(false);
        entry.pModifier = std::make_unique<SkeletalAnimationModifier>(&scene);
        // The object keeps a raw pointer while the entry keeps ownership, which is why Release
        // must remove it before m_Bodies clears.
        body.AddModifier(entry.pModifier.get());
        entry.pModifier->Bind(&body);
    }
    const ESkinning taken = entry.eSkinning;
    m_Bodies.push_back(std::move(entry));
    return taken;
}

bool CSkinnedBodies::SkinOnShader(GeomObject& body)
{
    std::vector<std::pair<Material*, std::string>> changed;
    bool palette = true;
    // The loop stops at the first mesh that fails, leaving palette false.
    for (uint32_t i = 0; i < body.GetMeshCount() && palette; ++i)
    {
        Material* const material = body.GetMesh(i)->GetMaterial();
        if (!material)
        {
            palette = false;
            continue;
        }
        // The old effect name is saved before the switch so that a failure can restore the
        // materials changed so far.
        changed.emplace_back(material, material->GetEffectName());
        material->SetEffectName(kShaderSkinningEffects);
        const Technique* const technique = material->GetTechnique();
        // The technique is read after the effect name changes; the mesh passes only when that
        // technique uses the bone palette variable.
        palette = technique && technique->IsVariableUsed(kBonePaletteVariable);
    }
    if (!palette)
    {
        for (const auto& [material, pattern] : changed)
            material->SetEffectName(pattern);
        return false;
    }
    // Only a body whose every mesh passed is marked skinned.
    body.SetSkinned(true);
    return true;
}

void CSkinnedBodies::PlayBones(Scene& scene, const GeomObject& body)
{
    // Bones come from the first mesh alone.
    for (const Mesh::SBone& bone : body.GetMesh(0)->GetBones())
    {
        Object* const object = scene.FindObject(bone.strName, Object::kObject);
        // Only bones found by name, with keyframes and an end past 0, play; each runs from frame 0
        // to its end with kEndlessLoop.
        if (object && object->HasKeyframeAnimation() && object->GetAnimationEnd() > 0)
            object->PlayAnimation(0, static_cast<uint32_t>(object->GetAnimationEnd()), 1.0f, kEndlessLoop, false,
                                  false, 0);
    }
}

void CSkinnedBodies::Release()
{
    for (SBody& body : m_Bodies)
    {
        // Shader bodies have no modifier to remove.
        if (body.pModifier)
            body.pObject->RemoveModifier(body.pModifier.get());
    }
    m_Bodies.clear();
}

size_t CSkinnedBodies::GetCount(ESkinning skinning) const
{
    size_t count = 0;
    for (const SBody& body : m_Bodies)
        count += body.eSkinning == skinning ? 1 : 0;
    return count;
}
