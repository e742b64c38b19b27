#include "Engine/CrashReport/SmtpMail.h"

#include "Engine/CrashReport/MailMessage.h"
#include "Engine/Utils/Log.h"
#include "PeerCertificate.h"

#include <curl/curl.h>

#include <memory>
#include <vector>

namespace
{
constexpr long kConnectSeconds = 30;
// A relay that stalls below this many bytes a second for that long is given up.
constexpr long kLowSpeedBytes = 1;
constexpr long kLowSpeedSeconds = 60;

struct EasyHandleCleanup
{
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct RecipientListFree
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct PeerCheck
{
    CURL* handle;
    std::string host;
};

// The PEM texts of the chain the peer presented in its TLS handshake.
std::vector<std::string> PeerChain(CURL* handle)
{
    std::vector<std::string> chain;
    curl_certinfo* information = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CERTINFO, &information) != CURLE_OK || !information)
        return chain;
    const std::string field = "Cert:";
    for (int i = 0; i < information->num_of_certs; ++i)
        for (const curl_slist* item = information->certinfo[i]; item; item = item->next)
            if (std::string(item->data).compare(0, field.size(), field) == 0)
                chain.push_back(item->data + field.size());
    return chain;
}

// Runs once the connection has switched to TLS and before the envelope is sent: a peer whose
// certificate does not hold for the relay's name gets nothing. Some TLS layers (Wine's) accept any
// certificate, so the check is made here whatever the layer did.
int CheckPeerBeforeSending(void* context, char*, char*, int, int)
{
    const auto& check = *static_cast<const PeerCheck*>(context);
    if (IsPeerCertificateTrusted(PeerChain(check.handle), check.host))
        return CURL_PREREQFUNC_OK;
    LogPrint(GlobalLog, "Mail relay %s: its certificate is not trusted for that name\n", check.host.c_str());
    return CURL_PREREQFUNC_ABORT;
}
}  // namespace

std::string SmtpRelayHost(const std::string& relay)
{
    const size_t colon = relay.rfind(':');
    return colon == std::string::npos ? relay : relay.substr(0, colon);
}

std::string BuildSmtpUrl(const std::string& relay)
{
    const bool hasPort = relay.find(':') != std::string::npos;
    return "smtp://" + relay + (hasPort ? "" : ":25");
}

bool SendMailBySmtp(CMailMessage& message, const std::string& relay)
{
    const std::unique_ptr<CURL, EasyHandleCleanup> handle(curl_easy_init());
    if (!handle)
        return false;
    const std::string url = BuildSmtpUrl(relay);
    const std::unique_ptr<curl_slist, RecipientListFree> recipients(
        curl_slist_append(nullptr, message.GetRecipient().c_str()));
    if (!recipients)
        return false;
    CURL* const curl = handle.get();
    PeerCheck peerCheck = {curl, SmtpRelayHost(relay)};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, message.GetRecipient().c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, MailReadCallback);
    curl_easy_setopt(curl, CURLOPT_READDATA, &message);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CERTINFO, 1L);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, CheckPeerBeforeSending);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &peerCheck);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK)
    {
        LogPrint(GlobalLog, "Mail to %s failed: %s\n", url.c_str(), curl_easy_strerror(result));
        return false;
    }
    LogPrint(GlobalLog, "Mail sent to %s\n", url.c_str());
    return true;
}
