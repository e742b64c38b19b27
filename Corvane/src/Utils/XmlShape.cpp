#include "Engine/Utils/XmlShape.h"

#include <cstring>

namespace
{
// Skips a markup construct that opens at text[at] and ends with the terminator; the end of the text
// when it never ends.
size_t SkipPast(const std::string& text, size_t at, const char* terminator)
{
    const size_t end = text.find(terminator, at);
    return end == std::string::npos ? text.size() : end + strlen(terminator);
}

// The end of the start tag that opens at text[at] (just past its ">"), counting its attributes.
size_t ScanStartTag(const std::string& text, size_t at, int& attributes, bool& empty)
{
    char quote = 0;
    for (size_t i = at + 1; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quote)
        {
            quote = c == quote ? 0 : quote;
            continue;
        }
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '=')
            ++attributes;
        else if (c == '>')
        {
            empty = text[i - 1] == '/';
            return i + 1;
        }
    }
    return text.size();
}
}  // namespace

const char* CheckXmlShape(const std::string& text)
{
    int depth = 0;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at))
    {
        if (text.compare(at, 4, "<!--") == 0)
            at = SkipPast(text, at, "-->");
        else if (text.compare(at, 9, "<![CDATA[") == 0)
            at = SkipPast(text, at, "]]>");
        else if (text.compare(at, 2, "<?") == 0)
            at = SkipPast(text, at, "?>");
        else if (text.compare(at, 2, "<!") == 0)
            at = SkipPast(text, at, ">");
        else if (text.compare(at, 2, "</") == 0)
        {
            // A close tag with nothing open (the parser skips it at the top) must not buy depth
            // for the elements after it.
            depth = depth > 0 ? depth - 1 : 0;
            at = SkipPast(text, at, ">");
        }
        else
        {
            int attributes = 0;
            bool empty = false;
            at = ScanStartTag(text, at, attributes, empty);
            if (attributes > kMaxXmlAttributes)
                return "an element has more than 256 attributes";
            if (!empty && ++depth > kMaxXmlDepth)
                return "elements are nested more than 64 deep";
        }
    }
    return nullptr;
}
