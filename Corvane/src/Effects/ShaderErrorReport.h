// The report of a shader that did not assemble or compile: every message line that names a line and
// a column as "(line,column):" is shown with that line of the source under it and a caret under the
// column. Other message lines are left out, so the report is empty when none names a place.
//
//   "shader(3,5): error X3000: syntax error"  ->  the message line
//                                                  source line 3
//                                                  "     ^"
#pragma once

#include <string>

std::string AnnotateShaderErrors(const std::string& source, const std::string& messages);
