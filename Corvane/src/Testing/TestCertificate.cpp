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

// The machine's trusted roots as this process sees them: the chain checks of this process use this
// store, and what is added to it is kept in the registry.
HCERTSTORE OpenTrustedRoots()
{
    return CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, "ROOT");
}

// The same roots as the registry keeps them. Wine's system store above forgets a deletion when it
// is closed; deleting here makes it stick.
HCERTSTORE OpenStoredRoots()
{
    return CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_A, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, "ROOT");
}

enum class Roots
{
    TheCertificate,
    OthersOfItsSubject,
};

// Deletes the certificate itself, or every other certificate of its subject, from both views of
// the machine's roots.
void DeleteRoots(PCCERT_CONTEXT certificate, Roots which)
{
    for (const HCERTSTORE store : {OpenStoredRoots(), OpenTrustedRoots()})
    {
        if (!store)
            continue;
        std::vector<PCCERT_CONTEXT> doomed;
        PCCERT_CONTEXT found = nullptr;
        while ((found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_NAME,
                                                   &certificate->pCertInfo->Subject, found)) != nullptr)
        {
            const bool same = CertCompareCertificate(X509_ASN_ENCODING, found->pCertInfo, certificate->pCertInfo);
            if (same == (which == Roots::TheCertificate))
                doomed.push_back(CertDuplicateCertificateContext(found));
        }
        // Deleting frees the context it is given.
        for (PCCERT_CONTEXT context : doomed)
            CertDeleteCertificateFromStore(context);
        CertCloseStore(store, 0);
    }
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
    // A run that was stopped half-way, or an earlier build, can have left a root of the same name;
    // two of one name make the chain check pick either.
    DeleteRoots(certificate, Roots::OthersOfItsSubject);
    BOOL added = FALSE;
    if (const HCERTSTORE store = OpenTrustedRoots())
    {
        added = CertAddCertificateContextToStore(store, certificate, CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
        // The store keeps what was added only once it is closed.
        CertCloseStore(store, 0);
    }
    CertFreeCertificateContext(certificate);
    return added != FALSE;
}

void DistrustCertificate(const std::vector<unsigned char>& der)
{
    PCCERT_CONTEXT certificate =
        CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
    if (!certificate)
        return;
    DeleteRoots(certificate, Roots::TheCertificate);
    CertFreeCertificateContext(certificate);
}

bool TrustTestCertificate(const std::string& derPath)
{
    return TrustCertificate(ReadDerCertificate(derPath));
}
