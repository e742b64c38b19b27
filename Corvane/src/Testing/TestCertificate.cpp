#include "TestCertificate.h"

#include <windows.h>

#include <wincrypt.h>

#include <fstream>
#include <iterator>
#include <vector>

bool TrustTestCertificate(const std::string& derPath)
{
    std::ifstream file(derPath, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return false;
    const HCERTSTORE store =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, "ROOT");
    if (!store)
        return false;
    const BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING,
                                                        reinterpret_cast<const BYTE*>(bytes.data()),
                                                        static_cast<DWORD>(bytes.size()),
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    // The store keeps what was added only once it is closed.
    CertCloseStore(store, 0);
    return added != FALSE;
}
