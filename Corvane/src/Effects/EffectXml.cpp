#include "EffectXml.h"

#include "EffectKeywords.h"

namespace
{
const char kVariablePrefix[] = "Variable:";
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

bool ReadVariableLink(const std::string& value, std::string& name)
{
    if (value.size() < kVariablePrefixLength || !EqualsIgnoringCase(value.substr(0, kVariablePrefixLength), kVariablePrefix))
        return false;
    name = value.substr(kVariablePrefixLength);
    return true;
}
