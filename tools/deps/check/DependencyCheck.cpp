// Calls one real function of each third-party library and reports which ones fail, so that a
// clean clone shows at once whether the mingw builds in the cache link and run.
#include "DependencyCheck.h"

#include <curl/curl.h>
#include <google/protobuf/io/coded_stream.h>
#include <pugixml.hpp>
#include <tinyxml.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// Field 1, varint 150: the smallest message with a multi-byte value.
bool ProtobufReadsWireFormat(std::string& detail)
{
    const uint8_t wire[] = {0x08, 0x96, 0x01};
    google::protobuf::io::CodedInputStream input(wire, sizeof wire);
    input.SetTotalBytesLimit(671088640);
    uint32_t value = 0;
    const uint32_t tag = input.ReadTag();
    // The tag must read back as 8 and the varint as 150. The last ReadTag must then return 0,
    // which CodedInputStream gives at the end of input, so no byte is left over.
    const bool ok = tag == 8 && input.ReadVarint32(&value) && value == 150 && input.ReadTag() == 0;
    // detail shows what was read even when the check fails.
    detail = "tag " + std::to_string(tag) + ", value " + std::to_string(value);
    return ok;
}

const char* const EffectText =
    "<Effect><Name>Ripple</Name><Technique Name=\"Main\"><Pass/></Technique></Effect>";

bool TinyXmlParsesText(std::string& detail)
{
    TiXmlDocument document;
    document.Parse(EffectText);
    // On a parse error RootElement is not touched, and the error description becomes the detail.
    const TiXmlElement* const name =
        document.Error() ? nullptr : document.RootElement()->FirstChildElement("Name");
    detail = name && name->GetText() ? name->GetText() : document.ErrorDesc();
    // Only the text "Ripple" passes, so an error description never counts as success.
    return detail == "Ripple";
}

bool PugixmlParsesText(std::string& detail)
{
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_string(EffectText);
    // A failed parse gives pugixml's description. The check passes only when the Technique's Name
    // attribute reads "Main".
    detail = result ? document.child("Effect").child("Technique").attribute("Name").value()
                    : result.description();
    return detail == "Main";
}

// A tenth of a second of mono silence at 22050 Hz, encoded by oggenc when the check is built.
const char* const OggFile = "silence.ogg";

bool VorbisDecodesFile(std::string& detail)
{
    // A missing file is reported as skipped and counts as a pass, so a build without oggenc does
    // not fail the whole run.
    if (!std::ifstream(OggFile)) {
        detail = std::string("skipped: no ") + OggFile + " (oggenc missing at build time)";
        return true;
    }
    OggVorbis_File file;
    if (ov_fopen(OggFile, &file) != 0) {
        detail = "ov_fopen failed";
        return false;
    }
    const vorbis_info* const info = ov_info(&file, -1);
    const ogg_int64_t samples = ov_pcm_total(&file, -1);
    char pcm[4096];
    int section = 0;
    long bytes = 0;
    // The increment runs after each read, so the starting 1 only opens the loop and is never
    // counted. The loop ends on the first read that returns 0 at the end of the stream.
    for (long read = 1; read > 0; bytes += read)
        read = ov_read(&file, pcm, sizeof pcm, 0, 2, 1, &section);
    detail = std::to_string(info->channels) + " channel(s), " + std::to_string(info->rate) +
             " Hz, " + std::to_string(samples) + " samples, " + std::to_string(bytes) + " bytes";
    // A tenth of a second at 22050 Hz is 2205 samples. One channel of 16-bit words (word size 2 in
    // ov_read) makes that 4410 bytes.
    const bool ok = info->channels == 1 && info->rate == 22050 && samples == 2205 &&
                    bytes == samples * 2;
    ov_clear(&file);
    return ok;
}

bool CurlMakesSmtpHandle(std::string& detail)
{
    const curl_version_info_data* const version = curl_version_info(CURLVERSION_NOW);
    bool smtp = false;
    // The protocol list ends with a null entry; smtp turns true once any entry is exactly "smtp".
    for (const char* const* protocol = version->protocols; *protocol; ++protocol)
        smtp = smtp || std::strcmp(*protocol, "smtp") == 0;
    CURL* const handle = curl_easy_init();
    // The handle is only used to see whether it takes an smtps URL, and it is released at once.
    const bool url = handle && curl_easy_setopt(handle, CURLOPT_URL, "smtps://localhost") == CURLE_OK;
    curl_easy_cleanup(handle);
    detail = std::string(version->version) + ", " + (version->ssl_version ? version->ssl_version : "no TLS") +
             (smtp ? ", smtp" : ", NO smtp");
    // Passes only when the handle took the URL, smtp is built in, and the TLS backend's name
    // contains "Schannel".
    return url && smtp && version->ssl_version && std::strstr(version->ssl_version, "Schannel");
}

// The checks run in this order; LuaCheck is defined in LuaCheck.cpp.
const DependencyCheck Checks[] = {
    {"protobuf", ProtobufReadsWireFormat},
    {"TinyXML", TinyXmlParsesText},
    {"pugixml", PugixmlParsesText},
    {"Vorbis", VorbisDecodesFile},
    {"curl", CurlMakesSmtpHandle},
    LuaCheck,
};

} // namespace

int main()
{
    int failures = 0;
    for (const DependencyCheck& check : Checks) {
        std::string detail;
        const bool ok = check.run(detail);
        // "%-8s" pads the status to eight characters, so the library names line up.
        std::printf("%-8s %s: %s\n", ok ? "ok" : "FAILED", check.name, detail.c_str());
        failures += ok ? 0 : 1;
    }
    // Every check runs even after a failure. The exit code is 1 when any check failed.
    return failures == 0 ? 0 : 1;
}
