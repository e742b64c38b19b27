// The control file's line grammar. Each line is one of four forms, tried in order:
//   parameter  [#] path[[]] value{; value} [step] [<[min], [max]>] [(type or precision)] {{name = value}}
//   expansion  %path[[]]
//   cursor     (path)
//   comment    \, / or ; and the rest of the line
// Actions run the moment their token is recognised, so an optional group that fails part-way keeps
// what it recognised before failing.
#include "Engine/Utils/Log.h"
#include "Utils/TuningInternal.h"

#include <boost/spirit/include/classic_assign_actor.hpp>
#include <boost/spirit/include/classic_chset.hpp>
#include <boost/spirit/include/classic_core.hpp>
#include <boost/spirit/include/classic_position_iterator.hpp>

#include <cctype>
#include <cmath>

namespace classic = boost::spirit::classic;

namespace
{
using PositionIterator = classic::position_iterator<std::string::const_iterator>;
using Loader = TuningControl::CStructLoader;

// File name the position iterators carry; ReportTrailingText also prints it as the source of its
// message.
const char kPositionFile[] = "Get";
// A tab moves the column to the next stop of 4, counted from column 1, so a tab at column 1 puts
// the next character at column 5 and reported columns match an editor with that tab width.
constexpr int kTabStop = 4;

// 1-based column of a position iterator, after tabs are expanded.
template <class Iterator>
unsigned ColumnOf(const Iterator& it)
{
    return unsigned(it.get_position().column);
}

struct ControlLineGrammar : classic::grammar<ControlLineGrammar>
{
    explicit ControlLineGrammar(Loader& loader) : m_Loader(loader) {}

    // Every action writes into this loader, so the fields ParseLine reads afterwards hold the
    // result of the parse; the loader must outlive the grammar.
    Loader& m_Loader;
    // Column just past the furthest part of a parameter line that was recognised.
    mutable unsigned m_uFurthestColumn = 0;

    template <class ScannerT>
    struct definition
    {
        // The lambdas below capture raw pointers to the loader and to the grammar, both of which
        // live for the whole ParseLine call that uses this definition.
        explicit definition(const ControlLineGrammar& self)
        {
            using namespace classic;
            Loader* const l = &self.m_Loader;
            const ControlLineGrammar* grammar = &self;

            // Turns an action on a string into one on the matched iterator range, copying the
            // matched text.
            auto onText = [](auto action) {
                return [action](PositionIterator first, PositionIterator last) { action(std::string(first, last)); };
            };
            // Only the path and the values carry this action, so on a failed line the furthest
            // column is just past whichever of the two matched last; std::max stops it moving back
            // when a later alternative matches less.
            auto mark = [grammar](PositionIterator, PositionIterator last) {
                grammar->m_uFurthestColumn = std::max(grammar->m_uFurthestColumn, ColumnOf(last));
            };
            // In mode 1 a '#' is accepted but changes nothing; in every other mode it hides the
            // parameter, and AddParsedParameter drops hidden ones in mode 0.
            auto onHash = [l](char) {
                if (l->m_iMode != 1)
                    l->m_Info.m_bHidden = true;
            };
            auto onComponent = onText([l](const std::string& text) { l->m_PathComponents.push_back(text); });
            auto onVector = [l](PositionIterator, PositionIterator) { l->m_Info.m_bVector = true; };
            // Goes through AddValue, which allows one value per non-vector parameter; the double
            // from real_p is narrowed to float.
            auto onValue = [l](double number) { l->AddValue(float(number)); };
            // The word "inf" as the first value stores 0.0f directly, without the check AddValue
            // makes.
            auto onInf = [l](PositionIterator, PositionIterator) { l->m_Values.push_back(0.0f); };
            // Only the step's power of ten is kept, see SetStep.
            auto onStep = [l](double number) { l->SetStep(float(number)); };
            auto onMin = [l](double number) {
                l->m_Info.m_fMin = float(number);
                l->m_Info.m_bHasMin = true;
            };
            auto onMax = [l](double number) {
                l->m_Info.m_fMax = float(number);
                l->m_Info.m_bHasMax = true;
            };
            auto onTypeWord = onText([l](const std::string& word) { l->SetTypeWord(word); });
            auto onPrecision = [l](int precision) { l->m_Info.m_iPrecision = precision; };
            // The name waits here until the entry's number arrives, and onEnumValue pairs the two.
            auto onEnumName = onText([l](const std::string& word) { l->m_strEnumName = word; });
            auto onEnumValue = [l](double number) {
                l->m_Info.m_Enumeration.emplace_back(l->m_strEnumName, float(number));
            };
            // The line still succeeds; only a log entry with the column of the first unrecognised
            // character records the leftover text.
            auto onTrailingText = [l](PositionIterator first, PositionIterator) {
                l->ReportTrailingText(ColumnOf(first));
            };
            // Fires only once the whole parameter line matched, so a failed line never reaches the
            // tree; AddParsedParameter also resets the per-line state.
            auto onParameterLine = [l](PositionIterator, PositionIterator) { l->AddParsedParameter(); };
            // The expansion starts from an empty, non-vector path, so only the components after
            // '%' and its own "[]" count.
            auto onPercent = [l](char) {
                l->m_PathComponents.clear();
                l->m_Info.m_bVector = false;
            };
            auto onExpansionLine = [l](PositionIterator, PositionIterator) { l->OpenParsedPath(); };
            // Copied, not applied: the last cursor line read wins, and FinishLoading applies it
            // once loading ends.
            auto onCursorLine = [l](PositionIterator, PositionIterator) {
                l->m_CursorComponents = l->m_PathComponents;
            };

            const chset<> componentChars("a-zA-Z0-9_");
            // Words cannot start with a digit, so in typeTag "(int)" is a type word while "(2)"
            // fails word and falls through to int_p as a precision.
            const chset<> wordFirst("a-zA-Z_");

            // lexeme_d stops the skipper inside a component, so "Wa ter" is two tokens; between
            // components and dots spaces are skipped, so "Water . Height" is the same path as
            // "Water.Height".
            component = lexeme_d[+componentChars][onComponent];
            word = lexeme_d[wordFirst >> *componentChars];
            path = component >> *('.' >> component);
            pathWithVector = path >> !str_p("[]")[onVector];
            // Values are joined by ';', so in "80 10" the 80 is the value and the 10 after the
            // space is the step. Only the first value may be "inf".
            values = (real_p[onValue] | str_p("inf")[onInf]) >> *(';' >> real_p[onValue]);
            // Either bound may be left out: "<, 5>" sets only the max, "<0, >" only the min.
            range = ch_p('<') >> !real_p[onMin] >> ',' >> !real_p[onMax] >> '>';
            typeTag = ch_p('(') >> (word[onTypeWord] | int_p[onPrecision]) >> ')';
            // One "{name = number}" entry; any number of them may follow each other.
            enumEntry = ch_p('{') >> word[onEnumName] >> '=' >> real_p[onEnumValue] >> '}';
            // eps_p matches without consuming anything, so lineEnd never fails and leftover text
            // is reported instead of rejecting the line.
            lineEnd = end_p | eol_p | eps_p[onTrailingText];
            // Path and values are the only required parts; everything after them is optional and
            // lineEnd cannot fail, so a parameter line fails only at its path or at its values.
            parameterLine = (!ch_p('#')[onHash] >> pathWithVector[mark] >> values[mark] >>
                             !real_p[onStep] >> !range >> !typeTag >> *enumEntry >> lineEnd)[onParameterLine];
            expansionLine = (ch_p('%')[onPercent] >> pathWithVector)[onExpansionLine];
            cursorLine = (ch_p('(') >> path >> ')')[onCursorLine];
            // lexeme_d keeps the skipper out and anychar_p takes the rest, so a comment matches
            // whatever follows its sign; blanks before the sign are still skipped.
            commentLine = lexeme_d[(ch_p('\\') | '/' | ';') >> *anychar_p];
            // Alternatives are tried in this order and the actions of a failed attempt are not
            // undone, which is why onPercent and ParseLine's ResetLine clear the path first.
            line = parameterLine | expansionLine | cursorLine | commentLine;
        }

        classic::rule<ScannerT> component, word, path, pathWithVector, values, range, typeTag, enumEntry, lineEnd,
            parameterLine, expansionLine, cursorLine, commentLine, line;

        const classic::rule<ScannerT>& start() const { return line; }
    };
};

// Column of the first non-space character, used as the fail column when not even a path matched; a
// line starting with a tab gives 5.
unsigned FirstTokenColumn(const std::string& line)
{
    PositionIterator it(line.begin(), line.end(), kPositionFile);
    it.set_tabchars(kTabStop);
    while (it != PositionIterator() && std::isspace(static_cast<unsigned char>(*it)))
        ++it;
    return ColumnOf(it);
}
}  // namespace

// Clears only per-line data; the cursor components, the enumeration name and the mode carry over
// to the next line.
void TuningControl::CStructLoader::ResetLine()
{
    m_Info.Reset();
    m_Values.clear();
    m_PathComponents.clear();
}

bool TuningControl::CStructLoader::ParseLine(const std::string& line, int mode)
{
    // Empty lines and lines starting with a line break succeed at once and leave the mode and the
    // loader state as they were.
    if (line.empty() || line[0] == '\r' || line[0] == '\n')
        return true;
    m_iMode = mode;
    // A failed earlier line leaves its partial path and values behind, so the state is cleared
    // before every parse.
    ResetLine();

    // A new grammar for each line, so m_uFurthestColumn starts again at 0.
    const ControlLineGrammar grammar(*this);
    PositionIterator first(line.begin(), line.end(), kPositionFile);
    first.set_tabchars(kTabStop);
    // space_p skips blanks, tabs, CR and LF between tokens, so a trailing "\r\n" needs no rule of
    // its own. Success means some prefix of the line matched (hit), not the whole line.
    const classic::parse_info<PositionIterator> info = classic::parse(first, PositionIterator(), grammar, classic::space_p);
    if (!info.hit)
        m_uFailColumn = std::max(grammar.m_uFurthestColumn, FirstTokenColumn(line));
    return info.hit;
}

void TuningControl::CStructLoader::AddValue(float value)
{
    // "[]" comes before the values in the grammar, so m_bVector is already known here. For a
    // non-vector parameter a second value is logged and replaces the first: "P 1; 2" keeps only 2.
    if (!m_Values.empty() && !m_Info.m_bVector)
    {
        LogPrint(GlobalLog, "Ошибка файла настроек: невекторный параметр содержит более одного значения.\n");
        m_Values.clear();
    }
    m_Values.push_back(value);
}

void TuningControl::CStructLoader::SetStep(float step)
{
    // Example: a step of 10 gives exponent 1, 0.05 gives trunc(-1.30) = -1, 3 gives 0; steps below
    // 1e-10, including zero and negatives, give 0.
    m_Info.m_iStepExponent = step < 1e-10f ? 0 : int(std::trunc(std::log10(step)));
}

// Matches the word against the three names; an unknown word is logged and the parameter becomes
// float.
void TuningControl::CStructLoader::SetTypeWord(const std::string& word)
{
    static const struct
    {
        const char* name;
        int type;
    } kTypes[] = {{"bool", kTypeBool}, {"int", kTypeInt}, {"float", kTypeFloat}};
    for (const auto& entry : kTypes)
    {
        if (word == entry.name)
        {
            m_Info.m_iType = entry.type;
            return;
        }
    }
    LogPrint(GlobalLog, "Ошибка файла настроек: неизвестный тип параметра: %s \n", word.c_str());
    m_Info.m_iType = kTypeFloat;
}

void TuningControl::CStructLoader::ReportTrailingText(unsigned column) const
{
    LogPrint(GlobalLog, "%s : %s [Line: %u; Column: %u]\n", kPositionFile, "Error: Expected command or object tag", 1u,
             column);
}

void TuningControl::CStructLoader::AddParsedParameter()
{
    // In mode 0 hidden ('#') parameters are dropped; in any other mode they are added with their
    // hidden flag.
    if (m_iMode != 0 || !m_Info.m_bHidden)
    {
        // A path that already names a leaf is logged with its dotted form, and AddParameter is
        // still called with the new data.
        if (m_pRoot->FindLeaf(m_PathComponents))
        {
            std::string joined;
            for (const std::string& component : m_PathComponents)
                joined = JoinTuningPath(joined, component);
            LogPrint(GlobalLog, "ошибка файла настроек: неуникальное имя параметра ...%s\n", joined.c_str());
        }
        m_pRoot->AddParameter(m_PathComponents, m_Info, m_Values);
    }
    // Clears m_Info as well, so the next line starts from default settings.
    ResetLine();
}

// "%path[]" opens a vector leaf, "%path" a branch; a path not in the tree is ignored, so an
// expansion line only works after its parameters have been loaded.
void TuningControl::CStructLoader::OpenParsedPath()
{
    CNode* node = nullptr;
    if (m_Info.m_bVector)
        node = m_pRoot->FindLeaf(m_PathComponents);
    else
        node = m_pRoot->FindBranch(m_PathComponents);
    if (node)
        node->SetExpanded(true);
}

// Reads a leading number: returns whether one was found, sets whole when nothing but spaces
// follows, and writes number only on success. Example: "2.5x" gives true, 2.5 and whole false; "x"
// gives false and leaves number as it was.
bool ParseNumberPrefix(const std::string& text, float& number, bool& whole)
{
    double parsed = 0.0;
    PositionIterator first(text.begin(), text.end(), "ValueCandidate");
    const classic::parse_info<PositionIterator> info =
        classic::parse(first, PositionIterator(), classic::real_p[classic::assign_a(parsed)], classic::space_p);
    whole = info.full;
    if (info.hit)
        number = float(parsed);
    return info.hit;
}
