/*
 * Marks the test "localhost" root as trusted, then runs a table of chains and host names through
 * IsPeerCertificateTrusted. The cases include a trusted chain against its own name in either case,
 * against another name and against an address, plus an untrusted root, an empty chain, text that
 * is not a certificate, and an empty host.
 */
#include "PeerCertificate.h"

#include "TestCertificate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace
{
// A missing file gives an empty string, which the asserts below catch before any case runs.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(PeerCertificateTest, TrustsOnlyATrustedChainThatNamesTheHost)
{
    ASSERT_TRUE(TrustTestCertificate("localhost"));
    const std::string trusted = ReadFile(TestCertificatePath("localhost.pem"));
    const std::string untrusted = ReadFile(TestCertificatePath("untrusted.pem"));
    ASSERT_FALSE(trusted.empty());
    ASSERT_FALSE(untrusted.empty());
    const struct
    {
        const char* name;
        std::vector<std::string> chain;
        const char* host;
        bool trustedResult;
    } cases[] = {
        {"trusted, named", {trusted}, "localhost", true},
        {"trusted, named in other case", {trusted}, "LOCALHOST", true},
        {"trusted, another name", {trusted}, "mail.example.org", false},
        {"trusted, an address it does not name", {trusted}, "127.0.0.1", false},
        {"untrusted root", {untrusted}, "localhost", false},
        {"no certificate", {}, "localhost", false},
        {"not a certificate", {"-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n"}, "localhost", false},
        {"no host", {trusted}, "", false},
    };
    // Each failing case is reported with its name.
    for (const auto& c : cases)
        EXPECT_EQ(c.trustedResult, IsPeerCertificateTrusted(c.chain, c.host)) << c.name;
}
