#include "ui/milestones.h"

#include "app/navigator.h"
#include "screens/navigation_home_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <atomic>
#include <cstdio>
#include <memory>

namespace qiro::ui {

namespace {
QElapsedTimer &clock()
{
    static QElapsedTimer timer;
    return timer;
}

bool enabled()
{
    static const bool on = qEnvironmentVariable("QIRO_MILESTONES") == QLatin1String("1");
    return on;
}

// Any thread: the frame milestones are stamped on the render thread, where the frame is swapped.
void reach(const char *name)
{
    std::fprintf(stderr, "qiro-milestone %s %lld\n", name, static_cast<long long>(clock().elapsed()));
    std::fflush(stderr);
    if (qEnvironmentVariable("QIRO_EXIT_AFTER") == QLatin1String(name))
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
} // namespace

void Milestones::startClock()
{
    clock().start();
}

void Milestones::mark(const char *name)
{
    if (enabled())
        reach(name);
}

void Milestones::watch(QQuickWindow *window, Navigator *navigator)
{
    if (!enabled() || !window || !navigator)
        return;
    struct State
    {
        std::atomic<bool> firstFrame{false};
        std::atomic<bool> mainScreenPending{false};
        std::atomic<bool> mainScreenSynced{false};
        std::atomic<bool> mainScreenShown{false};
    };
    auto state = std::make_shared<State>();
    // Stamped when the frame is swapped, on the thread that swaps it: the picture is there then,
    // whatever the user-interface thread does next (the start-up goes on building the next
    // screen at once, and a queued stamp would wait for that). The main screen counts from the
    // first frame whose scene was taken after it was pushed, not from a frame already under way.
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, navigator,
        [state] {
            if (state->mainScreenPending.load())
                state->mainScreenSynced.store(true);
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, navigator,
        [state] {
            if (!state->firstFrame.exchange(true))
                reach("first-frame");
            if (state->mainScreenSynced.load() && !state->mainScreenShown.exchange(true))
                reach("main-screen");
        },
        Qt::DirectConnection);
    QObject::connect(navigator, &Navigator::depthChanged, window, [state, window, navigator] {
        if (!state->mainScreenPending.load() && qobject_cast<NavigationHomeScreen *>(navigator->top())) {
            reach("main-screen-pushed");
            state->mainScreenPending.store(true);
            window->update();
        }
    });
}

} // namespace qiro::ui
