#include "app/navigator.h"

#include <qcoro/qcorosignal.h>
#include <utility>

namespace qiro {

namespace {
bool coversBeneath(const Screen *screen)
{
    const RouteKind kind = screen->kind();
    return kind == RouteKind::Page || kind == RouteKind::FullScreenDialog;
}
} // namespace

Navigator::Navigator(QObject *parent) : QAbstractListModel(parent) {}

Navigator::~Navigator()
{
    // Screens deleted with the navigator must not report a close nobody can act on. Deleting one
    // aborts its requests, which resumes its flows at once: every screen leaves the stack before
    // the first goes, so that such a flow finds no navigator to change (a dialog of its own to
    // close) while the stack is being taken apart.
    while (!m_routes.isEmpty()) {
        const QList<Screen *> routes = std::exchange(m_routes, {});
        for (Screen *screen : routes)
            screen->m_navigator.clear();
        for (Screen *screen : routes)
            delete screen;
    }
}

int Navigator::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : depth();
}

QVariant Navigator::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= depth())
        return {};
    const int row = index.row();
    Screen *screen = m_routes.at(row);
    switch (role) {
    case ScreenRole:
        return QVariant::fromValue(static_cast<QObject *>(screen));
    case ViewUrlRole:
        return screen->viewUrl();
    case KindRole:
        return static_cast<int>(screen->kind());
    case RouteNameRole:
        return screen->routeName();
    case CoveredRole:
        // For a page, a dialog and a page, the last row covers the other two. For a page and a
        // dialog, nothing is covered.
        for (int above = row + 1; above < depth(); ++above) {
            if (coversBeneath(m_routes.at(above)))
                return true;
        }
        return false;
    case IsTopRole:
        return row == depth() - 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> Navigator::roleNames() const
{
    return {
        {ScreenRole, "screen"},       {ViewUrlRole, "viewUrl"}, {KindRole, "kind"},
        {RouteNameRole, "routeName"}, {CoveredRole, "covered"}, {IsTopRole, "isTop"},
    };
}

QStringList Navigator::routeNames() const
{
    QStringList names;
    names.reserve(depth());
    for (const Screen *screen : m_routes)
        names << screen->routeName();
    return names;
}

void Navigator::insertOnTop(Screen *screen, const QString &routeName)
{
    Q_ASSERT(screen);
    Q_ASSERT(!m_routes.contains(screen));
    // A name passed in wins, then one the screen already has, then its class name without the
    // namespace: "qiro::Splash" becomes "Splash".
    if (!routeName.isEmpty())
        screen->setRouteName(routeName);
    else if (screen->routeName().isEmpty())
        screen->setRouteName(
            QString::fromUtf8(screen->metaObject()->className()).section(QStringLiteral("::"), -1));
    screen->setParent(this);
    screen->m_navigator = this;
    beginInsertRows({}, depth(), depth());
    m_routes.append(screen);
    endInsertRows();
}

void Navigator::removeFrom(int from, const QVariant &result)
{
    // popCount() may ask for more than there is: 5 of 2 routes gives -3, which becomes 0 and
    // empties the stack.
    from = std::max(from, 0);
    if (from >= depth())
        return;
    // The screens are copied out and the model settled before any is taken off, since slots on
    // closed() may call back into the navigator.
    const QList<Screen *> removed = m_routes.mid(from);
    beginRemoveRows({}, from, depth() - 1);
    m_routes.resize(from);
    endRemoveRows();
    // Top first, as the user sees them go; only the topmost carries the result.
    for (qsizetype i = removed.size() - 1; i >= 0; --i)
        takeOff(removed.at(i), i == removed.size() - 1 ? result : QVariant());
}

void Navigator::takeOff(Screen *screen, const QVariant &result)
{
    // Detached first, so the screen no longer points to the navigator when its closed() slots run.
    screen->m_navigator.clear();
    screen->endLifetime();
    Q_EMIT screen->closed(result);
    // After the view's own deferred deletion, so no binding reads a dead state.
    screen->deleteLater();
}

void Navigator::refreshCoverage()
{
    // The whole range is announced because one change on top can alter these roles in rows far
    // below. An empty stack has no valid range, but depthChanged() is still due, as it also
    // notifies for the top property.
    if (depth() > 0)
        Q_EMIT dataChanged(index(0), index(depth() - 1), {CoveredRole, IsTopRole});
    Q_EMIT depthChanged();
}

void Navigator::revealTop(Screen *previousTop)
{
    Screen *current = top();
    if (current && current != previousTop)
        current->onRevealed();
}

void Navigator::push(Screen *screen, const QString &routeName)
{
    insertOnTop(screen, routeName);
    refreshCoverage();
}

// A QCoro task starts at once, so the screen is on the stack when this call returns. routeName is
// a reference and must not be read after the first suspension, when the caller's string may be
// gone. The timeout of -1 waits without limit.
QCoro::Task<QVariant> Navigator::pushForResult(Screen *screen, const QString &routeName)
{
    push(screen, routeName);
    // A screen only ever leaves the stack by emitting closed(); a navigator torn down at exit
    // deletes it silently, and then the optional comes back empty.
    const std::optional<QVariant> result =
        co_await qCoro(screen, &Screen::closed, std::chrono::milliseconds{-1});
    co_return result.value_or(QVariant());
}

void Navigator::pushReplacement(Screen *screen, const QVariant &result, const QString &routeName)
{
    // Taken before the insertion. At depth 3 the old top is row 2 and the new screen enters as row
    // 3, then moves down to 2. On an empty stack this is -1 and the call amounts to a push.
    const int from = depth() - 1;
    insertOnTop(screen, routeName);
    // Remove the old top (now second from the top) without disturbing the new one.
    if (from >= 0) {
        Screen *old = m_routes.at(from);
        beginRemoveRows({}, from, from);
        m_routes.removeAt(from);
        endRemoveRows();
        takeOff(old, result);
    }
    refreshCoverage();
}

void Navigator::pushAndRemoveUntil(Screen *screen, const std::function<bool(const Screen *)> &keep,
                                   const QString &routeName)
{
    // Walks down to just above the first kept route. With three routes and only the bottom one
    // kept, it goes 3, 2, 1, and rows 1 and 2 are removed. Here the old routes go before the new
    // one enters, so the stack can be empty for a moment.
    int from = depth();
    while (from > 0 && !keep(m_routes.at(from - 1)))
        --from;
    removeFrom(from, {});
    insertOnTop(screen, routeName);
    refreshCoverage();
}

void Navigator::pushAndRemoveAll(Screen *screen, const QString &routeName)
{
    pushAndRemoveUntil(
        screen, [](const Screen *) { return false; }, routeName);
}

void Navigator::pop(const QVariant &result)
{
    if (depth() == 0)
        return;
    Screen *previousTop = top();
    removeFrom(depth() - 1, result);
    refreshCoverage();
    revealTop(previousTop);
}

void Navigator::popCount(int count)
{
    if (count <= 0 || depth() == 0)
        return;
    Screen *previousTop = top();
    removeFrom(depth() - count, {});
    refreshCoverage();
    revealTop(previousTop);
}

void Navigator::popUntilFirst()
{
    // Depth 4 closes three routes. Depth 1 gives 0 and an empty stack gives -1, both of which
    // popCount() ignores.
    popCount(depth() - 1);
}

void Navigator::popUntil(const Screen *stop)
{
    // The cast only serves the search, which compares pointers. For row 1 at depth 4 the count is
    // 4 - 1 - 1 = 2; a route already on top gives 0.
    const qsizetype row = m_routes.indexOf(const_cast<Screen *>(stop));
    if (row >= 0)
        popCount(int(depth() - 1 - row));
}

void Navigator::close(Screen *screen, const QVariant &result)
{
    const qsizetype row = m_routes.indexOf(screen);
    // Closing a screen that has already left the stack does nothing, so a repeated click is
    // harmless.
    if (row < 0)
        return;
    // The top goes through pop() so that the screen beneath gets onRevealed(). A route further
    // down leaves without that call, because the top stays the same.
    if (row == depth() - 1) {
        pop(result);
        return;
    }
    beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
    m_routes.removeAt(row);
    endRemoveRows();
    takeOff(screen, result);
    refreshCoverage();
}

void Navigator::back()
{
    Screen *current = top();
    if (!current)
        return;
    // True means the screen has dealt with the action itself, and the stack is left alone.
    if (current->onBackRequested())
        return;
    // The first route has nothing beneath it to go back to.
    if (depth() > 1)
        pop();
}

void Navigator::scrimClicked(Screen *screen)
{
    // A click meant for a route that is no longer on top must not close the one that is.
    if (!screen || screen != top())
        return;
    const RouteKind kind = screen->kind();
    if (kind == RouteKind::Dialog || kind == RouteKind::BottomSheet)
        pop();
}

void Navigator::showMessage(const QString &text)
{
    Q_EMIT messageRequested(text);
}

void Navigator::requestExit()
{
    Q_EMIT exitRequested();
}

} // namespace qiro
