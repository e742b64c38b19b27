/*
 * Decides whether a TLS peer's PEM chain is trusted for a host name, using CryptoAPI. The first
 * certificate is decoded as the peer's and the rest go into a temporary in-memory store. That
 * store serves as an extra source while the chain is built for server authentication, and the SSL
 * chain policy then checks trust, validity and the host name. unique_ptr deleters close the store
 * and free the certificates and the chain on every return path.
 */
#include "PeerCertificate.h"

#include <windows.h>

#include <wincrypt.h>

#include <memory>

namespace
{
struct StoreCloser
{
    void operator()(void* store) const { CertCloseStore(store, 0); }
};
struct CertificateFree
{
    void operator()(const CERT_CONTEXT* certificate) const { CertFreeCertificateContext(certificate); }
};
struct ChainFree
{
    void operator()(const CERT_CHAIN_CONTEXT* chain) const { CertFreeCertificateChain(chain); }
};
using Certificate = std::unique_ptr<const CERT_CONTEXT, CertificateFree>;

Certificate DecodePem(const std::string& pem)
{
    // Two calls are made: the first only reports the DER size, and the second fills a buffer of
    // that size and sets size to the bytes written.
    DWORD size = 0;
    if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                              nullptr, nullptr))
        return nullptr;
    std::string der(size, '\0');
    if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                              reinterpret_cast<BYTE*>(&der[0]), &size, nullptr, nullptr))
        return nullptr;
    // Null when the decoded bytes are not a certificate.
    return Certificate(CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                                    size));
}

std::wstring Widen(const std::string& text)
{
    // An ANSI conversion gives at most one wide character per input byte, so text.size() is enough
    // room; a failed conversion gives an empty string.
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                                           static_cast<int>(wide.size()));
    wide.resize(length > 0 ? length : 0);
    return wide;
}
}  // namespace

bool IsPeerCertificateTrusted(const std::vector<std::string>& pemChain, const std::string& host)
{
    if (pemChain.empty() || host.empty())
        return false;
    const Certificate peer = DecodePem(pemChain.front());
    const std::unique_ptr<void, StoreCloser> sent(
        CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr));
    if (!peer || !sent)
        return false;
    // A sent certificate that fails to decode is skipped, since the chain may still be completed
    // from the system stores.
    for (size_t i = 1; i < pemChain.size(); ++i)
        if (const Certificate other = DecodePem(pemChain[i]))
            CertAddCertificateContextToStore(sent.get(), other.get(), CERT_STORE_ADD_ALWAYS, nullptr);

    LPSTR serverUsage[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
    CERT_CHAIN_PARA parameters = {};
    parameters.cbSize = sizeof(parameters);
    parameters.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    parameters.RequestedUsage.Usage.cUsageIdentifier = 1;
    parameters.RequestedUsage.Usage.rgpszUsageIdentifier = serverUsage;
    PCCERT_CHAIN_CONTEXT built = nullptr;
    // Only a failure to build the chain ends here; an untrusted root or an expired certificate is
    // judged by the policy check below.
    if (!CertGetCertificateChain(nullptr, peer.get(), nullptr, sent.get(), &parameters, 0, nullptr, &built))
        return false;
    const std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFree> chain(built);

    std::wstring serverName = Widen(host);
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl = {};
    ssl.cbSize = sizeof(ssl);
    ssl.dwAuthType = AUTHTYPE_SERVER;
    // The pointer goes into serverName, which must stay alive until the policy call returns.
    ssl.pwszServerName = &serverName[0];
    CERT_CHAIN_POLICY_PARA policy = {};
    policy.cbSize = sizeof(policy);
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status = {};
    status.cbSize = sizeof(status);
    // The call's return value only says the check ran. The verdict is status.dwError, which is 0
    // only when the policy found the chain acceptable for the host.
    return CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.get(), &policy, &status) &&
           status.dwError == 0;
}
