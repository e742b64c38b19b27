/*
 * Helpers for reading effect XML with TinyXML: a case-insensitive check of element names,
 * attribute text with an empty default, a gate on raw text before any parser sees it, and
 * recognition of values that link an effect variable.
 */
#include "EffectXml.h"

#include "Engine/Utils/XmlShape.h"
#include "EffectKeywords.h"

namespace
{
const char kVariablePrefix[] = "Variable:";
// The count leaves out the terminating null, so exactly the nine prefix characters are compared.
constexpr size_t kVariablePrefixLength = sizeof(kVariablePrefix) - 1;
}  // namespace

bool IsElementNamed(const TiXmlElement& element, const char* name)
{
    return EqualsIgnoringCase(element.ValueStr(), name);
}

std::string AttributeText(const TiXmlElement& element, const char* name)
{
    const char* const text = element.Attribute(name);
    return text ? text : "";
}

const char* CheckEffectText(const std::string& text)
{
    if (const char* const reason = CheckXmlShape(text))
        return reason;
    if (text.find("<!DOCTYPE") != std::string::npos)
        return "it declares a DOCTYPE";
    return nullptr;
}

bool ReadVariableLink(const std::string& value, std::string& name)
{
    // A value shorter than the prefix cannot match; "VARIABLE:Gloss" answers true with the name
    // "Gloss".
    if (value.size() < kVariablePrefixLength || !EqualsIgnoringCase(value.substr(0, kVariablePrefixLength), kVariablePrefix))
        return false;
    name = value.substr(kVariablePrefixLength);
    return true;
}
