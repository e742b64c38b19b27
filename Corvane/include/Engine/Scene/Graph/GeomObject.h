// The drawable object of the scene graph: an Object (type 0) that owns counted references to its
// meshes and draws one of them on request with its own render-state overrides and light selection.
// It is also what the object information panel lists and picks (CObjectInformation) and what the
// render queue draws (one part per mesh). The scene makes one per scene-pack geometry record:
//
//   auto rock = std::make_unique<GeomObject>(record, &scene);   // bad meshes are logged and left out
//   scene.AddObject(std::move(rock));
//   rock->Render(device, 0, 0);                                 // or through the render queue
//
// An object with several mesh frames blends its meshes' vertices between them while its mesh
// animation plays (PlayMeshAnimation).
#pragma once

#include "Engine/Overlay/ObjectInformation.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Scene/Animation/MeshFrameAnimation.h"
#include "Engine/Scene/Graph/Object.h"
#include "Engine/Scene/Graph/RenderQueue.h"
#include "Engine/Scene/Mesh/SoftwareMesh.h"
#include "Engine/Utils/RefCounter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Camera;
class COctreeManager;
class CQueryRenderTimeEntity;
class Light;
class Scene;

namespace ScenePack
{
class GeomObject;
class ObjectProperties;
}  // namespace ScenePack

class GeomObject : public Object, public CObjectInformation, public RenderQueueObject
{
public:
    // Bits of the debug flags: what DrawDebug draws.
    enum EDebugFlag : uint32_t
    {
        kDebugAxes = 0x01,
        kDebugBox = 0x02,
        kDebugName = 0x08,
        kDebugNameAtBorder = 0x10,
        kDebugVectors = 0x20,
    };

    // The byte flags ClearFlag can clear.
    enum EFlag : uint32_t
    {
        kFlagVisible,
        kFlagAmbientOverride,
        kFlagDepthBias,
        kFlagSrcBlend,
        kFlagDestBlend,
        kFlagFogColor,
        kFlagAlphaTest,
        kFlagAlphaBlend,
        kFlagFogEnable,
        kFlagFogDensity,
        kFlagExcludedLights,
        kFlagOcclusionTest,
        kFlagOctreeCullable,
        kFlagOctreeCulled,
        kFlagLightRangeCulling,
    };

    struct SMeshFrame
    {
        float fTime = 0;
        std::vector<CountedRef<SoftwareMesh>> meshes;
    };

    // An object without meshes (the scene's "SceneRoot").
    explicit GeomObject(const std::string& name);
    // The object part of a record, without meshes.
    explicit GeomObject(const ScenePack::ObjectProperties& record);
    // A scene-pack geometry record: one mesh per mesh of the first frame; with two or more frames
    // the further frames as software meshes for the mesh animation. A mesh that fails its checks
    // is logged and left out; frames that do not match the first one (more meshes or other vertex
    // counts, times not ascending) are logged and the object keeps its first frame only. The
    // scene gives the materials and smoothing names; it may be null.
    GeomObject(const ScenePack::GeomObject& record, Scene* scene);
    // A copy of the source under a new name, its meshes shared or (clone meshes) with vertex
    // buffers of their own, without children or parts.
    GeomObject(const GeomObject& source, const std::string& name, bool cloneMeshes);
    GeomObject(const GeomObject&) = delete;
    GeomObject& operator=(const GeomObject& source);
    ~GeomObject() override;

    // A copy named name + suffix (Algorithms of the copy): clone materials copies each mesh's
    // material under its name + suffix into the scene; attach makes it the last child of the parent
    // (or of this object's parent); recursive copies every geometry child below it. The scene owns
    // and registers every copy; without a scene, or below a child that is no geometry object,
    // nothing is copied (logged) and null returned.
    GeomObject* Clone(const std::string& suffix, Scene* scene, Object* parent, bool cloneMaterials, bool cloneMeshes,
                      bool attach, bool recursive);

    // Object.
    int32_t GetType() const override { return kGeomObject; }
    bool IsGeometry() const override { return true; }
    bool IsTransparent() const override;
    void UpdateAnimation() override;
    bool IsVisible() const override { return m_bVisible; }
    const float* GetWorldPosition() const override { return Object::GetWorldPosition(); }
    // Leaves the octree that keeps it static first.
    void MakeDynamic() override;
    // Recursive: every geometry descendant follows (through geometry children only).
    void SetVisible(bool visible, bool recursive) override;

    // CObjectInformation.
    const std::string& GetName() const override { return Object::GetName(); }
    uint32_t GetVertexCount() const override;
    uint32_t GetFaceCount() const override;
    bool HitTest(int32_t x, int32_t y, float& distance) override;
    uint32_t GetDebugDisplayFlags() const override { return m_uDebugFlags; }
    void SetDebugDisplayFlags(uint32_t flags) override { m_uDebugFlags = flags; }
    float GetAnimationTime() override { return Object::GetAnimationTime(); }
    // The parent name the object keeps, null without one (Object::GetParentName gives it as a
    // reference, empty without one).
    const std::string* GetParentName() const override;
    uint32_t GetMeshCount() const override { return static_cast<uint32_t>(m_Meshes.size()); }
    SMeshInformation GetMeshInformation(uint32_t index) const override;

    // RenderQueueObject: one part per mesh, made on first request.
    uint32_t GetPartCount() const override { return GetMeshCount(); }
    RenderQueueObjectPart* GetPart(uint32_t index) override;
    // The parts made so far.
    const std::vector<std::shared_ptr<GeomObjectPart>>& GetParts() const { return m_Parts; }

    // Drawing. Render draws mesh i (the third argument is unused) with the object's states,
    // frustum and occluder tests and light selection.
    void Render(IDirect3DDevice9* device, uint32_t meshIndex, uint32_t unused = 0);
    bool IsInFrustum();
    // The object whose Render last got past its object checks.
    static GeomObject* GetLastRendered();
    void EnableOcclusionTest() { m_bOcclusionTest = true; }
    void DisableOcclusionTest() { m_bOcclusionTest = false; }
    bool IsOcclusionTestEnabled() const { return m_bOcclusionTest; }
    void SetCanBeOccluded(bool on) { m_bOcclusionTest = on; }
    bool CanBeOccluded() const { return m_bOcclusionTest; }
    void SetLightRangeCulling(bool on) { m_bLightRangeCulling = on; }
    bool GetLightRangeCulling() const { return m_bLightRangeCulling; }
    void AddExcludedLight(Light* light);
    const std::vector<Light*>& GetExcludedLights() const { return m_ExcludedLights; }

    // Octree culling.
    void SetOctreeManager(COctreeManager* manager) { m_pOctreeManager = manager; }
    COctreeManager* GetOctreeManager() const { return m_pOctreeManager; }
    void SetOctreeCulled(bool culled) { m_bOctreeCulled = culled; }
    bool IsOctreeCulled() const { return m_bOctreeCulled; }
    // Whether drawing honours the octree's decision; on at construction.
    void SetOctreeCulling(bool on) { m_bOctreeCullable = on; }
    bool GetOctreeCulling() const { return m_bOctreeCullable; }

    // Render-state overrides, applied inside the object's push of device states.
    void SetAmbientOverride(DWORD color);
    void SetAmbientColor(DWORD color) { SetAmbientOverride(color); }
    DWORD GetAmbientOverride() const { return m_dwAmbient; }
    bool HasAmbientOverride() const { return m_bAmbientOn; }
    void ClearAmbientOverride() { m_bAmbientOn = false; }
    void SetSrcBlend(DWORD value);
    void SetDestBlend(DWORD value);
    void SetFogColor(DWORD color);
    DWORD GetFogColor() const { return m_dwFogColor; }
    void SetAlphaTestEnable(DWORD value);
    void SetFogEnable(bool on);
    void SetDepthBias(float bias);
    void SetAlphaBlendEnable(bool on);
    void SetFogDensity(float density);
    // D3DRS_ZWRITEENABLE, applied always; 1 at construction.
    void SetZWriteValue(DWORD value) { m_dwZWrite = value; }
    DWORD GetZWriteValue() const { return m_dwZWrite; }
    void SetRenderStateOverride(D3DRENDERSTATETYPE state, DWORD value) { m_ExtraStates[state] = value; }
    void RemoveRenderStateOverride(D3DRENDERSTATETYPE state) { m_ExtraStates.erase(state); }
    // The extra pairs only, in ascending state order.
    void ApplyRenderStateOverrides() const;
    // All overrides, through the device manager.
    void ApplyRenderStates() const;
    // Clears one of the byte flags.
    void ClearFlag(EFlag flag);

    // Meshes and materials.
    void AddMesh(CountedRef<Mesh> mesh);
    const std::vector<CountedRef<Mesh>>& GetMeshes() const { return m_Meshes; }
    // Null out of range.
    Mesh* GetMesh(size_t index) const { return index < m_Meshes.size() ? m_Meshes[index].Get() : nullptr; }
    void RemoveMesh(const Mesh* mesh);
    void ReplaceMaterial(Material* newMaterial, const Material* oldMaterial);
    // Map slot of the meshes' materials; a material without that map is skipped.
    void SetMapFrameRate(uint32_t frameRate, int32_t mapId);
    void SetAlphaRef(int32_t value);
    void SetCullMode(DWORD mode);
    DWORD GetCullMode() const { return m_dwCullMode; }
    void SetDumpRenderInfo(bool on);
    void SetSkinned(bool on);
    // Every mesh is skinned (true without meshes).
    bool IsSkinned() const;
    void BuildTriangleOctrees();
    void SortTriangles(const D3DXVECTOR3& point, bool farFirst);
    // The smoothed-normal variant of every mesh (the vertex data and tangent stream it draws).
    void SetMaterialVariantFlag();
    void ClearMaterialVariantFlag();

    // Geometry. World-space box over the meshes (recursive: also over the geometry descendants);
    // an object without meshes answers the start values +/-3.4028235e38.
    D3DXVECTOR3 GetBoundingMin(bool recursive) const;
    D3DXVECTOR3 GetBoundingMax(bool recursive) const;
    void GetBoundingMin(D3DXVECTOR3& out, bool recursive) const { out = GetBoundingMin(recursive); }
    void GetBoundingMax(D3DXVECTOR3& out, bool recursive) const { out = GetBoundingMax(recursive); }
    D3DXVECTOR3 GetLocalBoundingMin() const;
    D3DXVECTOR3 GetLocalBoundingMax() const;
    D3DXVECTOR3 GetLocalSize() const { return GetLocalBoundingMax() - GetLocalBoundingMin(); }
    // The nearest hit of any mesh (world-space ray).
    bool IntersectRay(D3DXVECTOR3& hit, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) const;
    // Pixels of the world box's projection through the camera; untouched extremes when none of it
    // is in view.
    void GetScreenRect(const Camera& camera, float& minX, float& minY, float& maxX, float& maxY) const;

    // Mesh-frame animation (milliseconds).
    void PlayMeshAnimation(uint32_t from, uint32_t to, uint32_t offset, float speed, int32_t loopCount,
                           bool rewindAtEnd);
    void SetMeshAnimationSpeed(float speed) { m_MeshAnimation.SetSpeed(speed); }
    bool IsMeshAnimationPlaying() const { return m_MeshAnimation.IsPlaying(); }
    void PollMeshAnimation();
    uint32_t GetMeshFrameCount() const { return static_cast<uint32_t>(m_MeshFrames.size()); }
    const SMeshFrame& GetMeshFrame(uint32_t index) const { return m_MeshFrames[index]; }
    void AddMeshFrame(uint32_t timeMilliseconds, const std::vector<CountedRef<SoftwareMesh>>& meshes);
    uint32_t GetFirstMeshFrameTime() const;
    uint32_t GetLastMeshFrameTime() const;
    uint32_t GetMeshFrameTime();
    // An empty callback is refused with a log line.
    void AddMeshAnimationEvent(float time, const AnimationEvent::Callback& callback, int32_t value);
    MeshFrameAnimation& GetMeshAnimation() { return m_MeshAnimation; }

    // Debug drawing.
    void SetDebugFlags(uint32_t bits) { m_uDebugFlags |= bits; }
    void AddDebugFlags(uint32_t bits) { SetDebugFlags(bits); }
    void ClearDebugFlags(uint32_t bits) { m_uDebugFlags &= ~bits; }
    uint32_t GetDebugFlags() const { return m_uDebugFlags; }
    static void SetDebugAxisLength(float length);
    static float GetDebugAxisLength();
    void DrawDebug(uint32_t meshIndex);

    // Render-time query entity: kept for tools; nothing reads it.
    void RegisterRenderTimeQuery();
    CQueryRenderTimeEntity* GetRenderTimeQuery() const { return m_pRenderTimeQuery; }
    void ClearRenderTimeQuery() { m_pRenderTimeQuery = nullptr; }

private:
    // A destroyed object is no longer the last rendered one.
    void ForgetLastRendered() const;
    void LoadMeshFrames(const ScenePack::GeomObject& record, Scene* scene);
    void SwitchOffLights(std::set<Light*>& switchedOff) const;
    void SwitchLightsBackOn(const std::set<Light*>& switchedOff) const;
    void FireMeshEvents(float position);
    using MeshBound = D3DXVECTOR3 (Mesh::*)(const D3DXMATRIX&) const;
    using ObjectBound = D3DXVECTOR3 (GeomObject::*)(bool) const;
    D3DXVECTOR3 GetBound(bool recursive, MeshBound meshBound, ObjectBound objectBound, Mesh::BoundStep step,
                         float start) const;

    std::vector<CountedRef<Mesh>> m_Meshes;
    std::vector<Light*> m_ExcludedLights;
    bool m_bExcludedLightsOn = false;
    MeshFrameAnimation m_MeshAnimation;
    std::vector<SMeshFrame> m_MeshFrames;
    bool m_bVisible = true;
    DWORD m_dwAmbient = 0;
    bool m_bAmbientOn = false;
    DWORD m_dwZWrite = 1;
    float m_fDepthBias = 0;
    bool m_bDepthBiasOn = false;
    DWORD m_dwCullMode = 1;
    bool m_bSrcBlendOn = false;
    DWORD m_dwSrcBlend = 0;
    bool m_bDestBlendOn = false;
    DWORD m_dwDestBlend = 0;
    bool m_bFogColorOn = false;
    DWORD m_dwFogColor = 0;
    bool m_bAlphaTestOn = false;
    DWORD m_dwAlphaTest = 0;
    bool m_bAlphaBlendOn = false;
    bool m_bAlphaBlend = false;
    bool m_bFogEnableOn = false;
    bool m_bFogEnable = true;
    float m_fLastMeshEventTime = 0;
    std::vector<AnimationEvent> m_MeshEvents;
    uint32_t m_uDebugFlags = 0;
    bool m_bOcclusionTest = true;
    COctreeManager* m_pOctreeManager = nullptr;
    bool m_bOctreeCullable = true;
    bool m_bOctreeCulled = false;
    D3DXVECTOR3 m_LocalMin;
    D3DXVECTOR3 m_LocalMax;
    std::vector<std::shared_ptr<GeomObjectPart>> m_Parts;
    bool m_bLightRangeCulling = true;
    bool m_bFogDensityOn = false;
    float m_fFogDensity = 0;
    std::map<D3DRENDERSTATETYPE, DWORD> m_ExtraStates;
    CQueryRenderTimeEntity* m_pRenderTimeQuery = nullptr;
};
