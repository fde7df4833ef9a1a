#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace qiro::ui {

// What the views tell a screen reader that it would not learn by itself: that a message (an
// alert: the message bar, a failure view, an error bar) has just appeared and is to be read at
// once, wherever the student's focus is.
class ScreenReader final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // One for the process, as for every engine.
    [[nodiscard]] static ScreenReader &instance();
    static ScreenReader *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // `item`, an alert, has just appeared (the view calls this as it shows it): it is read out
    // now.
    Q_INVOKABLE void announce(QQuickItem *item);

Q_SIGNALS:
    // After each announcement, with what was announced.
    void announced(QQuickItem *item);

private:
    ScreenReader();
};

} // namespace qiro::ui
