// One effect file of the library: its name and condition, read from the file's header (pugixml) when
// the storage is scanned, and its effect, loaded on first use (plain or meta) and kept until the
// file is read again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLuaEnvironment;
class Effect;

namespace Storage
{
class IStorage;
}

class EffectFileEntry
{
public:
    // Reads the header at once. Neither the storage nor the environment is owned.
    EffectFileEntry(const std::string& path, Storage::IStorage* storage, CLuaEnvironment* environment);

    // Reads name and condition from the file again and drops the effect, so the next GetEffect
    // loads the file anew. A file that does not open is logged. A plain text the effect loader could
    // not read whole (refused by CheckEffectText, not well-formed, a root other than Effect) is
    // logged and not listed.
    void ReadHeader();
    // The entry's effect, loaded when it has none; a file that no longer opens gives an empty effect.
    // A plain text the loader reads no effect from, or not whole, and an effect named otherwise than
    // the entry is listed, are logged and no longer listed.
    std::weak_ptr<Effect> GetEffect();
    // False for a file whose effect cannot load: lookups pass it by.
    bool IsListed() const { return m_bListed; }
    // Lists the file no more, with the line "Effect file <path> refused: <reason>", until it is read
    // again.
    void Refuse(const char* reason);

    const std::string& GetPath() const { return m_strPath; }
    const std::string& GetName() const { return m_strName; }
    // The maps are exactly the condition's textures: as many, and each of either among the other
    // (case-sensitive).
    bool MatchesMaps(const std::vector<std::string>& mapNames) const;
    // Only a file the storage knows a modification time of is watched.
    bool IsOnDisk() const { return m_iModificationTime != 0; }
    // Reads the time again; true when it changed.
    bool IsModified();

private:
    std::string m_strPath;
    Storage::IStorage* m_pStorage;
    CLuaEnvironment* m_pEnvironment;
    std::shared_ptr<Effect> m_pEffect;
    std::string m_strName;
    std::vector<std::string> m_ConditionTextures;
    int64_t m_iModificationTime = 0;
    bool m_bListed = false;
};
