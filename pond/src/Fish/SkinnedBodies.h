// The skinned bodies of a loaded scene: geometry objects whose meshes carry bones and bone weights
// (the fish). Each is skinned on the processor by a SkeletalAnimationModifier, or by the vertex
// shader of a "Skinned.*" effect, which reads the bone palette, when its metadata asks for
// {"skinning": "gpu"}; then the keyframes of its bones play in an endless loop. The bodies are
// bound while the bones stand at their first keys, which is where Scene::Load leaves them.
//
//   CSkinnedBodies bodies;
//   bodies.Attach(scene);   // after Scene::Load, before the first frame
//   bodies.Release();       // before the scene goes
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class GeomObject;
class Scene;
class SkeletalAnimationModifier;

class CSkinnedBodies
{
public:
    enum class ESkinning
    {
        Processor,
        Shader,
    };

    CSkinnedBodies();
    CSkinnedBodies(const CSkinnedBodies&) = delete;
    CSkinnedBodies& operator=(const CSkinnedBodies&) = delete;
    ~CSkinnedBodies();

    // Skins every skinned body of the scene as its metadata asks and starts its bones' swing.
    void Attach(Scene& scene);
    // Skins one body the given way; the shader way falls back to the processor, with a log line,
    // when the body's materials find no effect that reads the palette. Returns the way it took.
    ESkinning Skin(Scene& scene, GeomObject& body, ESkinning skinning);
    // The modifiers come off their bodies; the scene may go afterwards.
    void Release();

    // Every mesh of the object has bones and bone weights.
    static bool IsSkinnedBody(const GeomObject& object);
    // The way the object's metadata asks for: "skinning": "gpu" for the shader, else the processor.
    static ESkinning RequestedSkinning(const GeomObject& object);
    size_t GetCount(ESkinning skinning) const;

private:
    struct SBody;

    bool SkinOnShader(GeomObject& body);
    static void PlayBones(Scene& scene, const GeomObject& body);

    std::vector<SBody> m_Bodies;
};
