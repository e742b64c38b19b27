// How effect descriptions are read with TinyXML: element names are compared without regard to case,
// attribute names exactly as written, and a Value that begins with "Variable:" (in any case) links
// an effect variable by the name after it.
#pragma once

#include <tinyxml.h>

#include <string>

bool IsElementNamed(const TiXmlElement& element, const char* name);

// The attribute's text; empty when the element lacks it.
std::string AttributeText(const TiXmlElement& element, const char* name);

// Null when the text may go to the XML readers, else why not: its shape within CheckXmlShape's
// limits, and no DOCTYPE (TinyXML and pugixml read its entities apart, so the library would list
// what the loader cannot read).
const char* CheckEffectText(const std::string& text);

// True when the value links a variable; the name is the rest of the value, possibly empty.
bool ReadVariableLink(const std::string& value, std::string& name);

// Calls visit(child) for every child element in document order until visit answers false.
template <typename Visit>
void ForEachChildElement(const TiXmlElement& parent, Visit visit)
{
    for (const TiXmlElement* child = parent.FirstChildElement(); child; child = child->NextSiblingElement())
        if (!visit(*child))
            return;
}
