/*
 * Tests Scene::ParseScenePack and Scene::Load against packs the build wrote, damaged copies
 * written at run time, and bytes put together here by hand. The fixture adds the two disk folders
 * to the main storage once; each test then gets a scratch folder for damaged packs, its own Scene
 * and a log capture. A parse returns a step count and keeps the pack under its name. Otherwise it
 * returns 0 and keeps nothing, logging why when a file was found but refused.
 */
#include "Engine/Scene/Graph/Scene.h"

#include "Engine/Storage/DiskStorage.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Log.h"
#include "Scene.pb.h"

#include "LogCapture.h"
#include "SecondsTaken.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <google/protobuf/text_format.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The packs written by the build and a folder for damaged copies, both behind the resources.
class SceneParseTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static Storage::CDiskStorage packs;
        static Storage::CDiskStorage damaged;
        // The static flag keeps the two storages from being added again if the suite is set up
        // another time in the same process.
        static const bool added = [] {
            packs.SetRoot("ScenePacks");
            damaged.SetRoot("DamagedScenePacks");
            Storage::GetMainStorage()->AddStorage(&packs, false);
            Storage::GetMainStorage()->AddStorage(&damaged, false);
            return true;
        }();
        (void)added;
    }

    // Members are made in declaration order, so the capture begins after the folder and scene
    // exist and holds only what the test causes.
    SceneParseTest() : m_Damaged("DamagedScenePacks") {}

    // What the log received since the test began.
    std::string NewLogText() const { return m_Log.Text(); }

    CTestFolder m_Damaged;
    Scene m_Scene;
    CLogCapture m_Log;
};

std::string FailureLine(const std::string& name)
{
    return "FAILED to parse scene file: " + name + "\n";
}

// memcpy reads a T from any offset, however the bytes are aligned; the caller keeps offset plus
// sizeof(T) within the string.
template <typename T>
T ReadVertexValue(const std::string& vertices, size_t offset)
{
    T value;
    memcpy(&value, vertices.data() + offset, sizeof(value));
    return value;
}
}  // namespace

TEST_F(SceneParseTest, AWrittenPackParsesBackFieldForField)
{
    // The ten steps returned are the same count that GetStepCount reports afterwards.
    EXPECT_EQ(2 + 2 + 3 + 2 + 1, m_Scene.ParseScenePack("Garden.sss"));
    EXPECT_EQ(10, m_Scene.GetStepCount());
    const ScenePack::Scene* const pack = m_Scene.FindParsedPack("Garden.sss");
    ASSERT_NE(nullptr, pack);
    EXPECT_EQ(std::string::npos, NewLogText().find("FAILED")) << NewLogText();

    std::string text;
    ASSERT_TRUE(google::protobuf::TextFormat::PrintToString(*pack, &text));
    // The pack's text form must equal the one the build wrote beside it, field for field.
    EXPECT_EQ(ReadFile("ScenePacks/Garden.txt"), text);

    // A few fields by hand, so that the comparison above cannot agree with itself on nothing.
    EXPECT_EQ("Stone.bmp", pack->textureimage(0).name());
    EXPECT_EQ(102u, pack->textureimage(0).data().size());  // the whole 4 by 4 bitmap file
    EXPECT_EQ("BM", pack->textureimage(0).data().substr(0, 2));
    EXPECT_FLOAT_EQ(12.5f, pack->material(0).power());
    EXPECT_EQ(40, pack->material(0).texturemap(0).addressmodes());
    EXPECT_EQ(2, pack->material(1).texturemap(1).texture_size());
    EXPECT_EQ(1999, pack->geomobject(0).object().matrixframe(1).time());
    EXPECT_FLOAT_EQ(-2.5f, pack->geomobject(0).object().matrixframe(1).matrix().values(14));
    EXPECT_EQ("Scene Root", pack->geomobject(0).object().parentname());
    const ScenePack::Mesh& fish = pack->geomobject(2).meshframe(0).mesh(0);
    EXPECT_EQ(0x111C, fish.vertexformat());
    // Three vertices of 48 bytes each; the reads below take the third vertex (2 * 48) at its
    // offsets 16 and 24.
    ASSERT_EQ(3u * 48u, fish.vertices().size());
    EXPECT_FLOAT_EQ(0.3f, ReadVertexValue<float>(fish.vertices(), 2 * 48 + 16));
    EXPECT_EQ(0x010700FFu, ReadVertexValue<uint32_t>(fish.vertices(), 2 * 48 + 24));
    EXPECT_FALSE(fish.has_numindices());
    EXPECT_EQ(4, fish.bone_size());
    EXPECT_EQ(ScenePack::Light::SPOT, pack->light(1).type());
    EXPECT_EQ(2, pack->light(1).excludedobject_size());
    EXPECT_FLOAT_EQ(-0.10001f, pack->camera(0).projectionmatrix().values(14));
    EXPECT_FLOAT_EQ(-1.0f, pack->environment().ambient().g());
}

TEST_F(SceneParseTest, APackNoStorageHasGivesNoSteps)
{
    // A name that no storage can open gives 0 and an empty log: a missing pack is no error.
    EXPECT_EQ(0, m_Scene.ParseScenePack("Nowhere.sss"));
    EXPECT_EQ(nullptr, m_Scene.FindParsedPack("Nowhere.sss"));
    EXPECT_EQ("", NewLogText());
}

TEST_F(SceneParseTest, PacksMissingRequiredFieldsAreRefusedWithTheirReason)
{
    const struct
    {
        const char* name;
        const char* reason;
    } cases[] = {
        {"MissingPower.sss", "material[0].power"},
        {"MissingLightType.sss", "light[0].type"},
    };
    for (const auto& c : cases)
    {
        const CLogCapture capture;
        // A missing required field fails the whole parse, and the log names the field's path.
        EXPECT_EQ(0, m_Scene.ParseScenePack(c.name)) << c.name;
        EXPECT_EQ(nullptr, m_Scene.FindParsedPack(c.name)) << c.name;
        const std::string log = capture.Text();
        EXPECT_NE(std::string::npos, log.find(c.reason)) << c.name << "\n" << log;
        EXPECT_NE(std::string::npos, log.find(FailureLine(c.name))) << c.name << "\n" << log;
    }
}

// Matrices and metadata that do not hold together are the item's own fault: the pack parses whole,
// and the load leaves that item out with its reason (bad meshes are left out by their objects).
TEST_F(SceneParseTest, ItemsThatDoNotHoldTogetherAreLeftOutOfTheLoadWithTheirReason)
{
    const struct
    {
        const char* name;
        const char* reason;
    } cases[] = {
        {"MatrixValues.sss", "camera Camera01 frame 0 holds 12 matrix values instead of 16"},
        {"ProjectionValues.sss", "the projection of camera Camera01 holds 0 matrix values"},
        {"MaterialMetadata.sss", "material Stone has metadata that is no valid JSON"},
        {"EmptyMetadata.sss", "object Box01 has metadata that is no valid JSON"},
    };
    for (const auto& c : cases)
    {
        const CLogCapture capture;
        // These packs parse; the problem only shows when a second Scene loads one, logging "Scene
        // file <name>: <reason>; left out" without any FAILED line.
        EXPECT_GT(m_Scene.ParseScenePack(c.name), 0) << c.name;
        EXPECT_NE(nullptr, m_Scene.FindParsedPack(c.name)) << c.name;
        Scene scene;
        scene.Load(c.name, nullptr);
        const std::string log = capture.Text();
        EXPECT_NE(std::string::npos, log.find("Scene file " + std::string(c.name) + ": ")) << c.name << "\n" << log;
        EXPECT_NE(std::string::npos, log.find(std::string(c.reason))) << c.name << "\n" << log;
        EXPECT_NE(std::string::npos, log.find("; left out\n")) << c.name << "\n" << log;
        EXPECT_EQ(std::string::npos, log.find("FAILED")) << c.name << "\n" << log;
    }
}

TEST_F(SceneParseTest, TruncatedAndRandomBytesAreRefused)
{
    const std::string good = ReadFile("ScenePacks/Garden.sss");
    ASSERT_GT(good.size(), 1000u);
    // Cut after one byte, at half, and one byte short of the end, each copy of the good pack must
    // be refused.
    std::vector<std::pair<std::string, std::string>> packs = {
        {"Cut1.sss", good.substr(0, 1)},
        {"CutHalf.sss", good.substr(0, good.size() / 2)},
        {"CutLast.sss", good.substr(0, good.size() - 1)},
    };
    // The fixed seed makes the random packs the same bytes on every run.
    std::mt19937 random(20261214);
    for (const size_t size : {1u, 7u, 64u, 4096u})
    {
        std::string bytes(size, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random() & 0xFF);
        packs.push_back({"Random" + std::to_string(size) + ".sss", bytes});
    }
    for (const auto& [name, bytes] : packs)
    {
        // Each pack is written to the damaged folder before it is parsed by name.
        m_Damaged.WriteFile(name, bytes);
        EXPECT_EQ(0, m_Scene.ParseScenePack(name)) << name;
        EXPECT_EQ(nullptr, m_Scene.FindParsedPack(name)) << name;
        EXPECT_NE(std::string::npos, NewLogText().find(FailureLine(name))) << name;
    }
}

TEST_F(SceneParseTest, AFailedParseDropsTheEarlierPackOfItsName)
{
    const std::string good = ReadFile("ScenePacks/Garden.sss");
    m_Damaged.WriteFile("Changing.sss", good);
    EXPECT_EQ(10, m_Scene.ParseScenePack("Changing.sss"));
    EXPECT_NE(nullptr, m_Scene.FindParsedPack("Changing.sss"));

    // The second write cuts ten bytes off. Failing, the parse removes the earlier good pack of
    // that name and takes the step count back to 0.
    m_Damaged.WriteFile("Changing.sss", good.substr(0, good.size() - 10));
    EXPECT_EQ(0, m_Scene.ParseScenePack("Changing.sss"));
    EXPECT_EQ(nullptr, m_Scene.FindParsedPack("Changing.sss"));
    EXPECT_EQ(0, m_Scene.GetStepCount());
}

namespace
{
// Writes the value seven bits at a time, lowest first, with the high bit set on every byte but the
// last; 300 becomes 0xAC 0x02.
std::string Varint(uint32_t value)
{
    std::string bytes;
    while (value >= 0x80)
    {
        bytes += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    return bytes + static_cast<char>(value);
}

std::string LengthDelimited(uint32_t field, const std::string& payload)
{
    // Wire type 2 in the tag's low three bits marks a length-delimited field, whose length follows
    // as a varint.
    return Varint(field << 3 | 2) + Varint(static_cast<uint32_t>(payload.size())) + payload;
}

std::string FloatBytes(float value)
{
    // Copies the float's four bytes as they lie in memory.
    std::string bytes(4, '\0');
    memcpy(bytes.data(), &value, 4);
    return bytes;
}
}  // namespace

TEST(ScenePackMessages, MatrixValuesReadAlikePackedOrOneATag)
{
    std::string oneATag;
    std::string packed;
    for (int i = 0; i < 16; ++i)
    {
        // Wire type 5 is a fixed 32-bit value, so each of the values 0, 0.5, ..., 7.5 goes in with
        // its own tag, while the packed form puts all 64 bytes behind one length.
        oneATag += Varint(1 << 3 | 5) + FloatBytes(static_cast<float>(i) * 0.5f);
        packed += FloatBytes(static_cast<float>(i) * 0.5f);
    }
    ScenePack::Matrix fromTags;
    ScenePack::Matrix fromPacked;
    ASSERT_TRUE(fromTags.ParseFromString(oneATag));
    ASSERT_TRUE(fromPacked.ParseFromString(LengthDelimited(1, packed)));
    ASSERT_EQ(16, fromTags.values_size());
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(static_cast<float>(i) * 0.5f, fromTags.values(i));
        EXPECT_EQ(fromTags.values(i), fromPacked.values(i));
    }
}

TEST_F(SceneParseTest, UndefinedFieldsAreKeptAsideButALightTypeOutsideTheEnumFails)
{
    const std::string garden = ReadFile("ScenePacks/Garden.sss");
    // Field 20 as a varint and field 21 as length-delimited are unknown to the message; the parse
    // still gives the same 10 steps.
    m_Damaged.WriteFile("ExtraField.sss", garden + Varint(20 << 3 | 0) + Varint(99) + LengthDelimited(21, "later"));
    EXPECT_EQ(10, m_Scene.ParseScenePack("ExtraField.sss"));

    ScenePack::Light light;
    light.mutable_object()->set_name("Lamp");
    for (ScenePack::Color* color : {light.mutable_diffuse(), light.mutable_specular(), light.mutable_ambient()})
    {
        color->set_r(1);
        color->set_g(1);
        color->set_b(1);
        color->set_a(1);
    }
    // SerializePartialAsString is needed because the required type is unset. The appended field
    // then sets it to 7, outside the enum, and the parse fails naming light[0].type.
    const std::string typeSeven = Varint(2 << 3 | 0) + Varint(7);
    m_Damaged.WriteFile("LightTypeSeven.sss", LengthDelimited(4, light.SerializePartialAsString() + typeSeven));
    EXPECT_EQ(0, m_Scene.ParseScenePack("LightTypeSeven.sss"));
    EXPECT_NE(std::string::npos, NewLogText().find("light[0].type")) << NewLogText();
    EXPECT_NE(std::string::npos, NewLogText().find(FailureLine("LightTypeSeven.sss")));

    light.set_type(ScenePack::Light::DIRECTIONAL);
    m_Damaged.WriteFile("LightTypeTwo.sss", LengthDelimited(4, light.SerializeAsString()));
    // With a valid type, the same light alone parses into 1 step.
    EXPECT_EQ(1, m_Scene.ParseScenePack("LightTypeTwo.sss"));
}

TEST_F(SceneParseTest, EmptyZeroHugeDeepAndWideFilesAreAnsweredWithTheirReason)
{
    const std::string good = ReadFile("ScenePacks/Garden.sss");
    std::string deep;
    std::string wide = good;
    // Deep opens 100000 groups that are never closed and is refused. Wide appends 100000 unknown
    // varint fields of value 1 to the good pack; they are set aside, and the pack still gives 10
    // steps.
    for (int i = 0; i < 100000; ++i)
    {
        deep += Varint(1000 << 3 | 3);  // a group of an undefined field opened inside the last one
        wide += Varint(1000 << 3) + '\x01';
    }
    // The sparse file is 4294967296 + 666 = 4294967962 bytes, beyond 32 bits, so storage refuses
    // it at open.
    m_Damaged.WriteSparseFile("Huge.sss", good, 4294967296LL + 666);
    const std::string zeroLine = "a zero byte stands where a field should begin\n";
    // A zero tag byte would name field 0, which no message has, so even one zero after a whole
    // good pack refuses it.
    const struct
    {
        const char* name;
        std::optional<std::string> bytes;
        bool kept;
        std::string logLine;
    } cases[] = {
        {"Empty.sss", "", false, "Scene file Empty.sss: the file is empty\n"},
        {"Zero.sss", std::string(1, '\0'), false, "Scene file Zero.sss: " + zeroLine},
        {"ZeroAfter.sss", good + '\0', false, "Scene file ZeroAfter.sss: " + zeroLine},
        {"ZeroBetween.sss", good + '\0' + good, false, "Scene file ZeroBetween.sss: " + zeroLine},
        {"Deep.sss", deep, false, FailureLine("Deep.sss")},
        {"Wide.sss", wide, true, ""},
        {"Huge.sss", std::nullopt, false,
         "FAILED to open DamagedScenePacks\\Huge.sss: its 4294967962 bytes are more than a storage file can hold\n"},
    };
    for (const auto& c : cases)
    {
        // Huge has no bytes here because it was written sparse above.
        if (c.bytes)
            m_Damaged.WriteFile(c.name, *c.bytes);
        const CLogCapture log;
        // Every case must finish within kHostileInputSeconds, whatever its outcome.
        EXPECT_LT(SecondsTaken([&] { m_Scene.ParseScenePack(c.name); }), kHostileInputSeconds) << c.name;
        EXPECT_EQ(c.kept, m_Scene.FindParsedPack(c.name) != nullptr) << c.name;
        // The scene is shared across the cases: a kept pack sets 10 steps, and each refused one,
        // Huge included after Wide, takes the count back to 0.
        EXPECT_EQ(c.kept ? 10 : 0, m_Scene.GetStepCount()) << c.name;
        if (c.kept)
            EXPECT_EQ(std::string::npos, log.Text().find("FAILED")) << c.name << "\n" << log.Text();
        else
            EXPECT_TRUE(log.Contains(c.logLine)) << c.name << "\n" << log.Text();
    }
}
