/*
 * Keeps the library of effect files found in one storage and answers lookups from it. The first
 * lookup lists every file the storage finds for an .xml pattern as an entry, in the storage's
 * order. Lookups then walk those entries, trying a name qualified by the material set name over
 * all of them before the bare name, and return the first entry that still yields an effect.
 * Compiled copies of meta effects are cached by file name and variable values.
 * CheckForUpdatedEffects rereads changed entries, empties that cache and notifies observers.
 */
#include "Engine/Effects/EffectManager.h"

#include "Engine/Effects/Effect.h"
#include "Engine/Effects/LuaEnvironment.h"
#include "Engine/Effects/MetaTextFunctions.h"
#include "Engine/Effects/MetaTextState.h"
#include "Engine/Storage/NamePattern.h"
#include "Engine/Storage/Storage.h"
#include "Engine/Utils/Log.h"
#include "EffectFileEntry.h"
#include "EffectTextLoading.h"
#include "StorageText.h"

#include <regex>  // std::regex_error, raised for a bad pattern
#include <tuple>

namespace
{
// CompileMetaEffect records this on an entry when the expanded text of its meta effect does not
// compile, which takes that file out of later lookups.
constexpr char kExpansionRefusedReason[] = "its expanded text holds no whole effect";
}  // namespace

// std::tie compares the file names first and the values maps only on a tie; maps compare their
// sorted pairs in turn, so {} < {A:-1} < {A:1} < {A:1, C:0} < {A:2} < {B:0}.
bool MetaEffectKey::operator<(const MetaEffectKey& other) const
{
    return std::tie(strFileName, Values) < std::tie(other.strFileName, other.Values);
}

// Once an instance exists the storage argument is ignored. After the singleton list is closed no
// instance is made again and null is returned, so late callers must check for null.
EffectManager* EffectManager::GetInstance(Storage::IStorage* storage)
{
    if (EffectManager* const existing = PeekInstance())
        return existing;
    if (SingletonList::IsClosed())
        return nullptr;
    // The constructor is private: instances come only from here.
    return ReplaceInstance(std::unique_ptr<EffectManager>(new EffectManager(storage)));
}

EffectManager::EffectManager(Storage::IStorage* storage)
    : m_pStorage(storage)
{
    CMetaTextState* const metaText = CMetaTextState::GetInstance();
    // The shared meta-text state is pointed at this storage before the environment is created; the
    // destructor clears that pointer only while it still names this storage.
    metaText->SetModuleStorage(storage);
    metaText->AddModulePattern("?.lua");
    metaText->AddModulePattern("?");
    m_pEnvironment = CreateMetaTextEnvironment();
}

EffectManager::~EffectManager()
{
    m_CompiledMetaEffects.clear();
    m_strMaterialSetName.clear();
    m_pEnvironment.reset();
    m_Entries.clear();
    // The modules' storage may go before the next library comes.
    CMetaTextState* const metaText = CMetaTextState::PeekInstance();
    if (metaText && metaText->GetModuleStorage() == m_pStorage)
        metaText->SetModuleStorage(nullptr);
}

void EffectManager::ScanOnce()
{
    // Entries are listed once per instance, so files added to the storage later are not seen until
    // a new instance scans.
    if (m_bScanned)
        return;
    EnumerateEffectFiles();
    m_bScanned = true;
}

void EffectManager::EnumerateEffectFiles()
{
    std::vector<std::string> names;
    // Without a storage the entry list stays empty and every lookup returns null.
    if (m_pStorage)
        m_pStorage->FindFiles(".*\\.xml", &names);
    for (const std::string& name : names)
        m_Entries.push_back(std::make_unique<EffectFileEntry>(name, m_pStorage, m_pEnvironment.get()));
}

Effect* EffectManager::LoadEntryEffect(EffectFileEntry& entry)
{
    // The entry keeps the effect alive; the weak reference only reaches it. An entry whose text
    // loads no effect stops being listed, and the lookup goes on.
    Effect* const effect = entry.GetEffect().lock().get();
    return entry.IsListed() ? effect : nullptr;
}

// Each pattern is a case-sensitive regular expression that must match the whole name. With set
// name Winter and pattern Basic.*, the first pass uses Winter\.Basic.* over every entry, and the
// bare Basic.* runs only if that pass finds nothing. An invalid pattern throws std::regex_error
// while it is built; that is logged and yields null.
Effect* EffectManager::FindEffect(const std::vector<std::string>& mapNames, const char* namePattern)
{
    ScanOnce();
    std::vector<Storage::CNamePattern> patterns;
    try
    {
        if (!m_strMaterialSetName.empty())
            patterns.emplace_back((m_strMaterialSetName + "\\." + namePattern).c_str(), Storage::ENameCase::Sensitive);
        patterns.emplace_back(namePattern, Storage::ENameCase::Sensitive);
    }
    catch (const std::regex_error&)
    {
        LogPrint(GlobalLog, "Error: effect name pattern \"%s\" is no regular expression\n", namePattern);
        return nullptr;
    }
    for (const Storage::CNamePattern& pattern : patterns)
    {
        for (const std::unique_ptr<EffectFileEntry>& entry : m_Entries)
        {
            // The name and map checks come before LoadEntryEffect, so an entry is asked for its
            // effect only when it matches.
            if (!entry->IsListed() || !pattern.Matches(entry->GetName()) || !entry->MatchesMaps(mapNames))
                continue;
            if (Effect* const effect = LoadEntryEffect(*entry))
                return effect;
        }
    }
    return nullptr;
}

Effect* EffectManager::GetRefractionEffect(const std::string& effectName)
{
    ScanOnce();
    // Names are compared exactly, not as patterns, and the map condition is ignored; the
    // set-qualified name is tried over all entries before the bare name.
    const std::string names[] = {m_strMaterialSetName + "." + effectName, effectName};
    for (const std::string& name : names)
    {
        for (const std::unique_ptr<EffectFileEntry>& entry : m_Entries)
        {
            if (!entry->IsListed() || entry->GetName() != name)
                continue;
            if (Effect* const effect = LoadEntryEffect(*entry))
                return effect;
        }
    }
    return nullptr;
}

Effect* EffectManager::FindCompiledMetaEffect(const std::string& fileName, const std::map<std::string, int32_t>& values)
{
    const auto found = m_CompiledMetaEffects.find({fileName, values});
    return found == m_CompiledMetaEffects.end() ? nullptr : found->second.get();
}

void EffectManager::AddCompiledMetaEffect(const std::string& fileName, const std::map<std::string, int32_t>& values,
                                          const Effect& effect)
{
    // An uncompiled effect is never cached. The cache holds its own copy and replaces any earlier
    // one under the same key.
    if (!effect.IsCompiled())
        return;
    m_CompiledMetaEffects[{fileName, values}] = std::make_unique<Effect>(effect);
}

bool EffectManager::CompileMetaEffect(Effect& effect, const std::map<std::string, int32_t>& values)
{
    // A cache hit is copied into the caller's effect by assignment, so the caller keeps its own
    // object.
    if (const Effect* const cached = FindCompiledMetaEffect(effect.GetFileName(), values))
    {
        effect = *cached;
        return true;
    }
    if (effect.CompileExpanded())
    {
        AddCompiledMetaEffect(effect.GetFileName(), values, effect);
        return true;
    }
    // When the expansion fails, every listed entry whose path equals the effect's file name is
    // refused, so later lookups pass over that file.
    for (const std::unique_ptr<EffectFileEntry>& entry : m_Entries)
    {
        if (entry->IsListed() && entry->GetPath() == effect.GetFileName())
            entry->Refuse(kExpansionRefusedReason);
    }
    return false;
}

void EffectManager::SetMaterialSetName(const std::string& name)
{
    // The warning is only logged. The new name still replaces the old one for later lookups, and
    // effects already returned are left as they are.
    if (!m_strMaterialSetName.empty())
        LogPrint(GlobalLog, "EffectManager::SetMaterialSetName(): Material set name is already set. Loaded materials won't be changed.\n");
    m_strMaterialSetName = name;
}

void EffectManager::CheckForUpdatedEffects()
{
    // Changed entries are gathered first so the cache is emptied once, as a whole, before any
    // entry is reread. An observer notified below therefore never finds a cached copy compiled
    // from old text.
    std::vector<EffectFileEntry*> changed;
    for (const std::unique_ptr<EffectFileEntry>& entry : m_Entries)
    {
        if (!entry->IsModified())
            continue;
        LogPrint(GlobalLog, "Update effect file: %s\n", entry->GetPath().c_str());
        changed.push_back(entry.get());
    }
    if (!changed.empty())
        m_CompiledMetaEffects.clear();
    for (EffectFileEntry* const entry : changed)
    {
        entry->ReadHeader();
        NotifyEffectUpdated(entry->GetEffect());
    }
}

std::shared_ptr<Effect> EffectManager::LoadEffectFile(const char* name)
{
    auto effect = std::make_shared<Effect>();
    std::string text;
    // A missing storage or an unreadable file gives an empty effect, not null; only text that
    // reads as no effect gives null. The result belongs to the caller and is not added to the
    // entries.
    if (!m_pStorage || !ReadStorageText(*m_pStorage, name, text))
        return effect;
    if (!LoadEffectText(*effect, text, name, m_pEnvironment.get()))
        return nullptr;
    return effect;
}
