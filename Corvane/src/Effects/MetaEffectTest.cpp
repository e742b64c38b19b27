// Meta effects: a text with Lua blocks is recognised, its one-line Name and Condition blocks read from
// the raw text, and it is compiled after expansion (only a text that holds an effect counts as
// compiled); the compile without material values, and the search for a technique the device
// validates.
#include "Engine/Effects/Effect.h"

#include "Engine/Effects/LuaEnvironment.h"
#include "Engine/Effects/MetaTextFunctions.h"
#include "Engine/Utils/Singleton.h"
#include "EffectLoader.h"
#include "HostileText.h"
#include "LogCapture.h"
#include "RecordingDeviceFixture.h"
#include "SecondsTaken.h"
#include "TestFolder.h"
#include "TechniqueNames.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Its first technique's name is completed by a Lua block that prints MatDiffMixType, so the value
// 5 makes it "Mix5"; the Name and Condition blocks each sit on one line, so they can be read from
// the raw text.
const char kMetaText[] =
    "<Effect>\n"
    "<Name>MatDiffMix_Diffuse</Name>\n"
    "<Condition><Texture>Diffuse</Texture></Condition>\n"
    "<Technique><Name>Mix<lua>print(Variable.MatDiffMixType)</lua></Name><Pass/></Technique>\n"
    "<Technique><Name>Plain</Name><Pass/></Technique>\n"
    "</Effect>\n";

// Each test gets the recording device and a new meta text Lua environment; the environment is
// created after the base SetUp and released before the base TearDown.
class MetaEffect : public CRecordingDeviceFixture
{
protected:
    void SetUp() override
    {
        CRecordingDeviceFixture::SetUp();
        m_pEnvironment = CreateMetaTextEnvironment();
        LogPrint(GlobalLog, "\n");
    }

    void TearDown() override
    {
        m_pEnvironment.reset();
        CRecordingDeviceFixture::TearDown();
    }

    // LoadMeta on a fresh effect in the test's environment.
    bool LoadMeta(const std::string& text)
    {
        // Assigning a default Effect drops the name, conditions and techniques of an earlier call;
        // the looped cases rely on this because they share m_Effect.
        m_Effect = Effect();
        m_Effect.GetMetaText()->SetEnvironment(m_pEnvironment.get());
        return m_Effect.LoadMeta(text.data(), static_cast<int>(text.size()));
    }

    std::unique_ptr<CLuaEnvironment> m_pEnvironment;
    Effect m_Effect;
};
}  // namespace

TEST_F(MetaEffect, RecognisedByItsLuaBlocksAndKnownByItsOneLineBlocks)
{
    struct SHeaderCase
    {
        const char* pText;
        bool bMeta;
        const char* pName;
        std::vector<Effect::Condition> Conditions;
        const char* pLog;
    };
    // In the last case, the first Condition block gives two textures, where Type="Cube" becomes
    // the second field, and the second block is logged as an error and ignored; the first case has
    // no Lua block, so it is not meta and its name stays empty.
    const SHeaderCase cases[] = {
        {"<Effect><Name>Plain</Name></Effect>", false, "", {}, ""},
        {kMetaText, true, "MatDiffMix_Diffuse", {{"Diffuse", ""}}, ""},
        // Recognition is a plain text search: a block inside a comment counts.
        {"<!-- <lua></lua> --><Effect><Name>Commented</Name></Effect>", true, "Commented", {}, ""},
        // A block over several lines is not found: the condition waits for the compile.
        {"<lua></lua><Name>Multi</Name><Condition>\n<Texture>Diffuse</Texture>\n</Condition>", true, "Multi", {}, ""},
        // The first Name of the raw text counts, even inside a Lua block.
        {"<lua>print('<Name>Inner</Name>')</lua><Effect><Name>Outer</Name></Effect>", true, "Inner", {}, ""},
        {"<lua></lua><Condition><Texture Type=\"Cube\">Environment</Texture><Texture>Bump</Texture></Condition>\n"
         "<Condition><Texture>Diffuse</Texture></Condition>",
         true, "", {{"Environment", "Cube"}, {"Bump", ""}}, "Error: second Condition block in meta effect \n"},
    };
    // For every case, LoadMeta reads only the header: no technique is made, nothing is compiled,
    // and the meta text is kept unchanged.
    for (const SHeaderCase& c : cases)
    {
        // A capture inside the loop makes each case's log hold only that case's messages.
        const CLogCapture log;
        EXPECT_EQ(c.bMeta, LoadMeta(c.pText)) << c.pText;
        EXPECT_EQ(c.bMeta, m_Effect.IsMeta()) << c.pText;
        EXPECT_EQ(c.pName, m_Effect.GetName()) << c.pText;
        EXPECT_EQ(c.Conditions, m_Effect.GetConditions()) << c.pText;
        EXPECT_EQ(c.pLog, log.UnstampedText()) << c.pText;
        EXPECT_EQ(c.pText, m_Effect.GetMetaText()->GetText()) << "the text stays whatever it is";
        EXPECT_EQ(0, m_Effect.GetTechniqueCount());
        EXPECT_FALSE(m_Effect.IsCompiled());
    }

    const CLogCapture log;
    // ReadMetaBlock logs a name it does not know, such as "Other", as an unknown block.
    ASSERT_TRUE(LoadMeta("<lua></lua><Other>x</Other>"));
    m_Effect.ReadMetaBlock("Other");
    EXPECT_EQ("Error: unknown block name 'Other' in meta effect \n", log.UnstampedText());
}

TEST_F(MetaEffect, CompilesTheExpandedText)
{
    ASSERT_TRUE(LoadMeta(kMetaText));
    int32_t mixType = 5;
    // The map holds a pointer to mixType, not its value, so mixType must stay alive through the
    // Update that reads it.
    const MetaVariableMap values{{"MatDiffMixType", &mixType}};
    m_Effect.GetMetaText()->Update(&values);
    // CompileExpanded loads the expanded text; the conditions read by LoadMeta are not added a
    // second time, and each technique keeps the effect's name.
    EXPECT_TRUE(m_Effect.CompileExpanded());
    EXPECT_TRUE(m_Effect.IsCompiled());
    EXPECT_EQ((std::vector<std::string>{"Mix5", "Plain"}), TechniqueNames(m_Effect));
    EXPECT_EQ((std::vector<Effect::Condition>{{"Diffuse", ""}}), m_Effect.GetConditions()) << "read once, not twice";
    EXPECT_EQ("MatDiffMix_Diffuse", m_Effect.GetTechnique(0)->GetEffectName());
}

TEST_F(MetaEffect, AnExpansionWithoutAnEffectIsNotCompiled)
{
    // The Lua code fails, so the expanded text holds no Effect element.
    ASSERT_TRUE(LoadMeta("<Name>Broken</Name><lua>error('no effect today')</lua>"));
    // An empty map means every Variable read returns 0.
    const MetaVariableMap none;
    m_Effect.GetMetaText()->Update(&none);
    EXPECT_FALSE(m_Effect.CompileExpanded());
    EXPECT_FALSE(m_Effect.IsCompiled());

    // Loader messages of the expanded text are logged under the effect's name; it still compiles.
    ASSERT_TRUE(LoadMeta("<lua>print('<Effect><Name>Noisy</Name><Technique><Pass><Transform State=\"World\" Value=\"Variable:W\"/>"
                         "</Pass></Technique></Effect>')</lua>"));
    m_Effect.GetMetaText()->Update(&none);
    // The capture starts after Update, so it holds only the messages from the compile.
    const CLogCapture log;
    EXPECT_TRUE(m_Effect.CompileExpanded());
    // The loader rejects the World transform state, whose name is missing from the list it
    // expects, but the effect still compiles, with the message under its name.
    EXPECT_EQ("Messages on load meta effect Noisy:\n"
              "Error: Find World; Expected: PROJECTION, TEXTURE0, TEXTURE1, TEXTURE2, TEXTURE3, TEXTURE4, TEXTURE5, TEXTURE6, "
              "TEXTURE7, VIEW\n\n",
              log.UnstampedText());
}

TEST_F(MetaEffect, AnExpansionCutShortIsNotCompiled)
{
    ASSERT_TRUE(LoadMeta("<lua>print('<Effect><Name>Cut</Name><Technique><Name>Half</Name><Pass>')</lua>"));
    const MetaVariableMap none;
    m_Effect.GetMetaText()->Update(&none);
    const CLogCapture log;
    // The expansion stops inside an open Pass, so the XML is not well formed.
    EXPECT_FALSE(m_Effect.CompileExpanded());
    EXPECT_FALSE(m_Effect.IsCompiled());
    EXPECT_EQ(0, m_Effect.GetTechniqueCount()) << "what was read before the XML error is dropped";
    EXPECT_TRUE(log.Contains("Meta effect Cut refused: its expanded text is not well-formed XML\n")) << log.UnstampedText();
}

TEST_F(MetaEffect, CompileWithoutMaterialValues)
{
    ASSERT_TRUE(LoadMeta(kMetaText));
    {
        const CLogCapture log;
        // Without values, every variable that is read is recorded as accessed, and that is
        // reported as the error shown.
        MakeMetaEffectWithoutStaticVariables(&m_Effect, nullptr);
        EXPECT_EQ("Error in MakeMetaEffectWithoutStaticVariables - pNewAccessedVariables exist \n", log.UnstampedText());
    }
    EXPECT_EQ((std::vector<std::string>{"Mix0", "Plain"}), TechniqueNames(m_Effect)) << "a variable not given reads 0";

    // Updated and compiled already: nothing happens, whatever the values.
    int32_t mixType = 3;
    const MetaVariableMap values{{"MatDiffMixType", &mixType}};
    // The effect is already updated and compiled, so these values are ignored.
    MakeMetaEffectWithoutStaticVariables(&m_Effect, &values);
    EXPECT_EQ("Mix0", m_Effect.GetTechnique(0)->GetName());

    // With the values given nothing is missing.
    ASSERT_TRUE(LoadMeta(kMetaText));
    const CLogCapture log;
    MakeMetaEffectWithoutStaticVariables(&m_Effect, &values);
    EXPECT_EQ("", log.UnstampedText());
    EXPECT_EQ("Mix3", m_Effect.GetTechnique(0)->GetName());

    // A default Effect that was never loaded as meta, and a null pointer, are both passed without
    // any result being checked except that the default Effect stays uncompiled.
    Effect plain;
    MakeMetaEffectWithoutStaticVariables(&plain, &values);
    MakeMetaEffectWithoutStaticVariables(nullptr, &values);
    EXPECT_FALSE(plain.IsCompiled());
}

TEST_F(MetaEffect, TheFirstTechniqueTheDeviceValidates)
{
    const std::string text = "<Effect><Name>Choice</Name>"
                             "<Technique><Name>Demanding</Name><Pass/><Pass/></Technique>"
                             "<Technique><Name>Simple</Name><Pass/></Technique></Effect>";
    EffectLoader loader;
    ASSERT_TRUE(loader.Load(text.data(), static_cast<int>(text.size()), m_Effect));
    int hookCalls = 0;
    // The hook counts the times the first technique runs; two calls match its two passes being
    // tried.
    m_Effect.GetTechnique(0)->SetHook([&hookCalls](Technique&) { ++hookCalls; });
    // The second pass of the first technique is refused.
    m_Device.QueueResult("ValidateDevice", D3D_OK);
    // The queue answers the first two ValidateDevice calls: Demanding's first pass is accepted and
    // its second refused, so the third call, for Simple's only pass, decides the result.
    m_Device.QueueResult("ValidateDevice", D3DERR_UNSUPPORTEDALPHAOPERATION);
    EXPECT_EQ("Simple", m_Effect.FindValidTechnique()->GetName());
    EXPECT_EQ(3u, m_Device.CountCalls("ValidateDevice"));
    EXPECT_EQ(2, hookCalls);
    EXPECT_EQ(0u, Manager().GetStateLevel()) << "every pass tried between a push and a pop";

    // Once every validation fails, a non-null empty technique is returned and the effect's name is
    // logged; a default Effect logs an empty name.
    m_Device.SetResult("ValidateDevice", E_FAIL);
    const CLogCapture log;
    Technique* const none = m_Effect.FindValidTechnique();
    EXPECT_EQ(0, none->GetPassCount());
    EXPECT_EQ(none, Effect().FindValidTechnique()) << "one empty technique for the whole program";
    EXPECT_EQ("Error: Can't find valid technique in effect Choice\n"
              "Error: Can't find valid technique in effect \n",
              log.UnstampedText());

    // A technique without passes is taken as it is.
    const std::string bare = "<Effect><Technique><Name>NoPasses</Name></Technique></Effect>";
    Effect bareEffect;
    ASSERT_TRUE(EffectLoader().Load(bare.data(), static_cast<int>(bare.size()), bareEffect));
    // Calls are cleared so the count below covers only the lookup on bareEffect.
    m_Device.ClearCalls();
    EXPECT_EQ("NoPasses", bareEffect.FindValidTechnique()->GetName());
    EXPECT_EQ(0u, m_Device.CountSetCalls() + m_Device.CountCalls("ValidateDevice"));
}

TEST_F(MetaEffect, LoadFromADiskFile)
{
    const CTestFolder folder("MetaEffectLoadFromFile");
    const std::string path = folder.WriteFile("Disk.xml", "<Effect><Name>Disk</Name><Technique><Name>Only</Name></Technique></Effect>");
    Effect effect;
    EXPECT_TRUE(effect.LoadFromFile(path.c_str()));
    EXPECT_EQ("Disk", effect.GetName());
    EXPECT_EQ(1, effect.GetTechniqueCount());
    // A path to a file that does not exist makes LoadFromFile return false.
    EXPECT_FALSE(Effect().LoadFromFile((folder.GetPath() + "\\Missing.xml").c_str()));
}

// A meta effect can make a hostile description itself, and its raw text can hide one in a one-line
// Name or Condition block: both are refused before parsing, with their lines, in bounded time.
TEST_F(MetaEffect, HostileTextsMadeOrHiddenByAMetaEffectAreRefused)
{
    // pLine is a fragment searched for within the whole log, not the full text of the log.
    struct SCase
    {
        const char* pWhat;
        std::string Text;
        const char* pLine;
        // The name read from the raw text.
        const char* pName;
    };
    // The 10,000 open tags stay on one line, so the one-line Condition reader takes them up while
    // still reading the raw text.
    const std::string nested = RepeatText("<a>", 10000);
    const SCase cases[] = {
        {"10,000 levels printed by its Lua code",
         "<Name>Deep</Name><lua>print('<Effect><Name>Deep</Name>' .. string.rep('<a>', 10000) .. '</Effect>')</lua>",
         "Messages on load meta effect Deep:\nXML refused: elements are nested more than 64 deep\n"
         "Meta effect Deep refused: the effect loader reads no <Effect> element from its expanded text\n",
         "Deep"},
        {"a DOCTYPE printed by its Lua code",
         "<Name>Typed</Name><lua>print('<!DOCTYPE Effect [<!ENTITY e \"x\">]><Effect><Name>Typed</Name></Effect>')</lua>",
         "Messages on load meta effect Typed:\nXML refused: it declares a DOCTYPE\n", "Typed"},
        {"10,000 levels in a one-line Condition block", "<Name>Hidden</Name><Condition>" + nested + "</Condition><lua></lua>",
         "Error: Condition block in meta effect refused: elements are nested more than 64 deep\n", "Hidden"},
        {"a Name line of a million characters without its close tag", "<Name>" + std::string(1000000, 'n') + "<lua></lua>",
         "Meta effect  refused: the effect loader reads no <Effect> element from its expanded text\n", ""},
    };
    // Each case is timed from load through compile and must stay under kHostileInputSeconds; it
    // must also leave no techniques and no conditions.
    for (const SCase& c : cases)
    {
        const CLogCapture log;
        bool compiled = true;
        const double seconds = SecondsTaken([&] {
            LoadMeta(c.Text);
            const MetaVariableMap none;
            m_Effect.GetMetaText()->Update(&none);
            compiled = m_Effect.CompileExpanded();
        });
        EXPECT_LT(seconds, kHostileInputSeconds) << c.pWhat;
        EXPECT_FALSE(compiled) << c.pWhat;
        // On failure, only the first 2000 characters of the log are printed, to keep a huge log
        // readable.
        EXPECT_NE(std::string::npos, log.UnstampedText().find(c.pLine)) << c.pWhat << ": " << log.UnstampedText().substr(0, 2000);
        EXPECT_EQ(0, m_Effect.GetTechniqueCount()) << c.pWhat;
        EXPECT_TRUE(m_Effect.GetConditions().empty()) << c.pWhat;
        EXPECT_EQ(c.pName, m_Effect.GetName()) << c.pWhat;
    }
}
