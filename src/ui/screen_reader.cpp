#include "ui/screen_reader.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QJSEngine>

namespace qiro::ui {

ScreenReader::ScreenReader() : QObject(QCoreApplication::instance()) {}

ScreenReader &ScreenReader::instance()
{
    // Parented to the application, which deletes it.
    static ScreenReader *const reader = new ScreenReader;
    return *reader;
}

ScreenReader *ScreenReader::create(QQmlEngine *, QJSEngine *)
{
    ScreenReader *reader = &instance();
    QJSEngine::setObjectOwnership(reader, QJSEngine::CppOwnership);
    return reader;
}

void ScreenReader::announce(QQuickItem *item)
{
    if (!item)
        return;
    QAccessibleEvent event(item, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
    Q_EMIT announced(item);
}

} // namespace qiro::ui
