// The typed settings tree of both programs. Entries are addressed by "/"-separated paths and a
// lookup creates what is missing, so a setting is declared by assigning it:
//   settings.Get("Sound/Volume") = NodeValue(80);
// The tree is kept in the registry, one key per sub-tree and one REG_SZ value per leaf.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class Node;

class NodeValue
{
public:
    enum : uint32_t
    {
        TypeNode = 0,
        TypeFloat = 1,
        TypeInt = 2,
        TypeString = 3,
        TypeUnset = 4,
    };

    NodeValue() = default;
    NodeValue(int value);
    NodeValue(float value);
    NodeValue(std::string value);
    NodeValue(const char* value);
    // Takes ownership of the sub-tree.
    NodeValue(Node* child);

    // Copies hold their own copy of a sub-tree.
    NodeValue(const NodeValue& other);
    NodeValue(NodeValue&& other) noexcept;
    NodeValue& operator=(const NodeValue& other);
    NodeValue& operator=(NodeValue&& other) noexcept;
    ~NodeValue();

    // Each read gives the neutral value when the entry holds another type; nothing is converted.
    int GetInt() const;
    bool GetBool() const;
    float GetFloat() const;
    std::string GetString() const;
    Node* GetNode() const;
    uint32_t GetType() const { return m_uType; }

private:
    std::unique_ptr<Node> m_pChild;
    float m_fValue = 0.0f;
    int32_t m_iValue = 0;
    std::string m_strValue;
    uint32_t m_uType = TypeUnset;
};

class Node
{
public:
    // Thrown when a path runs through an entry that is not a sub-tree.
    struct KeyNotFound
    {
    };

    Node();

    // Creates the missing levels of the path and an unset leaf at its end.
    NodeValue& Get(const std::string& path);
    // The entry at path, or the one at fallbackPath when the first is unset.
    NodeValue& GetWithFallback(const std::string& path, const std::string& fallbackPath);
    // Whether the entry at path exists with the given type; creates nothing.
    bool HasValue(const std::string& path, uint32_t type) const;

    // Writes every set leaf; nothing under the key is ever deleted.
    bool SaveToRegistry(HKEY root, const std::string& subKey) const;
    // Merges the key into the tree: entries the key does not hold keep their values.
    bool LoadFromRegistry(HKEY root, const std::string& subKey);

    bool SaveToFile(const std::string& fileName) const;
    bool LoadFromFile(const std::string& fileName);

    const std::map<std::string, NodeValue>& GetEntries() const { return m_Entries; }

private:
    REGSAM ViewFlag() const;
    bool LoadSubKeys(HKEY key);
    void LoadValues(HKEY key, DWORD valueCount);
    void SaveLeavesToFile(std::ostream& file, const std::string& prefix) const;

    std::map<std::string, NodeValue> m_Entries;
    bool m_bWow64 = false;
};

// Parses the stored text of one registry leaf ("1: 0.500000", "2: 7", "3: text") into a value.
// False when the text is not of that form or its number does not read.
bool ParseNodeValueText(const std::string& text, NodeValue& value);
// The stored text of a leaf; empty for entries that are not stored (sub-trees, unset, empty strings).
std::string FormatNodeValueText(const NodeValue& value);
