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

// The machine's ROOT certificates as the registry keeps them. Wine's "ROOT" system store is a
// collection that forgets a deletion when it is closed; this store makes it stick.
HCERTSTORE OpenTrustedRoots()
{
    return CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_A, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, "ROOT");
}

// Deletes every certificate of the store whose subject is the given certificate's; with
// keepEqual, that certificate itself stays.
void DeleteSameSubject(HCERTSTORE store, PCCERT_CONTEXT certificate, bool keepEqual)
{
    std::vector<PCCERT_CONTEXT> doomed;
    PCCERT_CONTEXT found = nullptr;
    while ((found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_NAME,
                                               &certificate->pCertInfo->Subject, found)) != nullptr)
        if (!keepEqual || !CertCompareCertificate(X509_ASN_ENCODING, found->pCertInfo, certificate->pCertInfo))
            doomed.push_back(CertDuplicateCertificateContext(found));
    // Deleting frees the context it is given.
    for (PCCERT_CONTEXT context : doomed)
        CertDeleteCertificateFromStore(context);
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
    PCCERT_CONTEXT certificate =
        CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
    if (!certificate)
        return false;
    const HCERTSTORE store = OpenTrustedRoots();
    BOOL added = FALSE;
    if (store)
    {
        // A run that was stopped half-way, or an earlier build, can have left a root of the same
        // name; two of one name make the chain check pick either.
        DeleteSameSubject(store, certificate, true);
        added = CertAddCertificateContextToStore(store, certificate, CERT_STORE_ADD_USE_EXISTING, nullptr);
        CertCloseStore(store, 0);
    }
    CertFreeCertificateContext(certificate);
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
