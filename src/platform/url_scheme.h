#pragma once

#include <QString>
#include <QStringList>

namespace qiro {

// Registers the "qiro" URL scheme with the operating system, so that opening a qiro: link
// starts this program with the link as its first argument.
class UrlSchemeRegistration
{
public:
    static constexpr char kScheme[] = "qiro";

    // Registers `executablePath` as the handler. Returns false when the system refused;
    // systems without such a registration count as success.
    static bool registerScheme(const QString &executablePath);

    // The Windows command line stored under shell\open\command: the executable, quoted so a
    // folder with blanks cannot be taken for another program, then "%1".
    [[nodiscard]] static QString windowsCommand(const QString &executablePath);

    // The desktop entry that announces the handler on Linux.
    [[nodiscard]] static QString desktopEntry(const QString &executablePath);
    [[nodiscard]] static QString desktopFileName() { return QStringLiteral("qiro-url-handler.desktop"); }

    // The desktop entry the Debian package installs for every user, under this name in a system
    // folder of applications (XDG_DATA_DIRS). Where it is there and handles qiro: links, the
    // program writes no entry of its own: one in the user's folder would only shadow it.
    [[nodiscard]] static QString packagedDesktopFileName() { return QStringLiteral("qiro.desktop"); }
    [[nodiscard]] static bool packagedHandlerPresent();

    // Quotes an argument for a desktop entry's Exec key (double quotes, with ", `, $ and \
    // escaped, and % doubled).
    [[nodiscard]] static QString quoteExecArgument(const QString &argument);
};

} // namespace qiro
