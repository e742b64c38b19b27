// The water's damping tables: factors from upward rays against an object, the file the tables go
// to and the first fitting file read back through the main storage from the damping folder.
#include "Water/WaterSurface.h"

#include "Water/DampingTableFolder.h"
#include "Water/Testing/WaterLatticeFixture.h"

#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Storage/OpenFile.h"
#include "LogCapture.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Every test here builds 9 x 9 grids through the fixture, so point (column c, row r) lies at x =
// 10 c, y = -10 r and its factor sits at index r * 9 + c.
class WaterDampingTest : public CWaterLatticeFixture
{
protected:
    // The grids in the order of the tables in a file: ascending camera address.
    std::vector<const WaterCameraGrid*> GridsInFileOrder() const
    {
        // The fixture makes its cameras in name order, but a file's tables follow their addresses.
        // The pointers are therefore sorted before each grid is looked up, so with two cameras
        // grids[0] is the one that takes a file's first 81 floats.
        std::vector<const Camera*> cameras;
        for (const auto& camera : m_Cameras)
            cameras.push_back(camera.get());
        std::sort(cameras.begin(), cameras.end());
        std::vector<const WaterCameraGrid*> grids;
        for (const Camera* camera : cameras)
            grids.push_back(m_pWater->GetGrid(camera));
        return grids;
    }

    // One 9 x 9 table of each value.
    static std::string Tables(const std::vector<float>& values)
    {
        // The bytes are raw, as a file holds them. Tables({0.25f, 0.75f}) is 2 x 81 x 4 = 648
        // bytes, the size a water of two 9 x 9 grids reads, while Tables({0.5f}) is 324 bytes and
        // fits no two-camera water.
        std::string bytes;
        for (const float value : values)
        {
            const std::vector<float> table(81, value);
            bytes.append(reinterpret_cast<const char*>(table.data()), table.size() * sizeof(float));
        }
        return bytes;
    }
};

// A square of two triangles at height 5 over [x0, x1] x [y0, y1].
std::unique_ptr<GeomObject> MakeCover(const std::string& name, float x0, float y0, float x1, float y1)
{
    // The cover lies at z = 5, above the water plane z = 0, so the upward rays from the grid
    // points under it meet it.
    auto object = std::make_unique<GeomObject>(name);
    const D3DXVECTOR3 corners[4] = {{x0, y0, 5.0f}, {x1, y0, 5.0f}, {x1, y1, 5.0f}, {x0, y1, 5.0f}};
    object->AddMesh(MakeCounted<Mesh>(name + "_mesh00", D3DFVF_XYZ, 4, corners, uint32_t(sizeof(corners)),
                                      std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    return object;
}

float DampingAt(const WaterCameraGrid& grid, int column, int row)
{
    // Rows are 9 points wide, so column 2, row 2 is index 2 * 9 + 2 = 20.
    return grid.Damping[row * 9 + column];
}
}  // namespace

TEST_F(WaterDampingTest, PointsUnderAnObjectTakeItsFactorAndEdgesStayOne)
{
    // Two cameras give two grids laid out alike, so the same points are checked in each.
    CWaterSurface& water = MakeWater(9, 2);
    // Over columns 2 to 4 and rows 1 to 3 (and past the edge at column 0).
    water.ComputeDamping(0.95f, *MakeCover("Waterlily01", -20.0f, -35.0f, 45.0f, -5.0f));
    // Column 0 lies under the cover but on the border, which ComputeDamping never visits, so it
    // keeps 1. Column 5 (x = 50), row 4 (y = -40) and row 0 (y = 0) lie just outside the cover.
    for (const WaterCameraGrid* grid : GridsInFileOrder())
    {
        EXPECT_EQ(0.95f, DampingAt(*grid, 2, 2));
        EXPECT_EQ(0.95f, DampingAt(*grid, 4, 3));
        EXPECT_EQ(0.95f, DampingAt(*grid, 1, 1));
        EXPECT_EQ(1.0f, DampingAt(*grid, 5, 2)) << "beside the object";
        EXPECT_EQ(1.0f, DampingAt(*grid, 2, 4)) << "below it";
        EXPECT_EQ(1.0f, DampingAt(*grid, 0, 2)) << "the edge keeps its factor";
        EXPECT_EQ(1.0f, DampingAt(*grid, 2, 0));
    }
    // A later object overwrites; one that covers nothing changes nothing.
    water.ComputeDamping(0.0f, *MakeCover("Pond_shape01", 15.0f, -25.0f, 25.0f, -15.0f));
    // The second cover, 15 to 25 by -25 to -15, holds only point (2, 2) at (20, -20), which now
    // takes 0. The copy is taken after it, so the third cover, far off at positive y, must leave
    // every factor as it was.
    const std::vector<float> before = water.GetCurrentGrid()->Damping;
    water.ComputeDamping(0.5f, *MakeCover("Duckweed01_1", 500.0f, 500.0f, 600.0f, 600.0f));
    EXPECT_EQ(0.0f, DampingAt(*water.GetCurrentGrid(), 2, 2));
    EXPECT_EQ(before, water.GetCurrentGrid()->Damping);
}

TEST_F(WaterDampingTest, TheFirstFileOfTheRightSizeIsRead)
{
    CWaterSurface& water = MakeWater(9, 2);
    const CTestFolder folder("DampingRead");
    const CDampingTableFolder tables(folder.GetPath());
    // Before any file is written the folder holds no table, so LoadDamping finds nothing and
    // returns false.
    EXPECT_FALSE(water.LoadDamping()) << "no table yet";

    // Damping01.bin is the size of one grid's table and is skipped. Damping02.bin and
    // Damping03.bin both fit two grids, and the test expects Damping02's factors, the first
    // fitting name.
    folder.WriteFile("Damping01.bin", Tables({0.5f}));
    folder.WriteFile("Damping02.bin", Tables({0.25f, 0.75f}));
    folder.WriteFile("Damping03.bin", Tables({0.1f, 0.1f}));
    ASSERT_TRUE(water.LoadDamping());
    const std::vector<const WaterCameraGrid*> grids = GridsInFileOrder();
    EXPECT_EQ(std::vector<float>(81, 0.25f), grids[0]->Damping);
    EXPECT_EQ(std::vector<float>(81, 0.75f), grids[1]->Damping);

    // Only damping names come from that folder.
    folder.WriteFile("ControlFile.txt", "Hostile");
    // "Damping.bin" has a fitting size but lacks the two digits of the table names, so the main
    // storage must not open it.
    folder.WriteFile("Damping.bin", Tables({0.1f, 0.1f}));
    EXPECT_FALSE(Storage::OpenFromMainStorage("Damping.bin"));
    const Storage::COpenFile control = Storage::OpenFromMainStorage("ControlFile.txt");
    // The control file holds 7 bytes. The check passes when the main storage cannot open that
    // name, or opens a file of another size.
    EXPECT_TRUE(!control || control->GetSize() != 7);
}

TEST_F(WaterDampingTest, TablesAreSavedUnderTheFirstFreeNumberAndReadBack)
{
    // Three cameras make each table file 3 x 81 floats.
    CWaterSurface& water = MakeWater(9, 3);
    const CTestFolder folder("DampingWrite");
    const CDampingTableFolder tables(folder.GetPath());
    water.ComputeDamping(0.5f, *MakeCover("Waterlily01", 15.0f, -25.0f, 25.0f, -15.0f));
    // Each save takes the first free number: Damping01.bin first, then Damping02.bin.
    ASSERT_TRUE(water.SaveDamping(tables.GetFolder()));
    ASSERT_TRUE(water.SaveDamping(tables.GetFolder()));
    for (const char* name : {"Damping01.bin", "Damping02.bin"})
    {
        std::ifstream file(folder.GetPath() + "/" + name, std::ios::binary | std::ios::ate);
        // 3 tables x 81 factors x 4 bytes = 972 bytes.
        EXPECT_EQ(3 * 81 * 4, static_cast<int>(file.tellg())) << name;
    }

    const std::vector<float> saved = water.GetCurrentGrid()->Damping;
    // The current grid is rebuilt before the read, so the saved factors must come back through
    // LoadDamping from the first fitting file.
    water.BuildCameraGrid(water.GetCurrentCamera());
    ASSERT_TRUE(water.LoadDamping());
    EXPECT_EQ(saved, water.GetCurrentGrid()->Damping);
}

TEST_F(WaterDampingTest, AFailedSaveIsLoggedAndKeepsTheFactors)
{
    CWaterSurface& water = MakeWater(9, 1);
    water.ComputeDamping(0.5f, *MakeCover("Waterlily01", 15.0f, -25.0f, 25.0f, -15.0f));
    const std::vector<float> computed = water.GetCurrentGrid()->Damping;
    {
        const CLogCapture log;
        // The folder does not exist, so no table name in it exists either and the first number,
        // 01, is tried. Opening it fails, and the logged line names that path.
        EXPECT_FALSE(water.SaveDamping("NoSuchFolder\\Deeper\\"));
        EXPECT_EQ(1u, log.Count("FAILED to save water damping information to NoSuchFolder\\Deeper\\Damping01.bin"))
            << log.Text();
    }
    const CTestFolder folder("DampingFull");
    // All 99 numbers are taken, so no free name is found and the save fails before any file is
    // opened.
    for (int number = 1; number <= 99; ++number)
    {
        char name[32];
        snprintf(name, sizeof(name), "Damping%02i.bin", number);
        folder.WriteFile(name, "");
    }
    const CLogCapture log;
    EXPECT_FALSE(water.SaveDamping(folder.GetPath() + "\\"));
    EXPECT_EQ(1u, log.Count("Damping01.bin to Damping99.bin")) << log.Text();
    // Neither failed save touches the factors ComputeDamping gave the grid.
    EXPECT_EQ(computed, water.GetCurrentGrid()->Damping);
}

// A table of the right size whose factors are not numbers from 0 to 1 would flatten the water or
// grow its waves on every start: it is refused with a line, and the tables computed instead take
// its place rather than a new number's.
TEST_F(WaterDampingTest, ATableOfFactorsOutsideZeroToOneIsRefusedAndReplaced)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::string withNan = Tables({0.5f, 0.5f});
    // The NaN is copied in at float 81 + 40, that is factor 40 of the second table, since 121 % 81
    // = 40 and 121 / 81 + 1 = 2.
    std::memcpy(&withNan[(81 + 40) * sizeof(float)], &nan, sizeof nan);
    std::string noise(2 * 81 * sizeof(float), '\0');
    // These bytes come from a fixed arithmetic pattern, not from a table of floats. Which factor
    // is first out of range depends on them, so that case checks only the start of the line.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919u + 13u) >> 3);
    const struct
    {
        std::string bytes;
        const char* line;
    } cases[] = {
        {Tables({1.5f, 0.5f}), "Water damping table Damping01.bin refused: factor 0 of table 1 is 1.5, not a number "
                               "from 0 to 1\n"},
        {withNan, "Water damping table Damping01.bin refused: factor 40 of table 2 is not a finite number, not a "
                  "number from 0 to 1\n"},
        {Tables({0.5f, 3e38f}), "Water damping table Damping01.bin refused: factor 0 of table 2 is 3e+38, not a number "
                                "from 0 to 1\n"},
        {Tables({-0.25f, 0.5f}), "Water damping table Damping01.bin refused: factor 0 of table 1 is -0.25, not a "
                                 "number from 0 to 1\n"},
        {noise, "Water damping table Damping01.bin refused: factor "},
    };
    for (const auto& c : cases)
    {
        // Each case starts from a fresh water; without clearing, MakeWater would append two more
        // cameras to the last case's.
        m_pWater.reset();
        m_Cameras.clear();
        CWaterSurface& water = MakeWater(9, 2);
        const CTestFolder folder("DampingRefused");
        const CDampingTableFolder tables(folder.GetPath());
        folder.WriteFile("Damping01.bin", c.bytes);
        std::string refused;
        {
            const CLogCapture log;
            EXPECT_FALSE(water.LoadDamping(&refused)) << c.line;
            EXPECT_EQ(1u, log.Count(c.line)) << log.Text();
        }
        // The first refused name is handed back so that SaveDamping can write over it.
        EXPECT_EQ("Damping01.bin", refused);
        // Every grid keeps its starting factors of 1, since the tables are checked whole before
        // any grid takes them.
        for (const WaterCameraGrid* grid : GridsInFileOrder())
            EXPECT_EQ(std::vector<float>(81, 1.0f), grid->Damping) << "no grid takes a refused table";

        water.ComputeDamping(0.5f, *MakeCover("Waterlily01", 15.0f, -25.0f, 25.0f, -15.0f));
        const std::vector<float> computed = water.GetCurrentGrid()->Damping;
        // Passing the refused name makes the save overwrite Damping01.bin, so Damping02.bin must
        // not appear.
        ASSERT_TRUE(water.SaveDamping(tables.GetFolder(), refused));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder.GetPath() + "\\Damping02.bin").c_str()));
        water.BuildCameraGrid(water.GetCurrentCamera());
        const CLogCapture log;
        // The rewritten Damping01.bin now holds the computed factors, all from 0 to 1, so it is
        // read without a refusal line.
        ASSERT_TRUE(water.LoadDamping()) << c.line;
        EXPECT_EQ(computed, water.GetCurrentGrid()->Damping);
        EXPECT_FALSE(log.Contains("refused")) << log.Text();
    }
}
