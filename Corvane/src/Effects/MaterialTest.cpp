// Materials over an effect library of our own on the recording device: the effect chosen by map set
// and pattern with its log lines, meta effects compiled once for equal values, the diffuse mix mode
// of the metadata (and bad metadata drawn with the defaults), overrides, technique switching, the
// reaction to reloaded effects, copies and the debug print.
#include "Engine/Effects/Material.h"

#include "Engine/Effects/EffectManager.h"
#include "HostileText.h"
#include "LogCapture.h"
#include "MaterialTestSupport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A meta effect whose technique and shader follow the Bump map's texture channel.
const char kMetaBump[] = "<Effect>\n"
                         "<Name>BasicMetaBump</Name>\n"
                         "<Condition><Texture>Bump</Texture></Condition>\n"
                         "<Technique><Name>Channel<lua>print(Variable.BumpTexCoordIndex)</lua></Name><Pass>\n"
                         "<PixelShader><Code><![CDATA[ps_2_0\ndcl t<lua>print(Variable.BumpTexCoordIndex)</lua>\n"
                         "mov oC0, t<lua>print(Variable.BumpTexCoordIndex)</lua>\n]]></Code></PixelShader>\n"
                         "</Pass></Technique>\n"
                         "</Effect>\n";

// The mix family: its technique is named after the mode it was expanded for.
const char kMixEffect[] = "<Effect>\n"
                          "<Name>MatDiffMixDiffuse</Name>\n"
                          "<Condition><Texture>Diffuse</Texture></Condition>\n"
                          "<Technique><Name>Mix<lua>print(Variable.MatDiffMixType)</lua>_<lua>"
                          "print(Variable.MatDiffMixIndex)</lua></Name><Pass>"
                          "<RenderState State=\"AlphaRef\" Value=\"Variable:Reference\"/></Pass></Technique>\n"
                          "</Effect>\n";

// A default material under the given name with each listed slot marked present; its effect is
// chosen later, by the first call that updates it.
std::unique_ptr<Material> MaterialWith(const std::string& name, std::initializer_list<int32_t> slots)
{
    auto material = std::make_unique<Material>();
    material->SetName(name);
    for (const int32_t slot : slots)
        material->SetMapPresent(slot, true);
    return material;
}

class MaterialSelection : public CMaterialFixture
{
};
}  // namespace

// Rock's maps are Diffuse and Light, which both BasicDiffuseLight and BasicLightDiffuse list; the
// two passes show that the one added first wins, and the query leaves the material up to date.
TEST_F(MaterialSelection, TheFirstEffectOfThePatternWithExactlyTheMapsAndTheLogWhenNone)
{
    AddEffect("Diffuse.xml", EffectText("BasicDiffuse", {"Diffuse"}, {OnePass()}));
    AddEffect("DiffuseLight.xml", EffectText("BasicDiffuseLight", {"Diffuse", "Light"}, {OnePass(), OnePass()}));
    AddEffect("LightDiffuse.xml", EffectText("BasicLightDiffuse", {"Light", "Diffuse"}, {OnePass()}));
    AddEffect("Empty.xml", "<Effect><Name>BasicEmpty</Name><Condition><Texture>Diffuse2</Texture></Condition></Effect>");

    const auto rock = MaterialWith("Rock", {kSlotLight, kSlotDiffuse});
    EXPECT_EQ(2u, rock->GetPassCount());
    EXPECT_EQ("BasicDiffuseLight", rock->GetEffectPart().GetEffect().GetName());
    EXPECT_FALSE(rock->NeedsUpdate());

    // No effect lists Bump with Environment, so Odd gets the first log line, no passes, E_FAIL
    // from BeginPass and no technique; Hollow does find BasicEmpty, but it has no technique, which
    // gives the second line.
    const CLogCapture log;
    const auto odd = MaterialWith("Odd", {kSlotBump, kSlotEnvironment});
    EXPECT_EQ(0u, odd->GetPassCount());
    EXPECT_EQ(E_FAIL, odd->BeginPass(&m_Device, 0));
    EXPECT_EQ(nullptr, odd->GetTechnique());
    const auto empty = MaterialWith("Hollow", {kSlotDiffuse2});
    EXPECT_EQ(0u, empty->GetPassCount());
    EXPECT_EQ("Odd: FAILED to find suitable effect \"Basic.*\" with maps: Bump Environment\n"
              "Can't find valid technique in selected effect BasicEmpty\n",
              log.UnstampedText());

    // The DiffuseAlpha slot asks for the effects of a plain diffuse map; a pattern of its own.
    const auto leaf = MaterialWith("Leaf", {kSlotDiffuseAlpha});
    // The comma operator runs GetPassCount first, so the name is read after the update it
    // triggers.
    EXPECT_EQ("BasicDiffuse", (leaf->GetPassCount(), leaf->GetEffectPart().GetEffect().GetName()));
    // A new pattern and a new map both mark the material for update; with Light added, the pattern
    // now picks BasicLightDiffuse.
    leaf->SetEffectName(".*LightDiffuse");
    leaf->SetMapPresent(kSlotLight, true);
    EXPECT_TRUE(leaf->NeedsUpdate());
    EXPECT_EQ("BasicLightDiffuse", (leaf->GetPassCount(), leaf->GetEffectPart().GetEffect().GetName()));
    EXPECT_TRUE(leaf->HasAlphaMap());
    // The mask keeps the DiffuseAlpha bit itself, though selection treated that map as a plain
    // diffuse map.
    EXPECT_EQ((1u << kSlotDiffuseAlpha) | (1u << kSlotLight), leaf->GetMapMask());
}

// Two materials on channel 1 and one on channel 2: the second shares the first's compile through
// the library's cache, keyed by the meta variable values, so only two pixel shaders are created.
TEST_F(MaterialSelection, AMetaEffectIsCompiledOnceForEqualValues)
{
    AddEffect("MetaBump.xml", kMetaBump);
    std::vector<std::unique_ptr<Material>> materials;
    for (const uint32_t channel : {1u, 1u, 2u})
    {
        materials.push_back(MaterialWith("Fish", {kSlotBump}));
        SetChannel(materials.back()->GetBumpMap(), channel);
        ASSERT_EQ(1u, materials.back()->GetPassCount());
    }
    EXPECT_EQ(2u, m_Device.CountCalls("CreatePixelShader")) << "one compile for channel 1, one for channel 2";
    EXPECT_EQ("Channel1", materials[0]->GetTechnique()->GetName());
    EXPECT_EQ("Channel1", materials[1]->GetTechnique()->GetName());
    EXPECT_EQ("Channel2", materials[2]->GetTechnique()->GetName());
    // The expansion recorded the name the Lua code read as a meta variable of the material.
    ASSERT_EQ(1u, materials[0]->GetMetaVariables().count("BumpTexCoordIndex"));

    // The channel changes under the material: the next pass notices, the one after expands anew.
    SetChannel(materials[0]->GetBumpMap(), 2);
    EXPECT_EQ(S_OK, materials[0]->BeginPass(&m_Device, 0));
    EXPECT_TRUE(materials[0]->NeedsUpdate());
    EXPECT_EQ(S_OK, materials[0]->BeginPass(&m_Device, 0));
    EXPECT_EQ("Channel2", materials[0]->GetTechnique()->GetName());
    EXPECT_EQ(2u, m_Device.CountCalls("CreatePixelShader")) << "channel 2 came from the cache";
}

// A meta effect whose expansion the loader refuses gives way to the next effect of its name, as a
// plain file the loader refuses does: the file is listed no more, with its line, and the next
// material goes straight to the good one.
TEST_F(MaterialSelection, AMetaEffectThatDoesNotCompileGivesWayToTheNextOfItsName)
{
    // Both files declare BasicPond; A's meta text expands to broken XML, so CompileMetaEffect
    // fails and UpdateEffect selects again, landing on B.
    AddEffect("A.xml", CutMetaEffectText("BasicPond", {"Diffuse"}));
    AddEffect("B.xml", EffectText("BasicPond", {"Diffuse"}, {OnePass()}, {"FromB"}));
    const CLogCapture log;
    for (const char* name : {"Pond", "Reed"})
    {
        const auto material = MaterialWith(name, {kSlotDiffuse});
        ASSERT_NE(nullptr, material->GetTechnique()) << name << ": " << log.UnstampedText();
        EXPECT_EQ("FromB", material->GetTechnique()->GetName()) << name;
    }
    // Each line appears once though two materials were built: the first delisted A, so Reed never
    // tries it.
    EXPECT_EQ(1u, log.Count("Meta effect BasicPond refused: its expanded text is not well-formed XML\n")) << log.UnstampedText();
    EXPECT_EQ(1u, log.Count("Effect file A.xml refused: its expanded text holds no whole effect\n")) << log.UnstampedText();
}

TEST_F(MaterialSelection, TheDiffuseMixModeOfTheMetadata)
{
    AddEffect("Diffuse.xml", EffectText("BasicDiffuse", {"Diffuse"}, {OnePass()}));
    AddEffect("Mix.xml", kMixEffect);
    struct SMixCase
    {
        const char* pMetadata;
        const char* pTechnique;
        const char* pLog;
    };
    // SCREEN is mode 5, ADD 3 and OVERLAY 2; the float 1.9 lies within range and get<int32_t>
    // truncates it to 1, and true converts to 1.
    const SMixCase cases[] = {
        {R"({"diffuseMixMode": "SCREEN", "diffuseMixIndex": 2})", "Mix5_2", ""},
        {R"({"diffuseMixMode": "ADD", "diffuseMixIndex": 1.9})", "Mix3_1", ""},
        {R"({"diffuseMixMode": "OVERLAY", "diffuseMixIndex": true})", "Mix2_1", ""},
        // A name the table lacks is no metadata fault: it gives MULTIPLY at every update.
        {R"({"diffuseMixMode": "DODGE"})", "Mix1_0",
         "Error: Unknown color mix mode: DODGE in material Stone.\nError: Unknown color mix mode: DODGE in material Stone.\n"},
        // Metadata of the wrong type: one line, then the material draws with its defaults.
        {R"({"diffuseMixMode": 1, "diffuseMixIndex": 0})", "Only", "Error: Unknown color mix mode: 1 in material Stone.\n"},
        {R"({"diffuseMixMode": [[1], {"a": 2}]})", "Only", "Error: Unknown color mix mode: array in material Stone.\n"},
        {R"({"diffuseMixMode": "ADD", "diffuseMixIndex": "two"})", "Only",
         "Error: [json.exception.type_error.302] type must be number, but is string in material Stone.\n"},
        {R"({"diffuseMixMode": "ADD", "diffuseMixIndex": 1e12})", "Only",
         "Error: diffuseMixIndex 1000000000000.0 out of range in material Stone.\n"},
        {R"(["diffuseMixMode"])", "Only", ""},
    };
    // The faulty cases land on the plain BasicDiffuse technique, since the mix pattern is only set
    // once the metadata reads cleanly; 1e12 is a float past the int32 limit, and an array at the
    // top is not an object, so it is skipped without a line.
    for (const SMixCase& c : cases)
    {
        MaterialDesc desc;
        desc.strName = "Stone";
        desc.bHasMetadata = true;
        desc.strMetadata = c.pMetadata;
        Material stone(desc, NoImages(), nullptr);
        stone.SetMapPresent(kSlotDiffuse, true);
        const CLogCapture log;
        ASSERT_EQ(1u, stone.GetPassCount()) << c.pMetadata;
        EXPECT_EQ(S_OK, stone.BeginPass(&m_Device, 0));
        // Each case updates twice, once in GetPassCount and once in GetTechnique after this mark,
        // so an unknown name logs twice, while bad metadata is dropped at the first update and
        // logs once.
        stone.MarkForUpdate();
        EXPECT_EQ(c.pTechnique, stone.GetTechnique()->GetName()) << c.pMetadata;
        EXPECT_EQ(c.pLog, log.UnstampedText()) << c.pMetadata;
    }

    MaterialDesc desc;
    desc.strName = "Stone";
    desc.bHasMetadata = true;
    desc.strMetadata = R"({"diffuseMixMode": "SCREEN", "diffuseMixIndex": 2})";
    Material stone(desc, NoImages(), nullptr);
    stone.SetMapPresent(kSlotDiffuse, true);
    // After a direct update the overrides hold SCREEN's 5 and index 2, marked meta, so a change of
    // either marks the material for update.
    stone.UpdateEffect();
    EXPECT_EQ(5, stone.GetOverrides().at("MatDiffMixType").iValue);
    EXPECT_EQ(2, stone.GetOverrides().at("MatDiffMixIndex").iValue);
    EXPECT_TRUE(stone.GetOverrides().at("MatDiffMixType").bMeta);

    const CLogCapture log;
    // Text that does not parse leaves no metadata; only the end of the line is checked, because
    // the parser's own message comes before it.
    desc.strMetadata = "{not json";
    const Material broken(desc, NoImages(), nullptr);
    EXPECT_EQ(nullptr, broken.GetMetadata());
    EXPECT_NE(std::string::npos, log.UnstampedText().find("in metadata of material Stone.\n"));
}

TEST_F(MaterialSelection, MetadataNestedDeeperThan64LevelsIsRefusedWithOneLine)
{
    AddEffect("Diffuse.xml", EffectText("BasicDiffuse", {"Diffuse"}, {OnePass()}));
    AddEffect("Mix.xml", kMixEffect);
    // The object is the first level, each array one more.
    const auto nested = [](const std::string& key, int levels) {
        // levels - 1 brackets each way, so 3 levels give {"k": [[]]} and 64 levels give 63 nested
        // arrays.
        return "{\"" + key + "\": " + RepeatText("[", levels - 1) + RepeatText("]", levels - 1) + "}";
    };
    MaterialDesc desc;
    desc.strName = "Stone";
    desc.bHasMetadata = true;
    // Exactly 64 levels, under a key the material ignores, is kept and logs nothing.
    desc.strMetadata = nested("shadow", 64);
    {
        const CLogCapture log;
        const Material kept(desc, NoImages(), nullptr);
        EXPECT_NE(nullptr, kept.GetMetadata());
        EXPECT_EQ("", log.UnstampedText());
    }
    // One level past the limit and a far deeper text are refused alike with one line, and the
    // material then draws the plain diffuse technique.
    for (const int levels : {65, 100000})
    {
        desc.strMetadata = nested("diffuseMixMode", levels);
        const CLogCapture log;
        Material stone(desc, NoImages(), nullptr);
        stone.SetMapPresent(kSlotDiffuse, true);
        EXPECT_EQ(nullptr, stone.GetMetadata()) << levels;
        ASSERT_EQ(1u, stone.GetPassCount()) << levels;
        EXPECT_EQ("Only", stone.GetTechnique()->GetName()) << levels << ": drawn as without metadata";
        // Copying the material with its refused metadata adds no second line.
        const Material copy(stone, "Stone.001");
        EXPECT_EQ("Error: values nested deeper than 64 levels in metadata of material Stone.\n", log.UnstampedText())
            << levels;
    }
}

TEST_F(MaterialSelection, OverridesTechniquesAndReloadedEffects)
{
    // One pass reading the variable Reference, and techniques Bump14, NoBump and NoBump; the two
    // NoBumps test which of two equal names is chosen.
    AddEffect("Water.xml", EffectText("BasicWater", {"Diffuse"}, {OnePass("Reference")}, {"Bump14", "NoBump", "NoBump"}));
    const auto water = MaterialWith("Water", {kSlotDiffuse});
    ASSERT_EQ(1u, water->GetPassCount());
    // Reference is a plain override, not marked meta, so it only waits for BeginPass to write it.
    water->SetVariableOverride("Reference", 7);
    EXPECT_FALSE(water->NeedsUpdate()) << "a plain override waits for the next pass";
    ASSERT_EQ(S_OK, water->BeginPass(&m_Device, 0));
    EXPECT_EQ(7u, m_Device.GetStoredRenderState(D3DRS_ALPHAREF)) << "written into the technique's variable";
    // The effect is not meta, so CompileMetaEffect clears every override.
    water->UpdateEffect();
    EXPECT_EQ(0u, water->GetOverrides().size()) << "a plain effect keeps no overrides past its update";

    // Naming the current technique or an unknown one returns false and changes nothing.
    EXPECT_FALSE(water->SetTechnique("Bump14")) << "already chosen";
    EXPECT_FALSE(water->SetTechnique("Bump11"));
    EXPECT_EQ("Bump14", water->GetTechnique()->GetName());
    EXPECT_TRUE(water->SetTechnique("NoBump"));
    EXPECT_FALSE(water->SetTechnique("NoBump"));
    // Of the two NoBump techniques, the one at index 1, the first, is taken.
    EXPECT_EQ(water->GetEffectPart().GetEffect().GetTechnique(1), water->GetTechnique()) << "the first of that name";
    water->UpdateEffect();
    EXPECT_EQ("Bump14", water->GetTechnique()->GetName()) << "an update returns to the first technique";

    // An effect of another name is ignored; one named like the material's effect marks it for
    // update and drops each cached variable, so the next write looks it up in the reloaded
    // technique.
    auto other = std::make_shared<Effect>();
    other->SetName("BasicOther");
    water->OnEffectUpdated(other);
    EXPECT_FALSE(water->NeedsUpdate());
    // The override, made again after the clear, gets its variable bound in ApplyVariableOverrides,
    // giving the reload a pointer to drop.
    water->SetVariableOverride("Reference", 9);
    water->ApplyVariableOverrides();
    other->SetName("BasicWater");
    water->OnEffectUpdated(other);
    EXPECT_TRUE(water->NeedsUpdate());
    EXPECT_EQ(nullptr, water->GetOverrides().at("Reference").pVariable);
}

TEST_F(MaterialSelection, ACopyHasTheSourcesMapsOverridesAndMetadataUnderItsOwnName)
{
    AddEffect("Diffuse.xml", EffectText("BasicDiffuse", {"Diffuse"}, {OnePass()}));
    MaterialDesc desc;
    desc.strName = "Stone";
    desc.bHasMetadata = true;
    desc.strMetadata = R"({"shadow": true})";
    desc.iAlphaRef = 40;
    Material stone(desc, NoImages(), nullptr);
    stone.SetMapPresent(kSlotDiffuse, true);
    stone.GetDiffuseMap().SetMixValue(128);
    ASSERT_EQ(1u, stone.GetPassCount());
    stone.SetVariableOverride("Reference", 3);

    Material copy(stone, "Stone.001");
    EXPECT_EQ("Stone.001", copy.GetName());
    EXPECT_TRUE(copy.NeedsUpdate());
    EXPECT_TRUE(copy.IsMapPresent(kSlotDiffuse));
    EXPECT_EQ(128, copy.GetDiffuseMap().GetMixValue());
    // The copy's effect slot points at its own diffuse map, not the source's, so a change to one
    // material's map cannot reach the other's effect.
    EXPECT_EQ(&copy.GetDiffuseMap(), copy.GetEffectPart().GetSlots()[kSlotDiffuse].pMap) << "its own maps";
    EXPECT_EQ(3, copy.GetOverrides().at("Reference").iValue);
    EXPECT_EQ(40, copy.GetAlphaRef());
    ASSERT_NE(nullptr, copy.GetMetadata());
    EXPECT_TRUE((*copy.GetMetadata())["shadow"].get<bool>());

    // An assigned material prepares its own effect copy before it draws.
    Material assigned;
    assigned = stone;
    EXPECT_EQ(1u, assigned.GetPassCount());
    // Each material holds its own effect copy, so their techniques differ though both come from
    // one file.
    EXPECT_NE(stone.GetTechnique(), assigned.GetTechnique());
}

TEST_F(MaterialSelection, TheDefaultMaterialAndTheDebugPrint)
{
    Material rock;
    EXPECT_TRUE(rock.IsTwoSided());
    EXPECT_EQ(1.0f, rock.GetDeviceMaterial().Diffuse.g);
    EXPECT_EQ(1.0f, rock.GetDeviceMaterial().Ambient.a);
    EXPECT_EQ(0.0f, rock.GetDeviceMaterial().Power);
    rock.SetName("Rock");
    rock.SetMapPresent(kSlotLight, true);
    rock.SetMapPresent(kSlotDiffuse, true);
    const CLogCapture log;
    // Light was marked before Diffuse, yet the print lists Diffuse first: it does not follow the
    // order the maps were set in.
    rock.PrintInfo();
    EXPECT_EQ("Material: Rock\nMaps: Diffuse, Light\n", log.UnstampedText());
}

TEST_F(MaterialSelection, TheDumpOfAnExpandedMetaEffectStaysInItsFolder)
{
    std::string text = kMetaBump;
    // The name becomes ../Pond:Fish; the leading dot, the slash and the colon turn into _, and the
    // inner dot stays, giving _._Pond_Fish.
    text.replace(text.find("BasicMetaBump"), std::strlen("BasicMetaBump"), "../Pond:Fish");
    AddEffect("Dump.xml", text);
    const auto fish = MaterialWith("Fish", {kSlotBump});
    // The pattern .*Fish matches the changed name, so this effect is the one chosen.
    fish->SetEffectName(".*Fish");
    // The flag is shared by all materials, so it is cleared right after the one update it is meant
    // for.
    Material::SetDumpCompiledMetaEffects(true);
    EXPECT_EQ(1u, fish->GetPassCount());
    Material::SetDumpCompiledMetaEffects(false);

    const char kDumped[] = "CompiledMetaEffects\\_._Pond_Fish.xml";
    FILE* const file = std::fopen(kDumped, "rb");
    ASSERT_NE(nullptr, file) << "the name's path characters are replaced";
    // Nine zeroed bytes, so the eight that are read form a terminated string.
    char head[9] = {};
    EXPECT_EQ(8u, std::fread(head, 1, 8, file));
    std::fclose(file);
    EXPECT_STREQ("<Effect>", head);
    // Nothing lands in the working folder under the path-stripped name.
    EXPECT_EQ(nullptr, std::fopen("Pond_Fish.xml", "rb"));
    // RemoveDirectoryA removes only an empty folder, so the dump file goes first.
    std::remove(kDumped);
    RemoveDirectoryA("CompiledMetaEffects");
}
