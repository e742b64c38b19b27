// The container of loaded scene packs. ParseScenePack reads a pack through the main storage into
// its ScenePack messages and keeps the message under the pack's name until the scene loads it;
// its answer, the number of loading steps, sizes the loading screen before anything is created.
// Load then makes the materials, lights, geometry objects and cameras, one progress step each.
// The scene owns its objects, kept by unique name under the root "SceneRoot", with its light
// list, occluder set and static-object octree; Render draws them once a frame through the
// current camera, after the owner has updated the hierarchy for the frame.
//
//   Scene scene(device);
//   const int steps = scene.ParseScenePack("Garden.sss");
//   scene.Load("Garden.sss", &loadingScreen);
//   scene.RegisterTuning(&tuning, "Scene.");
//   scene.GetRoot()->Update();   // once a frame: modifiers, animation, world matrices
//   scene.Render();
#pragma once

#include "Engine/Effects/EffectUpdateObserver.h"
#include "Engine/Graphics/SceneTextureCache.h"
#include "Engine/Scene/Graph/RenderQueue.h"
#include "Engine/Utils/ComRef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TuningControl;

class Camera;
class COccluderSet;
class COctreeManager;
class CSceneLights;
class GeomObject;
class Light;
class Material;
class Object;

namespace ScenePack
{
class Scene;
}  // namespace ScenePack

// The scene's texture cache (FindTexture, AddTexture) and device serve the texture maps of its
// materials.
class Scene : public CSceneTextureCache, public EffectUpdateObserver
{
public:
    // What the loader tells the loading screen after each step: step index from 0, and the steps
    // counted by the last ParseScenePack.
    class CLoadingProgressHandler
    {
    public:
        virtual void OnSceneLoadingProgress(int32_t step, int32_t stepCount) = 0;

    protected:
        ~CLoadingProgressHandler() = default;
    };

    // The device is not owned; texture maps check their formats on it.
    explicit Scene(IDirect3DDevice9* device = nullptr);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    // The number of texture images, materials, geometry objects, lights and cameras of the pack;
    // 0 when no storage has it or it does not parse whole. Only a whole pack is kept; its items
    // are checked one by one when it is loaded.
    int ParseScenePack(const std::string& name);
    // Makes the pack's materials, lights, geometry objects and cameras (parsing it first when it
    // is not parsed yet) and links them under their parents, else under the root. An item that
    // does not hold together is left out with a log line; the rest loads. The handler may be null.
    // A folder named like the pack with ".textures" for its extension supplies texture files that
    // no earlier storage has, while the load runs.
    void Load(const std::string& name, CLoadingProgressHandler* handler);
    const std::string& GetName() const { return m_strName; }
    const std::string& GetFirstName() const { return m_strFirstName; }

    // One frame's drawing of the hierarchy as it stands: publishes the current camera, applies it,
    // culls, puts the lights on the device and draws the render queue sorted. The hierarchy is not
    // updated here: the owner updates it once a frame before (the root's Update, or Update below).
    void Render();
    // The frame's preparation without drawing, the hierarchy's update included.
    void Update();
    // Null until a load brings a camera; the application may set any camera of the scene.
    Camera* GetCurrentCamera() const { return m_pCurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_pCurrentCamera = camera; }
    // The pack's ambient colour (A8R8G8B8); 0 before a pack with one is loaded.
    D3DCOLOR GetAmbientColor() const { return m_AmbientColor; }

    // Tuning parameters under the prefix: per light attenuation, range, smoothing, switch and
    // colour; per material its effect's tunable constants. Values from the control file apply.
    void RegisterTuning(TuningControl* tuning, const std::string& prefix);
    void RegisterLightTuning(const std::string& prefix, TuningControl* tuning);
    void RegisterMaterialTuning(const std::string& prefix, TuningControl* tuning);
    void OnEffectUpdated(const std::weak_ptr<Effect>& effect) override;

    // The pack parsed under the name and not yet loaded, or null.
    const ScenePack::Scene* FindParsedPack(const std::string& name) const;
    // Loading steps counted by the last ParseScenePack.
    int GetStepCount() const { return m_iStepCount; }

    // Takes the object and registers it by name: "bb_" and "bb2_" names become billboards, an
    // object without a parent joins the root, the meshes of a geometry object learn the occluder
    // set (a name containing "Occluder" makes it an invisible occluder), and a light is enabled and
    // joins the light list. A name already registered is refused with a log line (the object is
    // deleted) and null returned.
    Object* AddObject(std::unique_ptr<Object> object);
    // Takes the object out of the name map and the render queue and gives it to the caller (null
    // when the scene does not hold it); it stays linked in the hierarchy until the caller unlinks it.
    std::unique_ptr<Object> RemoveObject(Object* object);
    // The object of the name when its type is the given one, any type for Object::kObject.
    Object* FindObject(const std::string& name, int32_t type) const;
    GeomObject* FindGeomObject(const std::string& name) const;
    Light* FindLight(const std::string& name) const;
    Camera* FindCamera(const std::string& name) const;
    // In name order.
    const std::map<std::string, std::unique_ptr<Object>>& GetObjects() const { return m_Objects; }
    // Calls the action for every registered object, in name order, whose whole name matches the
    // pattern (ECMAScript, case-sensitive); the second form hands the value on. An empty action
    // raises std::bad_function_call; a pattern that is no valid expression is logged and matches
    // nothing.
    void ForEachObject(const std::string& pattern, const std::function<void(Object*)>& action) const;
    void ForEachObject(const std::string& pattern, const std::function<void(Object*, int32_t)>& action,
                       int32_t value) const;
    // The geometry objects whose whole name matches the pattern, in name order, added after what
    // the list holds.
    void CollectGeomObjects(const std::string& pattern, std::vector<GeomObject*>& list) const;
    // The same over the materials, in name order, with plain functions (a null one raises
    // std::bad_function_call).
    void ForEachMaterial(const std::string& pattern, void (*action)(Material*)) const;
    void ForEachMaterial(const std::string& pattern, void (*action)(Material*, int32_t), int32_t value) const;
    GeomObject* GetRoot() const { return m_pRoot.get(); }
    CSceneLights& GetLightList() const { return *m_pLights; }
    // The scene's lights then go to the given list (not owned; it must outlive the scene's use of
    // it), appended in registration order and renumbered; a list the scene owned goes. Null is
    // ignored.
    void SetLightList(CSceneLights* lights);
    // Every registered light on or off, then the light list renumbered.
    void EnableAllLights();
    void DisableAllLights();
    // The free-fly debug camera becomes the current camera (made from the current one on first use).
    void UseControlledCamera();
    // The parts of every registered geometry object, in the order of the last frame's sort.
    const std::vector<RenderQueueObjectPart*>& GetRenderQueue() const { return m_RenderQueue.GetParts(); }

    // Hooks run with true just before the loader makes an item whose name matches the pattern
    // (ECMAScript, whole name) and with false just after. A second hook of a pattern replaces it.
    using CreationHook = std::function<void(bool)>;
    void AddCreationHook(const std::string& pattern, const CreationHook& hook);
    void RunCreationHooks(const std::string& name, bool before) const;
    // COM objects kept under (name, number) for the scene's life; storing under a used key
    // releases the object stored before.
    void SetKeyedObject(const std::string& name, int32_t key, IUnknown* object);
    IUnknown* GetKeyedObject(const std::string& name, int32_t key) const;

    // Materials by name. The scene owns every material it is given: one replaced under its name
    // stays alive (meshes may still draw with it) until the scene goes.
    Material* FindMaterial(const std::string& name) const;
    void SetMaterial(const std::string& name, std::unique_ptr<Material> material);
    // Keeps a material that has no entry of its own (a mesh's material for a name the scene lacks).
    Material* AdoptMaterial(std::unique_ptr<Material> material);
    uint32_t GetMaterialCount() const { return static_cast<uint32_t>(m_Materials.size()); }
    // In name order; null past the end.
    Material* GetMaterialAt(uint32_t index) const;
    COccluderSet& GetOccluderSet() const { return *m_pOccluders; }
    // The occluder set starts disabled; adding an occluder enables it.
    void EnableOccluders();
    void DisableOccluders();
    COctreeManager& GetOctreeManager() const { return *m_pOctree; }

    // The static-object octree (see COctreeManager): collected from the registered geometry
    // objects and built with the split kind (1: eight children a cell, 2: four, other: none) to
    // the depth.
    void BuildStaticOctree(int32_t kind, int32_t depth);
    void RemoveStaticObject(GeomObject* object);
    // Only a geometry object is passed on.
    void RemoveStaticObject(Object* object);
    // Kept out of the next build; a name the scene has no geometry object for is logged.
    void AddExcludedStaticObject(GeomObject* object);
    void AddExcludedStaticObject(const std::string& name);
    // Switching off clears the culled marks once; enabled at construction.
    void SetStaticOctreeEnabled(bool enabled);
    // The octree step of a frame alone: the static objects' culled marks from the published frustum.
    void UpdateStaticVisibility();
    int32_t GetStaticCulledCount() const;
    // The counts, then the boxes of the leaf cells and of every static object, on the debug overlay.
    void DrawStaticOctree() const;
    // Lists the static objects in the log.
    void DumpStaticObjects() const;

    // Objects whose whole name matches one of these patterns (ECMAScript, case-sensitive, tried in
    // order) draw their meshes with smoothed normals; meshes ask when they are made. A pattern that
    // is no valid expression is logged and matches nothing.
    void AddSmoothingPattern(const std::string& pattern) { m_SmoothingPatterns.push_back(pattern); }
    bool IsSmoothingName(const std::string& name) const;

private:
    class CLoader;

    std::map<std::string, std::unique_ptr<ScenePack::Scene>> m_ParsedPacks;
    int m_iStepCount = 0;
    std::string m_strName;
    std::string m_strFirstName;
    Camera* m_pCurrentCamera = nullptr;
    D3DCOLOR m_AmbientColor = 0;
    TuningControl* m_pTuning = nullptr;
    std::map<std::string, CreationHook> m_CreationHooks;
    std::map<std::pair<std::string, int32_t>, ComRef<IUnknown>> m_KeyedObjects;
    RenderQueue m_RenderQueue;
    std::vector<std::string> m_SmoothingPatterns;
    // Declared before the objects, so that the materials their meshes draw with go after them.
    std::vector<std::unique_ptr<Material>> m_OwnedMaterials;
    std::map<std::string, Material*> m_Materials;
    // Declared before the objects, so that they go after every object.
    std::unique_ptr<GeomObject> m_pRoot;
    // The light list in use: the scene's own until SetLightList gives another.
    std::unique_ptr<CSceneLights> m_pOwnedLights;
    CSceneLights* m_pLights;
    // The registered lights, in registration order (owned as objects).
    std::vector<Light*> m_Lights;
    std::unique_ptr<COccluderSet> m_pOccluders;
    std::unique_ptr<COctreeManager> m_pOctree;
    std::map<std::string, std::unique_ptr<Object>> m_Objects;
};
