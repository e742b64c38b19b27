#include "Engine/Scene/Graph/Scene.h"

#include "Engine/Effects/Material.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Culling/OccluderSet.h"
#include "Engine/Scene/Culling/Octree.h"
#include "Engine/Scene/Graph/SceneLights.h"
#include "Engine/Scene/Graph/StorageFileInputStream.h"
#include "Engine/Storage/OpenFile.h"
#include "Engine/Utils/Log.h"
#include "Scene.pb.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/stubs/logging.h>

namespace
{
// Packs are larger than the runtime's default limit of 64 MiB allows.
constexpr int kScenePackByteLimit = 671088640;

// The runtime's own messages (the names of missing required fields among them) go to the log.
void LogRuntimeMessage(google::protobuf::LogLevel, const char*, int, const std::string& message)
{
    LogPrint(GlobalLog, "%s\n", message.c_str());
}

void RouteRuntimeMessagesToLog()
{
    static const bool routed = [] {
        google::protobuf::SetLogHandler(LogRuntimeMessage);
        return true;
    }();
    (void)routed;
}

// Parses in the runtime's checking mode: a stream that breaks off, a malformed field or a missing
// required field fails. So does a pack the parser did not read to its end: the byte limit falling
// between two fields ends the parse as if the pack ended there. What can be named goes to problem:
// a file too large or empty, and a zero byte where a field should begin, which the runtime takes
// for the end of the message (so that a lone zero byte would read as an empty scene).
bool ParseFromStorageFile(Storage::IStorageFile* file, ScenePack::Scene& message, std::string& problem)
{
    const int size = file->GetSize();
    if (size == 0)
        problem = "the file is empty";
    else if (size > kScenePackByteLimit)
        problem = FormatTemp("its %d bytes are more than the %d a scene pack may hold", size, kScenePackByteLimit);
    if (!problem.empty())
        return false;
    StorageFileInputStream stream(file);
    bool parsed = false;
    bool wholeMessage = false;
    {
        google::protobuf::io::CodedInputStream coded(&stream);
        coded.SetTotalBytesLimit(kScenePackByteLimit);
        parsed = message.ParseFromCodedStream(&coded);
        wholeMessage = coded.ConsumedEntireMessage();
    }
    if (parsed && !wholeMessage)
        problem = "a zero byte stands where a field should begin";
    return parsed && wholeMessage && stream.ByteCount() == size;
}

int CountLoadingSteps(const ScenePack::Scene& message)
{
    return message.textureimage_size() + message.material_size() + message.geomobject_size() +
           message.light_size() + message.camera_size();
}
}  // namespace

Scene::Scene(IDirect3DDevice9* device)
    : CSceneTextureCache(device),
      m_pRoot(std::make_unique<GeomObject>("SceneRoot")),
      m_pOwnedLights(std::make_unique<CSceneLights>()),
      m_pLights(m_pOwnedLights.get()),
      m_pOccluders(std::make_unique<COccluderSet>()),
      m_pOctree(std::make_unique<COctreeManager>(this))
{
}

Scene::~Scene() = default;

int Scene::ParseScenePack(const std::string& name)
{
    RouteRuntimeMessagesToLog();
    Storage::COpenFile file = Storage::OpenFromMainStorage(name.c_str());
    if (!file)
    {
        m_iStepCount = 0;
        return 0;
    }
    auto message = std::make_unique<ScenePack::Scene>();
    std::string problem;
    const bool parsed = ParseFromStorageFile(file.Get(), *message, problem);
    file.Close();

    if (!problem.empty())
        LogPrint(GlobalLog, "Scene file %s: %s\n", name.c_str(), problem.c_str());
    // A stored message of the same name is out of date either way.
    m_ParsedPacks.erase(name);
    if (!parsed)
    {
        LogPrint(GlobalLog, "FAILED to parse scene file: %s\n", name.c_str());
        m_iStepCount = 0;
        return 0;
    }
    m_iStepCount = CountLoadingSteps(*message);
    m_ParsedPacks[name] = std::move(message);
    return m_iStepCount;
}

const ScenePack::Scene* Scene::FindParsedPack(const std::string& name) const
{
    const auto found = m_ParsedPacks.find(name);
    return found == m_ParsedPacks.end() ? nullptr : found->second.get();
}
