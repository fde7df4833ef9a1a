#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace qiro {

class Navigator;

// How a route is drawn and how the back action treats it. They all live in one stack,
// because flows count them together ("close the eight topmost").
enum class RouteKind {
    Page,             // fills the window; hides what is beneath
    FullScreenDialog, // fills the window like a page, entered from below
    Dialog,           // modal over a scrim; back and a click on the scrim close it
    BackProofDialog,  // modal; only its own buttons or the code close it
    BottomSheet,      // modal, anchored to the bottom edge; back and the scrim close it
};

// The state of one route on the navigator's stack: the screen's data, timers and flows.
// Its QML view binds to its properties; it can be driven in a test with no window at all.
class Screen : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString routeName READ routeName CONSTANT)
    Q_PROPERTY(int kind READ kindValue CONSTANT)

public:
    explicit Screen(QObject *parent = nullptr);
    ~Screen() override;

    // The QML file that draws this screen.
    [[nodiscard]] virtual QUrl viewUrl() const = 0;
    [[nodiscard]] virtual RouteKind kind() const { return RouteKind::Page; }

    // The system back action reached this route while it is on top. Return true to keep the
    // route open (the action is consumed); false lets the navigator close it.
    virtual bool onBackRequested();

    // The route above this one closed and this one is on top again.
    virtual void onRevealed() {}

    [[nodiscard]] QString routeName() const { return m_routeName; }
    void setRouteName(const QString &name) { m_routeName = name; }

    // Null once the screen is off the stack.
    [[nodiscard]] Navigator *navigator() const;
    [[nodiscard]] bool isOnStack() const { return !m_navigator.isNull(); }

Q_SIGNALS:
    // Emitted once, when the route leaves the stack, with the value it was closed with.
    void closed(const QVariant &result);

private:
    friend class Navigator;
    [[nodiscard]] int kindValue() const { return static_cast<int>(kind()); }

    QString m_routeName;
    QPointer<Navigator> m_navigator;
};

} // namespace qiro
