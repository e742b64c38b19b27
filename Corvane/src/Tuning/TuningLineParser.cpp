// The control file's line grammar. Each line is one of four forms, tried in order:
//   parameter  [#] path[[]] value{; value} [step] [<[min], [max]>] [(type or precision)] {{name = value}}
//   expansion  %path[[]]
//   cursor     (path)
//   comment    \, / or ; and the rest of the line
// Actions run the moment their token is recognised, so an optional group that fails part-way keeps
// what it recognised before failing. Such a group leaves text that the line end does not match: the
// line is then reported and fails, and adds nothing to the tree.
#include "Engine/Utils/Log.h"
#include "Tuning/TuningInternal.h"

#include <boost/spirit/include/classic_assign_actor.hpp>
#include <boost/spirit/include/classic_chset.hpp>
#include <boost/spirit/include/classic_core.hpp>
#include <boost/spirit/include/classic_functor_parser.hpp>
#include <boost/spirit/include/classic_position_iterator.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace classic = boost::spirit::classic;

namespace
{
using PositionIterator = classic::position_iterator<std::string::const_iterator>;
using Loader = TuningControl::CStructLoader;

// File name given to every position iterator; only the column is read from it.
const char kPositionFile[] = "Get";
// The characters of a path component.
const char kComponentChars[] = "a-zA-Z0-9_";
// A tab moves the reported column on to the next tab stop of this width.
constexpr int kTabStop = 4;

// Column of the iterator's position, counted from 1.
template <class Iterator>
unsigned ColumnOf(const Iterator& it)
{
    return unsigned(it.get_position().column);
}

// A number of the control file: a real number, or "inf" with an optional sign, which the writer
// uses for the infinities.
struct NumberOrInfinity
{
    using result_t = double;

    // Called by functor_parser with the skipping scanner. It skips whitespace, tries real_p and,
    // failing that, an optional sign followed by inf with no space between. It returns the length
    // matched, or -1 with the scanner put back where the number would start.
    template <class ScannerT>
    std::ptrdiff_t operator()(const ScannerT& scan, result_t& result) const
    {
        scan.skip(scan);
        const typename ScannerT::iterator_t start = scan.first;
        if (const auto real = classic::real_p.parse(scan))
        {
            result = real.value();
            return real.length();
        }
        scan.first = start;
        if (const auto infinity = classic::lexeme_d[!classic::chset<>("+-") >> classic::str_p("inf")].parse(scan))
        {
            // start lies past the skipped whitespace, so it points at the sign or the i: -inf is
            // negative, while inf and +inf are positive.
            result = *start == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
            return infinity.length();
        }
        scan.first = start;
        return -1;
    }
};

// Every number in the grammar (values, step, range bounds and enumeration values) is read through
// this, so each of them accepts inf.
const classic::functor_parser<NumberOrInfinity> number_p;

}  // namespace

// Built once for each loader: a grammar's rule tree is made at its first parse and kept.
struct ControlLineGrammar : classic::grammar<ControlLineGrammar>
{
    // The semantic actions write into this loader; the loader owns the grammar, so the reference
    // lives as long as the grammar does.
    explicit ControlLineGrammar(Loader& loader) : m_Loader(loader) {}

    Loader& m_Loader;
    // Column just past the furthest part of a parameter line that was recognised.
    mutable unsigned m_uFurthestColumn = 0;

    template <class ScannerT>
    struct definition
    {
        // The actions capture the loader and the grammar by pointer and run as soon as their rule
        // matches, even when the line fails later.
        explicit definition(const ControlLineGrammar& self)
        {
            using namespace classic;
            Loader* const l = &self.m_Loader;
            const ControlLineGrammar* grammar = &self;

            auto onText = [](auto action) {
                return [action](PositionIterator first, PositionIterator last) { action(std::string(first, last)); };
            };
            // Records how far a parameter line got, which ParseLine uses as the failing column; it
            // is attached only to the path and the values.
            auto mark = [grammar](PositionIterator, PositionIterator last) {
                grammar->m_uFurthestColumn = std::max(grammar->m_uFurthestColumn, ColumnOf(last));
            };
            // In mode 1 a '#' is accepted but hides nothing; in mode 0 a hidden line is dropped
            // later by AddParsedParameter.
            auto onHash = [l](char) {
                if (l->m_iMode != 1)
                    l->m_Info.m_bHidden = true;
            };
            // Components are appended as they are recognised, so the list holds the current line's
            // path since ResetLine.
            auto onComponent = onText([l](const std::string& text) { l->m_PathComponents.push_back(text); });
            auto onVector = [l](PositionIterator, PositionIterator) { l->m_Info.m_bVector = true; };
            auto onValue = [l](double number) { l->AddValue(float(number)); };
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
            // An integer inside the parentheses sets the display precision; a word sets the type.
            auto onPrecision = [l](int precision) { l->m_Info.m_iPrecision = precision; };
            auto onEnumName = onText([l](const std::string& word) { l->m_strEnumName = word; });
            // Pairs the number with the name read just before it, since onEnumName runs first.
            auto onEnumValue = [l](double number) {
                l->m_Info.m_Enumeration.emplace_back(l->m_strEnumName, float(number));
            };
            // Reached only when lineEnd found neither the end nor a line break. eps_p always
            // matches, so the parameter line still succeeds and AddParsedParameter sees the flag
            // set here.
            auto onTrailingText = [l](PositionIterator first, PositionIterator) {
                l->ReportTrailingText(ColumnOf(first));
            };
            // Runs after lineEnd, so the range and type are known when the values are clamped and
            // the leaf is added.
            auto onParameterLine = [l](PositionIterator, PositionIterator) { l->AddParsedParameter(); };
            // Starts the expansion's path from empty and as a branch, unless "[]" follows.
            auto onPercent = [l](char) {
                l->m_PathComponents.clear();
                l->m_Info.m_bVector = false;
            };
            auto onExpansionLine = [l](PositionIterator, PositionIterator) { l->OpenParsedPath(); };
            // A cursor line replaces the cursor path only when its depth is accepted.
            auto onCursorLine = [l](PositionIterator, PositionIterator) {
                if (l->AcceptPathDepth())
                    l->m_CursorComponents = l->m_PathComponents;
            };

            const chset<> componentChars(kComponentChars);
            const chset<> wordFirst("a-zA-Z_");

            // lexeme_d keeps the skipper out of a component, but whitespace between components and
            // dots is skipped, so "A . b" reads as A.b.
            component = lexeme_d[+componentChars][onComponent];
            // A word cannot start with a digit, so "(3)" in typeTag falls through to int_p.
            word = lexeme_d[wordFirst >> *componentChars];
            path = component >> *('.' >> component);
            pathWithVector = path >> !str_p("[]")[onVector];
            values = number_p[onValue] >> *(';' >> number_p[onValue]);
            // Either bound may be left out but the comma must stay: "<, 5>" sets only a maximum.
            range = ch_p('<') >> !number_p[onMin] >> ',' >> !number_p[onMax] >> '>';
            typeTag = ch_p('(') >> (word[onTypeWord] | int_p[onPrecision]) >> ')';
            enumEntry = ch_p('{') >> word[onEnumName] >> '=' >> number_p[onEnumValue] >> '}';
            // Always succeeds; any text left over goes to onTrailingText.
            lineEnd = end_p | eol_p | eps_p[onTrailingText];
            // At least one value must follow the path; step, range, type and enumeration may
            // follow only in this order.
            parameterLine = (!ch_p('#')[onHash] >> pathWithVector[mark] >> values[mark] >>
                             !number_p[onStep] >> !range >> !typeTag >> *enumEntry >> lineEnd)[onParameterLine];
            expansionLine = (ch_p('%')[onPercent] >> pathWithVector)[onExpansionLine];
            cursorLine = (ch_p('(') >> path >> ')')[onCursorLine];
            // lexeme_d keeps the skipper out, and anychar_p takes everything to the end of the
            // line.
            commentLine = lexeme_d[(ch_p('\\') | '/' | ';') >> *anychar_p];
            line = parameterLine | expansionLine | cursorLine | commentLine;
        }

        classic::rule<ScannerT> component, word, path, pathWithVector, values, range, typeTag, enumEntry, lineEnd,
            parameterLine, expansionLine, cursorLine, commentLine, line;

        const classic::rule<ScannerT>& start() const { return line; }
    };
};

namespace
{
// Used only for log text; components {A, b} give A.b.
std::string JoinComponents(const std::vector<std::string>& components)
{
    std::string joined;
    for (const std::string& component : components)
        joined = JoinTuningPath(joined, component);
    return joined;
}

// Column of the first non-space character, counted with the same tab stops as the parse; a line of
// only spaces gives the column just past its end.
unsigned FirstTokenColumn(const std::string& line)
{
    PositionIterator it(line.begin(), line.end(), kPositionFile);
    it.set_tabchars(kTabStop);
    while (it != PositionIterator() && std::isspace(static_cast<unsigned char>(*it)))
        ++it;
    return ColumnOf(it);
}
}  // namespace

// Clears the per-line description; the cursor path and the enumeration name carry over between
// lines.
void TuningControl::CStructLoader::ResetLine()
{
    m_Info.Reset();
    m_Values.clear();
    m_PathComponents.clear();
}

TuningControl::CStructLoader::CStructLoader(CBranch* pRoot) : m_pRoot(pRoot) {}

TuningControl::CStructLoader::~CStructLoader() = default;

void TuningControl::CStructLoader::SetPosition(const std::string& source, unsigned line)
{
    m_strSource = source;
    m_uLine = line;
}

void TuningControl::CStructLoader::LogLineMessage(const char* message, unsigned column) const
{
    LogPrint(GlobalLog, "%s : %s [Line: %u; Column: %u]\n", m_strSource.c_str(), message, m_uLine, column);
}

bool TuningControl::CStructLoader::ParseLine(const std::string& line, int mode)
{
    // A blank or whitespace-only line succeeds without touching any state, not even the mode.
    if (std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c) != 0; }))
        return true;
    m_iMode = mode;
    ResetLine();
    m_bPathTooDeep = false;
    m_bTrailingText = false;

    // Made at the first line and then kept, since the grammar builds its rules only once.
    if (!m_pGrammar)
        m_pGrammar = std::make_unique<ControlLineGrammar>(*this);
    const ControlLineGrammar& grammar = *m_pGrammar;
    // A mutable field on the const grammar, reset so that each line's fail column starts fresh.
    grammar.m_uFurthestColumn = 0;
    PositionIterator first(line.begin(), line.end(), kPositionFile);
    first.set_tabchars(kTabStop);
    const classic::parse_info<PositionIterator> info = classic::parse(first, PositionIterator(), grammar, classic::space_p);
    // A too-deep path is reported at the first token, whatever column the parse reached.
    if (m_bPathTooDeep)
    {
        m_uFailColumn = FirstTokenColumn(line);
        LogLineMessage(FormatTemp("Error: A path of more than %u parts is refused", unsigned(kMaxPathDepth)),
                       m_uFailColumn);
        return false;
    }
    // ReportTrailingText has already logged the line and set the fail column.
    if (m_bTrailingText)
        return false;
    // The fail column is the further of the end of the recognised path or values and the first
    // token: "A.b" with no value stops at column 4.
    if (!info.hit)
        m_uFailColumn = std::max(grammar.m_uFurthestColumn, FirstTokenColumn(line));
    return info.hit;
}

bool TuningControl::CStructLoader::AcceptPathDepth()
{
    // Once set, the flag stays for the rest of the line; exactly 64 components are accepted and 65
    // are refused.
    m_bPathTooDeep = m_bPathTooDeep || m_PathComponents.size() > kMaxPathDepth;
    return !m_bPathTooDeep;
}

// Only the bounds the line gave are applied. With <0, 1> a value of 5 becomes 1, and a warning is
// logged at column 1.
void TuningControl::CStructLoader::ClampToRange()
{
    for (float& value : m_Values)
    {
        float clamped = value;
        if (m_Info.m_bHasMin && clamped < m_Info.m_fMin)
            clamped = m_Info.m_fMin;
        if (m_Info.m_bHasMax && clamped > m_Info.m_fMax)
            clamped = m_Info.m_fMax;
        if (clamped == value)
            continue;
        LogLineMessage(FormatTemp("Warning: %s: the value %s is outside its range and becomes %s",
                                  JoinComponents(m_PathComponents).c_str(), FormatTuningNumber(value).c_str(),
                                  FormatTuningNumber(clamped).c_str()),
                       1);
        value = clamped;
    }
}

void TuningControl::CStructLoader::AddValue(float value)
{
    // A second value on a non-vector line logs an error and discards the earlier values, so "A 1;
    // 2" keeps only 2.
    if (!m_Values.empty() && !m_Info.m_bVector)
    {
        LogPrint(GlobalLog, "Ошибка файла настроек: невекторный параметр содержит более одного значения.\n");
        m_Values.clear();
    }
    m_Values.push_back(value);
}

void TuningControl::CStructLoader::SetStep(float step)
{
    // Zero, negatives, values below 1e-10, NaN (the negated comparison catches it) and infinity
    // all give exponent 0.
    if (!(step >= 1e-10f) || std::isinf(step))
    {
        m_Info.m_iStepExponent = 0;
        return;
    }
    // A power of ten read back from a saved file may lie a rounding error away from its exponent.
    const double exponent = std::log10(double(step));
    const double nearest = std::round(exponent);
    // An exponent within 1e-6 of a whole number rounds to it; any other is truncated toward zero.
    // So 0.01 gives -2, 0.0999999 gives -1, 0.05 gives -1 and 50 gives 1.
    m_Info.m_iStepExponent = int(std::fabs(exponent - nearest) < 1e-6 ? nearest : std::trunc(exponent));
}

void TuningControl::CStructLoader::SetTypeWord(const std::string& word)
{
    static const struct
    {
        const char* name;
        int type;
    } kTypes[] = {{"bool", kTypeBool}, {"int", kTypeInt}, {"float", kTypeFloat}};
    // Matched case-sensitively; an unknown word is logged and the type falls back to float.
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

void TuningControl::CStructLoader::ReportTrailingText(unsigned column)
{
    // column is where the unmatched text begins.
    LogLineMessage("Error: Expected command or object tag", column);
    m_bTrailingText = true;
    m_uFailColumn = column;
}

void TuningControl::CStructLoader::AddParsedParameter()
{
    // Nothing is added once trailing text was reported or the path is too deep, and in mode 0 a
    // hidden line is skipped.
    if (!m_bTrailingText && AcceptPathDepth() && (m_iMode != 0 || !m_Info.m_bHidden))
    {
        ClampToRange();
        // A path that already names a leaf is logged and still passed to AddParameter.
        if (m_pRoot->FindLeaf(m_PathComponents))
            LogPrint(GlobalLog, "ошибка файла настроек: неуникальное имя параметра ...%s\n",
                     JoinComponents(m_PathComponents).c_str());
        m_pRoot->AddParameter(m_PathComponents, m_Info, m_Values);
    }
    // Reset on every outcome, so a skipped line leaves nothing behind for the next one.
    ResetLine();
}

void TuningControl::CStructLoader::OpenParsedPath()
{
    CNode* node = nullptr;
    if (!AcceptPathDepth())
        return;
    // "[]" selects a leaf to expand, otherwise a branch; a path that names nothing is ignored.
    if (m_Info.m_bVector)
        node = m_pRoot->FindLeaf(m_PathComponents);
    else
        node = m_pRoot->FindBranch(m_PathComponents);
    if (node)
        node->SetExpanded(true);
}

bool IsControlFilePath(const std::string& path)
{
    const classic::chset<> componentChars(kComponentChars);
    size_t components = 0;
    const auto countComponent = [&components](std::string::const_iterator, std::string::const_iterator) {
        ++components;
    };
    const classic::parse_info<std::string::const_iterator> info =
        classic::parse(path.begin(), path.end(), (+componentChars)[countComponent] % '.');
    return info.full && components <= TuningControl::CStructLoader::kMaxPathDepth;
}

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

std::string FormatTuningNumber(float value)
{
    if (std::isinf(value))
        return value < 0.0f ? "-inf" : "inf";
    // Not a number has no written form; it is kept as 0.
    if (std::isnan(value))
        return "0";
    std::string text;
    // Tries 1 to 17 significant digits (max_digits10 of double) and keeps the first text that
    // reads back as exactly this float.
    for (int digits = 1; digits <= std::numeric_limits<double>::max_digits10; ++digits)
    {
        text = FormatTemp("%.*g", digits, double(value));
        float back = 0.0f;
        bool whole = false;
        // The text must be a number with nothing after it that reads back to the same float; 80
        // passes at one digit as 8e+01.
        if (!ParseNumberPrefix(text, back, whole) || !whole || back != value)
            continue;
        // Plain decimals where they stay short: "80", not "8e+01".
        for (int wider = digits + 1; text.find('e') != std::string::npos && std::fabs(value) >= 1e-4f &&
                                     std::fabs(value) < 1e15f && wider <= 16;
             ++wider)
            text = FormatTemp("%.*g", wider, double(value));
        // Widening stops at 16 digits or once the e is gone: -1e10 first passes as -1e+10 and ends
        // as -10000000000, while values below 1e-4 or from 1e15 up keep the exponent form.
        break;
    }
    return text;
}
