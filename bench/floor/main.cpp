// The floor of the start-up, memory and idle figures: the least a Qt Quick program does to show a
// window. One window the size the client opens at, one line of text, nothing else; it prints
// "qiro-milestone first-frame MS" on standard error (MS counted from the start of main(), as the
// client counts), after the milestones of the steps it shares with the client ("main",
// "application", "view", "shown"), and ends right after that frame. With --stay it stays open, at
// rest, until it is ended, so that its memory and its processor time at rest can be read.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {
QElapsedTimer g_clock;

// The client's own milestones of the same steps, so that a benchmark can set them side by side.
void mark(const char *name)
{
    std::fprintf(stderr, "qiro-milestone %s %lld\n", name, static_cast<long long>(g_clock.elapsed()));
    std::fflush(stderr);
}
} // namespace

int main(int argc, char *argv[])
{
    g_clock.start();
    mark("main");
    QGuiApplication app(argc, argv);
    mark("application");
    const bool stay = QCoreApplication::arguments().contains(QStringLiteral("--stay"));

    QQmlApplicationEngine engine;
    engine.loadData(
        QByteArrayLiteral("import QtQuick\n"
                          "Window {\n"
                          "    color: \"white\"\n"
                          "    Text { anchors.centerIn: parent; text: \"Qiro\"; font.pixelSize: 32 }\n"
                          "}\n"));
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    mark("view");

    // The client's own placement: the same number of pixels to draw.
    const QRect available = window->screen() ? window->screen()->availableGeometry() : QRect(0, 0, 1366, 728);
    const QSize size(std::min(1280, available.width() * 94 / 100),
                     std::min(820, available.height() * 94 / 100));
    window->resize(size);
    window->setPosition(available.center() - QPoint(size.width() / 2, size.height() / 2));

    // Stamped where the frame is swapped (the render thread, where there is one), as the client
    // stamps its own: the time the picture is there, not the time the main thread next gets round
    // to it.
    std::atomic<bool> first{true};
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (!first.exchange(false))
                return;
            mark("first-frame");
            if (!stay)
                QMetaObject::invokeMethod(
                    &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    window->show();
    mark("shown");
    return QGuiApplication::exec();
}
