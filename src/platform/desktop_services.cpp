/*
 * Passes URLs and the documents folder lookup to Qt, behind an instance that can be swapped at run
 * time.
 */
#include "platform/desktop_services.h"

#include <QDesktopServices>
#include <QStandardPaths>

namespace qiro {

namespace {
DesktopServices *g_override = nullptr;
} // namespace

DesktopServices::~DesktopServices() = default;

bool DesktopServices::openUrl(const QUrl &url)
{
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
