#include "TestCertificate.h"

#include <windows.h>

#include <wincrypt.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The certificate of the first certificate block of a PEM file; empty when the file cannot be read.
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

// Deletes every other certificate of the certificate's subject from both views of the machine's
// roots.
void DeleteOthersOfItsSubject(PCCERT_CONTEXT certificate)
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
            if (!CertCompareCertificate(X509_ASN_ENCODING, found->pCertInfo, certificate->pCertInfo))
                doomed.push_back(CertDuplicateCertificateContext(found));
        }
        // Deleting frees the context it is given.
        for (PCCERT_CONTEXT context : doomed)
            CertDeleteCertificateFromStore(context);
        CertCloseStore(store, 0);
    }
}

bool TrustCertificate(const std::vector<unsigned char>& der)
{
    if (der.empty())
        return false;
    PCCERT_CONTEXT certificate =
        CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
    if (!certificate)
        return false;
    // Two roots of one name make the chain check pick either.
    DeleteOthersOfItsSubject(certificate);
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
}  // namespace

std::string TestCertificatePath(const std::string& fileName)
{
    // Wine sees the Linux file system as drive Z:.
    std::string path = std::string("Z:") + PONDWICK_TEST_CERTIFICATES + "/" + fileName;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

bool TrustTestCertificate(const std::string& name)
{
    return TrustCertificate(ReadPemCertificate(TestCertificatePath(name + ".pem")));
}
