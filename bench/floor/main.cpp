// The floor of the start-up, memory and idle figures: the least a Qt Quick program does to show a
// window. One window the size the client opens at, one line of text, nothing else; it prints
// "qiro-milestone first-frame MS" on standard error (MS counted from the start of main(), as the
// client counts) and ends right after that frame. With --stay it stays open, at rest, until it is
// ended, so that its memory and its processor time at rest can be read.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[])
{
    QElapsedTimer clock;
    clock.start();
    QGuiApplication app(argc, argv);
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

    // The client's own placement: the same number of pixels to draw.
    const QRect available = window->screen() ? window->screen()->availableGeometry() : QRect(0, 0, 1366, 728);
    const QSize size(std::min(1280, available.width() * 94 / 100),
                     std::min(820, available.height() * 94 / 100));
    window->resize(size);
    window->setPosition(available.center() - QPoint(size.width() / 2, size.height() / 2));

    bool first = true;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [&] {
            if (!first)
                return;
            first = false;
            std::fprintf(stderr, "qiro-milestone first-frame %lld\n",
                         static_cast<long long>(clock.elapsed()));
            std::fflush(stderr);
            if (!stay)
                QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
        },
        Qt::QueuedConnection);
    window->show();
    return QGuiApplication::exec();
}
