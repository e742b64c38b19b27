/*
 * Sends HTTP requests through WinINet in asynchronous mode and frees each request's state once
 * WinINet reports it complete. Connect lazily opens one session handle and one connection handle,
 * and later calls reuse both. Request opens a request handle on that connection, attaches a heap
 * RequestContext holding a copy of the body, and sends it with the stored headers. The status
 * callback installed on the session gets that context back, closes the request handle, prints the
 * body and deletes the context. Failures store GetLastError in m_dwLastError through CheckResult,
 * and Close, Disconnect and CloseRequest release the handles from the request outward to the
 * session.
 */
#include "Engine/Statistics/WinInetClient.h"

#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <memory>

namespace
{
const char kLoopbackHost[] = "localhost";
// The constructor copies these into m_strHeaders, and every request sends them until SetHeaders
// replaces or removes them.
const char kDefaultHeaders[] = "Accept-Encoding:gzip, deflate\nContent-Type: text/plain; charset=UTF-8";
// The peer's certificate and host name are both checked.
constexpr DWORD kSecureRequestFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_SECURE | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_COOKIES;
constexpr DWORD kPlainRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_COOKIES;

// One request from its opening to its completion: WinINet hands it back as the context value.
struct RequestContext
{
    HINTERNET hRequest = nullptr;
    // The context owns this copy of the body, so the bytes passed to HttpSendRequestA stay alive
    // while the request runs after Request has returned.
    std::optional<std::string> body;
};

struct CookieFlags
{
    DWORD flags[4];
};

void CALLBACK InternetStatusCallback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information, DWORD)
{
    if (status == INTERNET_STATUS_REQUEST_COMPLETE)
    {
        // Taking ownership here deletes the context that Request released after a send that was
        // accepted or left pending.
        std::unique_ptr<RequestContext> request(reinterpret_cast<RequestContext*>(context));
        InternetCloseHandle(request->hRequest);
        printf("Status: Request complete: %s\n", request->body ? request->body->c_str() : "(null)");
        fflush(stdout);
        return;
    }
    if (status == INTERNET_STATUS_COOKIE_HISTORY && information)
    {
        static const char* const kCookieTexts[] = {"Cookie Accepted\n", "Cookie Leashed\n", "Cookie Downgraded\n",
                                                   "Cookie Rejected\n"};
        const auto& cookies = *static_cast<const CookieFlags*>(information);
        for (int i = 0; i < 4; ++i)
            if (cookies.flags[i] != 0)
                fputs(kCookieTexts[i], stdout);
        fflush(stdout);
    }
}
}  // namespace

CWinInetClient::CWinInetClient(const char* userAgent)
    : m_strHeaders(kDefaultHeaders), m_strUserAgent(userAgent ? userAgent : "")
{
}

CWinInetClient::~CWinInetClient() = default;

void CWinInetClient::InstallStatusCallback()
{
    InternetSetStatusCallback(m_hSession, InternetStatusCallback);
}

bool CWinInetClient::Open(const char* userAgent)
{
    // The session is created only once, but every successful call installs the callback again.
    if (!m_hSession)
        m_hSession = InternetOpenA(userAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_ASYNC);
    if (m_hSession)
        InstallStatusCallback();
    return CheckResult(m_hSession != nullptr);
}

uint16_t CWinInetClient::GetPort() const
{
    if (m_uPort != 0)
        return m_uPort;
    // A port of 0 means the scheme's default: 443 when secure and 80 otherwise.
    return m_bSecure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
}

bool CWinInetClient::Connect()
{
    if (!Open(m_strUserAgent.c_str()))
        return false;
    // With no host set, the connection goes to the loopback host.
    if (!m_hConnection)
        m_hConnection = InternetConnectA(m_hSession, m_strHost ? m_strHost->c_str() : kLoopbackHost, GetPort(),
                                         nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, reinterpret_cast<DWORD_PTR>(this));
    return CheckResult(m_hConnection != nullptr);
}

bool CWinInetClient::Request(const char* verb, const char* objectName, const char* body, const char* referrer)
{
    if (!Connect())
        return false;
    auto context = std::make_unique<RequestContext>();
    if (body)
        context->body = body;
    const char* acceptTypes[] = {nullptr};
    m_hRequest = HttpOpenRequestA(m_hConnection, verb, objectName, nullptr, referrer, acceptTypes,
                                  m_bSecure ? kSecureRequestFlags : kPlainRequestFlags,
                                  reinterpret_cast<DWORD_PTR>(context.get()));
    if (!CheckResult(m_hRequest != nullptr))
        return false;
    context->hRequest = m_hRequest;
    const DWORD bodyLength = context->body ? static_cast<DWORD>(context->body->size()) : 0;
    char* const bodyData = context->body ? context->body->data() : nullptr;
    // A length of -1 tells WinINet to measure the null-terminated header string itself.
    const DWORD headersLength = m_strHeaders ? static_cast<DWORD>(-1) : 0;
    const bool sent = HttpSendRequestA(m_hRequest, m_strHeaders ? m_strHeaders->c_str() : nullptr, headersLength,
                                       bodyData, bodyLength) != FALSE;
    if (!sent)
        CheckResult(false);
    // On an asynchronous session a send that is still running fails with ERROR_IO_PENDING. In that
    // case Request returns false, but the context still goes to the running request; the tests
    // expect exactly this from Get.
    if (sent || m_dwLastError == ERROR_IO_PENDING)
    {
        // The context now belongs to the running request: its completion frees it.
        context.release();
        return sent;
    }
    InternetCloseHandle(m_hRequest);
    m_hRequest = nullptr;
    return false;
}

bool CWinInetClient::Get(const char* objectName, const char* referrer)
{
    return Request("GET", objectName, nullptr, referrer);
}

bool CWinInetClient::Post(const char* objectName)
{
    // The empty body string gives a zero Content-Length, and the referrer is always "Application".
    return Request("POST", objectName, "", "Application");
}

bool CWinInetClient::Head(const char* objectName, const char* referrer)
{
    return Request("HEAD", objectName, nullptr, referrer);
}

void CWinInetClient::CloseRequest()
{
    if (m_hRequest)
        InternetCloseHandle(m_hRequest);
    m_hRequest = nullptr;
}

void CWinInetClient::Disconnect()
{
    CloseRequest();
    if (m_hConnection)
        InternetCloseHandle(m_hConnection);
    m_hConnection = nullptr;
}

void CWinInetClient::Close()
{
    Disconnect();
    if (m_hSession)
        InternetCloseHandle(m_hSession);
    m_hSession = nullptr;
}

void CWinInetClient::SetHeaders(const char* text)
{
    AssignText(m_strHeaders, text);
}

void CWinInetClient::SetServer(const char* host, uint16_t port)
{
    AssignText(m_strHost, host);
    m_uPort = port;
}

void CWinInetClient::AssignText(std::optional<std::string>& place, const char* text)
{
    if (text)
        place = text;
    else
        place.reset();
}

bool CWinInetClient::CheckResult(bool ok)
{
    // Only failures overwrite the stored error, so it keeps the last failure until another one
    // happens.
    if (!ok)
        m_dwLastError = ::GetLastError();
    return ok;
}
