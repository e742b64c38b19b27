// Sends HTTP or HTTPS requests through WinINet in asynchronous mode without waiting for them: a
// request is opened and sent, and WinINet's completion notification closes it later on one of its
// own threads. Nothing reads a response; failures only leave their error code in the client.
// The session and the connection are opened by the first request and kept for the run. Main thread
// only; the completions touch nothing but their own request.
//   CWinInetClient client("Agent/1.0");
//   client.SetServer("stats.example.com", 0);
//   client.Post("/collect?v=2");
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class CWinInetClient
{
public:
    explicit CWinInetClient(const char* userAgent);
    // Leaves the handles open: requests still running go on after the client has gone.
    ~CWinInetClient();
    CWinInetClient(const CWinInetClient&) = delete;
    CWinInetClient& operator=(const CWinInetClient&) = delete;

    // Opens the session when there is none and installs the status callback; false without one.
    bool Open(const char* userAgent);
    bool Connect();
    // True only when the request was sent at once; one still running (the usual case) gives false.
    bool Request(const char* verb, const char* objectName, const char* body, const char* referrer);
    bool Get(const char* objectName, const char* referrer);
    bool Post(const char* objectName);
    bool Head(const char* objectName, const char* referrer);

    // For a request that has not completed yet; a completed one has closed itself.
    void CloseRequest();
    void Disconnect();
    void Close();

    // The header lines handed to every request (none: no headers).
    void SetHeaders(const char* text);
    // The host (none: the local machine's loopback host) and port (0: 443 for HTTPS, 80 for HTTP)
    // of the next connection.
    void SetServer(const char* host, uint16_t port);
    void SetSecure(bool secure) { m_bSecure = secure; }

    static void AssignText(std::optional<std::string>& place, const char* text);
    // Records the system's last error when ok is false; returns ok.
    bool CheckResult(bool ok);
    uint32_t GetLastError() const { return m_dwLastError; }

private:
    void InstallStatusCallback();
    uint16_t GetPort() const;

    void* m_hSession = nullptr;
    void* m_hConnection = nullptr;
    void* m_hRequest = nullptr;
    uint32_t m_dwLastError = 0;
    bool m_bSecure = true;
    std::optional<std::string> m_strHost;
    uint16_t m_uPort = 0;
    std::optional<std::string> m_strHeaders;
    std::string m_strUserAgent;
};
