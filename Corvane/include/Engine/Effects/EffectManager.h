// The program's one library of effects. On the first lookup it lists every ".xml" file of its
// storage and reads the name and condition (the texture maps the effect needs) of each; an effect
// is loaded, plain or meta, the first time it is asked for. Materials ask for an effect by a name
// pattern and the set of their maps, and cache the compiled copies of meta effects here, so that
// materials with equal values share one compile. It owns the Lua environment of the effect texts
// and tells its observers when an effect file is loaded again.
//
//   EffectManager* library = EffectManager::GetInstance(Storage::GetMainStorage());
//   Effect* effect = library ? library->FindEffect({"Diffuse", "Bump"}, "Basic.*") : nullptr;
//
// The shell releases it with the other process-wide instances at the end (CloseSingletons); from
// then on GetInstance gives null, so an observer destroyed later finds no library and skips it.
#pragma once

#include "Engine/Effects/EffectUpdateManager.h"
#include "Engine/Utils/Singleton.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CLuaEnvironment;
class Effect;
class EffectFileEntry;

namespace Storage
{
class IStorage;
}

// A compiled meta effect's place in the cache: its file and the values of the variables its Lua
// code read. Ordered by file name, then by the values as (name, value) sequences.
struct MetaEffectKey
{
    std::string strFileName;
    std::map<std::string, int32_t> Values;

    bool operator<(const MetaEffectKey& other) const;
};

class EffectManager final : public EffectUpdateManager, public singleton<EffectManager>
{
public:
    // The library, made over the storage on the first call (later calls ignore the argument); null
    // once the process-wide instances have been closed.
    static EffectManager* GetInstance(Storage::IStorage* storage);
    ~EffectManager();
    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;

    // The first effect (in storage order) whose name matches the pattern whole (an ECMAScript
    // regular expression, case-sensitive; with a material set name, "<set>\.<pattern>" is tried on
    // every effect first) and whose condition is exactly the given maps. Null when none matches or
    // the pattern is no regular expression. The effect stays the library's; the pointer is valid
    // until its file is loaded again or the library goes.
    Effect* FindEffect(const std::vector<std::string>& mapNames, const char* namePattern);
    // The refraction (water) effect of the caller's name, whatever its condition; the material
    // set's own ("<set>.<name>") first. Null when no effect has that name: every caller must
    // handle that.
    Effect* GetRefractionEffect(const std::string& name);

    // The cached compile of that file for those values, or null.
    Effect* FindCompiledMetaEffect(const std::string& fileName, const std::map<std::string, int32_t>& values);
    // Keeps a copy of a compiled effect under the key; an effect that did not compile is not kept.
    void AddCompiledMetaEffect(const std::string& fileName, const std::map<std::string, int32_t>& values, const Effect& effect);
    // Compiles a copy of a meta effect expanded for the values, or takes the cached compile of its
    // file for them; a new compile is cached. An expansion the loader refuses lists its file no
    // more, as a plain file the loader refuses, so the next lookup of the name finds the next file.
    // True when the copy is compiled.
    bool CompileMetaEffect(Effect& effect, const std::map<std::string, int32_t>& values);

    // The prefix tried before every lookup pattern; a second name is logged and still taken.
    void SetMaterialSetName(const std::string& name);
    // Loads again every effect file on disk whose time changed and tells the observers.
    void CheckForUpdatedEffects();
    // One file as an effect of its own, outside the library's entries: the effect (empty when the
    // file does not open), or nothing when a plain text holds no Effect element.
    std::shared_ptr<Effect> LoadEffectFile(const char* name);

    CLuaEnvironment* GetLuaEnvironment() const { return m_pEnvironment.get(); }

private:
    explicit EffectManager(Storage::IStorage* storage);

    // Lists the storage's effect files on the first lookup.
    void ScanOnce();
    void EnumerateEffectFiles();
    Effect* LoadEntryEffect(EffectFileEntry& entry);

    std::vector<std::unique_ptr<EffectFileEntry>> m_Entries;
    bool m_bScanned = false;
    Storage::IStorage* m_pStorage;
    std::unique_ptr<CLuaEnvironment> m_pEnvironment;
    std::string m_strMaterialSetName;
    std::map<MetaEffectKey, std::unique_ptr<Effect>> m_CompiledMetaEffects;
};
