#include "platform/win32/authenticode.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// The order matters (each needs the ones before it), so it is not sorted.
// clang-format off
#include <windows.h>
#include <bcrypt.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>
// clang-format on

namespace qiro::win32 {

namespace {

// The SHA-256 digest of a certificate's SubjectPublicKeyInfo, DER-encoded as in the certificate.
std::optional<Sha256Digest> publicKeyDigest(const CERT_CONTEXT *certificate)
{
    if (!certificate || !certificate->pCertInfo)
        return std::nullopt;
    BYTE *encoded = nullptr;
    DWORD encodedSize = 0;
    if (!CryptEncodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO,
                             &certificate->pCertInfo->SubjectPublicKeyInfo, CRYPT_ENCODE_ALLOC_FLAG, nullptr,
                             &encoded, &encodedSize))
        return std::nullopt;
    Sha256Digest digest{};
    DWORD digestSize = static_cast<DWORD>(digest.size());
    const BOOL hashed = CryptHashCertificate2(BCRYPT_SHA256_ALGORITHM, 0, nullptr, encoded, encodedSize,
                                              digest.data(), &digestSize);
    LocalFree(encoded);
    if (!hashed || digestSize != digest.size())
        return std::nullopt;
    return digest;
}

InstallerVerdict verdictOfFailure(LONG status)
{
    switch (static_cast<HRESULT>(status)) {
    case CERT_E_REVOKED:
    case CRYPT_E_REVOKED:
        return InstallerVerdict::Revoked;
    case CERT_E_REVOCATION_FAILURE:
    case CRYPT_E_REVOCATION_OFFLINE:
    case CRYPT_E_NO_REVOCATION_CHECK:
    case CRYPT_E_NO_REVOCATION_DLL:
    case CRYPT_E_NOT_IN_REVOCATION_DATABASE:
        return InstallerVerdict::RevocationUnchecked;
    default:
        // No signature (TRUST_E_NOSIGNATURE), a file that was altered (TRUST_E_BAD_DIGEST), an
        // unknown or distrusted root, an expired certificate without a time stamp, …
        return InstallerVerdict::Untrusted;
    }
}

// What the chain itself says of revocation, for every certificate but a self-signed root (which
// no one can revoke, and whose status is not asked for). The policy has already refused what it
// knows to refuse; this keeps a chain whose status is unknown from passing in any case.
std::optional<InstallerVerdict> revocationOfChain(const CERT_CHAIN_CONTEXT *chain)
{
    if (!chain)
        return InstallerVerdict::RevocationUnchecked;
    for (DWORD c = 0; c < chain->cChain; ++c) {
        const CERT_SIMPLE_CHAIN *simple = chain->rgpChain[c];
        for (DWORD e = 0; e < simple->cElement; ++e) {
            const CERT_CHAIN_ELEMENT *element = simple->rgpElement[e];
            const DWORD errors = element->TrustStatus.dwErrorStatus;
            const bool root =
                e + 1 == simple->cElement && (element->TrustStatus.dwInfoStatus & CERT_TRUST_IS_SELF_SIGNED);
            if (errors & CERT_TRUST_IS_REVOKED)
                return InstallerVerdict::Revoked;
            if (!root && (errors & (CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION)))
                return InstallerVerdict::RevocationUnchecked;
        }
    }
    return std::nullopt;
}

// WinVerifyTrust keeps its state until told to close it, whatever the outcome.
class TrustState
{
public:
    TrustState(GUID action, WINTRUST_DATA &data) : m_action(action), m_data(data) {}
    TrustState(const TrustState &) = delete;
    TrustState &operator=(const TrustState &) = delete;
    ~TrustState()
    {
        m_data.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &m_action, &m_data);
    }

private:
    GUID m_action;
    WINTRUST_DATA &m_data;
};

} // namespace

InstallerVerdict verifyAuthenticode(const std::wstring &path, const std::vector<Sha256Digest> &pins)
{
    if (pins.empty())
        return InstallerVerdict::NoPublisherConfigured;
    if (path.empty())
        return InstallerVerdict::Untrusted;

    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path.c_str();

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    // Every certificate of the chain is checked against its issuer's revocation list or
    // responder, fetched now: a certificate revoked since it was issued is not taken, and an
    // answer that cannot be had is a refusal, never a pass.
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwUIContext = WTD_UICONTEXT_INSTALL;

    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    const TrustState state(action, data);
    if (status != ERROR_SUCCESS)
        return verdictOfFailure(status);

    CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(data.hWVTStateData);
    CRYPT_PROVIDER_SGNR *signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    if (!signer || signer->csCertChain == 0)
        return InstallerVerdict::Untrusted;
    if (const auto revocation = revocationOfChain(signer->pChainContext))
        return *revocation;

    const CRYPT_PROVIDER_CERT *leaf = WTHelperGetProvCertFromChain(signer, 0);
    const auto signerKey = publicKeyDigest(leaf ? leaf->pCert : nullptr);
    if (!signerKey)
        return InstallerVerdict::Untrusted;
    std::optional<Sha256Digest> issuerKey;
    if (signer->csCertChain > 1) {
        const CRYPT_PROVIDER_CERT *issuer = WTHelperGetProvCertFromChain(signer, 1);
        issuerKey = publicKeyDigest(issuer ? issuer->pCert : nullptr);
        if (!issuerKey)
            return InstallerVerdict::Untrusted;
    }
    return matchPublisher(pins, *signerKey, issuerKey);
}

} // namespace qiro::win32
