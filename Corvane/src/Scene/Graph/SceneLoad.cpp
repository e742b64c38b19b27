// Loading a parsed scene pack: texture images, materials, the environment, lights, geometry
// objects and cameras, one progress step each, then every new object linked under its parent and
// registered.
#include "Engine/Effects/Material.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Light.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Log.h"
#include "Scene.pb.h"
#include "Scene/Graph/ScenePackCheck.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <map>
#include <type_traits>

namespace
{
constexpr size_t kExtensionLength = 4;

// The folder named like the pack with ".textures" for its extension is a member of the main
// storage, behind the program's resources, for as long as this lives.
class CTextureFolder
{
public:
    explicit CTextureFolder(const std::string& packName)
    {
        std::string path = packName.size() < kExtensionLength ? packName : packName.substr(0, packName.size() - kExtensionLength);
        path += ".textures";
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return;
        m_pFolder = std::make_unique<Storage::CDiskStorage>();
        m_pFolder->SetRoot(path.c_str());
        Storage::GetMainStorage()->AddStorage(m_pFolder.get(), false);
    }
    CTextureFolder(const CTextureFolder&) = delete;
    CTextureFolder& operator=(const CTextureFolder&) = delete;
    ~CTextureFolder()
    {
        if (m_pFolder)
            Storage::GetMainStorage()->RemoveStorage(m_pFolder.get());
    }

private:
    std::unique_ptr<Storage::CDiskStorage> m_pFolder;
};

// A colour channel from 0..1 to a byte: 1 and above give 255, 0 and below 0, the rest rounded.
DWORD ChannelByte(float value)
{
    if (value >= 1.0f)
        return 255;
    if (value <= 0.0f)
        return 0;
    return static_cast<DWORD>(value * 255.0f + 0.5f);
}

// The loader's copy of the pack's environment.
struct SceneEnvironment
{
    explicit SceneEnvironment(const ScenePack::Environment& message)
        : bHasAmbient(message.has_ambient()), Excluded(message.ambientexcludedobject().begin(), message.ambientexcludedobject().end())
    {
        if (bHasAmbient)
        {
            const ScenePack::Color& c = message.ambient();
            Ambient = D3DCOLOR_ARGB(255, ChannelByte(c.r()), ChannelByte(c.g()), ChannelByte(c.b()));
        }
    }

    bool IsAmbientExcluded(const std::string& name) const
    {
        return bHasAmbient && std::find(Excluded.begin(), Excluded.end(), name) != Excluded.end();
    }

    bool bHasAmbient;
    D3DCOLOR Ambient = 0;
    std::vector<std::string> Excluded;
};

// Names the texture maps of the material whose type the engine does not know; they are left out.
void LogUnknownMapTypes(const ScenePack::Material& material)
{
    for (const ScenePack::TextureMap& map : material.texturemap())
    {
        if (GetMapIdFromTypeName(map.typename_()) == kUnknownMapId)
        {
            LogPrint(GlobalLog, "Material %s: unknown texture map type \"%s\", the map is left out\n", material.name().c_str(),
                     map.typename_().c_str());
        }
    }
}

bool ReportProblem(const std::string& pack, const std::string& problem)
{
    if (problem.empty())
        return false;
    LogPrint(GlobalLog, "Scene file %s: %s; left out\n", pack.c_str(), problem.c_str());
    return true;
}
}  // namespace

// The working data of one load.
class Scene::CLoader
{
public:
    CLoader(Scene& scene, const ScenePack::Scene& pack, CLoadingProgressHandler* handler)
        : m_Scene(scene), m_Pack(pack), m_pHandler(handler)
    {
    }

    void Run()
    {
        LoadTextureImages();
        LoadMaterials();
        if (m_Pack.has_environment())
        {
            m_pEnvironment = std::make_unique<SceneEnvironment>(m_Pack.environment());
            m_Scene.m_AmbientColor = m_pEnvironment->Ambient;
        }
        LoadLights();
        LoadGeomObjects();
        LoadCameras();
        LinkAndRegister();
        LinkExcludedLights();
        m_Scene.m_pRoot->Update();
    }

private:
    void Step()
    {
        if (m_pHandler)
            m_pHandler->OnSceneLoadingProgress(m_iStep, m_Scene.m_iStepCount);
        ++m_iStep;
    }

    void LoadTextureImages()
    {
        for (const ScenePack::TextureImage& image : m_Pack.textureimage())
        {
            m_Images[image.name()] = &image;
            Step();
        }
    }

    void LoadMaterials()
    {
        for (const ScenePack::Material& message : m_Pack.material())
        {
            if (!ReportProblem(m_Scene.m_strName, FindMaterialProblem(message)))
            {
                LogUnknownMapTypes(message);
                m_Scene.RunCreationHooks(message.name(), true);
                auto material = std::make_unique<Material>(message, m_Images, &m_Scene);
                const std::string name = material->GetName();
                m_Scene.SetMaterial(name, std::move(material));
                m_Scene.RunCreationHooks(message.name(), false);
            }
            Step();
        }
    }

    // Each item of the list in order, one step each: checked, made between the creation hooks,
    // finished and kept for linking.
    template <class Message, class Made>
    void LoadObjects(const google::protobuf::RepeatedPtrField<Message>& items, std::string (*check)(const Message&),
                     const std::function<void(Made&)>& finish)
    {
        for (const Message& message : items)
        {
            const std::string& name = message.object().name();
            if (!ReportProblem(m_Scene.m_strName, check(message)))
            {
                m_Scene.RunCreationHooks(name, true);
                auto object = MakeObject<Made>(message);
                m_Scene.RunCreationHooks(name, false);
                finish(*object);
                Keep(std::move(object));
            }
            Step();
        }
    }

    template <class Made, class Message>
    std::unique_ptr<Made> MakeObject(const Message& message)
    {
        if constexpr (std::is_same_v<Made, GeomObject>)
            return std::make_unique<GeomObject>(message, &m_Scene);
        else
            return std::make_unique<Made>(message);
    }

    void LoadLights()
    {
        LoadObjects<ScenePack::Light, Light>(m_Pack.light(), FindLightProblem, [this](Light& light) { m_Lights.push_back(&light); });
    }

    void LoadGeomObjects()
    {
        LoadObjects<ScenePack::GeomObject, GeomObject>(m_Pack.geomobject(), FindGeomObjectProblem, [this](GeomObject& object) {
            if (m_pEnvironment && !m_pEnvironment->IsAmbientExcluded(object.GetName()))
                object.SetAmbientOverride(m_Scene.m_AmbientColor);
        });
    }

    // After the registration: a light the scene refused is gone, and no object may keep it.
    void LinkExcludedLights()
    {
        for (GeomObject* const object : m_RegisteredGeomObjects)
        {
            for (Light* const light : m_Lights)
            {
                if (light && light->IsObjectExcluded(object->GetName()))
                    object->AddExcludedLight(light);
            }
        }
    }

    void LoadCameras()
    {
        LoadObjects<ScenePack::Camera, Camera>(m_Pack.camera(), FindCameraProblem, [this](Camera& camera) {
            // The first camera of the first pack that brings one is current until the application
            // chooses.
            if (!m_Scene.m_pCurrentCamera)
                m_Scene.m_pCurrentCamera = &camera;
        });
    }

    void Keep(std::unique_ptr<Object> object)
    {
        const std::string name = object->GetName();
        m_FirstByName.emplace(name, object.get());
        m_Created.emplace(name, std::move(object));
    }

    // The first new object of the parent's name, else the scene's object of that name, else the
    // root. An empty parent name means no parent, never a nameless object.
    Object* FindParent(const Object& object) const
    {
        const std::string& parentName = object.GetParentName();
        if (parentName.empty())
            return m_Scene.m_pRoot.get();
        const auto sibling = m_FirstByName.find(parentName);
        if (sibling != m_FirstByName.end() && sibling->second)
            return sibling->second;
        if (Object* const registered = m_Scene.FindObject(parentName, Object::kObject))
            return registered;
        return m_Scene.m_pRoot.get();
    }

    // An object under itself or under its own descendant would make every walk of the hierarchy
    // endless; it hangs under the root instead.
    Object* ParentWithoutLoop(const Object& object, Object* parent) const
    {
        for (const Object* above = parent; above; above = above->GetParent())
        {
            if (above == &object)
            {
                LogPrint(GlobalLog,
                         "ERROR: object \"%s\" cannot hang under \"%s\", which would close a loop; it hangs under "
                         "the root\n",
                         object.GetName().c_str(), parent->GetName().c_str());
                return m_Scene.m_pRoot.get();
            }
        }
        return parent;
    }

    // In name order (equal names in creation order), each new object joins its parent and is
    // registered.
    void LinkAndRegister()
    {
        for (auto& [name, object] : m_Created)
        {
            Object* const made = object.get();
            ParentWithoutLoop(*made, FindParent(*made))->AddChild(made);
            // Looked up while the object still lives: a refused object is destroyed.
            const bool firstOfName = m_FirstByName[name] == made;
            const bool current = m_Scene.m_pCurrentCamera == made;
            const auto light = std::find(m_Lights.begin(), m_Lights.end(), made);
            Object* const added = m_Scene.AddObject(std::move(object));
            if (!added)
            {
                // Refused: later children of that name hang under the object that holds it.
                if (firstOfName)
                    m_FirstByName[name] = m_Scene.FindObject(name, Object::kObject);
                if (current)
                    m_Scene.m_pCurrentCamera = nullptr;
                if (light != m_Lights.end())
                    *light = nullptr;
            }
            else if (added->GetType() == Object::kGeomObject)
            {
                m_RegisteredGeomObjects.push_back(static_cast<GeomObject*>(added));
            }
        }
    }

    Scene& m_Scene;
    const ScenePack::Scene& m_Pack;
    CLoadingProgressHandler* m_pHandler;
    int32_t m_iStep = 0;
    TextureImageMap m_Images;
    std::unique_ptr<SceneEnvironment> m_pEnvironment;
    // In creation order; a light the scene refused is null.
    std::vector<Light*> m_Lights;
    std::vector<GeomObject*> m_RegisteredGeomObjects;
    std::multimap<std::string, std::unique_ptr<Object>> m_Created;
    std::map<std::string, Object*> m_FirstByName;
};

void Scene::Load(const std::string& name, CLoadingProgressHandler* handler)
{
    m_strName = name;
    if (m_strFirstName.empty())
        m_strFirstName = name;
    const CTextureFolder textureFolder(name);
    if (!m_ParsedPacks.count(name))
        ParseScenePack(name);
    const auto parsed = m_ParsedPacks.find(name);
    if (parsed == m_ParsedPacks.end() || !parsed->second)
    {
        LogPrint(GlobalLog, "FAILED to load scene file: %s\n", name.c_str());
        return;
    }
    const std::unique_ptr<ScenePack::Scene> pack = std::move(parsed->second);
    m_ParsedPacks.erase(parsed);
    CLoader(*this, *pack, handler).Run();
}
