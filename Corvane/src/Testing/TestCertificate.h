// Makes the test servers' certificate trusted in this Wine prefix, so that clients that verify
// their peer (libcurl through Schannel, WinINet) accept a loopback server of the tests that
// presents it under the host name "localhost".
#pragma once

#include <string>

// Adds the DER certificate of the file to the machine's ROOT store (replacing an older copy) and
// closes the store, which keeps it. False when the file or the store cannot be used.
bool TrustTestCertificate(const std::string& derPath);
