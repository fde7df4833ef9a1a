#pragma once

#include "platform/installer_trust.h"

#include <QString>
#include <QUrl>

namespace qiro {

// Whether a downloaded installer may be handed to the system, and the mark that says where it
// came from. Tests install their own to drive every outcome.
class InstallerSignature
{
public:
    virtual ~InstallerSignature();

    // On Windows: the Authenticode signature, with revocation checked for the whole chain, and the
    // publisher pinned to the deployment's list (an empty list refuses everything). Elsewhere:
    // UpdatedByPackageManager, always. There is no signature of a downloaded file this program
    // could check there, and handing one to the system would run unchecked code (a .deb opened
    // in a software installer, or a Windows installer opened with Wine); the Debian package is
    // updated as every package is, by the system's package manager.
    [[nodiscard]] virtual InstallerVerdict check(const QString &path);

    // Whether this system is updated by a downloaded installer at all. Windows is; elsewhere the
    // package manager updates the program and check() refuses every file, so nothing is
    // downloaded: the student's paid bytes would go on a file that is thrown away.
    [[nodiscard]] virtual bool updatesByInstaller() const;

    // Marks the file as downloaded from the internet (Windows: the "Zone.Identifier" stream, zone 3,
    // naming hostUrlForZone(source)), so that the system warns and checks as it does for any
    // download. Nothing to write elsewhere. False when the mark could not be written.
    virtual bool markFromInternet(const QString &path, const QUrl &source);

    // The address the mark names: an https address without user, password, query or fragment,
    // which may carry a token; empty (the mark then names none) for anything else.
    [[nodiscard]] static QString hostUrlForZone(const QUrl &source);

    // The deployment's publisher pins; nothing when the setting is malformed.
    [[nodiscard]] static std::optional<std::vector<Sha256Digest>> deploymentPins();

    [[nodiscard]] static InstallerSignature &instance();
    // Replaces the process-wide instance (not owned); nullptr restores the system's.
    static void setInstance(InstallerSignature *signature);
};

} // namespace qiro
