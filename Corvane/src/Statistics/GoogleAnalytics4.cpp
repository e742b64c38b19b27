/*
 * Builds analytics hits and sends each one as a POST with an empty body, with all of its data in
 * the query string after the "/g/collect?" path. The constructor reads the server and the
 * measurement id from the registry and builds a base query of version, measurement id, client id
 * and segment. The resolution and language setters append to that base query, and the name and
 * version setters store user properties and rebuild the request headers. PostEvent copies the base
 * query, adds the hit counters, event parameters, last page and all user properties, then appends
 * any pending query text and sends the hit. The destructor posts a final "end" event.
 */
#include "Engine/Statistics/GoogleAnalytics4.h"

#include "Engine/Statistics/StatisticsRegistry.h"
#include "Engine/Statistics/WinInetClient.h"

#include <windows.h>
#include <mmsystem.h>
#include <urlmon.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace
{
// The query is appended straight after the "?", so each pair after the base query starts with "&".
const char kCollectPath[] = "/g/collect?";
// Passed as the referrer of every request; the tests expect it back as the Referer header.
const char kReferrer[] = "Application";
// The session id is rand() % this value, so it lies in 0 to 1000000000.
constexpr int kSessionIdRange = 1000000001;
// Buffer size for ObtainUserAgentString, which gets the size as an in/out value.
constexpr DWORD kUserAgentBufferSize = 1024;

// True only for a nonempty run of ASCII digits, so "-3", "1.5" and "" count as text. It chooses
// the numeric "epn."/"upn." prefixes over "ep."/"up.".
bool IsPlainNumber(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Event parameters with a meaning of their own in the protocol.
const char* ProtocolNameOf(const std::string& parameter)
{
    if (parameter == "engagement_time_msec")
        return "_et";
    if (parameter == "session_id")
        return "sid";
    if (parameter == "debug_mode")
        return "_dbg";
    // Any other name gets nullptr, and PostEvent then sends it as a custom "ep." or "epn."
    // parameter.
    return nullptr;
}

// On failure, agent is left as it was, so the caller's preset value stays in place.
bool ReadSystemUserAgent(std::string& agent)
{
    char text[kUserAgentBufferSize] = {};
    DWORD size = sizeof(text);
    if (FAILED(ObtainUserAgentString(0, text, &size)))
        return false;
    agent = text;
    return true;
}

int DrawRandom()
{
    // The value is cast to unsigned before the modulo, so the result is in 0..2147483647 and fits
    // an int. It is sent as "_p".
    return static_cast<int>(static_cast<unsigned>(rand()) % 2147483648u);
}
}  // namespace

// Percent-encodes every byte except ASCII letters, digits and "-._~". A space becomes "%20", not
// "+". Non-ASCII bytes are escaped one at a time, so UTF-8 "\xC3\xA4" becomes "%C3%A4". Empty
// input gives empty output.
std::string UrlEncode(const std::string& text)
{
    static const char kHexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text)
    {
        // The cast keeps bytes above 0x7F positive, so the shift and the mask below index 0..15 of
        // the digit table.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~')
        {
            encoded += c;
            continue;
        }
        encoded += '%';
        // High nibble first, then the low one: "/" (0x2F) becomes "%2F".
        encoded += kHexDigits[byte >> 4];
        encoded += kHexDigits[byte & 15];
    }
    return encoded;
}

GoogleAnalytics4::GoogleAnalytics4(int sessionCount, bool firstVisit, const std::string& clientId,
                                   std::string origin)
    : m_strClientId(clientId), m_strOrigin(std::move(origin)), m_iSessionCount(sessionCount), m_bFirstVisit(firstVisit)
{
    // Name and version are not known yet.
    std::string agent = "/";
    // If the system agent cannot be read, the client starts with "/" as its agent.
    ReadSystemUserAgent(agent);
    m_pHttp = std::make_unique<CWinInetClient>(agent.c_str());
    const StatisticsServer server = ReadStatisticsServer();
    // An empty host is passed as nullptr. Port is whatever ReadStatisticsServer left: 0 when no
    // port was stored.
    m_pHttp->SetServer(server.Host.empty() ? nullptr : server.Host.c_str(), server.Port);
    // The ids come from the registry: encoded, an "&" or "#" in one cannot add or cut parameters.
    m_strBaseQuery = "v=2&tid=G-" + UrlEncode(ReadMeasurementId()) + "&cid=" + UrlEncode(m_strClientId) + "&seg=1";
    // Drawn once per client and sent as "sid" on every hit that is not a page_view.
    m_iSessionId = rand() % kSessionIdRange;
    // Starting point for the first hit's engagement time.
    m_uLastHitTick = timeGetTime();
}

GoogleAnalytics4::~GoogleAnalytics4()
{
    // Posted with no parameters; it is the last hit of a session.
    SendEvent("end");
}

void GoogleAnalytics4::SetAppName(const std::string& name)
{
    m_strAppName = name;
    SetUserProperty("app_name", name);
    // Rebuilt because the User-Agent falls back to name and version when the system agent cannot
    // be read.
    BuildRequestHeaders();
}

void GoogleAnalytics4::SetAppVersion(const std::string& version)
{
    m_strAppVersion = version;
    SetUserProperty("app_version", version);
    BuildRequestHeaders();
}

void GoogleAnalytics4::SetScreenResolution(const std::string& resolution)
{
    m_strScreenResolution = resolution;
    // Goes into every later hit. A second call adds a second "sr" pair instead of replacing the
    // first.
    m_strBaseQuery += "&sr=" + resolution;
}

void GoogleAnalytics4::SetUserLanguage(const std::string& language)
{
    m_strUserLanguage = language;
    // Encoded, so a value like "de&tid=Z" stays one "ul" value.
    m_strBaseQuery += "&ul=" + UrlEncode(language);
}

void GoogleAnalytics4::SetUserProperty(const std::string& name, const std::string& value)
{
    // Keyed by name: setting a name again replaces its value. An empty value is still sent.
    m_UserProperties[name] = value;
}

std::string GoogleAnalytics4::GetUserAgent() const
{
    std::string agent;
    // The system agent wins; name and version are used only when it cannot be read.
    if (ReadSystemUserAgent(agent))
        return agent;
    return m_strAppName + "/" + m_strAppVersion;
}

void GoogleAnalytics4::BuildRequestHeaders()
{
    // The Origin line is present only when an origin was given. Header lines are separated by
    // "\n".
    const std::string origin = m_strOrigin.empty() ? std::string() : "Origin: " + m_strOrigin + "\n";
    const std::string headers = "User-Agent: " + GetUserAgent() +
                                "\n"
                                "Content-Length: 0\n"
                                "Content-Type: text/plain; charset=utf-8\n" +
                                origin +
                                "sec-fetch-site: cross-site\n"
                                "sec-fetch-mode: no-cors\n"
                                "sec-fetch-dest: empty\n"
                                "Connection: close\n";
    m_pHttp->SetHeaders(headers.c_str());
}

// parameters is taken by value, so the session id and engagement time added below never reach the
// caller.
void GoogleAnalytics4::PostEvent(const std::string& eventName, Parameters parameters)
{
    std::string query = m_strBaseQuery;

    const uint32_t now = timeGetTime();
    parameters["session_id"] = std::to_string(m_iSessionId);
    // Unsigned subtraction stays right across a timeGetTime wrap: last 4294967000 and now 300 give
    // 596.
    parameters["engagement_time_msec"] = std::to_string(now - m_uLastHitTick);
    m_uLastHitTick = timeGetTime();

    // A std::map, so the hit's pairs go out sorted by name in byte order.
    std::map<std::string, std::string> hit;
    if (m_bFirstVisit)
    {
        hit["_fv"] = "1";
        m_bFirstVisit = false;
    }
    // "_ss" marks the hit sent while m_iHitCount is 0. "_s" then counts 1, 2, 3 and so on.
    if (m_iHitCount == 0)
    {
        hit["_ss"] = "1";
        m_iHitCount = 1;
    }
    else
    {
        ++m_iHitCount;
    }
    hit["sct"] = std::to_string(m_iSessionCount);
    hit["_s"] = std::to_string(m_iHitCount);
    hit["_p"] = std::to_string(DrawRandom());
    hit["en"] = eventName;

    // A page_view sends no event parameters. Only page_location is kept, and session_id and
    // engagement time are dropped too.
    if (eventName == "page_view")
    {
        const auto location = parameters.find("page_location");
        if (location != parameters.end())
            m_strCurrentPage = location->second;
    }
    else
    {
        for (const auto& [name, value] : parameters)
        {
            // debug_mode always goes out as "_dbg=1", even when its value is "0". session_id
            // becomes "sid" and engagement_time_msec becomes "_et".
            if (const char* protocolName = ProtocolNameOf(name))
                hit[protocolName] = name == "debug_mode" ? "1" : value;
            else
                hit[(IsPlainNumber(value) ? "epn." : "ep.") + name] = value;
        }
    }
    // After the first page view, every hit, of any event, carries that page as "dl" and "dt".
    if (!m_strCurrentPage.empty())
    {
        hit["dl"] = m_strCurrentPage;
        hit["dt"] = m_strCurrentPage;
    }
    // Every hit repeats all user properties.
    for (const auto& [name, value] : m_UserProperties)
        hit[(IsPlainNumber(value) ? "upn." : "up.") + name] = value;

    // Values are encoded, names are not.
    for (const auto& [name, value] : hit)
        query += "&" + name + "=" + UrlEncode(value);
    // The pending text goes after the hit's own pairs and is cleared, so it rides on one hit only.
    AppendPendingQuery(query);

    const std::string path = kCollectPath + query;
    m_pHttp->Request("POST", path.c_str(), "", kReferrer);
}

void GoogleAnalytics4::SendEvent(const std::string& eventName)
{
    // "supportSession" posts as a page_view with no location, so it keeps the page from the last
    // SendPageView.
    PostEvent(eventName == "supportSession" ? "page_view" : eventName, {});
}

void GoogleAnalytics4::SendPageView(const std::string& page)
{
    const Parameters parameters = {{"page_location", page}, {"page_title", page}};
    // Both hits get the same parameters. "ScreenView" is not a page_view, so its page_location and
    // page_title go out as "ep." pairs.
    PostEvent("page_view", parameters);
    PostEvent("ScreenView", parameters);
}

void GoogleAnalytics4::SendTiming(uint32_t milliseconds)
{
    PostEvent("timing", {{"value", std::to_string(milliseconds)}});
}

void GoogleAnalytics4::Post(const std::string& path)
{
    // Skips all hit building and sends path as given.
    m_pHttp->Post(path.c_str());
}

void GoogleAnalytics4::AppendPendingQuery(std::string& text)
{
    text += m_strPendingQuery;
    m_strPendingQuery.clear();
}

std::shared_ptr<GoogleAnalytics4> CreateStatisticsClient(const std::string& origin)
{
    // An empty id comes from an empty stored ClientGuid or from a new id that could not be
    // written; either way there is no client. created is true only when a new id was just stored,
    // which makes this a first visit.
    const auto [clientId, created] = ReadClientGuid();
    if (clientId.empty())
        return nullptr;
    // Reached only with an id, and each creation raises the stored session count by one.
    return std::make_shared<GoogleAnalytics4>(IncrementSessionCount(), created, clientId, origin);
}
