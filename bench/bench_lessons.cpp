// How long a lesson takes from the player being handed its link to the first picture, beside
// libVLC opening the same video over plain HTTP itself (how lessons played before the program
// fetched their bytes), and how much memory the process holds after lesson players have come
// and gone. See bench/README.md.

#include "devserver.h"
#include "media.h"
#include "platform/lean_rendering.h"
#include "player/vlc_instance.h"
#include "player/vlc_lesson_player.h"
#include "services/networking.h"
#include "ui/video_view.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSslCertificate>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include <vlc/vlc.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// Bytes the process's allocations hold (glibc), in kB: what closing a screen must give back.
// VmRSS also counts what the allocator keeps of freed memory for later, which moves by tens of
// megabytes from one reading to the next with the decoders' threads.
long heapInUseKb()
{
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#else
    return -1;
#endif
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

// The floor: libVLC opening the address itself with its own HTTP access, decoding into memory,
// the first picture handed to this thread as the player hands its pictures. Nothing else.
double libVlcOwnAccess(const QUrl &link)
{
    struct Frames
    {
        std::vector<unsigned char> buffer = std::vector<unsigned char>(1920 * 1088 * 4);
        std::atomic<bool> shown{false};
    } frames;
    libvlc_media_player_t *player = libvlc_media_player_new(VlcInstance::get());
    libvlc_video_set_callbacks(
        player,
        [](void *opaque, void **planes) -> void * {
            *planes = static_cast<Frames *>(opaque)->buffer.data();
            return nullptr;
        },
        nullptr, [](void *opaque, void *) { static_cast<Frames *>(opaque)->shown = true; }, &frames);
    libvlc_video_set_format_callbacks(
        player,
        [](void **, char *chroma, unsigned *width, unsigned *height, unsigned *pitches, unsigned *lines) {
            std::memcpy(chroma, "RV32", 4);
            *width = std::min(*width, 1920U);
            *height = std::min(*height, 1088U);
            *pitches = *width * 4;
            *lines = *height;
            return 1U;
        },
        nullptr);
    QElapsedTimer clock;
    clock.start();
    libvlc_media_t *media = libvlc_media_new_location(VlcInstance::get(), link.toEncoded().constData());
    libvlc_media_player_set_media(player, media);
    libvlc_media_player_play(player);
    double ms = -1;
    if (waitUntil([&] { return frames.shown.load(); }, kTimeoutMs))
        ms = double(clock.nsecsElapsed()) / 1e6;
    libvlc_media_player_stop(player);
    libvlc_media_release(media);
    libvlc_media_player_release(player);
    return ms;
}

struct Spread
{
    double median = -1;
    double min = -1;
    double max = -1;
};

Spread spread(std::vector<double> samples)
{
    if (samples.empty())
        return {};
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.front(), samples.back()};
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own renderer and allocator settings.
    chooseLeanRendering();
    QGuiApplication app(argc, argv);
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
    std::fflush(stdout);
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
    // The program's own client fetches the videos over TLS, trusting the stand-in's authority;
    // the floor is libVLC fetching them over plain HTTP from the stand-in's other listener.
    MyHttpOverrides::install();
    MyHttpOverrides::addTrustedRoots(QSslCertificate::fromData(server.caCertificatePem(), QSsl::Pem));
    auto link = [&](const char *quality) {
        return QUrl(server.siteUrl().toString() +
                    QStringLiteral("/video/%1.mp4").arg(QLatin1String(quality)));
    };
    auto plainLink = [&](const char *quality) {
        return QUrl(server.mediaUrl().toString() +
                    QStringLiteral("/video/%1.mp4").arg(QLatin1String(quality)));
    };

    QQuickWindow window;
    window.resize(1366, 768);
    window.show();

    const long rssStart = statusValue("VmRSS:");
    const long heapStart = heapInUseKb();
    std::printf("\nlesson benchmark: 5-second H.264 lessons on the loopback, %d runs each, turn about\n",
                kFirstFrameRuns);
    std::printf("time from playSingle to the first picture in the window's player (ours: bytes fetched by\n"
                "the program over TLS; floor: libVLC opening plain HTTP itself):\n");
    for (const char *quality : {"360p", "540p", "1080p"}) {
        std::vector<double> ours;
        std::vector<double> floor;
        for (int i = 0; i < kFirstFrameRuns; ++i) {
            const double mine = lessonScreen(window, link(quality));
            if (mine >= 0)
                ours.push_back(mine);
            const double theirs = libVlcOwnAccess(plainLink(quality));
            if (theirs >= 0)
                floor.push_back(theirs);
        }
        VlcInstance::waitForBackgroundWork();
        if (ours.empty()) {
            std::printf("  %-6s no picture within %d s\n", quality, kTimeoutMs / 1000);
            continue;
        }
        const Spread a = spread(ours);
        const Spread b = spread(floor);
        std::printf(
            "  %-6s median %8.1f ms   min %8.1f ms   max %8.1f ms   floor median %8.1f ms   min %8.1f ms\n",
            quality, a.median, a.min, a.max, b.median, b.min);
    }

    std::printf("\nprocess memory after lesson screens in a row (player + video item each, played to the "
                "first picture, paused, released):\n");
    std::printf("  %-22s VmRSS %7ld kB   heap in use %7ld kB   threads %3ld   open files %3ld\n",
                "before any player", rssStart, heapStart, statusValue("Threads:"), openFiles());
    int total = 3 * kFirstFrameRuns; // the screens of the timing above
    for (int count : {1, 5, 10, 20}) {
        for (int i = 0; i < count; ++i)
            lessonScreen(window, link("540p"));
        total += count;
        VlcInstance::waitForBackgroundWork();
        waitUntil([] { return false; }, 300); // let deferred deletions and the window settle
        std::printf("  after %2d more (%2d in all) VmRSS %7ld kB   heap in use %7ld kB   threads %3ld   open "
                    "files %3ld\n",
                    count, total, statusValue("VmRSS:"), heapInUseKb(), statusValue("Threads:"), openFiles());
        std::fflush(stdout);
    }
    VlcInstance::shutdown();
    return 0;
}
