/*
 * Loads an XML language table and answers text lookups against a current language and a current
 * text block, both chosen by tag. The table comes from a file when one is given and loads;
 * otherwise it comes from an RCDATA resource of the executable. Load checks size and shape before
 * parsing and keeps each parsed document alive in m_Documents. It appends the accepted Language
 * and TextBlock elements to lists that the current indices point into. A lookup finds a Var whose
 * Tag equals the text, takes that language's String Text (UTF-8) and converts it to the language's
 * code page; a miss gives back the input, or "translate me!" for variables.
 */
#include "Engine/Utils/Translator.h"

#include "Engine/Utils/Log.h"
#include "Engine/Utils/SystemHelpers.h"
#include "Engine/Utils/XmlShape.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

namespace
{
// Returned by TranslateVarW, and through it TranslateVar, when there is no block or language tag,
// or when no Var with the tag has a string for the language.
const char kUntranslated[] = "translate me!";
// Checked before the document is parsed, far above what the table needs (25 KB, elements four deep
// with three attributes each); nesting and attributes are limited by CheckXmlShape.
constexpr uint64_t kMaxTableBytes = 16 * 1024 * 1024;

// The tests match these lines literally; source is the quoted path or "resource N".
void LogTableRefused(const std::string& source, const char* reason)
{
    LogPrint(GlobalLog, "Can't load the language table %s: %s\n", source.c_str(), reason);
}

// Null when the document's size and shape stay within the limits, else the reason.
const char* CheckTableShape(const std::string& text)
{
    // Checked before the shape check, so an oversized text is refused without being scanned.
    if (text.size() > kMaxTableBytes)
        return "the document is larger than 16 MiB";
    return CheckXmlShape(text);
}

// True when the text is a code page number that converts text on this system.
bool IsUsableCodepage(const char* text)
{
    // Rejects null, empty, longer than five characters, or any non-digit, so "-1" and "none" fail
    // here and atoi never sees a sign or an overflow; "99999" gets past this step and is left to
    // IsValidCodePage.
    if (!text || !*text || strlen(text) > 5 || strspn(text, "0123456789") != strlen(text))
        return false;
    const unsigned codepage = unsigned(atoi(text));
    if (!IsValidCodePage(codepage))
        return false;
    char converted[4] = {};
    // A valid code page must still turn L"A" into the single byte 'A'; one that yields no byte,
    // several bytes or another byte is refused.
    return WideCharToMultiByte(codepage, 0, L"A", 1, converted, sizeof(converted), nullptr, nullptr) == 1 &&
           converted[0] == 'A';
}

bool AttributeEquals(const TiXmlElement& element, const char* name, const std::string& expected)
{
    const char* value = element.Attribute(name);
    // A missing attribute never matches, not even an empty expected string.
    return value && expected == value;
}

// Returns the index of the first element whose Tag equals tag exactly, case included, or -1. With
// duplicate tags, the earliest wins.
int FindByTag(const std::vector<const TiXmlElement*>& elements, const std::string& tag)
{
    for (size_t i = 0; i < elements.size(); ++i)
    {
        if (AttributeEquals(*elements[i], "Tag", tag))
            return static_cast<int>(i);
    }
    return -1;
}

bool ReadTableResource(int resourceId, std::string& text)
{
    // The null handle is the executable itself, so the table must be a resource of the program's
    // own module.
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(resourceId), RT_RCDATA);
    if (!resource)
        return false;
    const DWORD size = SizeofResource(module, resource);
    HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    // A zero-size resource is treated like a missing one.
    if (!bytes || size == 0)
        return false;
    text.assign(static_cast<const char*>(bytes), size);
    return true;
}

bool ReadTableFile(const std::string& path, std::string& text)
{
    std::vector<char> bytes;
    // kMaxTableBytes is passed as the read limit; any failure ends the file attempt, and Load then
    // falls back to the resource.
    if (!ReadDiskFile(path, kMaxTableBytes, "Language table", bytes))
        return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// Parses the table's text into the document when its shape is within the limits; logs why not.
bool ParseTable(TiXmlDocument& document, const std::string& text, const std::string& source)
{
    // The shape is checked first, so a document beyond the limits never reaches Parse.
    if (const char* reason = CheckTableShape(text))
    {
        LogTableRefused(source, reason);
        return false;
    }
    // Any exception from Parse becomes a logged refusal instead of leaving Load.
    try
    {
        document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    }
    catch (...)
    {
        LogTableRefused(source, "the parser failed");
        return false;
    }
    if (document.Error())
    {
        // The parser's description and position become the logged reason.
        LogTableRefused(source, FormatTemp("%s (row %i, column %i)", document.ErrorDesc(), document.ErrorRow(),
                                           document.ErrorCol()));
        return false;
    }
    return true;
}
}  // namespace

// If the table has no "en", SetLanguage fails and the language Load selected stays (the test sees
// "xx").
CTranslator::CTranslator(const std::string& path, int resourceId)
{
    Load(path, resourceId);
    SetLanguage("en");
}

CTranslator::~CTranslator() = default;

// Returns false after logging when neither source yields a table with Root, Languages and a
// Language; members change only after that check. On success it appends the new elements and keeps
// the document. The current language and block then point at the first ones added, or -1 when none
// were added.
bool CTranslator::Load(const std::string& path, int resourceId)
{
    // The current language and text block change only once the table has loaded: a refused table
    // leaves the translator answering as before.
    auto document = std::make_unique<TiXmlDocument>();
    std::string text;
    // This label goes into every log line: the quoted path for a file, "resource N" for the
    // resource.
    std::string source = "'" + path + "'";
    // A file that exists but does not load is logged, and the resource serves in its place.
    const bool fromFile = !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
                          ReadTableFile(path, text) && ParseTable(*document, text, source);
    if (!fromFile)
    {
        // A fresh document, because a failed parse may have left content or an error state in the
        // first one.
        document = std::make_unique<TiXmlDocument>();
        source = "resource " + std::to_string(resourceId);
        if (!ReadTableResource(resourceId, text))
        {
            LogTableRefused(source, "the resource is missing or empty");
            return false;
        }
        if (!ParseTable(*document, text, source))
            return false;
    }
    const TiXmlElement* root = document->FirstChildElement("Root");
    const TiXmlElement* languages = root ? root->FirstChildElement("Languages") : nullptr;
    // Checked before any member changes, so a table without languages leaves the earlier table,
    // language and block in use.
    if (!languages || !languages->FirstChildElement("Language"))
    {
        LogTableRefused(source, "it holds no \"Root\" with \"Languages\" and a \"Language\"");
        return false;
    }

    // The indices point at the first slot the new entries will take. Example: with 4 languages
    // already loaded, the index becomes 4; if none of the new languages is accepted, the size
    // stays 4 and the check below sets it to -1.
    m_iCurrentLanguage = static_cast<int>(m_Languages.size());
    m_iCurrentTextBlock = static_cast<int>(m_TextBlocks.size());
    for (const TiXmlElement* language = languages->FirstChildElement("Language"); language;
         language = language->NextSiblingElement("Language"))
    {
        // Without a usable code page every translation would come back empty: English stays instead.
        const char* codepage = language->Attribute("Codepage");
        if (IsUsableCodepage(codepage))
        {
            m_Languages.push_back(language);
            continue;
        }
        const char* tag = language->Attribute("Tag");
        LogPrint(GlobalLog, "Language \"%s\" of the language table %s refused: \"%s\" is not a code page of this "
                 "system\n", tag ? tag : "", source.c_str(), codepage ? codepage : "");
    }
    if (m_iCurrentLanguage == static_cast<int>(m_Languages.size()))
        m_iCurrentLanguage = -1;
    // root is non-null here, because languages was found under it.
    for (const TiXmlElement* block = root->FirstChildElement("TextBlock"); block;
         block = block->NextSiblingElement("TextBlock"))
        m_TextBlocks.push_back(block);
    if (m_iCurrentTextBlock == static_cast<int>(m_TextBlocks.size()))
        m_iCurrentTextBlock = -1;
    // The document moves in only after its element pointers were stored; the unique_ptr keeps the
    // object at the same address, so those pointers stay valid.
    m_Documents.push_back(std::move(document));
    return true;
}

bool CTranslator::SetLanguage(const std::string& tag)
{
    // Searches every loaded table, so after several loads a tag from an earlier table is found
    // first.
    const int found = FindByTag(m_Languages, tag);
    if (found < 0)
        return false;
    m_iCurrentLanguage = found;
    return true;
}

bool CTranslator::SetTextBlock(const std::string& tag)
{
    const int found = FindByTag(m_TextBlocks, tag);
    if (found < 0)
        return false;
    m_iCurrentTextBlock = found;
    return true;
}

const TiXmlElement* CTranslator::CurrentLanguage() const
{
    // -1 means none; any other value was set within m_Languages, which never shrinks.
    return m_iCurrentLanguage < 0 ? nullptr : m_Languages[m_iCurrentLanguage];
}

const TiXmlElement* CTranslator::CurrentTextBlock() const
{
    return m_iCurrentTextBlock < 0 ? nullptr : m_TextBlocks[m_iCurrentTextBlock];
}

std::string CTranslator::GetLanguageTag() const
{
    const TiXmlElement* language = CurrentLanguage();
    const char* tag = language ? language->Attribute("Tag") : nullptr;
    return tag ? tag : "";
}

std::string CTranslator::GetLanguageName() const
{
    const TiXmlElement* language = CurrentLanguage();
    const char* name = language ? language->Attribute("Name") : nullptr;
    return name ? name : "";
}

unsigned CTranslator::GetCodepage() const
{
    const TiXmlElement* language = CurrentLanguage();
    const char* codepage = language ? language->Attribute("Codepage") : nullptr;
    unsigned number = 0;
    // A missing or non-numeric attribute gives 0, which callers pass on as the code page.
    if (!codepage || sscanf(codepage, "%u", &number) != 1)
        return 0;
    return number;
}

// The "Text" of the var's "String" for the language; the last one counts when there are several.
const char* CTranslator::FindString(const TiXmlElement& var, const char* language) const
{
    const char* text = nullptr;
    for (const TiXmlElement* string = var.FirstChildElement("String"); string;
         string = string->NextSiblingElement("String"))
    {
        // A String for the language without a Text attribute is skipped and does not clear an
        // earlier match.
        if (AttributeEquals(*string, "Lang", language) && string->Attribute("Text"))
            text = string->Attribute("Text");
    }
    return text;
}

std::wstring CTranslator::TranslateVarW(const std::string& tag) const
{
    const TiXmlElement* block = CurrentTextBlock();
    const TiXmlElement* language = CurrentLanguage();
    const char* languageTag = language ? language->Attribute("Tag") : nullptr;
    if (!block || !languageTag)
        return MultiByteToWide(kUntranslated, CP_UTF8);
    // If a Var with the tag lacks the language's string, the search goes on to later Vars with the
    // same tag.
    for (const TiXmlElement* var = block->FirstChildElement("Var"); var; var = var->NextSiblingElement("Var"))
    {
        if (!AttributeEquals(*var, "Tag", tag))
            continue;
        if (const char* text = FindString(*var, languageTag))
            return MultiByteToWide(text, CP_UTF8);
    }
    return MultiByteToWide(kUntranslated, CP_UTF8);
}

std::string CTranslator::TranslateVar(const std::string& tag) const
{
    // UTF-8 → UTF-16 → the language's code page; with no language, GetCodepage gives 0, which
    // Windows treats as CP_ACP.
    return WideToMultiByte(TranslateVarW(tag), GetCodepage());
}

bool CTranslator::FindTranslation(const std::string& text, std::string& translation) const
{
    // The input is copied first, so every failure path leaves the untranslated text in
    // translation.
    translation = text;
    const TiXmlElement* block = CurrentTextBlock();
    const TiXmlElement* language = CurrentLanguage();
    if (!block || !language)
        return false;
    const char* languageTag = language->Attribute("Tag");
    // Var tags are UTF-8 in the document, while the caller's text is in the ANSI code page, so the
    // key is converted before comparing.
    const std::string key = AnsiToUtf8(text);
    try
    {
        // With no Tag on the language the loop never runs, and the miss is logged below.
        for (const TiXmlElement* var = block->FirstChildElement("Var"); var && languageTag;
             var = var->NextSiblingElement("Var"))
        {
            if (!AttributeEquals(*var, "Tag", key))
                continue;
            // A var without this language's string is passed over, as if it were missing.
            if (const char* found = FindString(*var, languageTag))
            {
                translation = Utf8ToCodepage(found, GetCodepage());
                return true;
            }
        }
    }
    catch (...)
    {
        // A conversion or lookup exception returns false without a log line; translation still
        // holds the input.
        return false;
    }
    // Reached only when a block and a language exist; the early return above does not log, which
    // the unreadable-table test counts on.
    LogPrint(GlobalLog, "Can't translate string \"%s\"\n", text.c_str());
    return false;
}

void CTranslator::TranslateWindow(HWND window) const
{
    const auto translateOne = [this](HWND target) {
        char text[1024];
        // At most 1023 characters are read, so a longer title is looked up in its truncated form.
        const int length = GetWindowTextA(target, text, sizeof(text));
        std::string translation;
        if (FindTranslation(std::string(text, length > 0 ? length : 0), translation))
            SetWindowTextA(target, translation.c_str());
    };
    translateOne(window);
    // GetTopWindow and GW_HWNDNEXT walk only the direct children; grandchildren are never visited.
    for (HWND child = GetTopWindow(window); child; child = GetWindow(child, GW_HWNDNEXT))
        translateOne(child);
}

std::string Translate(const std::string& text)
{
    std::string translation;
    // The result is ignored: on a miss, the original text comes back.
    GlobalTranslator.FindTranslation(text, translation);
    return translation;
}

std::string AnsiToUtf8(const std::string& text)
{
    // ANSI code page → UTF-16 → UTF-8.
    return WideToMultiByte(MultiByteToWide(text, CP_ACP), CP_UTF8);
}

std::string Utf8ToCodepage(const std::string& text, unsigned codepage)
{
    return WideToMultiByte(MultiByteToWide(text, CP_UTF8), codepage);
}
