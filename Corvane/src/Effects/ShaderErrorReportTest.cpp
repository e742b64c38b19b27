// The report of a shader that does not build, on fixed message texts in the "(line,column):" form of
// the Direct3D compiler and assembler (Wine's own messages have another form; the loader tests show
// a real failing shader).
#include "ShaderErrorReport.h"

#include <gtest/gtest.h>

namespace
{
const char kSource[] =
    "ps_2_0\n"
    "dcl t0\r\n"
    "texld r0, t0, s9\n"
    "mov oC0, r0";

struct SReportCase
{
    const char* pMessages;
    const char* pReport;
};
}  // namespace

TEST(ShaderErrorReport, AnnotatesTheLinesThatNameAPlace)
{
    const SReportCase cases[] = {
        {"shader(3,5): error X5204: invalid sampler", "shader(3,5): error X5204: invalid sampler\ntexld r0, t0, s9\n     ^\n"},
        // A carriage return ends a message line too; the source line is shown without its own.
        {"warning first\r\nshader(2,1): error X1: dcl\rtrailing text",
         "shader(2,1): error X1: dcl\ndcl t0\n ^\n"},
        {"a(1,0): one\nb(4,2): two", "a(1,0): one\nps_2_0\n^\nb(4,2): two\nmov oC0, r0\n  ^\n"},
        // The last place of a line counts; parentheses that are no place are passed by.
        {"b(1,0): see (2,1): and (x,3): (4,2)", "b(1,0): see (2,1): and (x,3): (4,2)\ndcl t0\n ^\n"},
        {"b(1,0): (2,): (,3): (4 ,2):", "b(1,0): (2,): (,3): (4 ,2):\nps_2_0\n^\n"},
        // Nothing that names a place: an empty report.
        {"<anonymous>:3:8: E5005: Identifier is not declared.", ""},
        {"Line 3: Error \"syntax error\" from bison", ""},
        {"", ""},
        // Line 0 and lines past the end have no source line to show.
        {"x(0,4): before the text", "x(0,4): before the text\n"},
        {"x(5,1): after the text", "x(5,1): after the text\n"},
        // Numbers too large for any source are no place; the caret never runs far past its line.
        {"x(99999999999999999999,1): huge", ""},
        {"x(4,400): far right", "x(4,400): far right\nmov oC0, r0\n            ^\n"},
    };
    for (const SReportCase& c : cases)
        EXPECT_EQ(c.pReport, AnnotateShaderErrors(kSource, c.pMessages)) << c.pMessages;
}

TEST(ShaderErrorReport, AMessageLineOfAMegabyteIsReadInOnePass)
{
    const std::string identifier(1 << 20, 'a');
    const std::string named = "shader(3,5): error X3004: undeclared identifier '" + identifier + "'";
    EXPECT_EQ(named + "\ntexld r0, t0, s9\n     ^\n", AnnotateShaderErrors(kSource, named));
    const std::string placeLast = identifier + "(2,1): error";
    EXPECT_EQ(placeLast + "\ndcl t0\n ^\n", AnnotateShaderErrors(kSource, placeLast));
    EXPECT_EQ("", AnnotateShaderErrors(kSource, std::string(1 << 20, '(') + "1,2)"));
}
