// Run-time translation of user-visible texts. The English text is the key: it is looked up in the
// current text block of the "Languages.xml" table and comes back in the current language, encoded
// in that language's code page for the ANSI window functions. Each program carries the table as a
// resource and defines GlobalTranslator with its own resource number.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

class CTranslator
{
public:
    // Loads the table from the file at path when one exists, else from the program's RT_RCDATA
    // resource of that number, and selects "en".
    CTranslator(const std::string& path, int resourceId);
    ~CTranslator();
    CTranslator(const CTranslator&) = delete;
    CTranslator& operator=(const CTranslator&) = delete;

    bool Load(const std::string& path, int resourceId);

    // Tags match exactly, case included; on a miss the current choice stays.
    bool SetLanguage(const std::string& tag);
    bool SetTextBlock(const std::string& tag);

    // Empty (0) when no language is current.
    std::string GetLanguageTag() const;
    std::string GetLanguageName() const;
    unsigned GetCodepage() const;

    // The current language's text of the variable with that tag, or "translate me!".
    std::wstring TranslateVarW(const std::string& tag) const;
    std::string TranslateVar(const std::string& tag) const;

    // The translation of an English (ANSI) text in the current block; a miss is logged and leaves
    // the text itself in translation.
    bool FindTranslation(const std::string& text, std::string& translation) const;
    // Translates the window's text and the texts of its direct children.
    void TranslateWindow(HWND window) const;

private:
    const TiXmlElement* CurrentLanguage() const;
    const TiXmlElement* CurrentTextBlock() const;
    const char* FindString(const TiXmlElement& var, const char* language) const;

    std::vector<std::unique_ptr<TiXmlDocument>> m_Documents;
    std::vector<const TiXmlElement*> m_Languages;
    std::vector<const TiXmlElement*> m_TextBlocks;
    int m_iCurrentLanguage = -1;
    int m_iCurrentTextBlock = -1;
};

// Defined by each program, built with an empty path so that its resource is always used.
extern CTranslator GlobalTranslator;

// The text's translation by GlobalTranslator, or the text itself.
std::string Translate(const std::string& text);

std::string AnsiToUtf8(const std::string& text);
std::string Utf8ToCodepage(const std::string& text, unsigned codepage);
