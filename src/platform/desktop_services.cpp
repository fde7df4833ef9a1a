#include "platform/desktop_services.h"

#include "platform/lean_rendering.h"

#include <QDesktopServices>
#include <QStandardPaths>

namespace qiro {

namespace {
DesktopServices *g_override = nullptr;
} // namespace

DesktopServices::~DesktopServices() = default;

bool DesktopServices::openUrl(const QUrl &url)
{
    // The browser (or any opener) is started meanwhile: it gets the desktop's environment.
    const LeanRenderingHidden hidden;
    return QDesktopServices::openUrl(url);
}

QString DesktopServices::documentsFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

DesktopServices &DesktopServices::instance()
{
    static DesktopServices system;
    // Chosen on each call, so references taken before a swap still point to the old object.
    return g_override ? *g_override : system;
}

void DesktopServices::setInstance(DesktopServices *services)
{
    // Only the pointer is kept: reset it before the object is destroyed.
    g_override = services;
}

} // namespace qiro
