#pragma once

#include "services/networking.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace qiro {

class Navigator;

// How a route is drawn and how the back action treats it. They all live in one stack,
// because flows count them together ("close the eight topmost").
enum class RouteKind
{
    Page,             // fills the window; hides what is beneath
    FullScreenDialog, // fills the window like a page, entered from below
    Dialog,           // modal over a scrim; back and a click on the scrim close it
    BackProofDialog,  // modal; only its own buttons or the code close it
    BottomSheet,      // modal, anchored to the bottom edge; back and the scrim close it
};

class Screen;

// One run of one of a screen's flows ("send, wait, then…"). After every await the flow asks it
// whether to go on: not once the student has closed the screen, and not once a newer run of the
// same flow has superseded it. Other flows of the same screen are not affected, so a refresh
// supersedes the list's load but not a reachability test running beside it. Requests a flow
// sends through request() are aborted when its screen closes, so a closed screen leaves nothing
// running on the network either.
//
// A flow whose remaining steps must happen whatever becomes of its screen (it closes the screen
// itself, among others, and goes on opening new ones) calls release() first; from then on it is
// live to the end, and it must not touch its screen again.
class Flow
{
public:
    Flow() = default;

    [[nodiscard]] bool live() const;
    explicit operator bool() const { return live(); }

    // Hands the rest of the flow over from its screen (see above).
    void release() { m_released = true; }

    // Sends a request made by `send` (a callable returning a QCoro::Task<T>) and yields its
    // value, or nothing when the flow is no longer live by the time the answer is there (then
    // the answer was dropped, or the request aborted as the screen closed). Nothing is sent
    // when the flow is no longer live to begin with.
    template <typename Send>
    [[nodiscard]] auto request(Send &&send) const
        -> QCoro::Task<std::optional<typename std::invoke_result_t<Send>::value_type>>;

    // Waits and tells whether the flow is still live afterwards.
    [[nodiscard]] QCoro::Task<bool> sleep(std::chrono::milliseconds duration) const;

private:
    friend class Screen;
    template <typename T> static QCoro::Task<std::optional<T>> awaitLive(Flow flow, QCoro::Task<T> task);
    [[nodiscard]] QObject *requestOwner() const;

    QPointer<Screen> m_screen;
    int m_id = 0;
    quint64 m_run = 0;
    bool m_released = false;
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
    // The navigator took the screen off its stack: its flows have ended.
    [[nodiscard]] bool isClosed() const { return m_closed; }

    // Starts a run of flow `id`, superseding the run of that flow before it (if any). Every flow
    // of a screen is started here: its awaits then follow the screen's one lifetime rule.
    [[nodiscard]] Flow startFlow(int id = 0);
    // Ends the current run of flow `id` without starting another.
    void supersede(int id = 0);
    // `count` flow ids of their own for a part of the screen (a list model), apart from the
    // screen's own ids (small numbers) and from every other part's.
    [[nodiscard]] int reserveFlowIds(int count);

Q_SIGNALS:
    // Emitted once, when the route leaves the stack, with the value it was closed with.
    void closed(const QVariant &result);

private:
    friend class Navigator;
    friend class Flow;
    [[nodiscard]] int kindValue() const { return static_cast<int>(kind()); }
    // Called by the navigator as the screen leaves the stack, before closed() is emitted.
    void endLifetime();

    QString m_routeName;
    QPointer<Navigator> m_navigator;
    bool m_closed = false;
    QHash<int, quint64> m_runs;
    int m_nextReservedFlowId = 1 << 20;
    // The owner of the requests of this screen's flows; deleting it aborts them.
    QObject *m_requests = nullptr;
};

template <typename Send>
auto Flow::request(Send &&send) const
    -> QCoro::Task<std::optional<typename std::invoke_result_t<Send>::value_type>>
{
    using T = typename std::invoke_result_t<Send>::value_type;
    static_assert(!std::is_void_v<T>, "a request yields a value");
    if (!live()) {
        // Already settled: the outcome is known without sending anything.
        return []() -> QCoro::Task<std::optional<T>> { co_return std::nullopt; }();
    }
    // The request is made before `send` first suspends (tasks start at once), so the scope
    // sees it.
    network::RequestScope scope(m_released ? nullptr : requestOwner());
    return awaitLive<T>(*this, std::forward<Send>(send)());
}

template <typename T> QCoro::Task<std::optional<T>> Flow::awaitLive(Flow flow, QCoro::Task<T> task)
{
    T value = co_await std::move(task);
    if (!flow.live())
        co_return std::nullopt;
    co_return std::optional<T>(std::move(value));
}

} // namespace qiro
