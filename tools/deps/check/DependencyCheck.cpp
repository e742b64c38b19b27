// Calls one real function of each third-party library and reports which ones fail, so that a
// clean clone shows at once whether the mingw builds in the cache link and run.
#include "DependencyCheck.h"

#include <google/protobuf/io/coded_stream.h>
#include <pugixml.hpp>
#include <tinyxml.h>

#include <cstdint>
#include <cstdio>

namespace {

// Field 1, varint 150: the smallest message with a multi-byte value.
bool ProtobufReadsWireFormat(std::string& detail)
{
    const uint8_t wire[] = {0x08, 0x96, 0x01};
    google::protobuf::io::CodedInputStream input(wire, sizeof wire);
    input.SetTotalBytesLimit(671088640);
    uint32_t value = 0;
    const uint32_t tag = input.ReadTag();
    const bool ok = tag == 8 && input.ReadVarint32(&value) && value == 150 && input.ReadTag() == 0;
    detail = "tag " + std::to_string(tag) + ", value " + std::to_string(value);
    return ok;
}

const char* const EffectText =
    "<Effect><Name>Ripple</Name><Technique Name=\"Main\"><Pass/></Technique></Effect>";

bool TinyXmlParsesText(std::string& detail)
{
    TiXmlDocument document;
    document.Parse(EffectText);
    const TiXmlElement* const name =
        document.Error() ? nullptr : document.RootElement()->FirstChildElement("Name");
    detail = name && name->GetText() ? name->GetText() : document.ErrorDesc();
    return detail == "Ripple";
}

bool PugixmlParsesText(std::string& detail)
{
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_string(EffectText);
    detail = result ? document.child("Effect").child("Technique").attribute("Name").value()
                    : result.description();
    return detail == "Main";
}

const DependencyCheck Checks[] = {
    {"protobuf", ProtobufReadsWireFormat},
    {"TinyXML", TinyXmlParsesText},
    {"pugixml", PugixmlParsesText},
    LuaCheck,
};

} // namespace

int main()
{
    int failures = 0;
    for (const DependencyCheck& check : Checks) {
        std::string detail;
        const bool ok = check.run(detail);
        std::printf("%-8s %s: %s\n", ok ? "ok" : "FAILED", check.name, detail.c_str());
        failures += ok ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
