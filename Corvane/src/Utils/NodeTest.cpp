/*
 * Tests Node's path walk, NodeValue's typed reads and deep copies, the stored text form and its
 * parser, registry save and merge, and the text-file round trip. NodeRegistryTest works on a
 * scratch key under HKEY_CURRENT_USER. It can write raw values of any type and byte content, so
 * foreign, broken and oversized values sit beside real settings. ReadRaw reads through the wide
 * call, so saved bytes are checked as the registry converts them.
 */
#include "Engine/Utils/Node.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace
{
// Key that every registry test writes under.
const char kTestKey[] = "Software\\Brightmoor Tests\\SettingsTree";

// A scratch key under HKEY_CURRENT_USER, removed before and after each test.
class NodeRegistryTest : public ::testing::Test
{
protected:
    // The whole tree is deleted before and after each test, so a failed run leaves nothing for the
    // next one.
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey); }

    // Stores the bytes exactly as given, with no terminating zero added. The path gets a backslash
    // only when subKey is not empty. A failed ASSERT_EQ returns from this helper, not from the
    // test.
    static void WriteRaw(const char* name, DWORD type, const void* data, size_t size, const char* subKey = "")
    {
        HKEY key = nullptr;
        const std::string path = std::string(kTestKey) + (*subKey ? "\\" : "") + subKey;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                                 nullptr, &key, nullptr));
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data),
                                                static_cast<DWORD>(size)));
        RegCloseKey(key);
    }

    // Writes size() bytes, so a zero is stored only when the string itself holds one, as
    // "Terminated" does.
    static void WriteText(const char* name, const std::string& bytes) { WriteRaw(name, REG_SZ, bytes.data(), bytes.size()); }

    // The stored text of a value up to its first zero; "<missing>" when it does not exist. (The
    // registry itself adds the zero that the writer leaves out when the byte after the data is one.)
    static std::string ReadRaw(const char* name, const char* subKey = "")
    {
        const std::string path = std::string(kTestKey) + (*subKey ? "\\" : "") + subKey;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "<missing>";
        wchar_t data[2048];
        DWORD size = sizeof(data);
        const std::wstring wideName(name, name + strlen(name));
        const LONG result = RegQueryValueExW(key, wideName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS)
            return "<missing>";
        // Each wide character is narrowed to char, which keeps these ASCII test values unchanged;
        // the text is cut at the first zero.
        const std::string text(data, data + size / sizeof(wchar_t));
        return text.substr(0, text.find('\0'));
    }
};
}  // namespace

// "a/" gives the same entry as "a", because the trailing slash leaves an empty tail.
TEST(Node, GetCreatesMissingLevelsAndUnsetLeaf)
{
    Node tree;
    EXPECT_EQ(NodeValue::TypeUnset, tree.Get("a/b/c").GetType());
    EXPECT_TRUE(tree.HasValue("a", NodeValue::TypeNode));
    EXPECT_TRUE(tree.HasValue("a/b", NodeValue::TypeNode));
    EXPECT_TRUE(tree.HasValue("a/b/c", NodeValue::TypeUnset));

    tree.Get("a/b/c") = NodeValue(3);
    EXPECT_EQ(3, tree.Get("a/b/c").GetInt());
    EXPECT_EQ(&tree.Get("a"), &tree.Get("a/")) << "an empty rest ends the walk";
}

// The failing calls insert nothing: neither the throwing Get nor the HasValue calls add entries,
// so only "x" remains.
TEST(Node, PathThroughLeafThrowsAndHasValueSaysNo)
{
    Node tree;
    tree.Get("x") = NodeValue(1);
    EXPECT_THROW(tree.Get("x/y"), Node::KeyNotFound);
    EXPECT_FALSE(tree.HasValue("x/y", NodeValue::TypeUnset));
    EXPECT_FALSE(tree.HasValue("missing/y", NodeValue::TypeUnset));
    EXPECT_FALSE(tree.HasValue("missing", NodeValue::TypeUnset)) << "HasValue creates nothing";
    EXPECT_EQ(1u, tree.GetEntries().size());
}

// Each row checks every getter against one stored type. For example, 7 reads as 0.0f, "12" reads
// as 0, and only the nonzero int reads as true.
TEST(NodeValue, TypedReadsNeverConvert)
{
    Node* child = new Node;
    const struct
    {
        NodeValue value;
        int asInt;
        bool asBool;
        float asFloat;
        const char* asString;
        bool hasNode;
    } cases[] = {
        {NodeValue(), 0, false, 0.0f, "", false},
        {NodeValue(7), 7, true, 0.0f, "", false},
        {NodeValue(0), 0, false, 0.0f, "", false},
        {NodeValue(2.5f), 0, false, 2.5f, "", false},
        {NodeValue("12"), 0, false, 0.0f, "12", false},
        {NodeValue(std::string("x")), 0, false, 0.0f, "x", false},
        {NodeValue(child), 0, false, 0.0f, "", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value.GetType());
        EXPECT_EQ(c.asInt, c.value.GetInt());
        EXPECT_EQ(c.asBool, c.value.GetBool());
        EXPECT_EQ(c.asFloat, c.value.GetFloat());
        EXPECT_EQ(c.asString, c.value.GetString());
        EXPECT_EQ(c.hasNode, c.value.GetNode() != nullptr);
    }
}

// The copy holds its own sub-tree, so putting 5 in "a" leaves the copy's "b" at 1.
TEST(NodeValue, CopiesOwnTheirSubTree)
{
    Node tree;
    tree.Get("a/b") = NodeValue(1);
    NodeValue copy = tree.Get("a");
    tree.Get("a") = NodeValue(5);
    ASSERT_NE(nullptr, copy.GetNode());
    EXPECT_EQ(1, copy.GetNode()->Get("b").GetInt());
    EXPECT_EQ(5, tree.Get("a").GetInt());
}

// "ModeWidth1" is missing, so Get creates it unset and the fallback gives 1024. "ModeWidth2" and
// the stored 0 are values and are returned as they are.
TEST(Node, FallbackOnlyForUnsetEntries)
{
    Node tree;
    tree.Get("ModeWidth") = NodeValue(1024);
    tree.Get("ModeWidth2") = NodeValue(800);
    EXPECT_EQ(1024, tree.GetWithFallback("ModeWidth1", "ModeWidth").GetInt());
    EXPECT_TRUE(tree.HasValue("ModeWidth1", NodeValue::TypeUnset)) << "the first lookup stays in the tree";
    EXPECT_EQ(800, tree.GetWithFallback("ModeWidth2", "ModeWidth").GetInt());
    tree.Get("ModeWidth3") = NodeValue(0);
    EXPECT_EQ(0, tree.GetWithFallback("ModeWidth3", "ModeWidth").GetInt()) << "a stored 0 is a value";
}

// Floats always show six decimals; an empty string and an unset value both give "", which saving
// leaves out.
TEST(NodeValueText, StoredForms)
{
    const struct
    {
        NodeValue value;
        const char* text;
    } cases[] = {
        {NodeValue(0.5f), "1: 0.500000"},
        {NodeValue(1.25f), "1: 1.250000"},
        {NodeValue(-3), "2: -3"},
        {NodeValue(7), "2: 7"},
        {NodeValue("en"), "3: en"},
        {NodeValue(""), ""},
        {NodeValue(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, FormatNodeValueText(c.value)) << c.text;
}

// Covers the prefix rule (space required after the colon), "%i" reading hex and octal, skipped
// blanks, and cuts at a zero or a tab. A file path is refused because its third character is not a
// space. The starting 99 shows that a refused text leaves the value alone.
TEST(NodeValueText, ParsesTypedTextsAndRefusesTheRest)
{
    const struct
    {
        std::string text;
        bool parsed;
        uint32_t type;
        int asInt;
        float asFloat;
        const char* asString;
    } cases[] = {
        {"1: 0.500000", true, NodeValue::TypeFloat, 0, 0.5f, ""},
        {"1: -2", true, NodeValue::TypeFloat, 0, -2.0f, ""},
        {"2: 7", true, NodeValue::TypeInt, 7, 0.0f, ""},
        {"2: 0x1F", true, NodeValue::TypeInt, 31, 0.0f, ""},
        {"2: 010", true, NodeValue::TypeInt, 8, 0.0f, ""},
        {"2:   -4", true, NodeValue::TypeInt, -4, 0.0f, ""},
        {std::string("2: 12\0junk", 10), true, NodeValue::TypeInt, 12, 0.0f, ""},
        {"3: ru", true, NodeValue::TypeString, 0, 0.0f, "ru"},
        {"3: a b\tc", true, NodeValue::TypeString, 0, 0.0f, "a b"},
        {"3: ", true, NodeValue::TypeString, 0, 0.0f, ""},
        {"1: abc", false, 0, 0, 0.0f, ""},
        {"2: ", false, 0, 0, 0.0f, ""},
        {"2: x12", false, 0, 0, 0.0f, ""},
        {"4: 1", false, 0, 0, 0.0f, ""},
        {"2:7", false, 0, 0, 0.0f, ""},
        {"C:\\Music\\song.mp3\n", false, 0, 0, 0.0f, ""},
        {"", false, 0, 0, 0.0f, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        NodeValue value(99);
        EXPECT_EQ(c.parsed, ParseNodeValueText(c.text, value));
        if (!c.parsed)
        {
            EXPECT_EQ(99, value.GetInt()) << "a refused text leaves the value alone";
            continue;
        }
        EXPECT_EQ(c.type, value.GetType());
        EXPECT_EQ(c.asInt, value.GetInt());
        EXPECT_EQ(c.asFloat, value.GetFloat());
        EXPECT_EQ(c.asString, value.GetString());
    }
}

// "Empty" and "Unset" give empty text and are not written; "Sub" becomes a sub-key holding
// "Inner".
TEST_F(NodeRegistryTest, SavesEachLeafInItsTextForm)
{
    Node tree;
    tree.Get("Gamma") = NodeValue(1.25f);
    tree.Get("Volume") = NodeValue(7);
    tree.Get("Language") = NodeValue("de");
    tree.Get("Empty") = NodeValue("");
    tree.Get("Unset");
    tree.Get("Sub/Inner") = NodeValue(-3);
    ASSERT_TRUE(tree.SaveToRegistry(HKEY_CURRENT_USER, kTestKey));

    EXPECT_EQ("1: 1.250000", ReadRaw("Gamma"));
    EXPECT_EQ("2: 7", ReadRaw("Volume"));
    EXPECT_EQ("3: de", ReadRaw("Language"));
    EXPECT_EQ("<missing>", ReadRaw("Empty"));
    EXPECT_EQ("<missing>", ReadRaw("Unset"));
    EXPECT_EQ("2: -3", ReadRaw("Inner", "Sub"));
}

// Saving writes only the tree's own leaves, so the foreign "PlayList" keeps its bytes.
TEST_F(NodeRegistryTest, SavingLeavesOtherValuesAlone)
{
    WriteText("PlayList", "C:\\a.mp3\n");
    Node tree;
    tree.Get("Volume") = NodeValue(3);
    ASSERT_TRUE(tree.SaveToRegistry(HKEY_CURRENT_USER, kTestKey));
    EXPECT_EQ("C:\\a.mp3\n", ReadRaw("PlayList"));
}

// Title and Unset were never written, so the defaults of loaded stay. Volume's default 100 is
// overwritten by the stored 7, and the nested sub-keys are created on load.
TEST_F(NodeRegistryTest, RoundTripKeepsDefaultsForWhatWasNotStored)
{
    Node saved;
    saved.Get("Gamma") = NodeValue(1.25f);
    saved.Get("Volume") = NodeValue(7);
    saved.Get("Language") = NodeValue("ru");
    saved.Get("Title") = NodeValue("");
    saved.Get("Unset");
    saved.Get("Sub/Deeper/Inner") = NodeValue(-3);
    ASSERT_TRUE(saved.SaveToRegistry(HKEY_CURRENT_USER, kTestKey));

    Node loaded;
    loaded.Get("Title") = NodeValue("default title");
    loaded.Get("Unset") = NodeValue(9);
    loaded.Get("Volume") = NodeValue(100);
    ASSERT_TRUE(loaded.LoadFromRegistry(HKEY_CURRENT_USER, kTestKey));
    EXPECT_EQ(1.25f, loaded.Get("Gamma").GetFloat());
    EXPECT_EQ(7, loaded.Get("Volume").GetInt());
    EXPECT_EQ("ru", loaded.Get("Language").GetString());
    EXPECT_EQ(-3, loaded.Get("Sub/Deeper/Inner").GetInt());
    EXPECT_EQ("default title", loaded.Get("Title").GetString());
    EXPECT_EQ(9, loaded.Get("Unset").GetInt());
}

// Five values are reported. The two DWORDs are not text, NotANumber and NoDigits fail to parse,
// and TooLong exceeds the 2048-byte buffer. "150924" and both playlists do not start with a digit
// and a colon, so they are passed over silently; LongPlayList runs to 5700 bytes and takes the
// long-value check. "Leaf/Inner" runs through the int leaf "Leaf" and is dropped. Skipped values
// keep their defaults.
TEST_F(NodeRegistryTest, LoadingSkipsBrokenAndForeignValues)
{
    const DWORD number = 0x203a32;  // the bytes "2: " as a DWORD
    WriteRaw("Dword", REG_DWORD, &number, sizeof(number));
    const DWORD readable = 0x35203a32;  // the bytes "2: 5": a DWORD is still not a setting
    WriteRaw("ReadableDword", REG_DWORD, &readable, sizeof(readable));
    WriteText("LastErrorReportTime", "150924");
    WriteText("PlayList", "C:\\Music\\a.mp3\nC:\\Music\\b.mp3\n");
    WriteText("NotANumber", "1: abc");
    WriteText("NoDigits", "2: ");
    WriteText("Hex", "2: 0x1F");
    WriteText("Octal", "2: 010");
    WriteText("WithTab", "3: left\tright");
    WriteText("Terminated", std::string("2: 12\0", 6));
    WriteText("TooLong", "3: " + std::string(3000, 'x'));
    std::string longPlayList;
    for (int track = 0; track < 300; ++track)
        longPlayList += "C:\\Music\\t" + std::to_string(1000 + track) + ".ogg\n";
    WriteText("LongPlayList", longPlayList);
    WriteText("Leaf/Inner", "2: 5");

    Node tree;
    tree.Get("NotANumber") = NodeValue(2.5f);
    tree.Get("NoDigits") = NodeValue(4);
    tree.Get("TooLong") = NodeValue("short");
    tree.Get("Leaf") = NodeValue(1);
    const CLogCapture log;
    ASSERT_TRUE(tree.LoadFromRegistry(HKEY_CURRENT_USER, kTestKey));

    // What claims to be a setting and is skipped is reported; the plain texts beside them are not.
    EXPECT_TRUE(log.Contains("Settings value \"Dword\" skipped: not a text\n"));
    EXPECT_TRUE(log.Contains("Settings value \"ReadableDword\" skipped: not a text\n"));
    EXPECT_TRUE(log.Contains("Settings value \"NotANumber\" skipped: not a readable setting\n"));
    EXPECT_TRUE(log.Contains("Settings value \"NoDigits\" skipped: not a readable setting\n"));
    EXPECT_TRUE(log.Contains("Settings value \"TooLong\" skipped: longer than the buffer\n"));
    EXPECT_EQ(5u, log.Count(" skipped: ")) << log.Text();
    EXPECT_FALSE(tree.HasValue("Dword", NodeValue::TypeInt));
    EXPECT_FALSE(tree.HasValue("ReadableDword", NodeValue::TypeInt));
    EXPECT_FALSE(tree.HasValue("PlayList", NodeValue::TypeString));
    EXPECT_FALSE(tree.HasValue("LongPlayList", NodeValue::TypeString));
    EXPECT_EQ(2.5f, tree.Get("NotANumber").GetFloat());
    EXPECT_EQ(4, tree.Get("NoDigits").GetInt());
    EXPECT_EQ(31, tree.Get("Hex").GetInt());
    EXPECT_EQ(8, tree.Get("Octal").GetInt());
    EXPECT_EQ("left", tree.Get("WithTab").GetString());
    EXPECT_EQ(12, tree.Get("Terminated").GetInt());
    EXPECT_EQ("short", tree.Get("TooLong").GetString());
    EXPECT_EQ(1, tree.Get("Leaf").GetInt()) << "a name through a leaf is passed over";
}

// "After" checks that enumeration goes on past the full value.
TEST_F(NodeRegistryTest, LongestValueThatFitsTheBufferLoadsWhole)
{
    // With the terminating zero that the ANSI call adds, this fills the 2048-byte buffer.
    const std::string text = "3: " + std::string(2044, 'y');
    WriteText("Full", text);
    WriteText("After", "3: z");
    Node tree;
    ASSERT_TRUE(tree.LoadFromRegistry(HKEY_CURRENT_USER, kTestKey));
    EXPECT_EQ(std::string(2044, 'y'), tree.Get("Full").GetString());
    EXPECT_EQ("z", tree.Get("After").GetString());
}

// Sub-keys load before values, so the value "Same" overwrites the node built from the sub-key of
// that name.
TEST_F(NodeRegistryTest, ValueReplacesSubKeyOfTheSameName)
{
    WriteRaw("Inner", REG_SZ, "2: 1", 4, "Same");
    WriteText("Same", "2: 4");
    Node tree;
    ASSERT_TRUE(tree.LoadFromRegistry(HKEY_CURRENT_USER, kTestKey));
    EXPECT_EQ(4, tree.Get("Same").GetInt());
}

// LoadSubKeys replaces the int leaf "Group" with an empty node and then merges the sub-key into
// it.
TEST_F(NodeRegistryTest, SubKeyReplacesLeafOfTheSameName)
{
    WriteRaw("Inner", REG_SZ, "2: 6", 4, "Group");
    Node tree;
    tree.Get("Group") = NodeValue(1);
    ASSERT_TRUE(tree.LoadFromRegistry(HKEY_CURRENT_USER, kTestKey));
    EXPECT_EQ(6, tree.Get("Group/Inner").GetInt());
}

// The open fails before any change, so the tree keeps its single entry.
TEST_F(NodeRegistryTest, MissingKeyFailsAndKeepsTree)
{
    Node tree;
    tree.Get("Volume") = NodeValue(3);
    EXPECT_FALSE(tree.LoadFromRegistry(HKEY_CURRENT_USER, "Software\\Brightmoor Tests\\NoSuchKey"));
    EXPECT_EQ(3, tree.Get("Volume").GetInt());
    EXPECT_EQ(1u, tree.GetEntries().size());
}

// The unset "u" is written with type 0 and no value line, so loading skips it and the default 5
// stays. After the file is removed, opening fails and LoadFromFile returns false.
TEST(NodeFile, RoundTripOfTheTextForm)
{
    const char* path = "node-text-form.txt";
    Node saved;
    saved.Get("a/f") = NodeValue(0.75f);
    saved.Get("a/i") = NodeValue(-12);
    saved.Get("s") = NodeValue("two words");
    saved.Get("u");
    ASSERT_TRUE(saved.SaveToFile(path));

    Node loaded;
    loaded.Get("u") = NodeValue(5);
    ASSERT_TRUE(loaded.LoadFromFile(path));
    EXPECT_EQ(0.75f, loaded.Get("a/f").GetFloat());
    EXPECT_EQ(-12, loaded.Get("a/i").GetInt());
    EXPECT_EQ("two words", loaded.Get("s").GetString());
    EXPECT_EQ(5, loaded.Get("u").GetInt()) << "an unset leaf carries no value";
    std::remove(path);
    EXPECT_FALSE(loaded.LoadFromFile(path));
}
