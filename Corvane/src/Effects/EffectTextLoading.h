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

// The refusals of a description the loader reads no effect from, or only part of one, in the
// words of the kind of text: an effect file, or a meta effect's expansion.
struct SDescriptionRefusals
{
    const char* pNoEffect;
    const char* pNotWhole;
};
constexpr SDescriptionRefusals kFileRefusals = {"the effect loader reads no <Effect> element from it",
                                                kNotWellFormedReason};
constexpr SDescriptionRefusals kExpansionRefusals = {
    "the effect loader reads no <Effect> element from its expanded text", "its expanded text is not well-formed XML"};

// Reads the description into the effect with the loader, which keeps its messages; null when it
// read an effect from the text whole, else the refusal that fits. A plain effect file and a meta
// effect's expansion are served by the one rule: what is only part of a description never is.
const char* ReadEffectDescription(EffectLoader& loader, const std::string& text, Effect& effect,
                                  const SDescriptionRefusals& refusals);

// True for a meta effect, and for a plain one whose text parsed whole and held an Effect element
// (else logged).
bool LoadEffectText(Effect& effect, const std::string& text, const std::string& fileName, CLuaEnvironment* environment);

// "Messages on load <what> <name>:" and every message of the load, one a line; nothing when the
// load had none. What is "effect file" or "meta effect".
void LogLoaderMessages(const char* what, const std::string& name, const EffectLoader& loader);
