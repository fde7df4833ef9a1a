/*
 * Tracks whether the last input was a key or a pointer press, and marks focused items to match. An
 * event filter on the application feeds keyPressed() and setActive(); the first key press in a
 * window also connects its focus changes to show(). Those connections outlast a switch to the
 * mouse, and show() does nothing while m_active is false.
 */
#include "ui/keyboard_focus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJSEngine>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>

namespace qiro::ui {

namespace {

bool isKeyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

} // namespace

KeyboardFocus::KeyboardFocus() : QObject(QCoreApplication::instance())
{
    // A filter on the application sees events before their receivers do, so no window has to
    // register itself.
    QCoreApplication::instance()->installEventFilter(this);
}

KeyboardFocus &KeyboardFocus::instance()
{
    // Parented to the application, which deletes it (and its filter) when it goes.
    static KeyboardFocus *const focus = new KeyboardFocus;
    return *focus;
}

KeyboardFocus *KeyboardFocus::create(QQmlEngine *, QJSEngine *)
{
    KeyboardFocus *focus = &instance();
    // Without this the QML engine could take ownership and delete an object that C++ code still
    // uses.
    QJSEngine::setObjectOwnership(focus, QJSEngine::CppOwnership);
    return focus;
}

bool KeyboardFocus::show(QQuickItem *item) const
{
    if (!m_active || !item || !item->hasActiveFocus())
        return false;
    // The style's controls and text fields keep the reason of their focus in "focusReason".
    const QMetaObject *meta = item->metaObject();
    const int index = meta->indexOfProperty("focusReason");
    // An item without the property has nothing to be told, yet its focus still counts.
    if (index < 0)
        return true;
    const QMetaProperty reason = meta->property(index);
    if (!reason.isWritable())
        return true;
    // A reason that is already a keyboard one, such as Backtab, is left as it was.
    if (!isKeyboardReason(Qt::FocusReason(reason.read(item).toInt())))
        reason.write(item, int(Qt::TabFocusReason));
    return true;
}

void KeyboardFocus::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
}

void KeyboardFocus::keyPressed(QQuickWindow *window)
{
    // Must come before show(), which refuses while the keyboard is not active.
    setActive(true);
    // One connection per window, however many keys are pressed.
    if (!m_watched.contains(window)) {
        m_watched.insert(window);
        connect(window, &QQuickWindow::activeFocusItemChanged, this,
                [this, window] { show(window->activeFocusItem()); });
        // The pointer serves only as a key here. Removing it lets a later window at the same
        // address be connected anew.
        connect(window, &QObject::destroyed, this, [this, window] { m_watched.remove(window); });
    }
    // The key lands on the item that has the focus now: it is the keyboard's from here on.
    show(window->activeFocusItem());
}

bool KeyboardFocus::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // The same key press may also pass through here for the items inside the window; only the
        // window's own is counted.
        if (auto *window = qobject_cast<QQuickWindow *>(watched))
            keyPressed(window);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        if (qobject_cast<QQuickWindow *>(watched))
            setActive(false);
        break;
    default:
        break;
    }
    // Nothing is consumed: keys and presses go on to their receivers.
    return false;
}

} // namespace qiro::ui
