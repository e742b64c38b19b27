/*
 * Saves trees with TuningControl::Save into fresh test folders and reads the files back as bytes.
 * The tests check the exact text and order of lines, the rotation of five backups, and what is
 * left on disk when a save fails. They also check that both loaders rebuild from a saved file the
 * tree that wrote it, down to the float bits. Save opens its file in text mode, so on Windows each
 * line reads back ending in "\r\n".
 */
#include "TestFolder.h"
#include "Tuning/TuningInternal.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

namespace
{
std::string ReadAll(const std::string& path)
{
    // Binary mode keeps the "\r\n" line ends as bytes.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Load(TuningControl& control, const std::vector<const char*>& lines)
{
    // An ASSERT here ends only this helper; the calling test goes on.
    for (const char* line : lines)
        ASSERT_TRUE(control.GetLoader().ParseLine(line, 2)) << line;
}
}  // namespace

TEST(TuningSave, WritesParametersExpansionAndCursor)
{
    const CTestFolder folder("TuningSaveText");
    const std::string path = folder.GetPath() + "\\values.txt";
    TuningControl control;
    Load(control, {
                      "Water.Height 80 10 <0, 100>",
                      "Water.Depth 1 (2)",
                      "Water.Count 3 (int)",
                      "Water.On 1 (bool)",
                      "Water.List[] 1; 2",
                      "Water.Inner.Mode 1 {Off = 0} {On = 1}",
                      "#Old 4",
                      "%Water.List[]",
                      "%Water.Inner",
                  });
    // Fetching marks these two as used, so they are written without '#'. The other loaded lines
    // come back commented out.
    control.GetValuePointer("Water.Height");
    control.GetValuePointer("Water.Inner.Mode");
    // A parameter created by code is used, so it is written as a plain line, under the new branch
    // Made that follows Water.
    control.GetValuePointerWithDefault("Made.ByCode", 2.5f);
    control.GetRoot().SetExpanded(true);
    // RestoreCursor opens Water, which produces the "%Water" line. The root's expansion is not
    // written, because its path is empty.
    control.RestoreCursor({"Water", "Depth"}, 0);
    ASSERT_TRUE(control.Save(path));

    // Branches come before leaves at each level: Water.Inner.Mode is first and the root leaf #Old
    // is last. Leaves keep their load order. The step 10 and the precision tag (2) survive.
    EXPECT_EQ("Water.Inner.Mode 1 {Off = 0} {On = 1}\r\n"
              "Water.Height 80 10 <0, 100>\r\n"
              "#Water.Depth 1 (2)\r\n"
              "#Water.Count 3 (int)\r\n"
              "#Water.On 1 (bool)\r\n"
              "#Water.List[] 1; 2\r\n"
              "Made.ByCode 2.5\r\n"
              "#Old 4\r\n"
              "%Water \r\n"
              "%Water.Inner \r\n"
              "%Water.List[] \r\n"
              "(Water.Depth) \r\n",
              ReadAll(path));
    // The temporary file is moved into place, not copied.
    EXPECT_FALSE(Exists(path + ".tmp"));
}

TEST(TuningSave, KeepsFiveBackupsOldestDroppedFirst)
{
    const CTestFolder folder("TuningSaveBackups");
    const std::string path = folder.GetPath() + "\\values.txt";
    TuningControl control;
    float* value = control.GetValuePointer("P");
    // After saves of 1 to 7, .bak1 holds 6 and .bak5 holds 2; the save of 1 has dropped out.
    for (int save = 1; save <= 7; ++save)
    {
        *value = float(save);
        ASSERT_TRUE(control.Save(path)) << save;
    }
    EXPECT_EQ("P 7\r\n", ReadAll(path));
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ("P " + std::to_string(7 - n) + "\r\n", ReadAll(path + ".bak" + std::to_string(n))) << n;
    EXPECT_FALSE(Exists(path + ".bak6"));
    EXPECT_FALSE(Exists(path + ".tmp"));
}

TEST(TuningSave, FailedSaveKeepsThePreviousFile)
{
    const CTestFolder folder("TuningSaveBlocked");
    const std::string path = folder.GetPath() + "\\values.txt";
    TuningControl control;
    float* value = control.GetValuePointer("P");
    *value = 1.0f;
    ASSERT_TRUE(control.Save(path));
    // Folders under every backup name block the rotation, so the file cannot become ".bak1".
    for (int n = 1; n <= 5; ++n)
        ASSERT_TRUE(CreateDirectoryA((path + ".bak" + std::to_string(n)).c_str(), nullptr));
    *value = 2.0f;
    // The failed save leaves the previous text in place and the new text in ".tmp".
    EXPECT_FALSE(control.Save(path));
    EXPECT_EQ("P 1\r\n", ReadAll(path));
    EXPECT_EQ("P 2\r\n", ReadAll(path + ".tmp"));

    // A folder that does not exist makes the temporary file impossible to create.
    EXPECT_FALSE(control.Save(folder.GetPath() + "\\missing\\values.txt"));
}

namespace
{
// Every leaf of the one tree is in the other with the same values (bit for bit, infinities too) and
// the same description.
void ExpectSameLeaves(const TuningControl::CBranch& saved, const TuningControl::CBranch& loaded, const std::string& path)
{
    // Counts are checked first so that the parallel iterators cannot run past the loaded tree's
    // end.
    ASSERT_EQ(saved.GetBranches().size(), loaded.GetBranches().size()) << path;
    ASSERT_EQ(saved.GetLeaves().size(), loaded.GetLeaves().size()) << path;
    auto loadedBranch = loaded.GetBranches().begin();
    for (const auto& branch : saved.GetBranches())
    {
        EXPECT_EQ(branch.first, loadedBranch->first);
        ExpectSameLeaves(branch.second, loadedBranch->second, JoinTuningPath(path, branch.first));
        ++loadedBranch;
    }
    auto loadedLeaf = loaded.GetLeaves().begin();
    for (const auto& leaf : saved.GetLeaves())
    {
        const std::string name = JoinTuningPath(path, leaf.first);
        SCOPED_TRACE(name);
        EXPECT_EQ(leaf.first, loadedLeaf->first);
        const std::vector<float> savedValues = leaf.second.GetValues();
        const std::vector<float> loadedValues = loadedLeaf->second.GetValues();
        ASSERT_EQ(savedValues.size(), loadedValues.size());
        // memcmp compares bits, so -0.0 and 0.0, which compare equal as floats, must match
        // exactly.
        EXPECT_EQ(0, memcmp(savedValues.data(), loadedValues.data(), savedValues.size() * sizeof(float)));
        const TuningControl::CParamInfo& a = leaf.second.GetInfo();
        const TuningControl::CParamInfo& b = loadedLeaf->second.GetInfo();
        EXPECT_EQ(a.m_iType, b.m_iType);
        EXPECT_EQ(a.m_bVector, b.m_bVector);
        EXPECT_EQ(a.m_iStepExponent, b.m_iStepExponent);
        EXPECT_EQ(a.m_iPrecision, b.m_iPrecision);
        EXPECT_EQ(a.m_bHasMin, b.m_bHasMin);
        EXPECT_EQ(a.m_bHasMax, b.m_bHasMax);
        EXPECT_EQ(a.m_fMin, b.m_fMin);
        EXPECT_EQ(a.m_fMax, b.m_fMax);
        EXPECT_EQ(a.m_Enumeration, b.m_Enumeration);
        EXPECT_EQ(a.m_bHidden, b.m_bHidden);
        ++loadedLeaf;
    }
}
}  // namespace

TEST(TuningSave, EveryValueKindReloadsToTheSameTree)
{
    const CTestFolder folder("TuningSaveReload");
    const std::string path = folder.GetPath() + "\\values.txt";
    const float inf = std::numeric_limits<float>::infinity();
    TuningControl control;
    // The '#' lines load as hidden, and the round trip must keep that flag.
    Load(control, {
                      "#Kinds.Plain 80 10 <0, 100>",
                      "#Kinds.Count 3 (int)",
                      "#Kinds.On 1 (bool)",
                      "#Kinds.Precise 0.25 0.001 (3)",
                      "#Kinds.Mode 1 {Off = 0.1} {On = 1.7}",
                      "#Kinds.Open 1 <-inf, inf>",
                      "#Kinds.Ranged 2 <-1e-20, 3.4e38>",
                  });
    // Values no decimal text of ten places holds: the smallest and largest floats, thirds, infinities.
    const std::vector<float> awkward = {1.0f / 3.0f, -2.0f / 3.0f, 1e-30f, 1.4e-45f, 3.4028235e38f, -1.17549435e-38f,
                                        inf, -inf, -0.0f, 0.1f, 16777217.0f, 123456.789f};
    for (size_t i = 0; i < awkward.size(); ++i)
        *control.GetValuePointer("Values.Single" + std::to_string(i)) = awkward[i];
    // A vector of 55 values, large and small.
    TuningControl::CLeaf* vector = control.GetWalker().GetLeaf("Values.Vector", true);
    for (int i = 1; i < 55; ++i)
        vector->InsertElement(i - 1);
    for (int i = 0; i < 55; ++i)
        vector->GetValue(i).m_fValue = (i % 2 ? 1e20f : 1e-7f) / float(i + 3);
    control.GetVector("Values.Vector");
    ASSERT_TRUE(control.Save(path));

    TuningControl fromFile;
    // Both loaders read the same file and must each rebuild the saved tree.
    EXPECT_TRUE(fromFile.LoadFile(path, 2));
    ExpectSameLeaves(control.GetRoot(), fromFile.GetRoot(), "");
    TuningControl fromLoad;
    EXPECT_TRUE(fromLoad.Load(path, 0, 2));
    ExpectSameLeaves(control.GetRoot(), fromLoad.GetRoot(), "");
}

// What the loaders take, however long its line, is saved whole and read back whole; a name no line
// can hold is left out, said once, and the rest of the file reads without an error.
TEST(TuningSave, LongLinesAreSavedWholeAndUnreadableNamesLeftOut)
{
    const CTestFolder folder("TuningSaveLong");
    const std::string path = folder.GetPath() + "\\values.txt";
    TuningControl control;
    TuningControl::CLeaf* vector = control.GetWalker().GetLeaf("Long", true);
    for (int i = 1; i < 700; ++i)
        vector->InsertElement(i - 1);
    for (int i = 0; i < 700; ++i)
        vector->GetValue(i).m_fValue = 1.0f / float(i + 3);
    const std::string longPath = "Path." + std::string(1036, 'N');  // 1,041 bytes
    control.GetValuePointerWithDefault(longPath, 1.0f);
    std::string deepPath = "a";
    // 64 more ".a" give 65 components in 129 bytes.
    for (int i = 1; i <= 64; ++i)
        deepPath += ".a";
    const char* const unreadable[] = {"Scene.Stone 01.Range", "Dash-ed", "Empty..Part", "Zero\0Byte"};
    for (const char* name : unreadable)
        control.GetValuePointerWithDefault(std::string(name, name[0] == 'Z' ? 9 : strlen(name)), 2.0f);
    control.GetValuePointerWithDefault(deepPath, 3.0f);
    const CLogCapture log;
    ASSERT_TRUE(control.Save(path));
    for (const char* name : {"Scene.Stone 01.Range", "Dash-ed", "Empty..Part"})
        EXPECT_EQ(1u, log.Count(std::string("ERROR: '") + name + "' is no path a control file can name, the "
                                "parameter is not saved\n")) << log.Text();
    // There are five errors: the three named, the zero-byte name (its message ends at the zero
    // byte under %s) and the 65-component path.
    EXPECT_EQ(5u, log.Count("ERROR: ")) << log.Text();

    const struct
    {
        const char* name;
        std::function<bool(TuningControl&)> load;
    } loaders[] = {
        {"LoadFile", [&path](TuningControl& loaded) { return loaded.LoadFile(path, 2); }},
        {"Load", [&path](TuningControl& loaded) { return loaded.Load(path, 0, 2); }},
    };
    for (const auto& loader : loaders)
    {
        SCOPED_TRACE(loader.name);
        TuningControl reloaded;
        const CLogCapture reloadLog;
        EXPECT_TRUE(loader.load(reloaded));
        // substr bounds the failure output to 2000 characters.
        EXPECT_EQ("", reloadLog.Text().substr(0, 2000));
        const TuningControl::CLeaf* kept = reloaded.GetRoot().FindLeaf({"Long"});
        ASSERT_NE(nullptr, kept);
        EXPECT_EQ(vector->GetValues(), kept->GetValues());
        EXPECT_NE(nullptr, reloaded.GetRoot().FindLeaf({"Path", std::string(1036, 'N')}));
        // The root holds only the leaf Long and the branch Path; every name that was left out, the
        // deep "a" path included, is absent after reload.
        EXPECT_EQ(2u, reloaded.GetRoot().GetBranches().size() + reloaded.GetRoot().GetLeaves().size());
    }
}
