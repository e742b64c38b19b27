#include "Engine/Utils/Translator.h"

#include "Engine/Utils/Log.h"

#include <tinyxml.h>

#include <cstdio>

namespace
{
const char kUntranslated[] = "translate me!";

std::wstring MultiByteToWide(const std::string& text, unsigned codepage)
{
    if (text.empty())
        return std::wstring();
    const int size = MultiByteToWideChar(codepage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0)
        return std::wstring();
    std::wstring wide(size, L'\0');
    MultiByteToWideChar(codepage, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
    return wide;
}

std::string WideToMultiByte(const std::wstring& wide, unsigned codepage)
{
    if (wide.empty())
        return std::string();
    const int size = WideCharToMultiByte(codepage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string text(size, '\0');
    WideCharToMultiByte(codepage, 0, wide.data(), static_cast<int>(wide.size()), &text[0], size, nullptr, nullptr);
    return text;
}

bool AttributeEquals(const TiXmlElement& element, const char* name, const std::string& expected)
{
    const char* value = element.Attribute(name);
    return value && expected == value;
}

int FindByTag(const std::vector<const TiXmlElement*>& elements, const std::string& tag)
{
    for (size_t i = 0; i < elements.size(); ++i)
    {
        if (AttributeEquals(*elements[i], "Tag", tag))
            return static_cast<int>(i);
    }
    return -1;
}

bool ParseResource(TiXmlDocument& document, int resourceId)
{
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(resourceId), RT_RCDATA);
    if (!resource)
        return false;
    const DWORD size = SizeofResource(module, resource);
    HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0)
        return false;
    const std::string text(static_cast<const char*>(bytes), size);
    try
    {
        document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    }
    catch (...)
    {
        return false;
    }
    return !document.Error();
}
}  // namespace

CTranslator::CTranslator(const std::string& path, int resourceId)
{
    Load(path, resourceId);
    SetLanguage("en");
}

CTranslator::~CTranslator() = default;

bool CTranslator::Load(const std::string& path, int resourceId)
{
    auto document = std::make_unique<TiXmlDocument>();
    m_iCurrentLanguage = -1;
    m_iCurrentTextBlock = -1;
    const bool fromFile = !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
                          document->LoadFile(path.c_str(), TIXML_DEFAULT_ENCODING);
    if (!fromFile)
    {
        document = std::make_unique<TiXmlDocument>();
        if (!ParseResource(*document, resourceId))
            return false;
    }
    const TiXmlElement* root = document->FirstChildElement("Root");
    const TiXmlElement* languages = root ? root->FirstChildElement("Languages") : nullptr;
    if (!languages || !languages->FirstChildElement("Language"))
        return false;

    m_iCurrentLanguage = static_cast<int>(m_Languages.size());
    m_iCurrentTextBlock = static_cast<int>(m_TextBlocks.size());
    for (const TiXmlElement* language = languages->FirstChildElement("Language"); language;
         language = language->NextSiblingElement("Language"))
        m_Languages.push_back(language);
    for (const TiXmlElement* block = root->FirstChildElement("TextBlock"); block;
         block = block->NextSiblingElement("TextBlock"))
        m_TextBlocks.push_back(block);
    if (m_iCurrentTextBlock == static_cast<int>(m_TextBlocks.size()))
        m_iCurrentTextBlock = -1;
    m_Documents.push_back(std::move(document));
    return true;
}

bool CTranslator::SetLanguage(const std::string& tag)
{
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
    return WideToMultiByte(TranslateVarW(tag), GetCodepage());
}

bool CTranslator::FindTranslation(const std::string& text, std::string& translation) const
{
    translation = text;
    const TiXmlElement* block = CurrentTextBlock();
    const TiXmlElement* language = CurrentLanguage();
    if (!block || !language)
        return false;
    const char* languageTag = language->Attribute("Tag");
    const std::string key = AnsiToUtf8(text);
    try
    {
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
        return false;
    }
    LogPrint(GlobalLog, "Can't translate string \"%s\"\n", text.c_str());
    return false;
}

void CTranslator::TranslateWindow(HWND window) const
{
    const auto translateOne = [this](HWND target) {
        char text[1024];
        const int length = GetWindowTextA(target, text, sizeof(text));
        std::string translation;
        if (FindTranslation(std::string(text, length > 0 ? length : 0), translation))
            SetWindowTextA(target, translation.c_str());
    };
    translateOne(window);
    for (HWND child = GetTopWindow(window); child; child = GetWindow(child, GW_HWNDNEXT))
        translateOne(child);
}

std::string Translate(const std::string& text)
{
    std::string translation;
    GlobalTranslator.FindTranslation(text, translation);
    return translation;
}

std::string AnsiToUtf8(const std::string& text)
{
    return WideToMultiByte(MultiByteToWide(text, CP_ACP), CP_UTF8);
}

std::string Utf8ToCodepage(const std::string& text, unsigned codepage)
{
    return WideToMultiByte(MultiByteToWide(text, CP_UTF8), codepage);
}
