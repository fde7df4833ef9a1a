#pragma once

#include <QString>
#include <QUrl>

namespace qiro {

// Opening web pages, "tel:" links and files with the system's handlers, and the user's
// documents folder. Tests install their own to see what the program asked for.
class DesktopServices
{
public:
    virtual ~DesktopServices();

    // Hands a URL (http(s), tel:, or a local file) to the system. False when nothing took it.
    virtual bool openUrl(const QUrl &url);
    [[nodiscard]] virtual QString documentsFolder() const;

    [[nodiscard]] static DesktopServices &instance();
    // Replaces the process-wide instance (not owned); nullptr restores the system's.
    static void setInstance(DesktopServices *services);
};

} // namespace qiro
