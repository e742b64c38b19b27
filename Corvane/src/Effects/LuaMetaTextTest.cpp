// Lua meta text: cutting a text into literal pieces and blocks, expanding the blocks in a fresh
// state per update with the engine's functions (print, PrintToLog, require and the variable table),
// what a failing block, a bad argument or a module leaves in the log, and the bounds a hostile block
// meets (instructions, time, pattern steps, memory, text chunks only, no file loaders).
#include "Engine/Effects/LuaMetaText.h"

#include "Engine/Effects/LuaEnvironment.h"
#include "Engine/Effects/MetaTextFunctions.h"
#include "Engine/Effects/MetaTextState.h"
#include "Engine/Storage/DiskStorage.h"
#include "Engine/Utils/Singleton.h"
#include "LogCapture.h"
#include "LuaGuard.h"
#include "SecondsTaken.h"
#include "TestFolder.h"

extern "C" {
#include <lua.h>
}

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Stands in for any engine body that throws. Once wrapped by LuaGuarded, its message must reach
// the log as a Lua error.
int ThrowingBody(lua_State*)
{
    throw std::runtime_error("the body failed");
}

// Each test gets a fresh meta-text environment. Module names are tried as "name.lua" and then as
// "name", so require('Counter') finds Counter.lua and a name that already ends in ".lua" is found
// as given.
class LuaMetaText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSingletons();
        m_pEnvironment = CreateMetaTextEnvironment();
        CMetaTextState::GetInstance()->AddModulePattern("?.lua");
        CMetaTextState::GetInstance()->AddModulePattern("?");
        // Each expectation of the log starts on a line of its own.
        LogPrint(GlobalLog, "\n");
    }

    void TearDown() override
    {
        // The environment is destroyed before the singletons are reset, in the reverse of SetUp's
        // order.
        m_pEnvironment.reset();
        ResetSingletons();
    }

    // The text expanded once with the values.
    std::string Expand(const std::string& text, const MetaVariableMap& values = {})
    {
        m_Text.SetEnvironment(m_pEnvironment.get());
        m_Text.SetText(text.data(), static_cast<int>(text.size()));
        // Parse must follow SetText, because Update only runs the blocks and joins the pieces that
        // Parse recorded.
        m_Text.Parse();
        // Update answers a reference to the context's set, which the next update changes, so the
        // set is copied here.
        m_Accessed = m_Text.Update(&values);
        return m_Text.GetResult();
    }

    std::unique_ptr<CLuaEnvironment> m_pEnvironment;
    CLuaMetaText m_Text;
    std::set<std::string> m_Accessed;
};
}  // namespace

TEST_F(LuaMetaText, ParseCutsBlocksLeftToRight)
{
    struct SCase
    {
        const char* pText;
        std::vector<std::string> Blocks;
        const char* pResult;
    };
    // Traced cases: a stray close tag before any open tag stays literal; an open tag with no close
    // tag stays text; and newlines inside a block are Lua whitespace, while newlines in literals
    // pass through unchanged, since only block output gets carriage returns.
    const SCase cases[] = {
        {"", {}, ""},
        {"<Effect/>", {}, "<Effect/>"},
        {"a<lua>print('x')</lua>b", {"print('x')"}, "axb"},
        {"<lua>print(1)</lua><lua>print(2)</lua>", {"print(1)", "print(2)"}, "12"},
        {"an open <lua> tag alone", {}, "an open <lua> tag alone"},
        {"<lua>print('a') --<lua> print('b')</lua>!", {"print('a') --<lua> print('b')"}, "a!"},
        {"<lua></lua>", {""}, ""},
        {"x</lua><lua>print('y')</lua>", {"print('y')"}, "x</lua>y"},
        {"line\n<lua>\nprint('z')\n</lua>\nend", {"\nprint('z')\n"}, "line\nz\nend"},
    };
    for (const SCase& c : cases)
    {
        // Every case reuses m_Text, so these checks also show that Parse clears the pieces of the
        // earlier case.
        EXPECT_EQ(c.pResult, Expand(c.pText)) << c.pText;
        std::vector<std::string> blocks;
        for (const CLuaMetaText::TBlock& block : m_Text.GetBlocks())
            blocks.push_back(block.strCode);
        EXPECT_EQ(c.Blocks, blocks) << c.pText;
        // An empty block, "<lua></lua>", still counts as a block.
        EXPECT_EQ(!c.Blocks.empty(), m_Text.HasBlocks()) << c.pText;
        EXPECT_TRUE(m_Text.IsUpdated()) << c.pText;
    }
}

TEST_F(LuaMetaText, TextWithoutBlocksLeavesTheEnvironmentAlone)
{
    // A global is set straight into the state as a marker; if Update had rebuilt the state, the
    // marker would be gone.
    lua_State* const state = m_pEnvironment->GetState();
    lua_pushnumber(state, 5);
    lua_setfield(state, LUA_GLOBALSINDEX, "kept");

    EXPECT_EQ("<Effect><Name>Plain</Name></Effect>", Expand("<Effect><Name>Plain</Name></Effect>"));
    EXPECT_TRUE(m_Accessed.empty());
    // This check and the value of "kept" below together show that no new state was opened.
    EXPECT_EQ(state, m_pEnvironment->GetState());
    lua_getfield(state, LUA_GLOBALSINDEX, "kept");
    EXPECT_EQ(5, lua_tonumber(state, -1));
    lua_pop(state, 1);
}

TEST_F(LuaMetaText, VariablesReadFromTheMaterialValues)
{
    // Variable.X goes through the variable table's index function, which looks the name up in the
    // map given to Update.
    const std::string shaderLine = "texld r8, t<lua>print(Variable.BumpTexCoordIndex)</lua>, s1";
    int32_t channel = 1;
    // When the map holds the value, the name is not reported; m_Accessed lists the names read
    // without a value, as the next call shows.
    EXPECT_EQ("texld r8, t1, s1", Expand(shaderLine, {{"BumpTexCoordIndex", &channel}}));
    EXPECT_TRUE(m_Accessed.empty());

    // With no map entry the read gives 0.
    EXPECT_EQ("texld r8, t0, s1", Expand(shaderLine));
    EXPECT_EQ(std::set<std::string>{"BumpTexCoordIndex"}, m_Accessed);

    // Read three times, recorded once; a name without a value reads 0 and is not recorded.
    EXPECT_EQ("000", Expand("<lua>print(Variable.A, Variable.A, Variable.Empty) print(Variable.A and '')</lua>",
                            {{"Empty", nullptr}}));
    // The third 0 comes from the null value of Empty. The second print adds nothing, since 0 is
    // true in Lua, so "and" yields ''.
    EXPECT_EQ(std::set<std::string>{"A"}, m_Accessed);

    // A key that is no name reads as itself.
    EXPECT_EQ("true", Expand("<lua>print(tostring(Variable[true]))</lua>"));
    EXPECT_TRUE(m_Accessed.empty());
}

TEST_F(LuaMetaText, PrintAppendsStringsAndNumbersWithCarriageReturns)
{
    struct SCase
    {
        const char* pText;
        const char* pResult;
        bool bFails;
    };
    // print takes only strings and numbers. A boolean fails the call after the earlier arguments
    // are already out, as "before" shows; a table fails at once. Both log the argument error.
    const SCase cases[] = {
        {"<lua>print('a', 'b')</lua>", "ab", false},
        {"<lua>print()</lua>", "", false},
        {"<lua>print(1, 2.5)</lua>", "12.5", false},
        {"<lua>print('lone\\nfeed', 'pair\\r\\nkept', 'lone\\rreturn')</lua>",
         "lone\r\nfeedpair\r\nkeptlone\rreturn", false},
        {"literal\n<lua>print('x')</lua>\n", "literal\nx\n", false},
        {"<lua>print('before', true)</lua>", "before", true},
        {"<lua>print({})</lua>", "", true},
    };
    for (const SCase& c : cases)
    {
        // A new capture for each case, so each search of the log covers that case alone.
        const CLogCapture log;
        EXPECT_EQ(c.pResult, Expand(c.pText)) << c.pText;
        EXPECT_EQ(c.bFails, log.Contains("Error message: incorrect argument\n")) << c.pText;
    }
}

TEST_F(LuaMetaText, FailingBlockIsLoggedWithItsCodeAndTheOthersRun)
{
    const CLogCapture log;
    // The blocks run in turn in the same state, and a failure stops only its own block.
    const std::string result = Expand("A<lua>print('one')</lua>B<lua>print('two') if then</lua>C"
                                      "<lua>print('three')</lua>D<lua>print('half') error('stop')</lua>E");
    EXPECT_EQ("AoneBCthreeDhalfE", result) << "a syntax error prints nothing, a run-time error keeps what came before";
    const std::string text = log.UnstampedText();
    // Only the start of Lua's syntax message is matched. The code appears between the heading and
    // the message, and again as the chunk name.
    EXPECT_NE(std::string::npos, text.find("Error CLuaMetaText::Update in block:\n"
                                           "print('two') if then\n"
                                           "Error message: [string \"print('two') if then\"]:1: unexpected symbol"))
        << text;
    EXPECT_NE(std::string::npos, text.find("Error CLuaMetaText::Update in block:\n"
                                           "print('half') error('stop')\n"
                                           "Error message: [string \"print('half') error('stop')\"]:1: stop\n"))
        << text;
    // Exactly two headings, because the successful blocks log nothing.
    EXPECT_EQ(2u, log.Count("Error CLuaMetaText::Update in block:"));
    // A text with failing blocks still counts as updated.
    EXPECT_TRUE(m_Text.IsUpdated());
}

TEST_F(LuaMetaText, EveryUpdateRunsInAFreshState)
{
    const std::string text = "<lua>print(tostring(kept)) kept = 5</lua>";
    // The first expansion also starts in a fresh state, so both calls print nil.
    EXPECT_EQ("nil", Expand(text));
    EXPECT_EQ("nil", Expand(text)) << "a global of the first update is gone in the second";
}

TEST_F(LuaMetaText, PrintToLogNamesTheFileAndTheBlock)
{
    CMetaTextState::GetInstance()->SetName("WATER.XML");
    const CLogCapture log;
    // The third block has index 2, because counting starts at 0 and empty blocks count too. Each
    // argument gets its own line, ending with a space.
    Expand("<lua></lua><lua></lua><lua>PrintToLog('x', 7)</lua>");
    EXPECT_EQ("WATER.XML(2) - x \nWATER.XML(2) - 7 \n", log.UnstampedText());
}

TEST_F(LuaMetaText, DataGetsOnlyTheClockAndCalendarOfTheOsLibrary)
{
    // io, package and debug are never opened, and os keeps only clock, time and date.
    EXPECT_EQ("nil nil nil nil nil nil function function function nil nil nil",
              Expand("<lua>print(type(os.execute), ' ', type(os.remove), ' ', type(os.exit), ' ', type(os.rename), "
                     "' ', type(os.getenv), ' ', type(os.tmpname), ' ', type(os.clock), ' ', type(os.time), ' ', "
                     "type(os.date), ' ', type(io), ' ', type(package), ' ', type(debug))</lua>"));
    // os.date must survive a bad format, with "%Q" and a trailing "%", and still answer a string;
    // '!%Y' at time 0 is the UTC year 1970.
    EXPECT_EQ("string 1970", Expand("<lua>print(type(os.date('%Q %Y %')), ' ', os.date('!%Y', 0))</lua>"));
    EXPECT_EQ("function function function", Expand("<lua>print(type(require), ' ', type(print), ' ', type(PrintToLog))</lua>"));
}

TEST_F(LuaMetaText, CppExceptionsBecomeLuaErrors)
{
    // RegisterFunction keeps the function in its list, so the Reset inside Update registers it
    // again in the new state.
    m_pEnvironment->RegisterFunction(&LuaGuarded<ThrowingBody>, "Explode");
    const CLogCapture log;
    // The exception fails only the first block, after 'before' was printed; the next block runs
    // normally.
    EXPECT_EQ("beforeafter", Expand("<lua>print('before') Explode()</lua><lua>print('after')</lua>"));
    EXPECT_TRUE(log.Contains("the body failed\n")) << log.Text();
}

namespace
{
// Modules come from a folder made for the test, reached through disk storage, so require finds the
// files that the test writes.
class LuaMetaTextModules : public LuaMetaText
{
protected:
    void SetUp() override
    {
        LuaMetaText::SetUp();
        m_Storage.SetRoot(m_Folder.GetPath().c_str());
        CMetaTextState::GetInstance()->SetModuleStorage(&m_Storage);
    }

    CTestFolder m_Folder{"LuaModules"};
    Storage::CDiskStorage m_Storage;
};
}  // namespace

TEST_F(LuaMetaTextModules, RequireFindsModulesByNameWithoutRegardToCase)
{
    // The file name is in upper case while require asks for 'BumpVS', so the lookup ignores case.
    m_Folder.WriteFile("BUMPVS.LUA", "function BumpVS() return 'vs_2_0' end");
    m_Folder.WriteFile("PhotoshopMathFP.lua", "function Overlay() return 'overlay' end");
    m_Folder.WriteFile("Counter.lua", "count = (count or 0) + 1");

    EXPECT_EQ("vs_2_0", Expand("<lua>require('BumpVS') print(BumpVS())</lua>"));
    // A name that already ends in ".lua" is found through the "?" pattern.
    EXPECT_EQ("overlay", Expand("<lua>require('PhotoshopMathFP.lua') print(Overlay())</lua>"));
    EXPECT_EQ("nil", Expand("<lua>print(type(BumpVS))</lua>")) << "modules are required again in each update";
    // Counter's body runs once across three requires in two blocks, because a name already
    // required in this update is skipped.
    EXPECT_EQ("1", Expand("<lua>require('Counter') require('Counter')</lua><lua>require('Counter') print(count)</lua>"))
        << "a name is searched once per update";
    // A library name with no file behind it, and require with no argument, stop nothing.
    EXPECT_EQ("ok", Expand("<lua>require('string') require() print('ok')</lua>"));
}

TEST_F(LuaMetaTextModules, ModuleNamesAreNamesNotPatterns)
{
    // Each name holds characters that are special in patterns. Read as patterns, some would match
    // BumpVS.lua or be malformed; read as names, none matches and none logs an error.
    m_Folder.WriteFile("BumpVS.lua", "loaded = 'yes'");
    const CLogCapture log;
    EXPECT_EQ("nil", Expand("<lua>require('B.mpVS', 'Bump(VS', 'Bump[VS', '.*', 'BumpVS|x') print(tostring(loaded))</lua>"));
    EXPECT_FALSE(log.Contains("Error")) << log.Text();

    m_Folder.WriteFile("Odd(Name)[1].v2.lua", "odd = 'found'");
    // Case is ignored for names with odd characters too.
    EXPECT_EQ("found", Expand("<lua>require('odd(name)[1].V2') print(odd)</lua>"));

    // Every character of a long name is one more step of the name pattern, never one more call.
    EXPECT_EQ("nil", Expand("<lua>require(string.rep('(B', 20000)) print(tostring(loaded))</lua>"));
}

TEST_F(LuaMetaTextModules, BadModulesAreReportedAndTheBlockGoesOn)
{
    // One module fails to compile and the other fails while running. Both are reported by file
    // name, and require goes on to the next name.
    m_Folder.WriteFile("Broken.lua", "function (");
    m_Folder.WriteFile("Failing.lua", "error('module failed')");
    const CLogCapture log;
    EXPECT_EQ("on", Expand("<lua>require('Broken', 'Failing') print('on')</lua>"));
    const std::string text = log.UnstampedText();
    EXPECT_NE(std::string::npos, text.find("Error LoadLuaLibraries in file 'Broken.lua' = 1 \n")) << text;
    EXPECT_NE(std::string::npos, text.find("Error LoadLuaLibraries in file 'Failing.lua' = 1 \n")) << text;

    const CLogCapture bad;
    // A table passed to require is an argument error, not a failed lookup.
    EXPECT_EQ("", Expand("<lua>require({})</lua>"));
    EXPECT_TRUE(bad.Contains("Error message: incorrect argument\n"));
}

// Blocks that would hang the loading, eat the memory or load chunks they must not: each fails alone,
// soon, with its line, and the blocks around it still run.
TEST_F(LuaMetaText, HostileBlocksFailAloneWithinTheirBounds)
{
    struct SCase
    {
        const char* pWhat;
        const char* pCode;
        const char* pLogged;
    };
    // The pcall case shows the block cannot catch the instruction bound. Backtracking is held by
    // the pattern step count. The upper/lower loop runs few instructions but much library work per
    // instruction, so only the time bound stops it. For the endless tables, only the message
    // heading is checked.
    const SCase cases[] = {
        {"an endless loop", "while true do end", "the code ran more than 1000000 instructions\n"},
        {"an endless loop that catches its own errors", "while true do pcall(function() while true do end end) end",
         "the code ran more than 1000000 instructions\n"},
        {"a pattern search that backtracks without end", "print(string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b'))",
         "the pattern searches took more than 10000000 steps\n"},
        {"library calls without end", "local s = string.rep('a', 2^17) while true do s = s:upper():lower() end",
         "the code ran longer than 1000 ms\n"},
        {"a gigabyte string", "local s = string.rep('ab', 2^29) print(#s)",
         "Error message: not enough memory: the block may use at most 64 MiB\n"},
        {"a long string printed many times in one call",
         "local s = string.rep('x', 17 * 2^20) print(s, s, s, s, s, s, s, s)",
         "Error message: the blocks may print at most 16 MiB\n"},
        {"tables without end", "local t = {} for i = 1, 1e9 do t[i] = {i, i, i, i} end", "Error message: "},
        {"a precompiled chunk", "assert(loadstring('\\27LJ\\2\\0corrupt'))()", "attempt to load chunk with wrong mode"},
        {"load asked for the binary mode", "assert(load('\\27LJ\\2\\0corrupt', 'x', 'b'))()",
         "attempt to load chunk with wrong mode"},
        {"string.dump", "print(string.dump(print))", "attempt to call field 'dump' (a nil value)"},
        {"dofile", "dofile('C:\\\\windows\\\\win.ini')", "attempt to call global 'dofile' (a nil value)"},
        {"loadfile", "loadfile('C:\\\\windows\\\\win.ini')", "attempt to call global 'loadfile' (a nil value)"},
    };
    for (const SCase& c : cases)
    {
        const CLogCapture log;
        std::string result;
        const double seconds = SecondsTaken([&] {
            // The hostile block sits between two blocks that print, so "beforeafter" shows that
            // the others ran and the hostile block left no output.
            result = Expand(std::string("<lua>print('before')</lua><lua>") + c.pCode + "</lua><lua>print('after')</lua>");
        });
        // The bound covers the whole expansion, not only the hostile block.
        EXPECT_LT(seconds, kHostileInputSeconds) << c.pWhat;
        EXPECT_EQ("beforeafter", result) << c.pWhat;
        // Exactly one heading: neither neighbour fails.
        EXPECT_EQ(1u, log.Count("Error CLuaMetaText::Update in block:\n")) << c.pWhat;
        EXPECT_TRUE(log.Contains(c.pLogged)) << c.pWhat << ": " << log.UnstampedText();
    }
    // Text chunks still load.
    EXPECT_EQ("2 3", Expand("<lua>print(loadstring('return 2')(), ' ', load('return 3')())</lua>"));

    // The output bound holds for the blocks of an expansion together: the third print would pass it.
    const CLogCapture log;
    // Each print writes 8 MiB. The third would bring the total to 24 MiB, past the 16 MiB bound,
    // so it fails and prints nothing.
    const std::string result =
        Expand("<lua>s = string.rep('x', 2^23)</lua><lua>print(s)</lua><lua>print(s)</lua>[<lua>print(s)</lua>]");
    // Two prints fill the bound exactly; the two extra bytes are the literals "[" and "]".
    EXPECT_EQ(CMetaTextState::kMaxOutputBytes + 2, result.size());
    // The literals around the failed block remain, so the result ends in the last x followed by
    // "[]".
    EXPECT_EQ("x[]", result.substr(result.size() - 3));
    EXPECT_EQ(1u, log.Count("Error message: the blocks may print at most 16 MiB\n")) << log.UnstampedText();
    EXPECT_EQ("ok", Expand("<lua>print('ok')</lua>")) << "the next expansion prints again";
}
