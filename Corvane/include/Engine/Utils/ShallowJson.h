// JSON read with a bound on its nesting. Copying, comparing and printing a value recurse once a
// level, so a value nested a hundred thousand deep, which the parser itself reads without trouble,
// would run out of stack in any of them later.
//
//   nlohmann::json value;
//   std::string error;
//   if (ReadShallowJson(text, value, error) != EJsonRead::Read) ...log error...
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

// Deeper than any metadata the scene pack carries.
constexpr int kMaxJsonDepth = 64;

enum class EJsonRead
{
    Read,
    NotJson,  // error holds the parser's message
    TooDeep,  // nested deeper than kMaxJsonDepth
};

// Strict JSON (no comments). value is set only when the text is read.
EJsonRead ReadShallowJson(const std::string& text, nlohmann::json& value, std::string& error);
