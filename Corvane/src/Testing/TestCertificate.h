// The certificates of the tests' loopback servers (made at build time) and their trust in this Wine
// prefix, so that clients that verify their peer (libcurl through Schannel, WinINet) accept a test
// server that presents "localhost" or "elsewhere.invalid".
//
// Trusted roots stay trusted: a process's chain checks see the roots as they were when it first
// checked a chain, so a root taken away and added again would be missed by a test program that
// already checked one. Every test uses the same root for each name, and trusting it takes out the
// roots of that name that an earlier build left.
#pragma once

#include <string>

// The Windows path of a file among the tests' certificates: "localhost.pem", "localhost.key",
// "elsewhere.invalid.pem", "untrusted.pem" (a root for "localhost" that nobody trusts).
std::string TestCertificatePath(const std::string& fileName);

// Adds the test certificate of that name ("localhost", "elsewhere.invalid") to the machine's trusted
// roots, taking out any other root of the same subject, and keeps it there. False when the
// certificate cannot be read or the store cannot be used.
bool TrustTestCertificate(const std::string& name);
