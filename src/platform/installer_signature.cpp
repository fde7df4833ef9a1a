/*
 * Connects the installer checks to the running system: on Windows it passes native paths and the
 * deployment's pins to the Win32 code, and elsewhere it answers with fixed results. Callers go
 * through instance(), which returns the installed override if there is one and the built-in object
 * otherwise.
 */
#include "platform/installer_signature.h"

#include "deployment.h"

#include <QDir>

#if defined(Q_OS_WIN)
#include "platform/win32/authenticode.h"
#include "platform/win32/zone_identifier.h"
#endif

namespace qiro {

namespace {
InstallerSignature *g_override = nullptr;
} // namespace

InstallerSignature::~InstallerSignature() = default;

InstallerVerdict InstallerSignature::check(const QString &path)
{
#if defined(Q_OS_WIN)
    const auto pins = deploymentPins();
    // A malformed setting (no value) and an empty one end alike, before the file is looked at.
    if (!pins || pins->empty())
        return InstallerVerdict::NoPublisherConfigured;
    return win32::verifyAuthenticode(QDir::toNativeSeparators(path).toStdWString(), *pins);
#else
    // Linux updates through the package manager: nothing downloaded is handed to the system.
    Q_UNUSED(path);
    return InstallerVerdict::UpdatedByPackageManager;
#endif
}

bool InstallerSignature::updatesByInstaller() const
{
#if defined(Q_OS_WIN)
    return true;
#else
    return false;
#endif
}

bool InstallerSignature::markFromInternet(const QString &path, const QUrl &source)
{
#if defined(Q_OS_WIN)
    return win32::writeZoneIdentifier(QDir::toNativeSeparators(path).toStdWString(),
                                      zoneIdentifierStream(hostUrlForZone(source).toStdString()));
#else
    Q_UNUSED(path);
    Q_UNUSED(source);
    return true;
#endif
}

QString InstallerSignature::hostUrlForZone(const QUrl &source)
{
    if (!source.isValid() || source.scheme() != QStringLiteral("https") || source.host().isEmpty())
        return {};
    // Full encoding leaves ASCII with blanks escaped, which zoneIdentifierStream() needs to name
    // the address; a non-ASCII path would otherwise be left out of the mark.
    return source.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded);
}

std::optional<std::vector<Sha256Digest>> InstallerSignature::deploymentPins()
{
    return parsePublisherPins(deployment::kInstallerPublisherPins);
}

InstallerSignature &InstallerSignature::instance()
{
    static InstallerSignature system;
    // The override is looked up on each call, so a reference obtained before setInstance() still
    // points at the earlier object.
    return g_override ? *g_override : system;
}

void InstallerSignature::setInstance(InstallerSignature *signature)
{
    g_override = signature;
}

} // namespace qiro
