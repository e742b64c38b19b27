// The tuning control's inner helpers: the control-file line parser, the path walker, the panel
// filter and the small text functions they share. Only the tuning control's sources include this.
#pragma once

#include "Engine/Tuning/TuningControl.h"

#include <memory>
#include <regex>
#include <string>
#include <vector>

struct ControlLineGrammar;

// Child path of a node: the name alone under the root, else parent + "." + name.
std::string JoinTuningPath(const std::string& parent, const std::string& name);
// Splits at every "."; empty components stay. An empty path gives no components.
std::vector<std::string> SplitTuningPath(const std::string& path);
std::string UpperCase(std::string text);
// True when the dotted path is one that a control file's line can name: components of letters, digits
// and "_", at most CStructLoader::kMaxPathDepth of them.
bool IsControlFilePath(const std::string& path);
// Reads one number at the start of the text (leading whitespace skipped). True when a number was
// recognised; whole tells whether nothing but whitespace followed it.
bool ParseNumberPrefix(const std::string& text, float& number, bool& whole);
// The shortest text that the control-file reader turns back into exactly this value ("inf" and
// "-inf" for the infinities).
std::string FormatTuningNumber(float value);
// Cuts text into lines at "\r\n", "\n" or a lone "\r"; the line ends are dropped and a UTF-8
// byte-order mark at the start is skipped.
std::vector<std::string> SplitControlText(const std::string& text);

// Parses every line in order. A line that fails is logged (as report says) under the name source,
// changes nothing in the tree and is skipped. True when every line parsed.
bool ParseControlLines(TuningControl::CStructLoader& loader, const std::vector<std::string>& lines, int mode,
                       const std::string& source, ControlLineReport report);

struct TuningControl::CPathAlias
{
    std::regex m_Pattern;
    std::string m_strReplacement;
};

class TuningControl::CStructLoader
{
public:
    // Deeper paths are refused: the tree's walks are recursive, and real paths have a handful of parts.
    static constexpr size_t kMaxPathDepth = 64;

    explicit CStructLoader(CBranch* pRoot);
    ~CStructLoader();

    // Names the file and the 1-based line that the next ParseLine reads, for its log lines.
    void SetPosition(const std::string& source, unsigned line);
    // Parses one line of the control file into the tree; see the grammar in the source.
    bool ParseLine(const std::string& line, int mode);
    // 1-based column where the last failing line stopped matching.
    unsigned GetFailColumn() const { return m_uFailColumn; }
    // "<source> : <message> [Line: <line>; Column: <column>]" for the line being read.
    void LogLineMessage(const char* message, unsigned column) const;

    CBranch* m_pRoot;
    int m_iMode = 2;
    CParamInfo m_Info;
    std::vector<float> m_Values;
    std::vector<std::string> m_PathComponents;
    std::string m_strEnumName;
    std::vector<std::string> m_CursorComponents;
    unsigned m_uFailColumn = 0;
    std::string m_strSource = "Get";
    unsigned m_uLine = 1;
    // Set when the line's path is deeper than kMaxPathDepth; the line then fails.
    bool m_bPathTooDeep = false;
    // Set when text follows what a parameter line recognised; the line then fails and adds nothing,
    // since an optional group cut part-way has already left its numbers in the description.
    bool m_bTrailingText = false;
    std::unique_ptr<ControlLineGrammar> m_pGrammar;

    void ResetLine();
    bool AcceptPathDepth();
    void ClampToRange();
    void AddValue(float value);
    void SetStep(float step);
    void SetTypeWord(const std::string& word);
    void ReportTrailingText(unsigned column);
    void AddParsedParameter();
    void OpenParsedPath();
};

class TuningControl::CPathWalker
{
public:
    explicit CPathWalker(CBranch* pRoot) : m_pRoot(pRoot) {}

    // The leaf at the path, created with one value 0.0 when missing. Neither un-hides nor marks used.
    CLeaf* GetLeaf(const std::string& path, bool vector);

    CBranch* m_pRoot;
    std::vector<std::string> m_Components;
};

class TuningControl::CVisibleFilter
{
public:
    explicit CVisibleFilter(CBranch* pRoot) : m_pRoot(pRoot) {}

    bool Apply();
    void AddChar(char c);
    void RemoveLastChar();
    void Clear();
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_strText; }

    CBranch* m_pRoot;
    std::vector<std::string> m_Components;
    std::string m_strText;
};
