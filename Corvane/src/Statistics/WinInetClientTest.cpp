// The asynchronous HTTP client against a loopback HTTPS recorder.
#include "Engine/Statistics/WinInetClient.h"
#include "HttpsRecorder.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace
{
// A connection to the loopback port that never starts its TLS handshake, as a client starved by a
// busy machine looks to the server; closed with the object.
class CSilentConnection
{
public:
    explicit CSilentConnection(uint16_t port)
    {
        WSADATA data;
        m_bStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        m_Socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_bConnected = m_Socket != INVALID_SOCKET &&
                       connect(m_Socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~CSilentConnection()
    {
        if (m_Socket != INVALID_SOCKET)
            closesocket(m_Socket);
        if (m_bStarted)
            WSACleanup();
    }
    CSilentConnection(const CSilentConnection&) = delete;
    CSilentConnection& operator=(const CSilentConnection&) = delete;

    bool IsConnected() const { return m_bConnected; }

private:
    bool m_bStarted = false;
    bool m_bConnected = false;
    SOCKET m_Socket = INVALID_SOCKET;
};
}  // namespace

TEST(WinInetClientTest, RequestsReachTheLoopbackHostWithTheirHeadersAndBodies)
{
    CHttpsRecorder recorder;
    ASSERT_TRUE(recorder.IsRunning());
    CWinInetClient client("Test Agent");
    // No host: the local machine's loopback host.
    client.SetServer(nullptr, recorder.GetPort());
    client.SetHeaders("X-Test: one\nX-Other: two");
    EXPECT_FALSE(client.Get("/first?a=1", "Tester")) << "the request is still running";
    EXPECT_EQ(client.GetLastError(), static_cast<uint32_t>(ERROR_IO_PENDING));
    // Each request waits for the one before: Wine's TLS layer now and then loses one of several
    // requests that run at once.
    recorder.WaitForRequests(1);
    client.Post("/second");
    recorder.WaitForRequests(2);
    client.SetHeaders(nullptr);
    client.Head("/third", "Tester");

    auto requests = recorder.WaitForRequests(3);
    ASSERT_EQ(requests.size(), 3u);
    std::sort(requests.begin(), requests.end(),
              [](const RecordedRequest& a, const RecordedRequest& b) { return a.Path < b.Path; });
    EXPECT_EQ(requests[0].Method, "GET");
    EXPECT_EQ(requests[0].Path, "/first?a=1");
    EXPECT_EQ(requests[0].Header("Referer"), "Tester");
    EXPECT_EQ(requests[0].Header("X-Test"), "one");
    EXPECT_EQ(requests[0].Header("X-Other"), "two");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Test Agent");
    EXPECT_EQ(requests[0].Body, "");
    EXPECT_EQ(requests[1].Method, "POST");
    EXPECT_EQ(requests[1].Path, "/second");
    EXPECT_EQ(requests[1].Header("Referer"), "Application");
    EXPECT_EQ(requests[1].Header("Content-Length"), "0");
    EXPECT_EQ(requests[2].Method, "HEAD");
    EXPECT_EQ(requests[2].Header("X-Test"), "") << "the headers were taken away";
}

TEST(WinInetClientTest, ServerThatIsNotThereFailsQuietly)
{
    CWinInetClient client("Test Agent");
    // A port of the loopback host where nothing listens (the recorder's, once it has gone).
    uint16_t port = 0;
    {
        CHttpsRecorder recorder;
        port = recorder.GetPort();
    }
    client.SetServer("localhost", port);
    EXPECT_FALSE(client.Post("/nowhere"));
    Sleep(500);
    EXPECT_FALSE(client.Post("/nowhere"));
}

TEST(WinInetClientTest, RequestIsServedWhileAnotherConnectionHasNotStartedItsHandshake)
{
    CHttpsRecorder recorder;
    ASSERT_TRUE(recorder.IsRunning());
    const CSilentConnection silent(recorder.GetPort());
    ASSERT_TRUE(silent.IsConnected());
    CWinInetClient client("Test Agent");
    client.SetServer(nullptr, recorder.GetPort());
    client.Post("/beside");
    EXPECT_EQ(recorder.WaitForRequests(1).size(), 1u);
}
