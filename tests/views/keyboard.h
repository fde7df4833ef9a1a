#pragma once

// A student without a mouse, as the view tests play one: keys sent to the window as they are
// pressed, and what a screen reader hears of the item that has the keyboard. Header-only, beside
// the view tests that share it.

#include "support/view_harness.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTest>

namespace qiro::test {

// What a screen reader calls an item, says of it and takes it for.
[[nodiscard]] inline QString spokenName(QQuickItem *item)
{
    QAccessibleInterface *node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return node ? node->text(QAccessible::Name) : QString();
}
[[nodiscard]] inline QString spokenDescription(QQuickItem *item)
{
    QAccessibleInterface *node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return node ? node->text(QAccessible::Description) : QString();
}
[[nodiscard]] inline QAccessible::Role spokenRole(QQuickItem *item)
{
    QAccessibleInterface *node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return node ? node->role() : QAccessible::NoRole;
}

// The route on top of the stack: the item that holds its view.
[[nodiscard]] inline QQuickItem *topRoute(QQuickWindow *window)
{
    return findItemIf(window->contentItem(), [](QQuickItem *item) {
        return QByteArray(item->metaObject()->className()).startsWith("RouteHost") &&
               item->property("isTop").toBool();
    });
}

class Keyboard
{
public:
    explicit Keyboard(QQuickWindow *window) : m_window(window)
    {
        // The names below are the ones a screen reader asks for; they exist once one is there.
        QAccessible::setActive(true);
    }

    // Brings the window to the front, as the student's desktop does; false when it never came.
    [[nodiscard]] bool activate() const
    {
        m_window->requestActivate();
        return QTest::qWaitForWindowActive(m_window);
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(m_window, key, modifiers);
    }
    void tab() const { press(Qt::Key_Tab); }
    void backTab() const { press(Qt::Key_Backtab, Qt::ShiftModifier); }
    // One key a character (this Qt types strings into widgets only).
    void type(const QString &text) const
    {
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }

    [[nodiscard]] QQuickItem *focused() const { return m_window->activeFocusItem(); }
    [[nodiscard]] QString focusedName() const { return spokenName(focused()); }

    // Tab until the item with the keyboard is named `name`; false when `limit` presses never
    // bring it there.
    [[nodiscard]] bool tabTo(const QString &name, int limit = 120) const
    {
        for (int i = 0; i < limit; ++i) {
            if (focusedName() == name)
                return true;
            tab();
        }
        return focusedName() == name;
    }

    // The items Tab stops at, `count` presses from here.
    [[nodiscard]] QList<QQuickItem *> tabWalk(int count) const
    {
        QList<QQuickItem *> stops;
        for (int i = 0; i < count; ++i) {
            tab();
            stops << focused();
        }
        return stops;
    }

    // Whether a focus ring shows around the item with the keyboard.
    [[nodiscard]] bool ringShown() const { return ringAround(focused()); }

    [[nodiscard]] bool ringAround(QQuickItem *item) const
    {
        if (!item)
            return false;
        const QRectF target = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QList<QQuickItem *> rings = findItemsIf(m_window->contentItem(), [](QQuickItem *candidate) {
            return QByteArray(candidate->metaObject()->className()).startsWith("FocusRing") &&
                   candidate->isVisible();
        });
        for (QQuickItem *ring : rings) {
            const QRectF around = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
            // Around the item and close to it, not a ring of some larger thing it lies in.
            if (around.adjusted(-1, -1, 1, 1).contains(target.adjusted(1, 1, -1, -1)) &&
                around.width() * around.height() < 4 * target.width() * target.height() + 4000)
                return true;
        }
        return false;
    }

private:
    QQuickWindow *m_window;
};

// The names of the items, in order.
[[nodiscard]] inline QStringList spokenNames(const QList<QQuickItem *> &items)
{
    QStringList names;
    for (QQuickItem *item : items)
        names << spokenName(item);
    return names;
}

// Whether every item lies in the route on top.
[[nodiscard]] inline bool allInTopRoute(QQuickWindow *window, const QList<QQuickItem *> &items)
{
    QQuickItem *top = topRoute(window);
    for (QQuickItem *item : items) {
        if (!item || !top || !top->isAncestorOf(item))
            return false;
    }
    return true;
}

// Whether `wanted` appear in `names` in this order (other names may lie between them).
[[nodiscard]] inline bool inOrder(const QStringList &names, const QStringList &wanted)
{
    qsizetype at = 0;
    for (const QString &name : names) {
        if (at < wanted.size() && name == wanted.at(at))
            ++at;
    }
    return at == wanted.size();
}

} // namespace qiro::test
