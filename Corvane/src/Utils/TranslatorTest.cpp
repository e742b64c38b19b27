/*
 * Tests the translator against the table linked in as resource 111, against tables written to
 * files, and through the global instance. It covers lookups per language and block, exact tag
 * matching, window translation, the file taking precedence over the resource, and refusal and
 * logging of broken or hostile tables. It also checks that every entry of the delivered table is
 * complete. Log output is caught with CLogCapture, and misses are counted by the "Can't translate
 * string" line FindTranslation writes.
 */
#include "Engine/Utils/Translator.h"

#include "Engine/Utils/Log.h"

#include "LogCapture.h"
#include "SecondsTaken.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstdio>
#include <fstream>

namespace
{
// The RCDATA id of the delivered table; 4321, used further down, names no resource, as the
// expected log lines show.
const int kTableResource = 111;

// Counts the log's untranslated-text lines written while the object lives.
class MissCounter
{
public:
    std::string Lines() const { return m_Log.Text(); }
    // Counts the miss lines FindTranslation writes for text it cannot find.
    size_t Count() const { return m_Log.Count("Can't translate string"); }

private:
    const CLogCapture m_Log;
};

// Returns the translation, or the input on a miss.
std::string Find(const CTranslator& translator, const std::string& text)
{
    std::string translation;
    translator.FindTranslation(text, translation);
    return translation;
}

void WriteFile(const char* path, const std::string& bytes)
{
    // Binary mode, so the BOM and embedded '\0' bytes reach the file unchanged, with no newline
    // translation.
    std::ofstream(path, std::ios::binary) << bytes;
}
}  // namespace

// Depends on the global's starting state and resets it to "en" at the end, because other tests
// share it.
TEST(Translator, GlobalStartsInEnglishWithTheFirstBlock)
{
    MissCounter misses;
    EXPECT_EQ("en", GlobalTranslator.GetLanguageTag());
    EXPECT_EQ("Error!", Translate("Error!"));
    EXPECT_EQ("Cancel", Translate("Cancel"));
    EXPECT_EQ(0u, misses.Count()) << misses.Lines();

    ASSERT_TRUE(GlobalTranslator.SetLanguage("de"));
    EXPECT_EQ("Fehler!", Translate("Error!"));
    // A miss returns the input and writes one log line, so the count becomes 1.
    EXPECT_EQ("Not in the table", Translate("Not in the table"));
    EXPECT_EQ(1u, misses.Count());
    GlobalTranslator.SetLanguage("en");
}

// Expected values are bytes in each language's code page, not UTF-8, because FindTranslation
// converts them to the language's code page.
TEST(Translator, TranslatesIntoEachLanguageInItsCodepage)
{
    const struct
    {
        const char* language;
        const char* block;
        const char* text;
        const char* expected;
    } cases[] = {
        {"en", "Screensaver Settings Dialog", "Error!", "Error!"},
        {"de", "Screensaver Settings Dialog", "Error!", "Fehler!"},
        {"fr", "Screensaver Settings Dialog", "Error!", "Erreur !"},
        {"ru", "Screensaver Settings Dialog", "Error!", "\xCE\xF8\xE8\xE1\xEA\xE0!"},
        {"de", "Screensaver Settings Dialog", "Run at Windows startup", "Beim Windows-Start ausf\xFChren"},
        {"fr", "Screensaver Settings Dialog", "Sounds volume: %.01i%%", "Volume des sons : %.01i%%"},
        {"fr", "Screensaver", "Settings...", "Param\xE8tres..."},
        {"ru", "Screensaver", "Exit", "\xC2\xFB\xF5\xEE\xE4"},
        {"de", "Screensaver", "- Take a screenshot to My Pictures", "- Bildschirmfoto in \x84" "Eigene Bilder\x93 speichern"},
        {"ru", "Screensaver", "- Take a screenshot to My Pictures",
         "- \xD1\xEE\xF5\xF0\xE0\xED\xE8\xF2\xFC \xF1\xED\xE8\xEC\xEE\xEA \xFD\xEA\xF0\xE0\xED\xE0 \xE2 \xAB\xCC\xEE\xE8 "
         "\xF0\xE8\xF1\xF3\xED\xEA\xE8\xBB"},
        {"en", "Screensaver", "This screensaver will now exit.", "This screensaver will now exit."},
        {"de", "Screensaver", "This 3D screensaver has encountered a problem\nand needs to close. We are sorry for the inconvenience.",
         "Im 3D-Bildschirmschoner ist ein Problem aufgetreten,\ner muss beendet werden. Bitte entschuldigen Sie die "
         "Unannehmlichkeiten."},
    };
    // An empty path skips the file and loads the resource.
    CTranslator translator("", kTableResource);
    MissCounter misses;
    for (const auto& c : cases)
    {
        ASSERT_TRUE(translator.SetLanguage(c.language));
        ASSERT_TRUE(translator.SetTextBlock(c.block));
        std::string translation;
        EXPECT_TRUE(translator.FindTranslation(c.text, translation)) << c.language << " " << c.text;
        EXPECT_EQ(c.expected, translation) << c.language << " " << c.text;
    }
    EXPECT_EQ(0u, misses.Count()) << misses.Lines();
}

TEST(Translator, LanguageAndBlockTagsMatchExactly)
{
    CTranslator translator("", kTableResource);
    // Tags match case-sensitively, and a failed SetLanguage leaves "en" selected.
    EXPECT_FALSE(translator.SetLanguage("EN"));
    EXPECT_FALSE(translator.SetLanguage("es"));
    EXPECT_EQ("en", translator.GetLanguageTag());
    EXPECT_FALSE(translator.SetTextBlock("screensaver"));

    const struct
    {
        const char* tag;
        const char* name;
        unsigned codepage;
    } languages[] = {
        {"ru", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", 1251},
        {"en", "English", 1252},
        {"de", "Deutsch", 1252},
        {"fr", "Fran\xC3\xA7" "ais", 1252},
    };
    for (const auto& language : languages)
    {
        ASSERT_TRUE(translator.SetLanguage(language.tag));
        EXPECT_EQ(language.tag, translator.GetLanguageTag());
        EXPECT_EQ(language.name, translator.GetLanguageName()) << "names stay in the table's UTF-8";
        // The code page is parsed from the Codepage attribute: 1251 for "ru", 1252 for the others.
        EXPECT_EQ(language.codepage, translator.GetCodepage());
    }
}

TEST(Translator, TextOfAnotherBlockIsLoggedAndKept)
{
    CTranslator translator("", kTableResource);
    ASSERT_TRUE(translator.SetLanguage("de"));
    MissCounter misses;
    std::string translation;
    // The block Load selects by default lacks this text; only "Screensaver" holds it.
    EXPECT_FALSE(translator.FindTranslation("Wallpaper has been stopped.", translation));
    EXPECT_EQ("Wallpaper has been stopped.", translation);
    EXPECT_NE(std::string::npos, misses.Lines().find("Can't translate string \"Wallpaper has been stopped.\"\n"))
        << misses.Lines();

    ASSERT_TRUE(translator.SetTextBlock("Screensaver"));
    EXPECT_TRUE(translator.FindTranslation("Wallpaper has been stopped.", translation));
    EXPECT_EQ("Wallpaper wurde angehalten.", translation);
    // The hit after switching blocks adds no line, so the count stays 1.
    EXPECT_EQ(1u, misses.Count());
}

TEST(Translator, TranslateVariables)
{
    CTranslator translator("", kTableResource);
    ASSERT_TRUE(translator.SetLanguage("ru"));
    // TranslateVarW gives UTF-16, and TranslateVar converts it to code page 1251 for "ru".
    EXPECT_EQ(L"\u041E\u0448\u0438\u0431\u043A\u0430!", translator.TranslateVarW("Error!"));
    EXPECT_EQ("\xCE\xF8\xE8\xE1\xEA\xE0!", translator.TranslateVar("Error!"));
    // An unknown variable gives the placeholder in both forms.
    EXPECT_EQ(L"translate me!", translator.TranslateVarW("No such variable"));
    EXPECT_EQ("translate me!", translator.TranslateVar("No such variable"));
}

TEST(Translator, TranslatesWindowAndDirectChildren)
{
    HWND dialog = CreateWindowExA(0, "Static", "Cancel", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, dialog);
    HWND known = CreateWindowExA(0, "Button", "Enable music", WS_CHILD, 0, 0, 50, 10, dialog, nullptr, nullptr, nullptr);
    HWND unknown = CreateWindowExA(0, "Button", "Not in the table", WS_CHILD, 0, 20, 50, 10, dialog, nullptr, nullptr, nullptr);
    HWND group = CreateWindowExA(0, "Static", "Options", WS_CHILD, 0, 40, 50, 10, dialog, nullptr, nullptr, nullptr);
    // A child of a child, there to show that only direct children are translated.
    HWND grandchild = CreateWindowExA(0, "Button", "OK", WS_CHILD, 0, 0, 20, 10, group, nullptr, nullptr, nullptr);

    CTranslator translator("", kTableResource);
    ASSERT_TRUE(translator.SetLanguage("de"));
    MissCounter misses;
    translator.TranslateWindow(dialog);

    const auto text = [](HWND window) {
        char buffer[256] = {};
        GetWindowTextA(window, buffer, sizeof(buffer));
        return std::string(buffer);
    };
    EXPECT_EQ("Abbrechen", text(dialog));
    EXPECT_EQ("Musik aktivieren", text(known));
    EXPECT_EQ("Not in the table", text(unknown));
    EXPECT_EQ("Optionen", text(group));
    EXPECT_EQ("OK", text(grandchild)) << "children of children are not visited";
    // Only "Not in the table" misses; "OK" is never looked up.
    EXPECT_EQ(1u, misses.Count()) << misses.Lines();
    // Destroying the parent also destroys its children.
    DestroyWindow(dialog);
}

TEST(Translator, FileBesideTheProgramTakesPrecedence)
{
    const char* path = "translator-table.xml";
    // Language xx uses code page 1251, and yy is refused for "none". Two Vars share an escaped tag
    // with a newline and quotes: the first has only yy, the second has two xx strings. "Half" has
    // only yy.
    WriteFile(path,
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<Root><Languages>"
              "<Language Tag=\"xx\" Codepage=\"1251\" Name=\"Test\"/>"
              "<Language Tag=\"yy\" Codepage=\"none\" Name=\"Other\"/>"
              "</Languages>"
              "<TextBlock Tag=\"Only\">"
              "<Var Tag=\"Two&#xA;lines &quot;quoted&quot;\"><String Lang=\"yy\" Text=\"other\"/></Var>"
              "<Var Tag=\"Two&#xA;lines &quot;quoted&quot;\"><String Lang=\"xx\" Text=\"first\"/>"
              "<String Lang=\"xx\" Text=\"\xD0\x94\xD0\xB0&#xA;!\"/></Var>"
              "<Var Tag=\"Half\"><String Lang=\"yy\" Text=\"only yy\"/></Var>"
              "</TextBlock></Root>\n");
    CTranslator translator(path, kTableResource);
    // The file can go right away, because Load has read and parsed it in the constructor.
    std::remove(path);
    EXPECT_EQ("xx", translator.GetLanguageTag()) << "no language \"en\" in that table: the first stays";
    EXPECT_EQ(1251u, translator.GetCodepage());
    MissCounter misses;
    // The second Var matches because the first has no xx string; of its two xx strings the last
    // wins, converted from UTF-8 to 1251.
    EXPECT_EQ("\xC4\xE0\n!", Find(translator, "Two\nlines \"quoted\"")) << "the last string of the language counts";
    EXPECT_EQ("Half", Find(translator, "Half")) << "a var without the language is a miss";
    EXPECT_EQ(1u, misses.Count());
    // yy was refused at load, so it is not in the language list and xx stays.
    EXPECT_FALSE(translator.SetLanguage("yy")) << "\"none\" is no code page";
    EXPECT_EQ(1251u, translator.GetCodepage());
}

TEST(Translator, UnreadableTableTranslatesNothingAndIsLogged)
{
    const char* path = "translator-broken.xml";
    // A table cut off inside a tag, which the parser rejects.
    WriteFile(path, "<Root><Languages><Language Tag=\"en\"");
    const struct
    {
        const char* path;
        int resource;
    } cases[] = {
        {"", 4321},
        {path, 4321},
    };
    for (const auto& c : cases)
    {
        const CLogCapture log;
        CTranslator translator(c.path, c.resource);
        EXPECT_TRUE(log.Contains("Can't load the language table resource 4321: the resource is missing or empty"))
            << log.Text();
        if (*c.path)
        {
            EXPECT_TRUE(log.Contains("Can't load the language table 'translator-broken.xml': ")) << log.Text();
        }
        MissCounter misses;
        EXPECT_EQ("", translator.GetLanguageTag());
        EXPECT_EQ(0u, translator.GetCodepage());
        std::string translation;
        EXPECT_FALSE(translator.FindTranslation("Error!", translation));
        EXPECT_EQ("Error!", translation);
        EXPECT_EQ(L"translate me!", translator.TranslateVarW("Error!"));
        // With no language selected, FindTranslation returns before its log line, so no miss is
        // counted.
        EXPECT_EQ(0u, misses.Count());
    }
    std::remove(path);
}

namespace
{
// Start of a minimal table with one acceptable English language; cases append the rest.
const char kTableStart[] = "<Root><Languages><Language Tag=\"en\" Codepage=\"1252\" Name=\"English\"/>";

std::string Repeat(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Builds one element with count distinct attributes; count 2 gives <Root a0="0" a1="1"/>.
std::string ManyAttributes(int count)
{
    std::string text = "<Root";
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return text + "/>";
}
}  // namespace

// Tables the program did not write: each is refused before it is parsed, or kept in part, with a
// log line; English stays.
TEST(Translator, HostileTables)
{
    // Each file is loaded with resource 4321, which does not exist, so a refused file leaves no
    // table. "de" can then be chosen only when the file loads and its code page passes.
    const struct
    {
        const char* what;
        std::string text;
        const char* log;
        bool german;  // whether "de" can be chosen afterwards
    } cases[] = {
        {"10,000 nested elements", std::string(kTableStart) + "</Languages>" + Repeat("<a>", 10000) +
                                       Repeat("</a>", 10000) + "</Root>",
         "Can't load the language table 'translator-hostile.xml': elements are nested more than 64 deep", false},
        {"50,000 attributes", ManyAttributes(50000),
         "Can't load the language table 'translator-hostile.xml': an element has more than 256 attributes", false},
        {"an empty file", "", "Can't load the language table 'translator-hostile.xml': ", false},
        {"bytes that are no XML", std::string("\xFF\xFE<\0R\0", 6), "Can't load the language table", false},
        {"no languages", "<Root><TextBlock Tag=\"x\"/></Root>", "it holds no \"Root\" with \"Languages\"", false},
        {"code page -1", std::string(kTableStart) + "<Language Tag=\"de\" Codepage=\"-1\" Name=\"D\"/></Languages></Root>",
         "Language \"de\" of the language table 'translator-hostile.xml' refused: \"-1\" is not a code page", false},
        {"code page 99999", std::string(kTableStart) + "<Language Tag=\"de\" Codepage=\"99999\"/></Languages></Root>",
         "refused: \"99999\" is not a code page", false},
        {"code page 1200", std::string(kTableStart) + "<Language Tag=\"de\" Codepage=\"1200\"/></Languages></Root>",
         "refused: \"1200\" is not a code page", false},
        {"code page 1252", std::string(kTableStart) + "<Language Tag=\"de\" Codepage=\"1252\"/></Languages>" +
                               Repeat("<!-- <a><a><a> -->", 100) + "<TextBlock Tag=\"T\"/></Root>",
         "", true},
    };
    const char* path = "translator-hostile.xml";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.text);
        const CLogCapture log;
        CTranslator translator(path, 4321);
        EXPECT_TRUE(log.Contains(c.log)) << log.Text().substr(0, 2000);
        EXPECT_EQ(c.german, translator.SetLanguage("de"));
        std::string translation;
        translator.FindTranslation("Error!", translation);
        EXPECT_EQ("Error!", translation);
    }
    std::remove(path);
}

// A table that is refused leaves the table loaded before, its language and its text block in use.
TEST(Translator, RefusedTablesLeaveTheLoadedOneInUse)
{
    const struct
    {
        const char* what;
        std::string text;
        const char* log;
    } cases[] = {
        {"10,000 nested elements", std::string(kTableStart) + "</Languages>" + Repeat("<a>", 10000) +
                                       Repeat("</a>", 10000) + "</Root>",
         "Can't load the language table 'translator-refused.xml': elements are nested more than 64 deep"},
        {"50,000 attributes", ManyAttributes(50000),
         "Can't load the language table 'translator-refused.xml': an element has more than 256 attributes"},
        {"an empty file", "", "Can't load the language table 'translator-refused.xml': "},
        {"cut in a tag", "<Root><Languages><Language Tag=\"en\"", "Can't load the language table 'translator-refused.xml': "},
        {"no languages", "<Root><TextBlock Tag=\"x\"/></Root>",
         "Can't load the language table 'translator-refused.xml': it holds no \"Root\" with \"Languages\""},
    };
    const char* path = "translator-refused.xml";
    // A good table and the "de" language are loaded first; each bad file is then loaded into the
    // same translator.
    CTranslator translator("", kTableResource);
    ASSERT_TRUE(translator.SetLanguage("de"));
    ASSERT_TRUE(translator.SetTextBlock("Screensaver"));
    const std::wstring exit = translator.TranslateVarW("Exit");
    ASSERT_NE(L"translate me!", exit);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.text);
        const CLogCapture log;
        bool loaded = true;
        // Each refusal must also finish within kHostileInputSeconds.
        EXPECT_LT(SecondsTaken([&] { loaded = translator.Load(path, 4321); }), kHostileInputSeconds);
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(log.Contains(c.log)) << log.Text().substr(0, 2000);
        // The earlier language, variable text and block must answer exactly as before the refused
        // load.
        EXPECT_EQ("de", translator.GetLanguageTag());
        EXPECT_EQ(exit, translator.TranslateVarW("Exit"));
        std::string translation;
        EXPECT_TRUE(translator.FindTranslation("Wallpaper has been stopped.", translation));
        EXPECT_EQ("Wallpaper wurde angehalten.", translation);
    }
    std::remove(path);
}

// Every entry of the delivered table holds its four languages in order, English equal to its tag,
// and translations that keep the printf placeholders of the English text.
TEST(LanguageTable, EveryEntryIsComplete)
{
    // A null module means the executable's own resources.
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(kTableResource), RT_RCDATA);
    ASSERT_NE(nullptr, resource);
    const std::string bytes(static_cast<const char*>(LockResource(LoadResource(nullptr, resource))),
                            SizeofResource(nullptr, resource));
    TiXmlDocument document;
    document.Parse(bytes.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();

    const auto placeholders = [](const std::string& text) {
        std::string found;
        // Collects each '%' with the character after it and skips both, so "%%" is one pair;
        // "Sounds volume: %.01i%%" yields "%.%%".
        for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 2))
            found += text.substr(at, 2);
        return found;
    };
    // The order each Var's Strings must follow.
    const char* const languages[] = {"ru", "en", "de", "fr"};
    size_t blocks = 0;
    for (const TiXmlElement* block = document.FirstChildElement("Root")->FirstChildElement("TextBlock"); block;
         block = block->NextSiblingElement("TextBlock"), ++blocks)
    {
        for (const TiXmlElement* var = block->FirstChildElement("Var"); var; var = var->NextSiblingElement("Var"))
        {
            const std::string tag = var->Attribute("Tag");
            SCOPED_TRACE(tag);
            const TiXmlElement* string = var->FirstChildElement("String");
            for (const char* language : languages)
            {
                // Each Var needs one String per language, in this order, and none after the fourth
                // (checked below).
                ASSERT_NE(nullptr, string);
                EXPECT_STREQ(language, string->Attribute("Lang"));
                const std::string text = string->Attribute("Text");
                EXPECT_FALSE(text.empty());
                EXPECT_EQ(placeholders(tag), placeholders(text)) << language;
                if (std::string(language) == "en")
                {
                    // English equals its tag, which is why an "en" lookup returns its input.
                    EXPECT_EQ(tag, text);
                }
                string = string->NextSiblingElement("String");
            }
            EXPECT_EQ(nullptr, string);
        }
    }
    // The delivered table must hold exactly two TextBlocks.
    EXPECT_EQ(2u, blocks);
}
