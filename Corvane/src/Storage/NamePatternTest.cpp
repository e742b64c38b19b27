/*
 * Checks CNamePattern against tables of pattern, name and expected answer. The tables cover
 * whole-name matching in the default case-insensitive mode, the difference the case mode makes,
 * and refusal of patterns outside the grammar with std::regex_error. They also cover long names
 * and patterns, which must be answered within kHostileInputSeconds as SecondsTaken measures it.
 * Each failing check prints the pattern and name, or a description, to tell the rows apart.
 */
#include "Engine/Storage/NamePattern.h"

#include "SecondsTaken.h"

#include <gtest/gtest.h>

#include <regex>

using Storage::CNamePattern;
using Storage::ENameCase;

TEST(CNamePattern, MatchesWholeNamesWithoutRegardToCase)
{
    // The "[]a" row relies on an empty class matching no byte. The "a\b" row relies on the edge
    // between a word byte and the end of the name.
    const struct
    {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {".*\\.xml", "DIFFUSE.XML", true},
        {".*\\.xml", "water.xml.bak", false},
        {"Damping...bin", "damping00.bin", true},
        {"Damping...bin", "Damping0.bin", false},
        {"box01", "Box01.mend", false},
        {"pondwick\\.sss|diffuse\\.xml", "Diffuse.xml", true},
        {"#?111", "111", true},
        {".*\\+MATERIAL", "Stone01+material", true},
        {"[^\\\\/:]*[0-9]+\\.(mend|mends|tbn|tbns)", "Box01.TBNS", true},
        {"[^\\\\/:]*[0-9]+\\.(mend|mends|tbn|tbns)", "sub\\Box01.tbn", false},
        {"[a-c]+", "AbC", true},
        {"[^a]", "A", false},
        {"\\w+\\s\\d", "Stone_1 7", true},
        {"\\D\\S\\W", "a. ", true},
        {"(?:ab){2,3}c", "ababc", true},
        {"(?:ab){2,3}c", "abc", false},
        {"(?:ab){2,}", "abababab", true},
        {"a{0}b", "b", true},
        {"(a|)+b", "aab", true},
        {"a*?b+?", "aabb", true},
        {"^ab$", "ab", true},
        {"a\\b", "a", true},
        {"a\\Bb", "ab", true},
        {"a\\bb", "ab", false},
        {"[-a]z", "-z", true},
        {"\\x41\\.\\tz", "a.\tz", true},
        {"[]a", "a", false},
        {"", "", true},
        {"", "a", false},
        {".", "\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.matches, CNamePattern(c.pattern).Matches(c.name)) << c.pattern << " " << c.name;
}

TEST(CNamePattern, TheCaseModeDecidesWhetherLettersMatchTheirOtherCase)
{
    const struct
    {
        const char* pattern;
        const char* name;
        bool matchesInsensitive;
        bool matchesSensitive;
    } cases[] = {
        {"Lily01", "Lily01", true, true},
        {"Lily01", "lily01", true, false},
        {"lily.*", "LILY01", true, false},
        {"[a-z]+", "Lily", true, false},
        {"[^a-z]", "A", false, true},
        {"\\x4c\\d", "L1", true, true},
        {"\\x4c\\d", "l1", true, false},
        {"\\w+", "Lily_01", true, true},
    };
    // Each row builds the same pattern in both modes, so it shows what folding adds. "[^a-z]"
    // against "A" flips because folding happens before negation.
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.matchesInsensitive, CNamePattern(c.pattern).Matches(c.name)) << c.pattern << " " << c.name;
        EXPECT_EQ(c.matchesSensitive, CNamePattern(c.pattern, ENameCase::Sensitive).Matches(c.name)) << c.pattern << " " << c.name;
    }
}

TEST(CNamePattern, RefusesWhatIsNoPatternAsTheRegularExpressionsDo)
{
    // Each pattern is refused for a different reason: an unclosed or a stray parenthesis, nothing
    // to repeat, an open or reversed count, a reversed range, an open class, a trailing backslash,
    // a backreference, a lookahead, an unknown escape, and a count above 1000.
    for (const char* pattern : {"(unclosed", "closed)", "*a", "a**", "a{2", "a{3,2}", "[b-a]", "[open", "a\\", "\\1", "(?=a)", "\\q",
                                "a{1001}"})
        EXPECT_THROW(CNamePattern{pattern}, std::regex_error) << pattern;
}

TEST(CNamePattern, LongNamesAndPatternsAreAnsweredInLinearTime)
{
    const std::string longName(20000, 'a');
    const std::string longLiteral = [] {
        std::string pattern;
        for (int i = 0; i < 20000; ++i)
            pattern += "\\.";
        return pattern;
    }();
    // Twenty thousand nested groups only grow the parser's group stack, since no call recurses per
    // group.
    const std::string deepGroups = std::string(20000, '(') + "a" + std::string(20000, ')');
    const struct
    {
        const char* what;
        std::string pattern;
        std::string name;
        bool matches;
    } cases[] = {
        {"a name of 20,000 bytes", ".*", longName, true},
        {"a name of 100,000 bytes", ".*\\.xml", std::string(100000, 'x') + ".XML", true},
        {"nested repeats that backtrack without end", "(a*)*b", longName, false},
        {"overlapping alternatives", "(a|aa)*", longName + longName, true},
        {"a pattern of 20,000 escaped bytes", longLiteral, std::string(20000, '.'), true},
        {"20,000 nested groups", deepGroups, "A", true},
        {"a counted repeat written out", "(a{100}){100}", std::string(10000, 'a'), true},
    };
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected answer, so a case whose lambda never stores a
        // result cannot pass.
        bool matches = !c.matches;
        EXPECT_LT(SecondsTaken([&] { matches = CNamePattern(c.pattern.c_str()).Matches(c.name); }), kHostileInputSeconds) << c.what;
        EXPECT_EQ(c.matches, matches) << c.what;
    }
}
