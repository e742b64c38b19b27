// The effect library over a storage of our own: the scan of name and condition, effects found by
// pattern and map set, the water effect, broken files and shaders logged while the rest stays
// usable, the compiled meta-effect cache, reloads with their observers, and the library's life
// (an observer never brings a released library back).
#include "Engine/Effects/EffectManager.h"

#include "Engine/Effects/Effect.h"
#include "Engine/Effects/Material.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Singleton.h"
#include "HostileText.h"
#include "LogCapture.h"
#include "MemoryStorage.h"
#include "RecordingDeviceFixture.h"
#include "SecondsTaken.h"
#include "TechniqueNames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The water effect the product looks up (the test data names it so).
constexpr char kWaterEffectName[] = "PondwickDiffuseRefractionBumpSpecular";
// Every EffectFile shares this one-pass shader body, so each technique asks the recording device
// to create exactly one pixel shader.
const char kPixelShader[] = "<PixelShader><Code><![CDATA[ps_2_0\nmov oC0, c0\n]]></Code></PixelShader>";

// An effect description with one technique of one pass drawing with a pixel shader.
std::string EffectFile(const std::string& name, const std::vector<std::string>& maps, const std::string& technique = "Only")
{
    // Each map becomes one Texture element of the Condition, in the given order.
    // EffectFile("BasicDiffuse", {"Diffuse"}) yields one technique named Only with one pass, and
    // an empty map list leaves the Condition empty.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Effect>\n  <Name>" + name + "</Name>\n  <Condition>";
    for (const std::string& map : maps)
        text += "<Texture>" + map + "</Texture>";
    return text + "</Condition>\n  <Technique><Name>" + technique + "</Name><Pass>" + kPixelShader + "</Pass></Technique>\n</Effect>\n";
}

// A meta effect whose pass reads the Bump map's texture channel.
const char kMetaEffect[] =
    "<Effect>\n"
    "<Name>MetaBump</Name>\n"
    "<Condition><Texture>Bump</Texture></Condition>\n"
    "<Technique><Name>Channel<lua>print(Variable.BumpTexCoordIndex)</lua></Name><Pass>\n"
    "<PixelShader><Code><![CDATA[ps_2_0\ndcl t<lua>print(Variable.BumpTexCoordIndex)</lua>\nmov oC0, t<lua>"
    "print(Variable.BumpTexCoordIndex)</lua>\n]]></Code></PixelShader>\n"
    "</Pass></Technique>\n"
    "</Effect>\n";

// Records the name of each effect it is told about, or (gone) when the effect has expired by then.
// Constructing one registers it with the library, since ReloadsChangedFilesAndTellsTheObservers
// never adds its observer, and a copy registers on its own.
class CCountingObserver : public EffectUpdateObserver
{
public:
    void OnEffectUpdated(const std::weak_ptr<Effect>& effect) override
    {
        const std::shared_ptr<Effect> updated = effect.lock();
        m_Names.push_back(updated ? updated->GetName() : "(gone)");
    }

    std::vector<std::string> m_Names;
};

class EffectLibrary : public CRecordingDeviceFixture
{
protected:
    void SetUp() override
    {
        CRecordingDeviceFixture::SetUp();
        LogPrint(GlobalLog, "\n");
    }

    // The storage argument counts only for the call that creates the instance, so the first call
    // in a test fixes which storage the library reads.
    EffectManager& Library() { return *EffectManager::GetInstance(&m_Storage); }

    std::string FoundName(const std::vector<std::string>& maps, const char* pattern)
    {
        const Effect* const effect = Library().FindEffect(maps, pattern);
        return effect ? effect->GetName() : "(none)";
    }

    // What a material does with a meta effect for its values (without the variables its Lua code
    // reads and it lacks): its own copy, expanded, then taken from the cache or compiled and cached.
    Effect CompileForMaterial(int32_t bumpChannel)
    {
        // The effect is copied so that expanding its meta text leaves the effect the library hands
        // out unchanged.
        Effect copy = *Library().FindEffect({"Bump"}, "MetaBump");
        copy.GetMetaText()->Parse();
        // The Lua code reads the variable through this pointer to the local value.
        const MetaVariableMap values{{"BumpTexCoordIndex", &bumpChannel}};
        copy.GetMetaText()->Update(&values);
        // The cache key carries the value itself. Calling CompileForMaterial(1) twice builds equal
        // keys, so the second call returns the cached copy and the device compiles once.
        const std::map<std::string, int32_t> key{{"BumpTexCoordIndex", bumpChannel}};
        if (const Effect* const cached = Library().FindCompiledMetaEffect(copy.GetFileName(), key))
            return *cached;
        // Steps follow the order of EffectManager::CompileMetaEffect, cache first and then compile
        // and store, but a failure here refuses no entry.
        copy.CompileExpanded();
        Library().AddCompiledMetaEffect(copy.GetFileName(), key, copy);
        return copy;
    }

    CMemoryStorage m_Storage;
};
}  // namespace

TEST_F(EffectLibrary, FindsTheFirstEffectOfThePatternWithExactlyTheMaps)
{
    m_Storage.AddFile("Omni.xml", EffectFile("BasicDiffuseBumpOmni", {"Diffuse", "Bump"}));
    m_Storage.AddFile("EnvAlpha.XML", EffectFile("BasicDiffuseBumpEnv", {"Diffuse", "Bump", "EnvironmentAlpha"}));
    m_Storage.AddFile("Diffuse.xml", EffectFile("BasicDiffuse", {"Diffuse"}));
    m_Storage.AddFile("Plain.xml", EffectFile("BasicPlain", {}));
    m_Storage.AddFile("Later.xml", EffectFile("BasicDiffuseBumpLater", {"Bump", "Diffuse"}));
    m_Storage.AddFile("Notes.txt", EffectFile("BasicNotes", {"Diffuse"}));
    struct SFindCase
    {
        std::vector<std::string> Maps;
        const char* pPattern;
        const char* pFound;
    };
    // Both orders of Diffuse and Bump find Omni.xml, so a map set matches in any order, and
    // Later.xml with the same maps is reached only by a pattern that Omni's name fails.
    // EnvAlpha.XML is listed despite its upper-case extension, Notes.txt never is, and a request
    // naming Diffuse twice matches no effect.
    const SFindCase cases[] = {
        {{"Diffuse", "Bump"}, "Basic.*", "BasicDiffuseBumpOmni"},
        {{"Bump", "Diffuse"}, "Basic.*", "BasicDiffuseBumpOmni"},
        {{"Diffuse", "Bump", "EnvironmentAlpha"}, "Basic.*", "BasicDiffuseBumpEnv"},
        {{"Diffuse", "Bump"}, ".*Later", "BasicDiffuseBumpLater"},
        {{}, "Basic.*", "BasicPlain"},
        {{"Diffuse"}, "Basic.*", "BasicDiffuse"},
        // The pattern matches the whole name, case included; maps compare exactly.
        {{"Diffuse"}, "Basic", "(none)"},
        {{"Diffuse"}, "basic.*", "(none)"},
        {{"diffuse"}, "Basic.*", "(none)"},
        {{"Light"}, ".*", "(none)"},
        {{"Diffuse", "Diffuse"}, "Basic.*", "(none)"},
    };
    for (const SFindCase& c : cases)
        EXPECT_EQ(c.pFound, FoundName(c.Maps, c.pPattern)) << c.pPattern << " " << c.Maps.size();

    // A found effect is loaded, and found again as the same object.
    Effect* const effect = Library().FindEffect({"Diffuse"}, "Basic.*");
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ(1, effect->GetTechniqueCount());
    EXPECT_EQ("Diffuse.xml", effect->GetFileName());
    // The second lookup uses another pattern yet returns the same pointer, because the entry holds
    // one loaded effect.
    EXPECT_EQ(effect, Library().FindEffect({"Diffuse"}, "BasicD.*"));
    // Every file the lookups opened has been closed again.
    EXPECT_EQ(0u, m_Storage.GetOpenCount());
}

TEST_F(EffectLibrary, APatternThatIsNoRegularExpressionFindsNothing)
{
    m_Storage.AddFile("Diffuse.xml", EffectFile("BasicDiffuse", {"Diffuse"}));
    const CLogCapture log;
    // Basic(( has unbalanced parentheses, so building the pattern throws; the library logs the
    // pattern and returns null instead of matching.
    EXPECT_EQ(nullptr, Library().FindEffect({"Diffuse"}, "Basic(("));
    EXPECT_EQ("Error: effect name pattern \"Basic((\" is no regular expression\n", log.UnstampedText());
}

TEST_F(EffectLibrary, AnEffectNameOfAMegabyteIsMatchedLikeAnyOther)
{
    // Long.xml is listed first, so Basic.* picks it. Basic.*Diffuse and the exact name must scan
    // past its one-megabyte name, which ends in x, to reach BasicDiffuse.
    m_Storage.AddFile("Long.xml", EffectFile("Basic" + std::string(1 << 20, 'x'), {"Diffuse"}));
    m_Storage.AddFile("Diffuse.xml", EffectFile("BasicDiffuse", {"Diffuse"}));
    EXPECT_EQ("Long.xml", Library().FindEffect({"Diffuse"}, "Basic.*")->GetFileName());
    EXPECT_EQ("BasicDiffuse", FoundName({"Diffuse"}, "Basic.*Diffuse"));
    EXPECT_EQ("BasicDiffuse", FoundName({"Diffuse"}, "BasicDiffuse"));
}

TEST_F(EffectLibrary, AMaterialSetNameIsTriedOnEveryEffectFirst)
{
    m_Storage.AddFile("Plain.xml", EffectFile("BasicDiffuse", {"Diffuse"}));
    m_Storage.AddFile("Set.xml", EffectFile("Winter.BasicDiffuse", {"Diffuse"}));
    // Without a set name, Basic.* must match the whole name, so Winter.BasicDiffuse is not found
    // this way.
    EXPECT_EQ("BasicDiffuse", FoundName({"Diffuse"}, "Basic.*"));
    const CLogCapture log;
    Library().SetMaterialSetName("Winter");
    EXPECT_EQ("", log.UnstampedText());
    // Winter\.Basic.* is tried over all entries first and finds Set.xml, although Plain.xml is
    // listed before it.
    EXPECT_EQ("Winter.BasicDiffuse", FoundName({"Diffuse"}, "Basic.*"));
    // A second name logs the warning but still replaces the first; no effect is named Summer.*, so
    // the bare pattern serves.
    Library().SetMaterialSetName("Summer");
    EXPECT_EQ("EffectManager::SetMaterialSetName(): Material set name is already set. Loaded materials won't be changed.\n",
              log.UnstampedText());
    EXPECT_EQ("BasicDiffuse", FoundName({"Diffuse"}, "Basic.*")) << "the name is replaced all the same";
}

TEST_F(EffectLibrary, TheWaterEffectWhateverItsCondition)
{
    // That lookup already scanned the empty storage and a library scans only once, so the fixture
    // is torn down and set up again before files are added.
    EXPECT_EQ(nullptr, Library().GetRefractionEffect(kWaterEffectName)) << "callers must handle a missing water effect";
    TearDown();
    SetUp();
    // This name only begins with the water name and is passed over, because names compare exactly.
    m_Storage.AddFile("Other.xml", EffectFile("PondwickDiffuseRefractionBumpSpecularOld", {}));
    // The three maps do not matter, because GetRefractionEffect ignores the condition.
    m_Storage.AddFile("Water.xml", EffectFile(kWaterEffectName, {"Diffuse", "Bump", "Light"}, "Bump14"));
    m_Storage.AddFile("SetWater.xml", EffectFile(std::string("Lake.") + kWaterEffectName, {}, "Lake"));
    const Effect* const water = Library().GetRefractionEffect(kWaterEffectName);
    ASSERT_NE(nullptr, water);
    EXPECT_EQ("Bump14", water->GetTechnique(0)->GetName());
    // With set name Lake, Lake. followed by the water name is tried first and wins over Water.xml.
    Library().SetMaterialSetName("Lake");
    EXPECT_EQ("Lake", Library().GetRefractionEffect(kWaterEffectName)->GetTechnique(0)->GetName());
}

TEST_F(EffectLibrary, TheWaterStandInFromTheProgramResources)
{
    // The library over the main storage, as the renderer makes it: the resources hold the effects.
    EffectManager* const library = EffectManager::GetInstance(Storage::GetMainStorage());
    const Effect* water = library->GetRefractionEffect(kWaterEffectName);
    ASSERT_NE(nullptr, water);
    // The resource copy holds four techniques. A FindEffect over Bump and Diffuse reaches the same
    // entry and returns the same object.
    EXPECT_EQ((std::vector<std::string>{"Bump14", "NoBump", "NoCubeTex", "Wrecking"}), TechniqueNames(*water));
    EXPECT_EQ(water, library->FindEffect({"Bump", "Diffuse"}, "Pondwick.*"));
}

TEST_F(EffectLibrary, ATechniqueTheDeviceRefusesGivesWayToTheNext)
{
    // The first pixel shader of the water stand-in is refused, as a device without ps_1_4 would.
    m_Device.QueueResult("CreatePixelShader", D3DERR_INVALIDCALL);
    const CLogCapture log;
    const Effect* const water = EffectManager::GetInstance(Storage::GetMainStorage())->GetRefractionEffect(kWaterEffectName);
    ASSERT_NE(nullptr, water);
    // The refused technique is dropped, so the effect keeps the other three and NoBump moves to
    // index 0; the log names the file as the resources list it.
    EXPECT_EQ("NoBump", water->GetTechnique(0)->GetName());
    EXPECT_EQ(3, water->GetTechniqueCount());
    EXPECT_EQ("Messages on load effect file WATER.XML:\n"
              "Effect PondwickDiffuseRefractionBumpSpecular: Failed to create pixel shader: D3DERR_INVALIDCALL\n\n",
              log.UnstampedText());
}

TEST_F(EffectLibrary, BrokenFilesAndShadersAreLoggedAndTheRestIsUsable)
{
    m_Storage.AddFile("Broken.xml", "<Effect>\n<Name>Broken</Name>\n<Condition><Texture>Light</Texture>\n</Effect>\n");
    // The instruction nonsense r0 does not assemble. The effect still loads, its technique is kept
    // and the error is logged.
    m_Storage.AddFile("Shader.xml", "<Effect><Name>BadShader</Name><Condition><Texture>Bump</Texture></Condition>"
                                    "<Technique><Name>Kept</Name><Pass><PixelShader><Code><![CDATA[ps_2_0\nnonsense r0\n]]></Code>"
                                    "</PixelShader></Pass></Technique></Effect>");
    m_Storage.AddFile("Good.xml", EffectFile("Good", {"Diffuse"}));
    const CLogCapture log;
    // Broken.xml's messages open the log of this first lookup, ahead of anything from the other
    // files.
    EXPECT_EQ("Good", FoundName({"Diffuse"}, ".*"));
    const std::string scanned = log.UnstampedText();
    EXPECT_EQ(0u, scanned.find("Messages on load effect file Broken.xml:\nXML error: ")) << scanned;
    EXPECT_NE(std::string::npos, scanned.find("(line 4, column ")) << scanned;

    const Effect* const badShader = Library().FindEffect({"Bump"}, "BadShader");
    ASSERT_NE(nullptr, badShader);
    EXPECT_EQ(1, badShader->GetTechniqueCount()) << "a shader that does not build leaves its technique";
    EXPECT_NE(std::string::npos, log.UnstampedText().find("Messages on load effect file Shader.xml:\nError in pixel shader: \n"));
    EXPECT_EQ("Good", FoundName({"Diffuse"}, "Good"));
    EXPECT_NE(std::string::npos, scanned.find("Effect file Broken.xml refused: it is not well-formed XML\n")) << scanned;
    EXPECT_EQ("(none)", FoundName({"Light"}, ".*")) << "what the parser read before its error is never served";
}

TEST_F(EffectLibrary, CompiledMetaEffectsAreSharedForEqualValues)
{
    m_Storage.AddFile("MetaBump.xml", kMetaEffect);
    // The library loads the meta effect but leaves it without techniques; each material compiles
    // its own expansion.
    const Effect* const loaded = Library().FindEffect({"Bump"}, "MetaBump");
    ASSERT_NE(nullptr, loaded);
    EXPECT_TRUE(loaded->IsMeta());
    EXPECT_EQ(0, loaded->GetTechniqueCount()) << "the library never compiles a meta effect";

    // For values 1, 1 and 2 the second call is served from the cache, so there are two compiles in
    // all, and each technique name ends in the printed channel.
    const Effect first = CompileForMaterial(1);
    const Effect second = CompileForMaterial(1);
    EXPECT_EQ(1u, m_Device.CountCalls("CreatePixelShader")) << "equal values: one compile";
    const Effect third = CompileForMaterial(2);
    EXPECT_EQ(2u, m_Device.CountCalls("CreatePixelShader")) << "another value: its own compile";
    EXPECT_EQ("Channel1", first.GetTechnique(0)->GetName());
    EXPECT_EQ("Channel1", second.GetTechnique(0)->GetName());
    EXPECT_EQ("Channel2", third.GetTechnique(0)->GetName());
    EXPECT_TRUE(second.IsCompiled());
}

TEST_F(EffectLibrary, AMetaEffectThatDidNotCompileIsNotCached)
{
    // The expansion holds no Effect element.
    m_Storage.AddFile("Failing.xml", "<Shader><Name>Failing</Name><Condition/><lua>print('')</lua></Shader>");
    Effect copy = *Library().FindEffect({}, "Failing");
    copy.GetMetaText()->Parse();
    const MetaVariableMap none;
    copy.GetMetaText()->Update(&none);
    // CompileExpanded fails, so AddCompiledMetaEffect stores nothing for this uncompiled copy.
    EXPECT_FALSE(copy.CompileExpanded());
    Library().AddCompiledMetaEffect(copy.GetFileName(), {}, copy);
    EXPECT_EQ(nullptr, Library().FindCompiledMetaEffect("Failing.xml", {}));
}

TEST_F(EffectLibrary, MetaEffectKeysOrderByFileThenValues)
{
    // Each key must sort strictly before the next: by file name first, then by the maps pair by
    // pair, with a map that is a prefix of another sorting first.
    const MetaEffectKey ordered[] = {
        {"a.xml", {{"B", 5}}},
        {"b.xml", {}},
        {"b.xml", {{"A", -1}}},
        {"b.xml", {{"A", 1}}},
        {"b.xml", {{"A", 1}, {"C", 0}}},
        {"b.xml", {{"A", 2}}},
        {"b.xml", {{"B", 0}}},
    };
    for (size_t i = 0; i + 1 < std::size(ordered); ++i)
    {
        EXPECT_TRUE(ordered[i] < ordered[i + 1]) << i;
        EXPECT_FALSE(ordered[i + 1] < ordered[i]) << i;
    }
}

TEST_F(EffectLibrary, ReloadsChangedFilesAndTellsTheObservers)
{
    // Disk.xml and MetaBump.xml start at modification time 1000, and Resource.xml at 0.
    m_Storage.AddFile("Disk.xml", EffectFile("OnDisk", {"Diffuse"}, "Before"), 1000);
    m_Storage.AddFile("Resource.xml", EffectFile("InResources", {"Bump"}), 0);
    m_Storage.AddFile("MetaBump.xml", kMetaEffect, 1000);
    // Made over the test storage before an observer would make it over the main storage.
    Library();
    CCountingObserver observer;
    ASSERT_EQ("Before", Library().FindEffect({"Diffuse"}, "OnDisk")->GetTechnique(0)->GetName());
    ASSERT_EQ("Only", Library().FindEffect({"Bump"}, "InResources")->GetTechnique(0)->GetName());
    // Filling the cache for value 1 lets the test see it emptied later.
    CompileForMaterial(1);

    const CLogCapture log;
    // With unchanged times nothing is reread, nothing is logged and the cache is kept.
    Library().CheckForUpdatedEffects();
    EXPECT_EQ("", log.UnstampedText()) << "nothing changed";
    EXPECT_NE(nullptr, Library().FindCompiledMetaEffect("MetaBump.xml", {{"BumpTexCoordIndex", 1}})) << "the cache stays";

    // Disk.xml moves to 2000 and is reread. Resource.xml is rewritten but stays at 0 and is not
    // reported as changed, so its technique stays Only.
    m_Storage.AddFile("Disk.xml", EffectFile("OnDisk", {"Diffuse"}, "After"), 2000);
    m_Storage.AddFile("Resource.xml", EffectFile("InResources", {"Bump"}, "Never"), 0);
    Library().CheckForUpdatedEffects();
    EXPECT_EQ("Update effect file: Disk.xml\n", log.UnstampedText());
    EXPECT_EQ(std::vector<std::string>{"OnDisk"}, observer.m_Names);
    EXPECT_EQ("After", Library().FindEffect({"Diffuse"}, "OnDisk")->GetTechnique(0)->GetName());
    EXPECT_EQ("Only", Library().FindEffect({"Bump"}, "InResources")->GetTechnique(0)->GetName());
    EXPECT_EQ(nullptr, Library().FindCompiledMetaEffect("MetaBump.xml", {{"BumpTexCoordIndex", 1}})) << "the cache is emptied";

    // A file that vanished: its entry keeps no name and an empty effect.
    m_Storage.RemoveFile("Disk.xml");
    Library().CheckForUpdatedEffects();
    EXPECT_NE(std::string::npos, log.UnstampedText().find("Update effect file: Disk.xml\nFAILED to open effect file Disk.xml\n"));
    EXPECT_EQ("(none)", FoundName({"Diffuse"}, "OnDisk"));
    // The vanished file still notifies the observer, which gives it a second name.
    EXPECT_EQ(2u, observer.m_Names.size());
}

TEST_F(EffectLibrary, ObserversAreToldInOrderAndLeaveWhenDestroyed)
{
    m_Storage.AddFile("Disk.xml", EffectFile("OnDisk", {}), 1000);
    Library();
    // This observer is constructed, and so registered, then destroyed at once; the update must not
    // reach it.
    auto first = std::make_unique<CCountingObserver>();
    CCountingObserver second;
    const CCountingObserver copy(second);
    // The constructor already registered second, so this adds it a second time.
    Library().AddObserver(&second);
    first.reset();
    Library().FindEffect({}, "OnDisk");
    // FindEffect loads the effect so the notification can name it; the newer time then marks the
    // file changed.
    m_Storage.SetModificationTime("Disk.xml", 1001);
    Library().CheckForUpdatedEffects();
    EXPECT_EQ((std::vector<std::string>{"OnDisk", "OnDisk"}), second.m_Names) << "added twice, told twice";
    EXPECT_EQ(std::vector<std::string>{"OnDisk"}, copy.m_Names) << "a copy observes on its own";

    // RemoveObserver drops both registrations of second.
    Library().RemoveObserver(&second);
    m_Storage.SetModificationTime("Disk.xml", 1002);
    Library().CheckForUpdatedEffects();
    EXPECT_EQ(2u, second.m_Names.size()) << "every occurrence removed";
}

TEST_F(EffectLibrary, LoadsASingleFileOutsideTheEntries)
{
    m_Storage.AddFile("Single.xml", EffectFile("Single", {"Diffuse"}));
    m_Storage.AddFile("Meta.xml", kMetaEffect);
    m_Storage.AddFile("NoEffect.xml", "<Material/>");
    // LoadEffectFile reads one file by name into a new effect the caller owns, whether the effect
    // is plain or meta.
    const std::shared_ptr<Effect> single = Library().LoadEffectFile("Single.xml");
    ASSERT_NE(nullptr, single);
    EXPECT_EQ(1, single->GetTechniqueCount());
    EXPECT_EQ("Single.xml", single->GetFileName());
    const std::shared_ptr<Effect> meta = Library().LoadEffectFile("Meta.xml");
    ASSERT_NE(nullptr, meta);
    EXPECT_TRUE(meta->IsMeta());
    // Text without an Effect element gives null, while a missing file gives an empty effect with
    // no name.
    EXPECT_EQ(nullptr, Library().LoadEffectFile("NoEffect.xml"));
    const std::shared_ptr<Effect> missing = Library().LoadEffectFile("Missing.xml");
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ("", missing->GetName());
    EXPECT_EQ(0u, m_Storage.GetOpenCount());
}

TEST_F(EffectLibrary, AMaterialObservesTheLibrary)
{
    // No library exists before the first material.
    EXPECT_EQ(nullptr, EffectManager::PeekInstance());
    {
        const Material material;
        EXPECT_NE(nullptr, EffectManager::PeekInstance()) << "the first observer brings the library up";
    }
    // Released without the process closing: a later observer's end does not bring it back.
    auto material = std::make_unique<Material>();
    // The library is released while a material still observes it, and that material's destructor
    // must not create a new one.
    EffectManager::DestroyInstance();
    material.reset();
    EXPECT_EQ(nullptr, EffectManager::PeekInstance());
}

// ResetSingletons starts the child with no library. After CloseSingletons, GetInstance returns
// null, and neither the material's destruction nor a later observer's brings the library back.
TEST(EffectLibraryDeathTest, AnObserverDestroyedAfterTheLibraryIsReleasedSkipsIt)
{
    // Run in a child process: the release at the end of the process is for good.
    EXPECT_EXIT(
        {
            ResetSingletons();
            auto late = std::make_unique<Material>();
            CloseSingletons();
            const bool gone = EffectManager::PeekInstance() == nullptr && EffectManager::GetInstance(nullptr) == nullptr;
            late.reset();
            // A material keeps clocks, which need the process-wide timer; a plain observer does not.
            const CCountingObserver afterwards;
            const bool stillGone = EffectManager::PeekInstance() == nullptr;
            std::exit(gone && stillGone ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Files the library would list but the loader reads no effect from, or only part of one, or one of
// another name: each is refused with its line, answers in bounded time, and the next file of the
// same name serves.
TEST_F(EffectLibrary, FilesTheLoaderCannotReadAreNotListed)
{
    struct SCase
    {
        const char* pWhat;
        std::string Text;
        const char* pLine;
    };
    // Every case carries the name Pond and an empty condition, so only its fault keeps A.xml from
    // serving the lookup.
    const std::string header = "<Name>Pond</Name><Condition/>";
    // The nesting case opens 10,000 elements against a limit of 64. The last two cases put the
    // name Mix first, once as a second Name and once inside a technique of meta text, so the
    // loaded name disagrees with the listed one.
    const SCase cases[] = {
        {"a root other than Effect", "<Material>" + header + "</Material>",
         "Effect file A.xml refused: its root element is <Material>, not <Effect>\n"},
        {"no element at all", "<?xml version=\"1.0\"?>\n<!-- no effect -->\n", "Effect file A.xml refused: it holds no element\n"},
        {"a DOCTYPE entity", "<!DOCTYPE Effect [<!ENTITY e \"Pond\">]><Effect><Name>&e;</Name><Condition/></Effect>",
         "Effect file A.xml refused: it declares a DOCTYPE\n"},
        {"10,000 nested elements", "<Effect>" + header + RepeatText("<a>", 10000) + RepeatText("</a>", 10000) + "</Effect>",
         "Effect file A.xml refused: elements are nested more than 64 deep\n"},
        {"text only pugixml reads", Utf16Text("<Effect>" + header + "</Effect>"),
         "Effect file A.xml refused: the effect loader reads no <Effect> element from it\n"},
        {"a file cut after 7 bytes", "<Effect", "Effect file A.xml refused: it is not well-formed XML\n"},
        {"a file cut inside a pass", EffectFile("Pond", {}, "FromA").substr(0, EffectFile("Pond", {}, "FromA").find("<Code>")),
         "Effect file A.xml refused: it is not well-formed XML\n"},
        {"an open tag without its block", "<Effect>" + header + "<Technique><Pass><![CD<lua>ATA[x]]></Pass></Technique></Effect>",
         "Effect file A.xml refused: it is not well-formed XML\n"},
        {"a second name", "<Effect>" + header + "<Name>Mix</Name></Effect>",
         "Effect file A.xml refused: it is listed as \"Pond\" but its effect is named \"Mix\"\n"},
        {"a meta text whose first name on a line is another's",
         "<Effect><Technique><Name>Mix</Name></Technique>\n" + header + "<lua>print('')</lua></Effect>",
         "Effect file A.xml refused: it is listed as \"Pond\" but its effect is named \"Mix\"\n"},
    };
    // Each case pairs A.xml, listed first, with a good B.xml that carries the same name.
    for (const SCase& c : cases)
    {
        CMemoryStorage storage;
        storage.AddFile("A.xml", c.Text);
        storage.AddFile("B.xml", EffectFile("Pond", {}, "FromB"));
        // The library is destroyed before each case, because GetInstance would otherwise return
        // the library over the previous case's storage.
        EffectManager::DestroyInstance();
        EffectManager& library = *EffectManager::GetInstance(&storage);
        const CLogCapture log;
        const Effect* found = nullptr;
        // The lookup refuses A.xml, goes on to B.xml and must finish within kHostileInputSeconds,
        // however the text is built.
        const double seconds = SecondsTaken([&] { found = library.FindEffect({}, "Pond"); });
        EXPECT_LT(seconds, kHostileInputSeconds) << c.pWhat;
        EXPECT_TRUE(log.Contains(c.pLine)) << c.pWhat << ": " << log.UnstampedText();
        ASSERT_NE(nullptr, found) << c.pWhat;
        EXPECT_EQ((std::vector<std::string>{"FromB"}), TechniqueNames(*found)) << c.pWhat;
        // A second lookup returns the same effect because the refused entry stays unlisted.
        EXPECT_EQ(found, library.FindEffect({}, "Pond")) << c.pWhat;
        EffectManager::DestroyInstance();
    }
}
