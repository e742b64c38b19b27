#include "TestCertificate.h"

#include <windows.h>

#include <wincrypt.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

HCERTSTORE OpenTrustedRoots()
{
    return CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, "ROOT");
}
}  // namespace

std::vector<unsigned char> ReadDerCertificate(const std::string& derPath)
{
    const std::string bytes = ReadWholeFile(derPath);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

std::vector<unsigned char> ReadPemCertificate(const std::string& pemPath)
{
    const std::string pem = ReadWholeFile(pemPath);
    DWORD size = 0;
    if (pem.empty() || !CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                                             nullptr, &size, nullptr, nullptr))
        return {};
    std::vector<unsigned char> der(size);
    if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
                              nullptr, nullptr))
        return {};
    der.resize(size);
    return der;
}

bool TrustCertificate(const std::vector<unsigned char>& der)
{
    if (der.empty())
        return false;
    const HCERTSTORE store = OpenTrustedRoots();
    if (!store)
        return false;
    const BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(),
                                                        static_cast<DWORD>(der.size()),
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    // The store keeps what was added only once it is closed.
    CertCloseStore(store, 0);
    return added != FALSE;
}

void DistrustCertificate(const std::vector<unsigned char>& der)
{
    const HCERTSTORE store = OpenTrustedRoots();
    if (!store)
        return;
    PCCERT_CONTEXT wanted = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
    if (wanted)
    {
        PCCERT_CONTEXT found =
            CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, wanted, nullptr);
        if (found)
            CertDeleteCertificateFromStore(found);
        CertFreeCertificateContext(wanted);
    }
    CertCloseStore(store, 0);
}

bool TrustTestCertificate(const std::string& derPath)
{
    return TrustCertificate(ReadDerCertificate(derPath));
}
