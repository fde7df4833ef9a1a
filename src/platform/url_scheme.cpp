/*
 * Makes the operating system start this program for qiro: links, by a different route on each
 * platform. On Windows the command line goes into the user's part of the registry. On Linux
 * registerScheme() stops early when a packaged handler exists or the user's entry already matches
 * desktopEntry() byte for byte; otherwise it runs xdg-mime and then saves that entry, which thus
 * also records that registration succeeded. Elsewhere it does nothing and reports success.
 */
#include "platform/url_scheme.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace qiro {

QString UrlSchemeRegistration::windowsCommand(const QString &executablePath)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(executablePath) + QStringLiteral("\" \"%1\"");
}

// A percent sign is doubled, not backslashed, because Exec reads it as the start of a field code:
// /opt/a$b/100% becomes "/opt/a\$b/100%%".
QString UrlSchemeRegistration::quoteExecArgument(const QString &argument)
{
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

QString UrlSchemeRegistration::desktopEntry(const QString &executablePath)
{
    // arg() fills only markers made of a percent sign and a digit, so %u survives for the launcher
    // to replace with the link.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Qiro\n"
                          "Exec=%1 %u\n"
                          "MimeType=x-scheme-handler/qiro;\n"
                          "NoDisplay=true\n"
                          "Terminal=false\n")
        .arg(quoteExecArgument(executablePath));
}

bool UrlSchemeRegistration::packagedHandlerPresent()
{
    const QString own = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString &folder : folders) {
        // An entry in the user's own folder does not come from the package, so it must not count
        // as one.
        if (folder == own)
            continue;
        QFile entry(folder + QLatin1Char('/') + packagedDesktopFileName());
        if (!entry.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = entry.readAll().split('\n');
        for (const QByteArray &line : lines) {
            // The types are compared whole, so x-scheme-handler/qiro2 does not match; mid(9) skips
            // the nine characters of "MimeType=".
            if (line.startsWith("MimeType=") &&
                line.mid(9).trimmed().split(';').contains("x-scheme-handler/qiro"))
                return true;
        }
    }
    return false;
}

bool UrlSchemeRegistration::registerScheme(const QString &executablePath)
{
#if defined(Q_OS_WIN)
    QSettings classes(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\qiro"), QSettings::NativeFormat);
    classes.setValue(QStringLiteral("URL Protocol"), QString());
    // Slashes separate subkeys, and the final "." names the key's default value.
    classes.setValue(QStringLiteral("shell/open/command/."), windowsCommand(executablePath));
    // Flushes the writes, so that status() reports on them.
    classes.sync();
    return classes.status() == QSettings::NoError;
#elif defined(Q_OS_LINUX)
    if (packagedHandlerPresent())
        return true;
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (applications.isEmpty() || !QDir().mkpath(applications))
        return false;
    const QString path = applications + QLatin1Char('/') + desktopFileName();
    const QByteArray entry = desktopEntry(executablePath).toUtf8();
    {
        // Registered on an earlier start from the same place: spare every later start the
        // cost of running xdg-mime.
        QFile existing(path);
        // A program that has moved yields another Exec line, so the comparison fails and
        // registration runs again.
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == entry)
            return true;
    }
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return false;
    // An argument list, never a shell: the path must not be able to change the command.
    QProcess process;
    process.start(xdgMime,
                  {QStringLiteral("default"), desktopFileName(), QStringLiteral("x-scheme-handler/qiro")});
    // waitForFinished() is also false when the process could not start.
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return false;
    // Written last, so a failed registration is tried again on the next start.
    QSaveFile file(path);
    // QSaveFile replaces the old entry only at commit(), so a short write leaves it untouched.
    return file.open(QIODevice::WriteOnly) && file.write(entry) == entry.size() && file.commit();
#else
    Q_UNUSED(executablePath);
    return true;
#endif
}

} // namespace qiro
