// An effect text that may hold Lua code between "<lua>" and "</lua>", anywhere in it: between
// elements, inside a line of shader code. Parse cuts the text into literal pieces and blocks; Update
// runs every block in a fresh Lua state of the environment, with a material's variable values, and
// joins the literal pieces and what each block printed into the expanded text. Copies share the
// environment.
//
//   CLuaMetaText text;
//   text.SetEnvironment(&environment);
//   text.SetText(source.data(), static_cast<int>(source.size()));
//   text.Parse();
//   const std::set<std::string>& missing = text.Update(&values);
//   Load(text.GetResult());
#pragma once

#include "Engine/Effects/MetaTextState.h"

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CLuaEnvironment;

class CLuaMetaText
{
public:
    struct TBlock
    {
        // The text between the tags.
        std::string strCode;
        // What the code printed in the last Update.
        std::string strOutput;
    };

    // A piece of the text in text order: a literal piece or a block, by index.
    struct TPiece
    {
        bool bIsBlock;
        int32_t iIndex;
    };

    CLuaMetaText() = default;

    // Copies the text (length 0: empty) and clears the updated mark; call Parse next.
    void SetText(const char* text, int length);
    // Splits the text at each open tag and the next close tag after it, left to right. An open tag
    // without a close tag after it stays in a literal piece.
    void Parse();
    bool HasBlocks() const { return !m_Blocks.empty(); }

    // Runs every block with the values (the map must be given; it may be empty) and builds the
    // result; a failing block is logged with its code, keeps what it printed before failing, and
    // the next block still runs. Returns the names the Lua code read that the values lack (each read
    // as 0). A text without blocks leaves the environment alone.
    const std::set<std::string>& Update(const MetaVariableMap* variables);

    bool IsUpdated() const { return m_bUpdated; }
    const std::string& GetText() const { return m_strText; }
    const std::string& GetResult() const { return m_strResult; }
    const std::vector<TBlock>& GetBlocks() const { return m_Blocks; }
    // Not owned.
    void SetEnvironment(CLuaEnvironment* environment) { m_pEnvironment = environment; }
    CLuaEnvironment* GetEnvironment() const { return m_pEnvironment; }
    // Empties the result and clears the updated mark.
    void ClearResult();
    // Replaces the open and close tags and clears the updated mark.
    void SetTags(const std::pair<std::string, std::string>& tags);

private:
    void AddLiteral(std::string literal);
    void RunBlocks();
    void BuildResult();

    bool m_bUpdated = false;
    CLuaEnvironment* m_pEnvironment = nullptr;
    std::string m_strOpenTag = "<lua>";
    std::string m_strCloseTag = "</lua>";
    std::string m_strText;
    std::string m_strResult;
    std::vector<std::string> m_Literals;
    std::vector<TBlock> m_Blocks;
    std::list<TPiece> m_Order;
};
