#pragma once

#include "app/screen.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcoro/qcorotask.h>

namespace qiro {

// The one stack of routes: pages, full-screen dialogs, dialogs, back-proof dialogs and bottom
// sheets. The window draws it (one delegate per row); tests assert on it directly.
// The navigator owns the screens on its stack and deletes them when they leave it.
class Navigator : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the root")
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(qiro::Screen *top READ top NOTIFY depthChanged)

public:
    enum Role
    {
        ScreenRole = Qt::UserRole + 1,
        ViewUrlRole,
        KindRole,
        RouteNameRole,
        CoveredRole, // a page or full-screen dialog stands above it: no need to draw it
        IsTopRole,
    };
    Q_ENUM(Role)

    explicit Navigator(QObject *parent = nullptr);
    ~Navigator() override;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int depth() const { return static_cast<int>(m_routes.size()); }
    [[nodiscard]] Screen *top() const { return m_routes.isEmpty() ? nullptr : m_routes.last(); }
    [[nodiscard]] Screen *at(int index) const { return m_routes.value(index); }
    [[nodiscard]] QStringList routeNames() const;

    // Opens a route on top. The navigator takes the screen.
    void push(Screen *screen, const QString &routeName = {});
    // Opens a route on top and completes with the value it is closed with.
    QCoro::Task<QVariant> pushForResult(Screen *screen, const QString &routeName = {});
    // Closes the top route with `result` and opens `screen` in its place.
    void pushReplacement(Screen *screen, const QVariant &result = {}, const QString &routeName = {});
    // Opens `screen` and closes every route beneath it for which `keep` is false, from the top
    // down, stopping at the first one kept.
    void pushAndRemoveUntil(Screen *screen, const std::function<bool(const Screen *)> &keep,
                            const QString &routeName = {});
    // Opens `screen` in place of every route on the stack.
    void pushAndRemoveAll(Screen *screen, const QString &routeName = {});

    Q_INVOKABLE void pop(const QVariant &result = {});
    void popCount(int count);
    // Closes every route above the first one.
    void popUntilFirst();
    // Closes every route above `stop`; nothing when `stop` is not on the stack.
    void popUntil(const Screen *stop);
    // Closes one route wherever it stands (a dialog's own buttons).
    Q_INVOKABLE void close(qiro::Screen *screen, const QVariant &result = {});

    // The system back action (Esc, the mouse back button): the top route decides first.
    Q_INVOKABLE void back();
    // A click on the scrim around a modal route: ordinary dialogs and sheets close.
    Q_INVOKABLE void scrimClicked(qiro::Screen *screen);

    // A transient message bar over the window.
    Q_INVOKABLE void showMessage(const QString &text);
    // The program is asked to end (the main screen's second back action).
    void requestExit();

Q_SIGNALS:
    void depthChanged();
    void messageRequested(const QString &text);
    void exitRequested();

private:
    void insertOnTop(Screen *screen, const QString &routeName);
    // Takes the routes [from, depth) off the stack, top first; the topmost gets `result`.
    void removeFrom(int from, const QVariant &result);
    // One route leaves the stack: its flows end, it reports `result`, and it goes.
    void takeOff(Screen *screen, const QVariant &result);
    void refreshCoverage();
    void revealTop(Screen *previousTop);

    QList<Screen *> m_routes;
};

} // namespace qiro
