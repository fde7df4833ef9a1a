/*
 * Builds short-lived P-256 certificates with OpenSSL and hands them out as PEM text together with
 * their private keys. Authorities, issued certificates and self-signed ones take the same path: a
 * fresh key, a certificate skeleton, issuer name, extensions, then the signature. The signature
 * comes last because it covers everything before it. An authority is held as PEM only and is
 * parsed again for each certificate it issues. Failures surface as an empty result, so callers
 * have to check for one.
 */
#include "certificate_authority.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace qiro::devtls {
namespace {

// The free function is a template argument, so the deleter holds no state. It must return void,
// which BIO_free_all does and BIO_free does not.
template <typename T, void (*Free)(T *)> struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// 864000 seconds, counted from the moment of creation.
constexpr long kValiditySeconds = 10L * 24 * 60 * 60;

// Null when OpenSSL cannot make the key.
PKeyPtr generateKey()
{
    return PKeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
}

// The pointer leads into the BIO's own buffer; QByteArray copies the bytes, so the result outlives
// the BIO.
QByteArray bioToBytes(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

// With no cipher and no passphrase, the key is written unencrypted.
QByteArray keyToPem(EVP_PKEY *key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    return bioToBytes(bio.get());
}

QByteArray certToPem(X509 *cert)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), cert);
    return bioToBytes(bio.get());
}

// `value` uses OpenSSL's configuration syntax, such as "critical,CA:FALSE". The context supplies
// the certificates that some values are computed from: "hash" reads the subject's public key,
// "keyid" the issuer's key identifier. For a self-signed certificate both are the same object.
// False when the value cannot be parsed or added.
bool addExtension(X509 *cert, X509 *issuer, int nid, const QByteArray &value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.constData());
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
    return ok;
}

// Fills in all that the kinds of certificate share, leaving issuer, extensions and signature to
// the caller. Validity is in seconds relative to now: the default -3600 starts it an hour ago, so
// a peer whose clock runs slightly behind still accepts it.
X509Ptr newCertificate(EVP_PKEY *subjectKey, const QString &commonName,
                       CertificateAuthority::Validity validity = {-3600, kValiditySeconds})
{
    X509Ptr cert(X509_new());
    // The field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the serial within 127 bits; a first byte of 0xff becomes 0x7f.
    serial[0] &= 0x7f;
    BIGNUM *bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), long(validity.fromSeconds));
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), long(validity.untilSeconds));
    X509_set_pubkey(cert.get(), subjectKey);
    // The name belongs to the certificate, so the entries added below change it in place.
    X509_NAME *name = X509_get_subject_name(cert.get());
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("Qiro development"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(cn.constData()), -1, -1, 0);
    return cert;
}

} // namespace

// On failure the returned authority has no PEM filled in, and issuing from it yields an empty
// result.
CertificateAuthority CertificateAuthority::create(const QString &commonName)
{
    CertificateAuthority ca;
    PKeyPtr key = generateKey();
    if (!key)
        return ca;
    X509Ptr cert = newCertificate(key.get(), commonName);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    // pathlen:0 lets this authority sign server certificates but no further authorities.
    addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0)
        return ca;
    ca.m_authority = {certToPem(cert.get()), keyToPem(key.get())};
    return ca;
}

// Nothing is parsed here; unreadable PEM shows only when issueServerCertificate() returns empty.
CertificateAuthority CertificateAuthority::fromPem(const QByteArray &certificatePem,
                                                   const QByteArray &privateKeyPem)
{
    CertificateAuthority ca;
    ca.m_authority = {certificatePem, privateKeyPem};
    return ca;
}

CertifiedKey CertificateAuthority::issueServerCertificate(const QStringList &dnsNames,
                                                          const QList<QHostAddress> &addresses) const
{
    return issueServerCertificate(dnsNames, addresses, Validity{});
}

// Signed with its own key and naming itself as issuer, so no authority vouches for it. Without DNS
// names the common name is "server", even if addresses are given.
CertifiedKey CertificateAuthority::selfSignedServerCertificate(const QStringList &dnsNames,
                                                               const QList<QHostAddress> &addresses)
{
    PKeyPtr key = generateKey();
    if (!key)
        return {};
    X509Ptr cert =
        newCertificate(key.get(), dnsNames.isEmpty() ? QStringLiteral("server") : dnsNames.first());
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    QStringList altNames;
    for (const QString &dns : dnsNames)
        altNames << QStringLiteral("DNS:") + dns;
    for (const QHostAddress &address : addresses)
        altNames << QStringLiteral("IP:") + address.toString();
    addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), cert.get(), NID_ext_key_usage, "serverAuth");
    if (!altNames.isEmpty())
        addExtension(cert.get(), cert.get(), NID_subject_alt_name, altNames.join(QLatin1Char(',')).toUtf8());
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0)
        return {};
    return {certToPem(cert.get()), keyToPem(key.get())};
}

CertifiedKey CertificateAuthority::issueServerCertificate(const QStringList &dnsNames,
                                                          const QList<QHostAddress> &addresses,
                                                          Validity validity) const
{
    BioPtr caCertBio(BIO_new_mem_buf(m_authority.certificatePem.constData(),
                                     static_cast<int>(m_authority.certificatePem.size())));
    BioPtr caKeyBio(BIO_new_mem_buf(m_authority.privateKeyPem.constData(),
                                    static_cast<int>(m_authority.privateKeyPem.size())));
    X509Ptr caCert(PEM_read_bio_X509(caCertBio.get(), nullptr, nullptr, nullptr));
    PKeyPtr caKey(PEM_read_bio_PrivateKey(caKeyBio.get(), nullptr, nullptr, nullptr));
    if (!caCert || !caKey)
        return {};

    PKeyPtr key = generateKey();
    const QString commonName =
        dnsNames.isEmpty() ? (addresses.isEmpty() ? QStringLiteral("server") : addresses.first().toString())
                           : dnsNames.first();
    X509Ptr cert = newCertificate(key.get(), commonName, validity);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get()));

    QStringList altNames;
    for (const QString &dns : dnsNames)
        altNames << QStringLiteral("DNS:") + dns;
    for (const QHostAddress &address : addresses)
        altNames << QStringLiteral("IP:") + address.toString();
    addExtension(cert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), caCert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth");
    // Taken from the subject key identifier that create() puts into the authority's certificate.
    addExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid:always");
    if (!altNames.isEmpty())
        addExtension(cert.get(), caCert.get(), NID_subject_alt_name,
                     altNames.join(QLatin1Char(',')).toUtf8());
    // Signed with the authority's key, while the key returned is the new one that matches the
    // certificate.
    if (X509_sign(cert.get(), caKey.get(), EVP_sha256()) <= 0)
        return {};
    return {certToPem(cert.get()), keyToPem(key.get())};
}

} // namespace qiro::devtls
