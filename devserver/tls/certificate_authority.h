#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

namespace qiro::devtls {

// A certificate and its private key, both PEM-encoded.
struct CertifiedKey
{
    QByteArray certificatePem;
    QByteArray privateKeyPem;
};

// A throw-away certificate authority for loopback servers: the stand-in service and the
// tests' fake services make one at start, issue a server certificate from it, and hand the
// authority's certificate to the client as an extra trusted root.
class CertificateAuthority
{
public:
    // Generates a fresh P-256 key and a self-signed CA certificate valid for ten days.
    [[nodiscard]] static CertificateAuthority
    create(const QString &commonName = QStringLiteral("Qiro development CA"));

    // Loads an authority from PEM text (certificate and key), for servers started with files.
    [[nodiscard]] static CertificateAuthority fromPem(const QByteArray &certificatePem,
                                                      const QByteArray &privateKeyPem);

    // When a certificate is valid, in seconds from now; the default suits a running server.
    struct Validity
    {
        qint64 fromSeconds = -3600;
        qint64 untilSeconds = 10LL * 24 * 3600;
    };

    // Issues a server certificate (serverAuth) for the given names and addresses.
    [[nodiscard]] CertifiedKey issueServerCertificate(const QStringList &dnsNames,
                                                      const QList<QHostAddress> &addresses) const;
    [[nodiscard]] CertifiedKey issueServerCertificate(const QStringList &dnsNames,
                                                      const QList<QHostAddress> &addresses,
                                                      Validity validity) const;

    // A server certificate signed by its own key, for tests of clients that must refuse it.
    [[nodiscard]] static CertifiedKey selfSignedServerCertificate(const QStringList &dnsNames,
                                                                  const QList<QHostAddress> &addresses);

    [[nodiscard]] const CertifiedKey &authority() const { return m_authority; }
    [[nodiscard]] bool isValid() const { return !m_authority.certificatePem.isEmpty(); }

private:
    CertifiedKey m_authority;
};

} // namespace qiro::devtls
