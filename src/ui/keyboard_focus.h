#pragma once

#include <QObject>
#include <QQuickItem>
#include <QSet>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QQuickWindow;

namespace qiro::ui {

// Whether the student is working with the keyboard: from a key press in one of the program's
// windows until the next press of a mouse button, a touch or a pen. While it is, every item that
// takes the focus shows it (its focus ring), however the focus came there: a route that opens, a
// dialog that closes and hands the focus back, a list that moves its current row. A student with
// the mouse sees no ring, even where the code moves the focus.
//
// The style's controls show the keyboard's focus for the reasons Tab, Backtab and Shortcut only;
// an item given the focus while the keyboard is in use is told its focus came by Tab.
class KeyboardFocus final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    // The one instance of the process, watching every window from its first key press on.
    [[nodiscard]] static KeyboardFocus &instance();
    // For the QML engine: the same instance, which stays the program's.
    static KeyboardFocus *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    [[nodiscard]] bool active() const { return m_active; }

    // Shows the focus of `item` as the keyboard's when the keyboard is in use; nothing otherwise.
    // True when the item's focus now counts as the keyboard's.
    Q_INVOKABLE bool show(QQuickItem *item) const;

Q_SIGNALS:
    void activeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyboardFocus();
    void setActive(bool active);
    void keyPressed(QQuickWindow *window);

    bool m_active = false;
    QSet<QQuickWindow *> m_watched;
};

} // namespace qiro::ui
