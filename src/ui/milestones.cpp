/*
 * Prints to stderr how long start-up took to reach the first frame and the main screen, and can
 * end the program at a chosen one. The clock has to be started before a milestone is reached,
 * since elapsed() means nothing on an unstarted timer.
 */
#include "ui/milestones.h"

#include "app/navigator.h"
#include "screens/navigation_home_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

namespace qiro::ui {

namespace {
QElapsedTimer &clock()
{
    static QElapsedTimer timer;
    return timer;
}

void reach(const char *name)
{
    std::fprintf(stderr, "qiro-milestone %s %lld\n", name, static_cast<long long>(clock().elapsed()));
    std::fflush(stderr);
    // The zero timer lets the current handler return first; exit() then runs from the event loop.
    if (qEnvironmentVariable("QIRO_EXIT_AFTER") == QLatin1String(name))
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}
} // namespace

void Milestones::startClock()
{
    clock().start();
}

void Milestones::watch(QQuickWindow *window, Navigator *navigator)
{
    if (qEnvironmentVariable("QIRO_MILESTONES") != QLatin1String("1") || !window || !navigator)
        return;
    // Shared pointers, because both lambdas outlive this call and must see the same flags.
    auto firstFrame = std::make_shared<bool>(false);
    auto mainScreenShown = std::make_shared<bool>(false);
    auto mainScreenPending = std::make_shared<bool>(false);
    // frameSwapped comes from the render thread; the context object queues it to this one.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, navigator,
        [=] {
            if (!*firstFrame) {
                *firstFrame = true;
                reach("first-frame");
            }
            if (*mainScreenPending && !*mainScreenShown) {
                *mainScreenShown = true;
                reach("main-screen");
            }
        },
        Qt::QueuedConnection);
    QObject::connect(navigator, &Navigator::depthChanged, window, [=] {
        if (!*mainScreenPending && qobject_cast<NavigationHomeScreen *>(navigator->top())) {
            *mainScreenPending = true;
            // An idle scene may draw no further frame, so one is requested; its swap then reports
            // "main-screen".
            window->update();
        }
    });
}

} // namespace qiro::ui
