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

    // Issues a server certificate (serverAuth) for the given names and addresses.
    [[nodiscard]] CertifiedKey issueServerCertificate(const QStringList &dnsNames,
                                                      const QList<QHostAddress> &addresses) const;

    [[nodiscard]] const CertifiedKey &authority() const { return m_authority; }
    [[nodiscard]] bool isValid() const { return !m_authority.certificatePem.isEmpty(); }

private:
    CertifiedKey m_authority;
};

} // namespace qiro::devtls
