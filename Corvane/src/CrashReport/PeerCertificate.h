// Checks the certificate chain that a TLS peer presented against the machine's trusted roots and
// the host name the connection was made to. The mail sender calls it once the connection has
// switched to TLS and before anything of the mail goes out, so that the check does not depend on
// what the TLS layer itself verifies.
#pragma once

#include <string>
#include <vector>

// pemChain: the peer's certificate first, then the others it sent, each as PEM text. True when the
// chain ends in a trusted root, is valid for server authentication now, and names the host.
bool IsPeerCertificateTrusted(const std::vector<std::string>& pemChain, const std::string& host);
