// The keywords of effect descriptions: the names of the texture-stage, sampler, render and
// transform states a pass may set, and the literal values each state takes (a keyword of its own
// table, an integer, a float or TRUE/FALSE). A name is upper-cased and looked up whole; no prefix
// such as D3DRS_ is accepted. A miss gives 0 and appends an expectation (the table's names in
// ascending order, or the literal form), from which the loader builds its message.
//
//   std::string expected;
//   const DWORD state = LookupRenderState("AlphaTestEnable", expected);
//   const DWORD value = ParseRenderStateValue(state, "TRUE", expected);   // 1, expected stays empty
#pragma once

#include <windows.h>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>

// A table of upper-case names and their Direct3D 9 values.
class CKeywordTable
{
public:
    CKeywordTable(std::initializer_list<std::pair<const char*, DWORD>> keywords);
    explicit CKeywordTable(const std::map<std::string, DWORD>& keywords);

    // The value of the text, upper-cased; on a miss 0, with the names appended to the expectation.
    DWORD Find(const std::string& text, std::string& expectation) const;
    // Every name in ascending byte order, joined with ", ".
    const std::string& GetNames() const { return m_strNames; }

private:
    std::map<std::string, DWORD> m_Values;
    std::string m_strNames;
};

// A copy of the text in upper case (ASCII letters only).
std::string ToUpperAscii(const std::string& text);
// ASCII comparison without regard to case.
bool EqualsIgnoringCase(const std::string& a, const std::string& b);

// The literal readers every value form is built from. Each answers false when the text does not
// read; the integer form reads as the C "%i" conversion, then as "0x%x".
bool ReadIntegerLiteral(const std::string& text, DWORD& value);
// The value is the float's IEEE bit pattern.
bool ReadFloatLiteral(const std::string& text, DWORD& value);

DWORD LookupTextureStageState(const std::string& text, std::string& expectation);
DWORD LookupSamplerState(const std::string& text, std::string& expectation);
DWORD LookupRenderState(const std::string& text, std::string& expectation);
DWORD LookupTransformState(const std::string& text, std::string& expectation);

// The literal of a state found by the lookup above; the expectation is filled when it does not read.
DWORD ParseTextureStageValue(DWORD state, const std::string& text, std::string& expectation);
DWORD ParseSamplerValue(DWORD state, const std::string& text, std::string& expectation);
DWORD ParseRenderStateValue(DWORD state, const std::string& text, std::string& expectation);
