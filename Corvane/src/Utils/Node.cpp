/*
 * Keeps settings as a tree of named entries, addressed by slash-separated paths, whose leaves hold
 * an int, a float or a string. The tree is stored in the registry or in a line-based text file.
 * Get walks a path and creates the levels it lacks, while HasValue only looks. In the registry
 * each inner node is a sub-key and each leaf a REG_SZ value of the form "digit: text", written by
 * FormatNodeValueText and read back by ParseNodeValueText. Loading merges into the existing tree,
 * so entries the store lacks or cannot read keep their defaults. Values that share the key with
 * the settings are passed over silently unless they look like settings.
 */
#include "Engine/Utils/Node.h"

#include "Engine/Utils/Log.h"
#include "Engine/Utils/Registry.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace
{
// RegEnumKeyA and RegEnumValueA read names and data through buffers of this size; longer values
// are skipped.
constexpr DWORD kRegistryBufferSize = 2048;
// Longest line of the text form.
constexpr std::streamsize kFileLineSize = 200;

// A text that begins like the stored form of a leaf: a type digit and a colon.
bool LooksLikeSettingText(const std::string& text)
{
    return text.size() >= 2 && isdigit(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

// Plain texts share the key with the settings, a long playlist among them: a value too long for
// the buffer is read whole once to see whether it claims to be a setting, as a short one would be
// judged. One that is no text, whose name does not fit, or that is vast still counts as a setting.
bool LongValueClaimsToBeSetting(HKEY key, DWORD index)
{
    // Data above this size are not fetched, so such a value is reported as a setting without being
    // read.
    constexpr DWORD kLongestPlainText = 16 * 1024 * 1024;
    char name[kRegistryBufferSize] = {};
    DWORD nameSize = sizeof(name);
    DWORD type = 0;
    DWORD dataSize = 0;
    // With a null data pointer this first call asks only for the type and the full byte count in
    // dataSize.
    if (RegEnumValueA(key, index, name, &nameSize, nullptr, &type, nullptr, &dataSize) != ERROR_SUCCESS ||
        type != REG_SZ || dataSize > kLongestPlainText)
        return true;
    std::vector<BYTE> data(dataSize);
    // The first call overwrote nameSize with the name's length, so it is reset before the second
    // call.
    nameSize = sizeof(name);
    if (RegEnumValueA(key, index, name, &nameSize, nullptr, nullptr, data.data(), &dataSize) != ERROR_SUCCESS)
        return true;
    // Only the first two bytes are checked, so a terminating zero in the data makes no difference.
    return LooksLikeSettingText(std::string(reinterpret_cast<const char*>(data.data()), dataSize));
}

// The name is asked again on its own: a value whose data do not fit may come back without it.
void LogSkippedValue(HKEY key, DWORD index, const char* reason)
{
    char name[kRegistryBufferSize] = {};
    DWORD nameSize = sizeof(name);
    // If enumeration fails, the report is still logged, with an empty name.
    if (RegEnumValueA(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        name[0] = 0;
    LogPrint(GlobalLog, "Settings value \"%s\" skipped: %s\n", name, reason);
}

// Splits at the first slash: "a/b/c" gives {"a", "b/c"}. Both "a" and "a/" give {"a", ""}, so a
// trailing slash ends the walk at "a".
std::pair<std::string, std::string> SplitHead(const std::string& path)
{
    const size_t slash = path.find('/');
    if (slash == std::string::npos)
        return {path, std::string()};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// The text after "N:" as sscanf "%u: %[^\t]" takes it: blanks skipped, cut at the first tab.
std::string ValueTextAfterPrefix(const std::string& text)
{
    // Starts after the type digit and colon, so "3: a b\tc" skips the space and gives "a b".
    size_t begin = 2;
    while (begin < text.size() && isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    const size_t tab = text.find('\t', begin);
    return text.substr(begin, tab == std::string::npos ? std::string::npos : tab - begin);
}
}  // namespace

NodeValue::NodeValue(int value) : m_iValue(value), m_uType(TypeInt) {}
NodeValue::NodeValue(float value) : m_fValue(value), m_uType(TypeFloat) {}
NodeValue::NodeValue(std::string value) : m_strValue(std::move(value)), m_uType(TypeString) {}
// A null pointer is stored as the empty string.
NodeValue::NodeValue(const char* value) : m_strValue(value ? value : ""), m_uType(TypeString) {}
NodeValue::NodeValue(Node* child) : m_pChild(child), m_uType(TypeNode) {}

// The child node is deep-copied, so the copy and the original never share a sub-tree. Every field
// is copied whatever the type tag says.
NodeValue::NodeValue(const NodeValue& other)
    : m_pChild(other.m_pChild ? new Node(*other.m_pChild) : nullptr),
      m_fValue(other.m_fValue),
      m_iValue(other.m_iValue),
      m_strValue(other.m_strValue),
      m_uType(other.m_uType)
{
}

NodeValue::NodeValue(NodeValue&& other) noexcept = default;
NodeValue& NodeValue::operator=(NodeValue&& other) noexcept = default;
NodeValue::~NodeValue() = default;

// A full copy is built first and then moved in, so a deep copy that throws leaves the target as it
// was.
NodeValue& NodeValue::operator=(const NodeValue& other)
{
    if (this != &other)
        *this = NodeValue(other);
    return *this;
}

// This getter and the ones below return their field only when the type tag matches, and otherwise
// zero, false, an empty string or null. Nothing converts between types, and only a nonzero int
// reads as true.
int NodeValue::GetInt() const
{
    return m_uType == TypeInt ? m_iValue : 0;
}

bool NodeValue::GetBool() const
{
    return m_uType == TypeInt && m_iValue != 0;
}

float NodeValue::GetFloat() const
{
    return m_uType == TypeFloat ? m_fValue : 0.0f;
}

std::string NodeValue::GetString() const
{
    return m_uType == TypeString ? m_strValue : std::string();
}

Node* NodeValue::GetNode() const
{
    return m_uType == TypeNode ? m_pChild.get() : nullptr;
}

// The registry view for this node is fixed here. Nodes made with new Node during loading work out
// their own.
Node::Node() : m_bWow64(IsWow64()) {}

// Each step splits off one segment. A missing last segment is inserted unset by operator[], and a
// missing middle segment becomes a new node. For example, "a/b/c" on an empty tree creates nodes a
// and b and an unset c. A middle segment that exists but holds no node throws KeyNotFound.
NodeValue& Node::Get(const std::string& path)
{
    Node* node = this;
    std::string rest = path;
    for (;;)
    {
        auto [head, tail] = SplitHead(rest);
        auto found = node->m_Entries.find(head);
        if (found == node->m_Entries.end())
        {
            if (tail.empty())
                return node->m_Entries[head];
            found = node->m_Entries.emplace(head, NodeValue(new Node)).first;
        }
        else if (tail.empty())
            return found->second;
        node = found->second.GetNode();
        if (!node)
            throw KeyNotFound();
        rest = tail;
    }
}

// Get on the first path always runs, so a missing first entry stays in the tree as unset. Only
// TypeUnset falls back, so a stored 0 is kept.
NodeValue& Node::GetWithFallback(const std::string& path, const std::string& fallbackPath)
{
    NodeValue& value = Get(path);
    if (value.GetType() != NodeValue::TypeUnset)
        return value;
    return Get(fallbackPath);
}

// Recurses through existing nodes only and never inserts, so a missing part or a leaf in the
// middle gives false.
bool Node::HasValue(const std::string& path, uint32_t type) const
{
    const auto [head, tail] = SplitHead(path);
    const auto found = m_Entries.find(head);
    if (found == m_Entries.end())
        return false;
    if (tail.empty())
        return found->second.GetType() == type;
    const Node* child = found->second.GetNode();
    return child && child->HasValue(tail, type);
}

REGSAM Node::ViewFlag() const
{
    // Zero leaves the process's default registry view.
    return m_bWow64 ? KEY_WOW64_64KEY : 0;
}

// Creates or opens subKey and writes each child node as a sub-key, recursively, and each leaf as a
// REG_SZ value. Registry values that the tree does not hold are left untouched. On the first
// failure the key is closed and false is returned, and the values written before it stay.
bool Node::SaveToRegistry(HKEY root, const std::string& subKey) const
{
    // Sub-trees are created below the key we hold, which needs the right to create sub-keys.
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, subKey.c_str(), 0, const_cast<char*>(""), REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE | KEY_CREATE_SUB_KEY | ViewFlag(), nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    for (const auto& [name, value] : m_Entries)
    {
        if (const Node* child = value.GetNode())
        {
            if (!child->SaveToRegistry(key, name))
            {
                RegCloseKey(key);
                return false;
            }
            continue;
        }
        // Stored without a terminating zero: the other program reads exactly these bytes.
        const std::string text = FormatNodeValueText(value);
        // Unset leaves, node-less types and empty strings give no text, so they are not written
        // and any value already stored under that name stays.
        if (text.empty())
            continue;
        if (RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                           static_cast<DWORD>(text.size())) != ERROR_SUCCESS)
        {
            RegCloseKey(key);
            return false;
        }
    }
    RegFlushKey(key);
    RegCloseKey(key);
    return true;
}

// Sub-keys are merged before values, so a value named like a sub-key replaces the node built from
// it. When the key cannot be opened, the tree is left unchanged.
bool Node::LoadFromRegistry(HKEY root, const std::string& subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ | ViewFlag(), &key) != ERROR_SUCCESS)
        return false;
    DWORD valueCount = 0;
    // The value count is taken before the sub-keys load; it bounds the index loop in LoadValues.
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valueCount, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
        !LoadSubKeys(key))
    {
        RegCloseKey(key);
        return false;
    }
    LoadValues(key, valueCount);
    RegCloseKey(key);
    return true;
}

bool Node::LoadSubKeys(HKEY key)
{
    char name[kRegistryBufferSize];
    // Enumeration ends at the first index that fails, including one whose name does not fit the
    // buffer.
    for (DWORD index = 0; RegEnumKeyA(key, index, name, sizeof(name)) == ERROR_SUCCESS; ++index)
    {
        // A registry name may run through a leaf of the tree; such a key cannot be merged.
        try
        {
            // An existing sub-tree is kept so that its defaults survive the merge; a leaf of that
            // name is replaced by an empty node. A nested load failure stops the walk and returns
            // false.
            if (!HasValue(name, NodeValue::TypeNode))
                Get(name) = NodeValue(new Node);
            if (!Get(name).GetNode()->LoadFromRegistry(key, name))
                return false;
        }
        catch (const KeyNotFound&)
        {
        }
    }
    return true;
}

// Reads each value into fixed buffers. Oversized values, values that are not text and text that
// does not parse are skipped and keep the tree's entry. Parsed values are stored under their name,
// which may contain '/' and so reach into sub-trees.
void Node::LoadValues(HKEY key, DWORD valueCount)
{
    std::vector<char> name(kRegistryBufferSize);
    std::vector<BYTE> data(kRegistryBufferSize);
    for (DWORD index = 0; index < valueCount; ++index)
    {
        // RegEnumValueA overwrites both sizes with the lengths it read, so they are reset for each
        // index.
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        const LONG result = RegEnumValueA(key, index, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
        if (result == ERROR_MORE_DATA)
        {
            if (LongValueClaimsToBeSetting(key, index))
                LogSkippedValue(key, index, "longer than the buffer");
            continue;
        }
        if (result != ERROR_SUCCESS)
            continue;
        // The data carry no terminating zero: their length is the returned size.
        const std::string text(reinterpret_cast<const char*>(data.data()), dataSize);
        NodeValue value;
        if (type != REG_SZ || !ParseNodeValueText(text, value))
        {
            // Plain texts share the key with the settings; only what claims to be a setting is reported.
            if (type != REG_SZ)
                LogSkippedValue(key, index, "not a text");
            else if (LooksLikeSettingText(text))
                LogSkippedValue(key, index, "not a readable setting");
            continue;
        }
        try
        {
            // nameSize excludes the terminating zero, so the name is taken at its exact length.
            Get(std::string(name.data(), nameSize)) = std::move(value);
        }
        catch (const KeyNotFound&)
        {
        }
    }
}

// Accepts only a digit, a colon and a space, then the value: "2:7" is refused. Type 1 reads a
// float with "%f", type 2 an int with "%i", so "0x1F" gives 31 and "010" gives 8, and type 3 keeps
// the text up to the first tab. A refused text leaves value unchanged.
bool ParseNodeValueText(const std::string& stored, NodeValue& value)
{
    // A writer that added a terminating zero ends the text there.
    const std::string text = stored.substr(0, stored.find('\0'));
    if (text.size() < 3 || text[1] != ':' || text[2] != ' ')
        return false;
    const std::string valueText = ValueTextAfterPrefix(text);
    switch (text[0])
    {
    case '1':
    {
        float number = 0.0f;
        // sscanf returns 0 when no number starts the text, as in "1: abc", which is then refused.
        if (sscanf(valueText.c_str(), "%f", &number) != 1)
            return false;
        value = NodeValue(number);
        return true;
    }
    case '2':
    {
        int number = 0;
        if (sscanf(valueText.c_str(), "%i", &number) != 1)
            return false;
        value = NodeValue(number);
        return true;
    }
    case '3':
        // An empty text after "3: " is accepted as an empty string.
        value = NodeValue(valueText);
        return true;
    default:
        return false;
    }
}

// "%f" writes six decimals, so 1.25 becomes "1: 1.250000". Unset values, nodes and empty strings
// give "", which callers treat as nothing to store.
std::string FormatNodeValueText(const NodeValue& value)
{
    char number[64];
    switch (value.GetType())
    {
    case NodeValue::TypeFloat:
        snprintf(number, sizeof(number), "%u: %f", 1u, value.GetFloat());
        return number;
    case NodeValue::TypeInt:
        snprintf(number, sizeof(number), "%u: %i", 2u, value.GetInt());
        return number;
    case NodeValue::TypeString:
    {
        const std::string text = value.GetString();
        return text.empty() ? std::string() : "3: " + text;
    }
    default:
        return std::string();
    }
}

// Writes three lines per leaf: full path, type number and value. An unset leaf writes only its
// path and type. The result is true once the file opens, whatever happens to later writes.
bool Node::SaveToFile(const std::string& fileName) const
{
    std::ofstream file(fileName);
    if (!file)
        return false;
    SaveLeavesToFile(file, std::string());
    return true;
}

// prefix collects the parent names, as in "a/", so every leaf line carries its full path.
void Node::SaveLeavesToFile(std::ostream& file, const std::string& prefix) const
{
    for (const auto& [name, value] : m_Entries)
    {
        const std::string path = prefix + name;
        if (const Node* child = value.GetNode())
        {
            child->SaveLeavesToFile(file, path + "/");
            continue;
        }
        file << path << "\n" << value.GetType() << "\n";
        switch (value.GetType())
        {
        case NodeValue::TypeFloat: file << value.GetFloat() << "\n"; break;
        case NodeValue::TypeInt: file << value.GetInt() << "\n"; break;
        case NodeValue::TypeString: file << value.GetString() << "\n"; break;
        default: break;
        }
    }
}

// Reads a path line and a type line, then a value line only for types 1 to 3, which matches what
// SaveLeavesToFile writes for unset leaves. A line of kFileLineSize characters or more makes
// getline fail and ends loading, keeping what was read. The result is true whenever the file
// opens.
bool Node::LoadFromFile(const std::string& fileName)
{
    std::ifstream file(fileName);
    if (!file)
        return false;
    char path[kFileLineSize];
    char type[kFileLineSize];
    char text[kFileLineSize];
    while (file.getline(path, kFileLineSize) && file.getline(type, kFileLineSize))
    {
        // A type line that is not a number gives 0 and is skipped like an unset leaf.
        const long typeCode = strtol(type, nullptr, 10);
        static_assert(NodeValue::TypeFloat == 1 && NodeValue::TypeString == 3);
        if (typeCode < 1 || typeCode > 3)
            continue;
        if (!file.getline(text, kFileLineSize))
            break;
        NodeValue value;
        if (typeCode == NodeValue::TypeFloat)
            value = NodeValue(strtof(text, nullptr));
        else if (typeCode == NodeValue::TypeInt)
            value = NodeValue(static_cast<int>(strtol(text, nullptr, 10)));
        else
            value = NodeValue(text);
        try
        {
            // A path that runs through an existing leaf throws; that entry is passed over.
            Get(path) = std::move(value);
        }
        catch (const KeyNotFound&)
        {
        }
    }
    return true;
}
