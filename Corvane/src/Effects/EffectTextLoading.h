// Turns the text of an effect file into an effect, as the library does for every file it loads: a
// text with Lua blocks becomes a meta effect (name and condition only), any other is read by the
// effect loader, whose messages are logged under a heading naming the file.
#pragma once

#include <string>

class CLuaEnvironment;
class Effect;
class EffectLoader;

// Why a text that does not parse to its end is refused, in the refusal lines.
constexpr char kNotWellFormedReason[] = "it is not well-formed XML";

// True for a meta effect, and for a plain one whose text parsed whole and held an Effect element
// (else logged).
bool LoadEffectText(Effect& effect, const std::string& text, const std::string& fileName, CLuaEnvironment* environment);

// "Messages on load <what> <name>:" and every message of the load, one a line; nothing when the
// load had none. What is "effect file" or "meta effect".
void LogLoaderMessages(const char* what, const std::string& name, const EffectLoader& loader);
