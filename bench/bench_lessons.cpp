// How long a lesson takes from the player being handed its link to the first picture, and how
// much memory the process holds after lesson players have come and gone. See bench/README.md.

#include "devserver.h"
#include "media.h"
#include "player/vlc_instance.h"
#include "player/vlc_lesson_player.h"
#include "ui/video_view.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace qiro;
using qiro::player::VlcInstance;
using qiro::player::VlcLessonPlayer;

namespace {

// With seven samples the median is index 3, the true middle. Lost runs shorten the list, and for
// an even count the upper middle value is taken.
constexpr int kFirstFrameRuns = 7;
constexpr int kTimeoutMs = 60000;
// Given to each player before its clock starts, so applying it is not in the measured time.
const EqualizerSettings kLessonEqualizer{9, 10.0F, {{31.25F, 10.0F}}};

// Runs the event loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns at once, without
    // running any events.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // A short inner loop lets player and window events be delivered while waiting. It ends
        // after about 2 ms, so a time read after the wait can be late by roughly that much.
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Reads one number from the process status text. For "VmRSS:   51200 kB" the key is cut off, the
// rest trimmed to "51200 kB", and the first word gives 51200. Pass the colon with the key, so that
// a longer name with the same beginning does not match. An unreadable file or absent key gives -1.
long statusValue(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

long openFiles()
{
    // Entries here are links to what each descriptor has open. QDir::System adds those that lead
    // to no regular file, such as sockets and pipes, which QDir::Files alone would leave out.
    return long(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// One lesson screen's life: a player and its view, played to the first picture, then paused and
// released as a closing screen does. Returns the time to the first picture in ms, or -1.
double lessonScreen(QQuickWindow &window, const QUrl &link)
{
    auto view = std::make_unique<ui::VideoView>(window.contentItem());
    view->setSize(QSizeF(640, 360));
    auto player = std::make_unique<VlcLessonPlayer>();
    view->setPlayer(player.get());
    bool framed = false;
    QElapsedTimer clock;
    // Connected before playback starts, so the first signal cannot be missed. The lambda refers to
    // a local flag, which is still alive when the player is destroyed below.
    QObject::connect(player.get(), &LessonPlayer::frameChanged, player.get(), [&] {
        if (!framed)
            framed = true;
    });
    double firstFrameMs = -1;
    player->applyEqualizer(kLessonEqualizer);
    // Only playSingle and what follows it is timed; creating the view and the player is not.
    clock.start();
    player->playSingle(link);
    if (waitUntil([&] { return framed; }, kTimeoutMs))
        firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
    // The order matters: playback is paused and released first, then the view goes, then the
    // player. The view holds a plain pointer to the player, so it must not outlive it.
    player->pause();
    player->release();
    view.reset();
    player.reset();
    return firstFrameMs;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Has to succeed before the first player is created; without it there is nothing to measure.
    if (!VlcInstance::initialise()) {
        std::printf("libVLC could not be started; nothing measured\n");
        return 1;
    }

    devserver::DevServerOptions options;
    // Videos made once and kept beside the program.
    options.stateDir = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-lessons-state");
    devserver::DevServer server(options);
    QString error;
    if (!server.start(&error)) {
        std::printf("the stand-in service did not start: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("waiting for the stand-in service's videos...\n");
    // Flushed because the wait below can last up to five minutes and the message should be visible
    // meanwhile.
    std::fflush(stdout);
    // The return value is not needed: a timeout and a failed generation both leave a state other
    // than Ready, which the next check catches.
    waitUntil(
        [&] {
            return server.media().videoState() != devserver::MediaLibrary::VideoState::Generating &&
                   server.media().videoState() != devserver::MediaLibrary::VideoState::NotStarted;
        },
        300000);
    if (server.media().videoState() != devserver::MediaLibrary::VideoState::Ready) {
        std::printf("no videos: %s\n", qPrintable(server.media().videoStatus()));
        return 1;
    }
    auto link = [&](const char *quality) {
        return QUrl(server.mediaUrl().toString() +
                    QStringLiteral("/video/%1.mp4").arg(QLatin1String(quality)));
    };

    // One window hosts every lesson screen, so its own cost is in the starting memory figure and
    // not in the growth.
    QQuickWindow window;
    window.resize(1366, 768);
    window.show();

    // Read now, before any player exists, although it is printed only after the timing runs.
    const long rssStart = statusValue("VmRSS:");
    std::printf("\nlesson benchmark: 5-second H.264 lessons over HTTP on the loopback, %d runs each\n",
                kFirstFrameRuns);
    std::printf("time from playSingle to the first picture in the window's player:\n");
    for (const char *quality : {"360p", "540p", "1080p"}) {
        std::vector<double> samples;
        for (int i = 0; i < kFirstFrameRuns; ++i) {
            const double ms = lessonScreen(window, link(quality));
            // A run without a picture returned -1 and is left out, so the median may rest on fewer
            // than seven samples.
            if (ms >= 0)
                samples.push_back(ms);
        }
        // Lets work left by the released players finish before the next quality is timed.
        VlcInstance::waitForBackgroundWork();
        if (samples.empty()) {
            std::printf("  %-6s no picture within %d s\n", quality, kTimeoutMs / 1000);
            continue;
        }
        std::sort(samples.begin(), samples.end());
        std::printf("  %-6s median %8.1f ms   min %8.1f ms   max %8.1f ms\n", quality,
                    samples[samples.size() / 2], samples.front(), samples.back());
    }

    std::printf("\nprocess memory after lesson screens in a row (player + video item each, played to the "
                "first picture, paused, released):\n");
    std::printf("  %-22s VmRSS %7ld kB   threads %3ld   open files %3ld\n", "before any player", rssStart,
                statusValue("Threads:"), openFiles());
    // The 3 is the number of qualities in the loop above, so keep them in step. It gives 21, and
    // the rows below then report 22, 27, 37 and 57 screens in all.
    int total = 3 * kFirstFrameRuns; // the screens of the timing above
    for (int count : {1, 5, 10, 20}) {
        for (int i = 0; i < count; ++i)
            lessonScreen(window, link("540p"));
        total += count;
        VlcInstance::waitForBackgroundWork();
        // The condition never holds, so this simply runs the event loop for 300 ms.
        waitUntil([] { return false; }, 300); // let deferred deletions and the window settle
        std::printf("  after %2d more (%2d in all) VmRSS %7ld kB   threads %3ld   open files %3ld\n", count,
                    total, statusValue("VmRSS:"), statusValue("Threads:"), openFiles());
        std::fflush(stdout);
    }
    // Comes after the last player has been destroyed.
    VlcInstance::shutdown();
    return 0;
}
