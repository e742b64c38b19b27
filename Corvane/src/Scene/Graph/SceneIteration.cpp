// The scene's objects and materials visited by name pattern.
#include "Engine/Scene/Graph/Scene.h"

#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Object.h"
#include "Engine/Storage/NamePattern.h"
#include "Engine/Utils/Log.h"

#include <optional>
#include <regex>  // std::regex_error, raised for a bad pattern

namespace
{
// The pattern compiled anew (ECMAScript, case-sensitive); nothing, with a log line, when it is no
// valid expression.
std::optional<Storage::CNamePattern> CompileNamePattern(const std::string& pattern)
{
    try
    {
        return Storage::CNamePattern(pattern.c_str(), Storage::ENameCase::Sensitive);
    }
    catch (const std::regex_error&)
    {
        LogPrint(GlobalLog, "ERROR: name pattern \"%s\" is no valid regular expression\n", pattern.c_str());
        return std::nullopt;
    }
}

// Calls the visit for every entry of the name-ordered map whose whole name matches the pattern.
template <typename Map, typename Visit>
void ForEachMatching(const Map& entries, const std::string& pattern, const Visit& visit)
{
    const std::optional<Storage::CNamePattern> namePattern = CompileNamePattern(pattern);
    if (!namePattern)
        return;
    for (const auto& [name, entry] : entries)
        if (namePattern->Matches(name))
            visit(&*entry);
}
}  // namespace

void Scene::ForEachObject(const std::string& pattern, const std::function<void(Object*)>& action) const
{
    if (!action)
        throw std::bad_function_call();
    ForEachMatching(m_Objects, pattern, [&action](Object* object) { action(object); });
}

void Scene::ForEachObject(const std::string& pattern, const std::function<void(Object*, int32_t)>& action,
                          int32_t value) const
{
    if (!action)
        throw std::bad_function_call();
    ForEachMatching(m_Objects, pattern, [&action, value](Object* object) { action(object, value); });
}

void Scene::CollectGeomObjects(const std::string& pattern, std::vector<GeomObject*>& list) const
{
    ForEachMatching(m_Objects, pattern, [&list](Object* object) {
        if (object && object->GetType() == Object::kGeomObject)
            list.push_back(static_cast<GeomObject*>(object));
    });
}

void Scene::ForEachMaterial(const std::string& pattern, void (*action)(Material*)) const
{
    if (!action)
        throw std::bad_function_call();
    ForEachMatching(m_Materials, pattern, [action](Material* material) { action(material); });
}

void Scene::ForEachMaterial(const std::string& pattern, void (*action)(Material*, int32_t), int32_t value) const
{
    if (!action)
        throw std::bad_function_call();
    ForEachMatching(m_Materials, pattern, [action, value](Material* material) { action(material, value); });
}
