// Makes the test servers' certificates trusted in this Wine prefix, so that clients that verify
// their peer (libcurl through Schannel, WinINet) accept a loopback server of the tests that
// presents one under the host name "localhost".
#pragma once

#include <string>
#include <vector>

// The certificate of a DER file, or of the first certificate block of a PEM file; empty when the
// file cannot be read.
std::vector<unsigned char> ReadDerCertificate(const std::string& derPath);
std::vector<unsigned char> ReadPemCertificate(const std::string& pemPath);

// Adds the certificate to the machine's ROOT store, taking out any other root of the same subject
// that an earlier build or a stopped run left there, and closes the store, which keeps it. False
// when the certificate is empty or the store cannot be used.
bool TrustCertificate(const std::vector<unsigned char>& der);
// Takes the certificate out of the machine's ROOT store again.
void DistrustCertificate(const std::vector<unsigned char>& der);

// TrustCertificate(ReadDerCertificate(derPath)).
bool TrustTestCertificate(const std::string& derPath);
