// Effect name patterns: on the forms materials use they match exactly the names the standard regular
// expressions match (on short names, where those do not run out of stack), and every other form is
// refused.
#include "EffectNamePattern.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

TEST(EffectNamePattern, MatchesWhatTheRegularExpressionMatches)
{
    const char* const patterns[] = {
        "Basic.*", ".*LightDiffuse", "MatDiffMix.*", "CookTorrance", "Winter\\.Basic.*", "B.sic", ".*", "",
        "a.*b.*c", ".*.*x", "\\.\\*\\(\\)", ".*a.*a",
    };
    const char* const names[] = {
        "", "Basic", "BasicDiffuse", "basicDiffuse", "XBasic", "Winter.BasicDiffuse", "WinterXBasicDiffuse",
        "CookTorrance", "CookTorrance2", "MatDiffMix_Diffuse", "FishLightDiffuse", "LightDiffuse", "abc", "aXbYc",
        "acb", "Basic\nX", "Basic\r", "B\nsic", ".*()", "x", "xx", "Bxsic", "Bsic", "banana", "aa",
    };
    for (const char* const text : patterns)
    {
        const std::optional<CEffectNamePattern> pattern = CEffectNamePattern::Read(text);
        ASSERT_TRUE(pattern.has_value()) << text;
        const std::regex expression(text, std::regex::ECMAScript);
        for (const char* const name : names)
            EXPECT_EQ(std::regex_match(name, expression), pattern->Matches(name)) << text << " on " << name;
    }
}

TEST(EffectNamePattern, OtherFormsAreRefused)
{
    const char* const patterns[] = {
        "Basic((", "Basic(Diffuse)", "Basic|Water", "[A-Z].*", "Basic+", "a*", ".*?", "^Basic", "Basic$", "\\d",
        "Basic\\", "x{2}", "A\nB", "A\rB",
    };
    for (const char* const text : patterns)
        EXPECT_FALSE(CEffectNamePattern::Read(text).has_value()) << text;
}
