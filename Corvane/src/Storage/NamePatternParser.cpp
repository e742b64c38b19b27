/*
 * Reads the pattern once from left to right and emits tokens in postfix order. For the current
 * branch it keeps a count of operands not yet joined, a count of alternatives, and the token index
 * where the newest operand begins. Each open group pushes these counts onto m_Open, and its close
 * restores them with the group counted as one more operand. Byte sets go to the caller's vector
 * with case folding already applied, so the tokens carry only indexes. Anything outside the
 * grammar stops parsing with a std::regex_error whose code says what was wrong.
 */
#include "Storage/NamePatternParser.h"

#include <cctype>
#include <regex>  // std::regex_error, the error every storage has raised for a bad pattern

namespace Storage
{
namespace
{
using std::regex_constants::error_type;

// A counted repeat is written out copy by copy; these bounds keep that from growing without end.
constexpr unsigned kRepeatCountLimit = 1000;
constexpr size_t kUnrolledTokenLimit = 100000;

[[noreturn]] void Refuse(error_type code)
{
    throw std::regex_error(code);
}

// When either case of an ASCII letter is present, both are set, so [a-c] becomes a, b, c, A, B and
// C. Bytes outside a-z and A-Z are left as they are.
ByteSet FoldCase(ByteSet set, ENameCase nameCase)
{
    if (nameCase == ENameCase::Sensitive)
        return set;
    for (int lower = 'a'; lower <= 'z'; ++lower)
    {
        const int upper = lower - 'a' + 'A';
        if (set[lower] || set[upper])
        {
            set.set(lower);
            set.set(upper);
        }
    }
    return set;
}

// Asks the predicate about each of the 256 byte values.
ByteSet SetOf(bool (*member)(int))
{
    ByteSet set;
    for (int byte = 0; byte < 256; ++byte)
        set[byte] = member(byte);
    return set;
}

// "\d", "\w", "\s" and their opposites in capitals.
bool ReadClassEscape(char letter, ByteSet& set)
{
    // \s covers space and the bytes from tab through carriage return, 9 to 13.
    static const struct
    {
        char letter;
        bool (*member)(int);
    } kClasses[] = {
        {'d', [](int byte) { return byte >= '0' && byte <= '9'; }},
        {'w', IsWordByte},
        {'s', [](int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }},
    };
    for (const auto& escape : kClasses)
    {
        // A capital matches the entry of its lower case and then flips the set, so \D is every
        // byte except the ten digits.
        if (letter == escape.letter || letter == toupper(escape.letter))
        {
            set = SetOf(escape.member);
            if (letter != escape.letter)
                set.flip();
            return true;
        }
    }
    return false;
}

int HexValue(char digit)
{
    // Only reached after isxdigit has accepted the digit; a-f and A-F give 10 to 15.
    return isdigit(static_cast<unsigned char>(digit)) ? digit - '0' : tolower(digit) - 'a' + 10;
}

// One byte written as an escape: a control letter, "\xHH", "\cX", "\0" or any byte that is no
// letter or digit standing for itself. The text starts after the backslash and moves past it.
bool ReadByteEscape(const char*& text, int& byte)
{
    // Pairs of an escape letter and the byte it stands for; the loop steps two at a time and stops
    // at the terminating zero.
    static const char kControls[] = "n\nt\tr\rf\fv\v";
    const char letter = text[0];
    for (const char* control = kControls; *control; control += 2)
    {
        if (letter == control[0])
        {
            byte = control[1];
            ++text;
            return true;
        }
    }
    if (letter == 'x' && isxdigit(static_cast<unsigned char>(text[1])) && isxdigit(static_cast<unsigned char>(text[2])))
    {
        byte = HexValue(text[1]) * 16 + HexValue(text[2]);
        text += 3;
        return true;
    }
    if (letter == 'c' && isalpha(static_cast<unsigned char>(text[1])))
    {
        // Keeps the low five bits, so \cJ and \cj both give 10.
        byte = text[1] % 32;
        text += 2;
        return true;
    }
    // A \0 followed by a digit is not taken here; it falls through to false and the caller refuses
    // it.
    if (letter == '0' && !isdigit(static_cast<unsigned char>(text[1])))
    {
        byte = 0;
        ++text;
        return true;
    }
    // A letter or digit with no meaning here returns false so the caller can refuse it; the end of
    // the text returns false as well.
    if (letter != '\0' && !isalnum(static_cast<unsigned char>(letter)))
    {
        byte = static_cast<unsigned char>(letter);
        ++text;
        return true;
    }
    return false;
}

// Turns the pattern into postfix order with explicit stacks (the shunting of groups and
// alternatives), so that no depth of nesting can exhaust the call stack.
class CPatternParser
{
public:
    CPatternParser(const char* pattern, ENameCase nameCase, std::vector<ByteSet>& byteSets)
        : m_pText(pattern), m_eCase(nameCase), m_ByteSets(byteSets)
    {
    }

    std::vector<TToken> Parse()
    {
        // The post-increment leaves m_pText past the character, so each handler reads what follows
        // it.
        while (*m_pText)
            ParseOne(*m_pText++);
        // An unclosed group is refused here; a stray closing parenthesis is refused by CloseGroup.
        if (!m_Open.empty())
            Refuse(std::regex_constants::error_paren);
        EndBranch();
        return std::move(m_Tokens);
    }

private:
    // Holds the counts of the enclosing branch as they stood at the open parenthesis, and the
    // token index where the group begins, so that a repeat after the close can find the group.
    struct TGroup
    {
        int alternatives;
        int operands;
        size_t start;
    };

    void ParseOne(char c)
    {
        switch (c)
        {
        case '(': OpenGroup(); break;
        case ')': CloseGroup(); break;
        case '|': NextAlternative(); break;
        case '*': Repeat(EToken::Star); break;
        case '+': Repeat(EToken::Plus); break;
        case '?': Repeat(EToken::Optional); break;
        case '{': RepeatCounted(); break;
        case '^': AddOperand({EToken::AtStart}, false); break;
        case '$': AddOperand({EToken::AtEnd}, false); break;
        case '.': AddBytes(~ByteSet().set('\n').set('\r')); break;
        case '[': AddBytes(ParseClass()); break;
        case '\\': ParseEscape(); break;
        default: AddBytes(FoldCase(ByteSet().set(static_cast<unsigned char>(c)), m_eCase)); break;
        }
    }

    void Emit(EToken kind) { m_Tokens.push_back({kind}); }

    // Joins the two operands already pending before adding the new one, so the newest operand
    // stays alone and a following repeat binds only to it. For "abc" the tokens are a b Concat c,
    // and the last Concat comes when the branch ends.
    void AddOperand(TToken token, bool canRepeat)
    {
        if (m_iOperands > 1)
        {
            --m_iOperands;
            Emit(EToken::Concat);
        }
        // Remembers where this operand's tokens start so that Unroll can copy them.
        m_uOperandStart = m_Tokens.size();
        m_Tokens.push_back(token);
        ++m_iOperands;
        m_bCanRepeat = canRepeat;
    }

    void AddBytes(const ByteSet& set)
    {
        m_ByteSets.push_back(set);
        AddOperand({EToken::Bytes, static_cast<int>(m_ByteSets.size() - 1)}, true);
    }

    void OpenGroup()
    {
        // m_pText is already past the parenthesis. After "(?" only the non-capturing ":" is
        // accepted; any other form is refused as error_complexity.
        if (m_pText[0] == '?')
        {
            if (m_pText[1] != ':')
                Refuse(std::regex_constants::error_complexity);
            m_pText += 2;
        }
        // The same pending join as in AddOperand, so that at most one operand of the enclosing
        // branch is saved.
        if (m_iOperands > 1)
        {
            --m_iOperands;
            Emit(EToken::Concat);
        }
        m_Open.push_back({m_iAlternatives, m_iOperands, m_Tokens.size()});
        // The group starts a fresh branch, so a repeat right after the parenthesis is refused.
        m_iAlternatives = 0;
        m_iOperands = 0;
        m_bCanRepeat = false;
    }

    void CloseGroup()
    {
        if (m_Open.empty())
            Refuse(std::regex_constants::error_paren);
        EndBranch();
        const TGroup group = m_Open.back();
        m_Open.pop_back();
        m_iAlternatives = group.alternatives;
        // After EndBranch the contents are one operand, counted as one more of the enclosing
        // branch. Its start is the saved index, so a repeat or count that follows covers the whole
        // group.
        m_iOperands = group.operands + 1;
        m_uOperandStart = group.start;
        m_bCanRepeat = true;
    }

    // Joins the operands of the branch so far into one; an empty branch matches the empty text.
    void JoinBranch()
    {
        if (m_iOperands == 0)
        {
            Emit(EToken::Empty);
            m_iOperands = 1;
        }
        // Leaves m_iOperands at zero: with two operands pending this emits one Concat, with one it
        // emits none.
        while (--m_iOperands > 0)
            Emit(EToken::Concat);
    }

    // The Alternate tokens are emitted only when the branch ends, one per '|', so "a|b|c" becomes
    // a b c Alternate Alternate.
    void NextAlternative()
    {
        JoinBranch();
        ++m_iAlternatives;
        m_bCanRepeat = false;
    }

    void EndBranch()
    {
        JoinBranch();
        for (; m_iAlternatives > 0; --m_iAlternatives)
            Emit(EToken::Alternate);
    }

    void Repeat(EToken kind)
    {
        // Refused when there is nothing to repeat: at the start, after '(' or '|', after an
        // anchor, or right after another repeat, as in "*a" and "a**".
        if (!m_bCanRepeat)
            Refuse(std::regex_constants::error_badrepeat);
        Emit(kind);
        SkipLazyMark();
    }

    // The whole name must match, so a lazy repeat matches the same names as a greedy one.
    void SkipLazyMark()
    {
        if (*m_pText == '?')
            ++m_pText;
        m_bCanRepeat = false;
    }

    // Refuses as soon as the value passes 1000, which also keeps the unsigned value from
    // overflowing on a long run of digits.
    bool ReadCount(unsigned& count)
    {
        if (!isdigit(static_cast<unsigned char>(*m_pText)))
            return false;
        count = 0;
        while (isdigit(static_cast<unsigned char>(*m_pText)))
        {
            count = count * 10 + static_cast<unsigned>(*m_pText++ - '0');
            if (count > kRepeatCountLimit)
                Refuse(std::regex_constants::error_complexity);
        }
        return true;
    }

    // Accepts {n}, {n,} and {n,m}. With {n}, high equals low; with {n,}, bounded is false, so
    // Unroll adds a starred copy.
    void RepeatCounted()
    {
        unsigned low = 0;
        if (!ReadCount(low))
            Refuse(std::regex_constants::error_badbrace);
        unsigned high = low;
        bool bounded = true;
        if (*m_pText == ',')
        {
            ++m_pText;
            bounded = *m_pText != '}';
            if (bounded && !ReadCount(high))
                Refuse(std::regex_constants::error_badbrace);
        }
        if (*m_pText != '}')
            Refuse(std::regex_constants::error_brace);
        ++m_pText;
        if (!m_bCanRepeat)
            Refuse(std::regex_constants::error_badrepeat);
        // This is where a{3,2} is refused.
        if (high < low)
            Refuse(std::regex_constants::error_badbrace);
        Unroll(low, bounded ? high : low, bounded);
        SkipLazyMark();
    }

    // X{2,4} becomes X X X? X?, X{2,} becomes X X X*, X{0} the empty text.
    void Unroll(unsigned low, unsigned high, bool bounded)
    {
        // Copies the tokens of the operand and removes them, so the repeat is rebuilt in their
        // place.
        const std::vector<TToken> operand(m_Tokens.begin() + static_cast<std::ptrdiff_t>(m_uOperandStart), m_Tokens.end());
        m_Tokens.resize(m_uOperandStart);
        unsigned pieces = 0;
        const auto append = [&](bool plain, EToken repeat) {
            // Each piece costs the operand's tokens plus at most a repeat and a Concat. For
            // (a{100}){100} the inner operand unrolls to 199 tokens, and the outer check at the
            // hundredth piece is 100 * 201 = 20100, under the limit.
            if ((pieces + 1) * (operand.size() + 2) > kUnrolledTokenLimit)
                Refuse(std::regex_constants::error_complexity);
            m_Tokens.insert(m_Tokens.end(), operand.begin(), operand.end());
            if (!plain)
                Emit(repeat);
            // Every piece after the first is joined to the ones before it.
            if (pieces++ > 0)
                Emit(EToken::Concat);
        };
        for (unsigned i = 0; i < low; ++i)
            append(true, EToken::Empty);
        for (unsigned i = low; i < high; ++i)
            append(false, EToken::Optional);
        if (!bounded)
            append(false, EToken::Star);
        // X{0} still leaves one operand, an Empty token, so the operand count of the branch stays
        // right.
        if (pieces == 0)
            Emit(EToken::Empty);
    }

    // A member of a class: one byte, or a class escape such as "\d" (then true).
    bool ReadClassMember(int& byte, ByteSet& set)
    {
        if (*m_pText != '\\')
        {
            byte = static_cast<unsigned char>(*m_pText++);
            return false;
        }
        ++m_pText;
        if (ReadClassEscape(*m_pText, set))
        {
            ++m_pText;
            return true;
        }
        if (*m_pText == 'b')  // a backspace inside a class
        {
            ++m_pText;
            byte = '\b';
            return false;
        }
        // Anything ReadByteEscape rejects, such as a letter with no meaning, is refused.
        if (!ReadByteEscape(m_pText, byte))
            Refuse(std::regex_constants::error_escape);
        return false;
    }

    ByteSet ParseClass()
    {
        // m_pText is past '['. A ']' right away ends the class, so "[]" is the empty set and
        // matches no byte.
        const bool negated = *m_pText == '^';
        if (negated)
            ++m_pText;
        ByteSet set;
        while (*m_pText != ']')
        {
            if (*m_pText == '\0')
                Refuse(std::regex_constants::error_brack);
            int low = 0;
            ByteSet lowSet;
            const bool lowIsSet = ReadClassMember(low, lowSet);
            // A '-' before ']' or before the end is taken as a literal member, as is a leading
            // one, so "[-a]" holds '-' and 'a'.
            if (m_pText[0] == '-' && m_pText[1] != ']' && m_pText[1] != '\0')
            {
                ++m_pText;
                int high = 0;
                ByteSet highSet;
                // Both ends must be single bytes in ascending order, so "[b-a]" and "[\d-z]" are
                // refused.
                if (ReadClassMember(high, highSet) || lowIsSet || high < low)
                    Refuse(std::regex_constants::error_range);
                for (int byte = low; byte <= high; ++byte)
                    set.set(static_cast<size_t>(byte));
            }
            else if (lowIsSet)
            {
                set |= lowSet;
            }
            else
            {
                set.set(static_cast<size_t>(low));
            }
        }
        ++m_pText;
        // Folding comes before negation, so in the case-insensitive mode "[^a]" leaves out both
        // 'a' and 'A'.
        set = FoldCase(set, m_eCase);
        return negated ? ~set : set;
    }

    void ParseEscape()
    {
        // m_pText is past the backslash. Class escapes are tried first, then \b and \B, then \1 to
        // \9, which are refused, and last single bytes.
        const char letter = *m_pText;
        ByteSet set;
        int byte = 0;
        if (letter == '\0')
            Refuse(std::regex_constants::error_escape);
        if (ReadClassEscape(letter, set))
        {
            ++m_pText;
            AddBytes(set);
        }
        else if (letter == 'b' || letter == 'B')
        {
            ++m_pText;
            AddOperand({letter == 'b' ? EToken::AtWordEdge : EToken::NotAtWordEdge}, false);
        }
        else if (isdigit(static_cast<unsigned char>(letter)) && letter != '0')
        {
            Refuse(std::regex_constants::error_backref);
        }
        else if (ReadByteEscape(m_pText, byte))
        {
            AddBytes(FoldCase(ByteSet().set(static_cast<size_t>(byte)), m_eCase));
        }
        else
        {
            Refuse(std::regex_constants::error_escape);
        }
    }

    const char* m_pText;
    const ENameCase m_eCase;
    std::vector<ByteSet>& m_ByteSets;
    std::vector<TToken> m_Tokens;
    std::vector<TGroup> m_Open;
    // How many '|' the current branch has seen; each becomes an Alternate when the branch ends.
    int m_iAlternatives = 0;
    // Operands of the current branch not yet joined; AddOperand and OpenGroup keep this at two or
    // fewer.
    int m_iOperands = 0;
    size_t m_uOperandStart = 0;
    // Whether the last thing read may take a repeat.
    bool m_bCanRepeat = false;
};
}  // namespace

std::vector<TToken> ParseNamePattern(const char* pattern, ENameCase nameCase, std::vector<ByteSet>& byteSets)
{
    return CPatternParser(pattern, nameCase, byteSets).Parse();
}
}  // namespace Storage
