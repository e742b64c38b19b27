/*
 * Tests of TuningControl::Save against files in a test folder: the exact text written for
 * parameters, expansions and the cursor, the rotation that keeps five backups, and failures that
 * leave the previous file in place. Parameters are set up by parsing control lines in mode 2 or by
 * asking for value pointers, and saved files are read back whole in binary so line ends show as
 * "\r\n".
 */
#include "TestFolder.h"
#include "Utils/TuningInternal.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>

namespace
{
std::string ReadAll(const std::string& path)
{
    // Binary mode keeps the "\r\n" the text-mode writer produced.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// ASSERT_TRUE in a void helper returns only from the helper, so the test goes on after a rejected
// line; the line itself goes into the failure message.
void Load(TuningControl& control, const std::vector<const char*>& lines)
{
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
    // These two are requested and are saved without '#'; the other Water parameters are never
    // requested and are saved with it.
    control.GetValuePointer("Water.Height");
    control.GetValuePointer("Water.Inner.Mode");
    // Made.ByCode exists only through code, with 2.5 as its default, and is saved like any loaded
    // parameter.
    control.GetValuePointerWithDefault("Made.ByCode", 2.5f);
    control.GetRoot().SetExpanded(true);
    // Putting the cursor on Water.Depth makes "(Water.Depth)" the last saved line.
    control.RestoreCursor({"Water", "Depth"}, 0);
    ASSERT_TRUE(control.Save(path));

    // Water.Inner.Mode comes first because branches are written before leaves, and "#Old" keeps
    // its '#' since it was loaded hidden in mode 2.
    EXPECT_EQ("Water.Inner.Mode 1.0000000000 {Off = 0.000000} {On = 1.000000}\r\n"
              "Water.Height 80.0000000000 10.0000000000 <0.0000000000, 100.0000000000>\r\n"
              "#Water.Depth 1.0000000000 (2)\r\n"
              "#Water.Count 3.0000000000 (int)\r\n"
              "#Water.On 1.0000000000 (bool)\r\n"
              "#Water.List[] 1.0000000000; 2.0000000000\r\n"
              "Made.ByCode 2.5000000000\r\n"
              "#Old 4.0000000000\r\n"
              "%Water \r\n"
              "%Water.Inner \r\n"
              "%Water.List[] \r\n"
              "(Water.Depth) \r\n",
              ReadAll(path));
    EXPECT_FALSE(Exists(path + ".tmp"));
}

TEST(TuningSave, KeepsFiveBackupsOldestDroppedFirst)
{
    const CTestFolder folder("TuningSaveBackups");
    const std::string path = folder.GetPath() + "\\values.txt";
    TuningControl control;
    float* value = control.GetValuePointer("P");
    // After seven saves the main file holds 7, .bak1 to .bak5 hold 6 down to 2, and the first
    // value has been dropped.
    for (int save = 1; save <= 7; ++save)
    {
        *value = float(save);
        ASSERT_TRUE(control.Save(path)) << save;
    }
    EXPECT_EQ("P 7.0000000000\r\n", ReadAll(path));
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ("P " + std::to_string(7 - n) + ".0000000000\r\n", ReadAll(path + ".bak" + std::to_string(n))) << n;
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
    // The rotation and the move of values.txt to .bak1 both fail, so Save returns false and leaves
    // the new text in .tmp.
    EXPECT_FALSE(control.Save(path));
    EXPECT_EQ("P 1.0000000000\r\n", ReadAll(path));
    EXPECT_EQ("P 2.0000000000\r\n", ReadAll(path + ".tmp"));

    // The folder does not exist, so the temporary file cannot even be created.
    EXPECT_FALSE(control.Save(folder.GetPath() + "\\missing\\values.txt"));
}
