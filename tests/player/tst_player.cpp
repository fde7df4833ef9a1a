// The libVLC lesson player against real videos of the stand-in service (over TLS on the loopback,
// fetched by the program's own client), and the video item that draws any lesson player.

#include "app/my_app.h"
#include "devserver.h"
#include "language/translations.h"
#include "media.h"
#include "player/lesson_player.h"
#include "player/vlc_instance.h"
#include "player/vlc_lesson_player.h"
#include "services/networking.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/video_service.h"
#include "support/view_harness.h"
#include "ui/ui_setup.h"
#include "ui/video_view.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <memory>
#include <vlc/vlc.h>

using namespace qiro;
using qiro::player::VlcInstance;
using qiro::player::VlcLessonPlayer;

namespace {

// Frames can take seconds on a busy two-core machine; nothing here is a timing requirement.
constexpr int kWaitMs = 60000;

// Preset index 9, a preamp of 10 dB and one band, 31.25 Hz, set to 10 dB. The frequency has to
// equal one of libVLC's bands exactly: the row with 33 Hz in equalizerReachesLibVlc_data changes
// no band.
const EqualizerSettings kLessonEqualizer{9, 10.0F, {{31.25F, 10.0F}}};

// A player driven by the test: it shows a given picture and state, and records what it is asked.
class ScriptedPlayer final : public LessonPlayer
{
public:
    using LessonPlayer::LessonPlayer;

    // The picture is stored before the signal goes out, so a view that reads frame() from its slot
    // gets the new one.
    void show(const QImage &picture)
    {
        m_frame = picture;
        Q_EMIT frameChanged();
    }
    // Position and length change together under one signal; a listener has to read both again when
    // it arrives.
    void setTimes(qint64 position, qint64 length)
    {
        m_position = position;
        m_length = length;
        Q_EMIT positionChanged();
    }
    void setState(State state)
    {
        m_state = state;
        Q_EMIT stateChanged();
    }

    [[nodiscard]] State state() const override { return m_state; }
    [[nodiscard]] QUrl source() const override { return {}; }
    [[nodiscard]] qint64 position() const override { return m_position; }
    [[nodiscard]] qint64 length() const override { return m_length; }
    // Fixed at true, which keeps the seek bar enabled for the control tests.
    [[nodiscard]] bool seekable() const override { return true; }
    [[nodiscard]] float bufferingProgress() const override { return 0; }
    [[nodiscard]] int volume() const override { return m_volume; }
    [[nodiscard]] bool muted() const override { return m_muted; }
    [[nodiscard]] QImage frame() const override { return m_frame; }
    void playSingle(const QUrl &) override {}
    void applyEqualizer(const EqualizerSettings &) override {}
    // The three transport requests are recorded and nothing more: the state stays as it was, so
    // the controls go on treating the player as playing.
    void play() override { calls << QStringLiteral("play"); }
    void pause() override { calls << QStringLiteral("pause"); }
    void togglePause() override { calls << QStringLiteral("togglePause"); }
    // The position does not follow the request. An arrow key pressed at 65000 therefore gives
    // 70000 or 60000, whatever was asked before.
    void seek(qint64 positionMs) override { seeks << positionMs; }
    // Unlike the transport requests this one takes effect, because the tests read the result back
    // through volume() and muted().
    void setVolume(int volume) override
    {
        m_volume = volume;
        Q_EMIT volumeChanged();
    }
    // Shares volumeChanged with setVolume, so one signal covers both values.
    void setMuted(bool muted) override
    {
        m_muted = muted;
        Q_EMIT volumeChanged();
    }
    void release() override {}

    // Kept apart from the seeks below; the order between a call and a seek is not recorded.
    QStringList calls;
    QList<qint64> seeks;

private:
    QImage m_frame;
    // Starts as playing, so the first button is expected to be called "pause" in
    // controlsByKeyboard.
    State m_state = Playing;
    qint64 m_position = 0;
    qint64 m_length = 0;
    // controlsByKeyboard takes any volume other than 100 as a change; the two numbers belong
    // together.
    int m_volume = 100;
    bool m_muted = false;
};

// Reads a number from the process's own status file under Linux. The key includes its colon: for
// "Threads:" and a line "Threads:\t12" the first 8 characters are cut off, the tab is trimmed and
// 12 is returned. A file that cannot be opened or a key that is not there gives -1.
int countFromStatus(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Read in one go, since files under /proc report a size of 0 and cannot be measured
    // beforehand.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().toInt();
    }
    return -1;
}

int threadCount()
{
    return countFromStatus("Threads:");
}

// Each entry of this folder is one open descriptor. The System filter is needed for those that
// lead to sockets and pipes, which Files alone leaves out. The descriptor used for listing the
// folder can be counted too, but equally before and after. Without the folder the count is 0.
int openFileCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// How many clearly different colours a picture has, sampled on a grid.
int distinctColours(const QImage &picture)
{
    // At most 16 × 16 = 256 points are looked at, whatever the picture's size. The picture must
    // not be null.
    QSet<QRgb> colours;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Step 15 lands on the last pixel: with a width of 426, 15 * 425 / 15 = 425. So the
            // edges are sampled too, and a strip 8 rows high is covered from row 0 to row 7.
            const QRgb pixel = picture.pixel(x * (picture.width() - 1) / 15, y * (picture.height() - 1) / 15);
            // Keeping the top two bits leaves four levels a channel: 200 and 210 both become 192,
            // while 60 becomes 0. Small noise from compression thus seldom counts as a new colour.
            colours.insert(qRgb(qRed(pixel) & 0xC0, qGreen(pixel) & 0xC0, qBlue(pixel) & 0xC0));
        }
    }
    return int(colours.size());
}

// Allows for rounding and for the colour conversion on the way to the screen. Against a red of
// 220, 200 passes with a difference of 20, and 196 fails with 24. Alpha is not compared.
bool near(QRgb pixel, QColor expected)
{
    return std::abs(qRed(pixel) - expected.red()) < 24 && std::abs(qGreen(pixel) - expected.green()) < 24 &&
           std::abs(qBlue(pixel) - expected.blue()) < 24;
}

// The video and its controls in a window of their own, as a lesson screen lays them out, in the
// language stored; the player is the test's.
const char *const kControlsQml = R"(
    import QtQuick
    import Qiro
    Item {
        id: root
        property QtObject player
        width: 640
        height: 400
        LayoutMirroring.enabled: Ui.rightToLeft
        LayoutMirroring.childrenInherit: true
        VideoView {
            objectName: "view"
            anchors.fill: parent
            player: root.player
        }
        PlayerControls {
            objectName: "controls"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            player: root.player
        }
    })";

// What the audit of the view tests finds in `window`.
QStringList auditFaults(QQuickWindow *window, const QString &language)
{
    return test::AccessibilityAudit(language).run(window);
}

} // namespace

// Qt Test runs the slots in the order they are declared. withoutInstancePlaysNothing has to stay
// the last one, because it shuts down the libVLC instance the cases before it play with. One
// service and one instance are shared; the cases that play make their own player and address
// videos through video(). Events from libVLC arrive later, so nearly all results are waited for
// with kWaitMs.
class TestPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void decodesFramesOfTheSampleVideo_data();
    void decodesFramesOfTheSampleVideo();
    void playsOnceAndEnds();
    void secondLinkReplacesTheFirst();
    void seekMovesThePosition();
    void releaseEndsEverything_data();
    void releaseEndsEverything();
    void brokenLinkOnlyReportsAnError_data();
    void brokenLinkOnlyReportsAnError();
    void hostileLessonsPlayNothing_data();
    void hostileLessonsPlayNothing();
    void equalizerReachesLibVlc_data();
    void equalizerReachesLibVlc();
    void twentyPlayersLeaveNothingBehind();
    void factoryMakesLibVlcPlayers();
    void videoViewLetterboxes_data();
    void videoViewLetterboxes();
    void videoViewDrawsTheDecodedVideo();
    void controlsDriveThePlayer_data();
    void controlsDriveThePlayer();
    void controlsByKeyboard_data();
    void controlsByKeyboard();
    void withoutInstancePlaysNothing();

private:
    // "240p" becomes the service's address followed by /video/240p.mp4. The port is known once the
    // service runs, so links cannot be fixed in advance.
    [[nodiscard]] QUrl video(const QString &quality) const
    {
        return QUrl(m_server->siteUrl().toString() + QStringLiteral("/video/%1.mp4").arg(quality));
    }
    // The stand-in's file of a rendition, as it lies on this machine's disk.
    [[nodiscard]] QString videoFile(const QString &quality) const
    {
        // The middle of the name is left open by the pattern; the first match is taken. Without a
        // match the result is an empty path, which the caller's check for an existing file turns
        // into a failure.
        const QStringList found =
            QDir(m_server->stateDir() + QStringLiteral("/media"))
                .entryList({QStringLiteral("lesson-*-%1.mp4").arg(quality)}, QDir::Files);
        return found.isEmpty() ? QString() : m_server->stateDir() + QStringLiteral("/media/") + found.first();
    }

    std::unique_ptr<devserver::DevServer> m_server;
};

// libVLC first, then the service, whose certificate is needed for the step after it.
void TestPlayer::initTestCase()
{
    QVERIFY(VlcInstance::initialise());
    QString error;
    m_server = qiro::test::startVideoService(error);
    QVERIFY2(m_server, qPrintable(error));
    // Videos are fetched by the program's own client, so this certificate must be known to it
    // before the first playSingle; otherwise the TLS connection would be refused.
    MyHttpOverrides::addTrustedRoots(QSslCertificate::fromData(m_server->caCertificatePem(), QSsl::Pem));
}

// In a full run the last case has already shut libVLC down; this call serves a run of selected
// cases. The service goes after it, so nothing is still reading from it.
void TestPlayer::cleanupTestCase()
{
    VlcInstance::shutdown();
    m_server.reset();
}

void TestPlayer::decodesFramesOfTheSampleVideo_data()
{
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QSize>("size");
    QTest::newRow("240p") << QStringLiteral("240p") << QSize(426, 240);
    // 540 lines are decoded in padded buffers of more lines; the picture must not be stretched.
    QTest::newRow("540p") << QStringLiteral("540p") << QSize(960, 540);
    QTest::newRow("1080p") << QStringLiteral("1080p") << QSize(1920, 1080);
}

void TestPlayer::decodesFramesOfTheSampleVideo()
{
    QFETCH(QString, quality);
    QFETCH(QSize, size);
    VlcLessonPlayer player;
    QVERIFY(player.hasBackend());
    // The spies are made before playSingle, because the source changes inside that call and would
    // otherwise be missed.
    QSignalSpy frames(&player, &LessonPlayer::frameChanged);
    QSignalSpy errors(&player, &LessonPlayer::errorOccurred);
    QSignalSpy source(&player, &LessonPlayer::sourceChanged);
    player.applyEqualizer(kLessonEqualizer);
    player.playSingle(video(quality));
    // Checked without waiting: the source is set at once, with exactly one signal, long before the
    // video opens.
    QCOMPARE(player.source(), video(quality));
    QCOMPARE(source.count(), 1);

    QTRY_COMPARE_WITH_TIMEOUT(player.state(), LessonPlayer::Playing, kWaitMs);
    // Ten signals show a video that keeps running, not a single picture at the start.
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 10, kWaitMs);
    const QImage picture = player.frame();
    QCOMPARE(picture.size(), size);
    QCOMPARE(player.videoSize(), size);
    // The test picture is many-coloured: a picture of one colour is a broken decode.
    QVERIFY2(distinctColours(picture) >= 6, qPrintable(QString::number(distinctColours(picture))));
    // Its bottom rows are the picture too, not padding.
    QVERIFY(distinctColours(picture.copy(0, picture.height() - 8, picture.width(), 8)) >= 2);
    // The sample lasts about five seconds, so its length must lie between 4000 and 6000 ms. The
    // length may become known later than the first pictures, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(player.length() > 4000 && player.length() < 6000, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0, kWaitMs);
    QVERIFY(player.seekable());
    QCOMPARE(errors.count(), 0);
    player.pause();
    // Pausing is a request to libVLC, and the state follows when libVLC confirms it.
    QTRY_COMPARE_WITH_TIMEOUT(player.state(), LessonPlayer::Paused, kWaitMs);
    player.release();
}

void TestPlayer::playsOnceAndEnds()
{
    VlcLessonPlayer player;
    QSignalSpy states(&player, &LessonPlayer::stateChanged);
    player.playSingle(video(QStringLiteral("240p")));
    QTRY_COMPARE_WITH_TIMEOUT(player.state(), LessonPlayer::Ended, kWaitMs);
    // Played once: no loop, no repeat.
    QTest::qWait(1500);
    // After another 1.5 seconds a repeat would have changed the state back to Playing.
    QCOMPARE(player.state(), LessonPlayer::Ended);
    QVERIFY(!player.frame().isNull());

    // Play again starts from the beginning.
    QSignalSpy frames(&player, &LessonPlayer::frameChanged);
    // On an ended video this one call has to start anew instead of pausing. The spy is made just
    // before it, so the three frames below belong to the second run.
    player.togglePause();
    QTRY_COMPARE_WITH_TIMEOUT(player.state(), LessonPlayer::Playing, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 3, kWaitMs);
    player.release();
}

void TestPlayer::secondLinkReplacesTheFirst()
{
    VlcLessonPlayer player;
    player.playSingle(video(QStringLiteral("240p")));
    // The picture's size tells which video is shown: 426 × 240 for the first link, 640 × 360 for
    // the second.
    QTRY_COMPARE_WITH_TIMEOUT(player.frame().size(), QSize(426, 240), kWaitMs);

    // Made after the first link was set, so the one signal counted is the second link's.
    QSignalSpy source(&player, &LessonPlayer::sourceChanged);
    player.playSingle(video(QStringLiteral("360p")));
    QCOMPARE(source.count(), 1);
    QCOMPARE(player.source(), video(QStringLiteral("360p")));
    QTRY_COMPARE_WITH_TIMEOUT(player.frame().size(), QSize(640, 360), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(player.state(), LessonPlayer::Playing, kWaitMs);
    // Five further frames are waited for and the size is looked at again, so that a late picture
    // of the first video would be noticed.
    QSignalSpy frames(&player, &LessonPlayer::frameChanged);
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 5, kWaitMs);
    QCOMPARE(player.frame().size(), QSize(640, 360));
    player.release();
}

void TestPlayer::seekMovesThePosition()
{
    VlcLessonPlayer player;
    player.playSingle(video(QStringLiteral("240p")));
    // A length above 4000 ms makes sure that the target of 3500 lies inside the video.
    QTRY_VERIFY_WITH_TIMEOUT(player.seekable() && player.length() > 4000, kWaitMs);
    // Paused before the seek, so the position cannot get there by simply playing on.
    player.pause();
    QTRY_COMPARE_WITH_TIMEOUT(player.state(), LessonPlayer::Paused, kWaitMs);
    player.seek(3500);
    // The new position must be readable at once, while still paused. 500 ms are allowed for a seek
    // that lands a little before the target.
    QVERIFY(player.position() >= 3000);
    player.play();
    QTRY_COMPARE_WITH_TIMEOUT(player.state(), LessonPlayer::Playing, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(player.position() >= 3500, kWaitMs);
    player.release();
}

void TestPlayer::releaseEndsEverything_data()
{
    // waitForFrames chooses between a running video and one that is still opening. With
    // destroyOnly the case ends before pauseFirst is looked at.
    QTest::addColumn<bool>("waitForFrames");
    QTest::addColumn<bool>("pauseFirst");
    QTest::addColumn<bool>("destroyOnly");
    QTest::newRow("pause then release while playing") << true << true << false;
    QTest::newRow("release while playing") << true << false << false;
    QTest::newRow("release while opening") << false << false << false;
    QTest::newRow("destroyed while playing, never released") << true << false << true;
    QTest::newRow("destroyed while opening, never released") << false << false << true;
}

// Takes a player away at different moments and checks that nothing is heard from it afterwards.
// release() must give the Stopped state before it returns; what libVLC still does in the
// background must not reach the listeners.
void TestPlayer::releaseEndsEverything()
{
    QFETCH(bool, waitForFrames);
    QFETCH(bool, pauseFirst);
    QFETCH(bool, destroyOnly);
    auto player = std::make_unique<VlcLessonPlayer>();
    player->applyEqualizer(kLessonEqualizer);
    player->playSingle(video(QStringLiteral("540p")));
    // Without this wait the next step comes while the link is still being opened.
    if (waitForFrames) {
        QSignalSpy frames(player.get(), &LessonPlayer::frameChanged);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 3, kWaitMs);
    }
    if (destroyOnly) {
        // A destroyed player cannot be asked anything. These rows pass when the destructor and the
        // background work after it finish without a crash or a hang.
        player.reset();
        QTest::qWait(300);
        VlcInstance::waitForBackgroundWork();
        return;
    }
    if (pauseFirst)
        player->pause();
    player->release();
    QCOMPARE(player->state(), LessonPlayer::Stopped);

    // Spies cannot be copied, so the list holds shared pointers to them. They are made after
    // release(), which keeps its own change to Stopped out of the counts.
    QList<std::shared_ptr<QSignalSpy>> spies;
    // The signals stand in one braced list, so they must all have the same pointer type; a signal
    // with other parameters would need a spy of its own.
    for (auto signal :
         {&LessonPlayer::stateChanged, &LessonPlayer::sourceChanged, &LessonPlayer::positionChanged,
          &LessonPlayer::bufferingProgressChanged, &LessonPlayer::volumeChanged, &LessonPlayer::frameChanged,
          &LessonPlayer::errorOccurred})
        spies.append(std::make_shared<QSignalSpy>(player.get(), signal));
    // Requests after the release are ignored.
    player->playSingle(video(QStringLiteral("240p")));
    player->play();
    player->seek(1000);
    player->setVolume(10);
    player->applyEqualizer(kLessonEqualizer);
    player->release();
    // Late events get time to arrive: first from libVLC while the event loop runs, then from the
    // background work, and 200 ms more for whatever that work has queued.
    QTest::qWait(1500);
    VlcInstance::waitForBackgroundWork();
    QTest::qWait(200);
    for (const auto &spy : spies)
        QCOMPARE(spy->count(), 0);
    QCOMPARE(player->state(), LessonPlayer::Stopped);
    // Still the link from before the release; the ignored playSingle must not have replaced it.
    QCOMPARE(player->source(), video(QStringLiteral("540p")));
    // The last picture stays readable.
    if (waitForFrames)
        QVERIFY(distinctColours(player->frame()) >= 6);
    player.reset();
}

void TestPlayer::brokenLinkOnlyReportsAnError_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("no such file") << QStringLiteral("/video/999p.mp4");
    // Port 1 of this machine, where a connection is expected to be refused.
    QTest::newRow("nobody listening") << QStringLiteral("https://127.0.0.1:1/video/240p.mp4");
    QTest::newRow("plain http") << QStringLiteral("http://127.0.0.1:1/video/240p.mp4");
}

void TestPlayer::brokenLinkOnlyReportsAnError()
{
    QFETCH(QString, link);
    // A link that begins with a slash gets the service's address in front, which is not a constant
    // the table could hold. The others are complete and used as they are.
    const QUrl url =
        link.startsWith(QLatin1Char('/')) ? QUrl(m_server->siteUrl().toString() + link) : QUrl(link);
    VlcLessonPlayer player;
    QSignalSpy errors(&player, &LessonPlayer::errorOccurred);
    QSignalSpy frames(&player, &LessonPlayer::frameChanged);
    player.playSingle(url);
    // One error or more: the number of reports is left open, the final state is not.
    QTRY_VERIFY_WITH_TIMEOUT(errors.count() >= 1, kWaitMs);
    QCOMPARE(player.state(), LessonPlayer::Error);
    // Neither a signal nor a stored picture may come from a link that failed.
    QCOMPARE(frames.count(), 0);
    QVERIFY(player.frame().isNull());

    // The same player still plays a good link afterwards.
    player.playSingle(video(QStringLiteral("240p")));
    QTRY_COMPARE_WITH_TIMEOUT(player.frame().size(), QSize(426, 240), kWaitMs);
    player.release();
}

void TestPlayer::hostileLessonsPlayNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("redirect to a video on this disk") << QStringLiteral("file");
    QTest::newRow("redirect to a camera") << QStringLiteral("camera");
    QTest::newRow("a playlist naming a video on this disk") << QStringLiteral("playlist");
}

// A service (or whoever answers in its name) points a lesson elsewhere: at a video on the
// student's own disk, or at a capture device. libVLC would open either; it is never asked to.
void TestPlayer::hostileLessonsPlayNothing()
{
    QFETCH(QString, kind);
    // A real, playable video. If it were opened its pictures would arrive, so the absence of
    // frames below means something.
    const QString onDisk = videoFile(QStringLiteral("240p"));
    QVERIFY2(QFile::exists(onDisk), qPrintable(onDisk));
    qiro::test::FakeService hostile;
    QVERIFY(hostile.start());
    // The client has to accept this service's answers. A refused connection would also end without
    // a picture and would prove nothing about the redirect or the playlist.
    hostile.trustInClient();
    // Starts as an empty 302 answer. The two redirect rows add a Location to it; the playlist row
    // replaces it altogether with an M3U text that names the file.
    qiro::test::FakeResponse answer = qiro::test::FakeResponse::raw({}, "text/plain", 302);
    if (kind == QLatin1String("file"))
        answer.headers = {{"Location", QUrl::fromLocalFile(onDisk).toEncoded()}};
    else if (kind == QLatin1String("camera"))
        answer.headers = {{"Location", "v4l2:///dev/video0"}};
    else
        answer = qiro::test::FakeResponse::raw("#EXTM3U\n#EXTINF:5,lesson\n" +
                                                   QUrl::fromLocalFile(onDisk).toEncoded() + "\n",
                                               "audio/x-mpegurl");
    hostile.on("GET", QStringLiteral("/lesson.mp4"), answer);

    VlcLessonPlayer player;
    QSignalSpy frames(&player, &LessonPlayer::frameChanged);
    player.playSingle(QUrl(hostile.url(QStringLiteral("/lesson.mp4"))));
    // It ends, one way or the other, without a single picture of the file on disk.
    QTRY_VERIFY_WITH_TIMEOUT(player.state() == LessonPlayer::Error || player.state() == LessonPlayer::Ended ||
                                 player.state() == LessonPlayer::Stopped,
                             kWaitMs);
    QCOMPARE(frames.count(), 0);
    QVERIFY(player.frame().isNull());
    // A length other than 0 would mean that some medium had been opened, even if no picture came
    // of it.
    QCOMPARE(player.length(), 0);
    player.release();
}

void TestPlayer::equalizerReachesLibVlc_data()
{
    QTest::addColumn<bool>("beforePlaying");
    QTest::addColumn<EqualizerSettings>("settings");
    QTest::addColumn<bool>("applied");
    // 0 stands for "no band is expected to change", since no band has that frequency.
    QTest::addColumn<float>("changedFrequency");
    QTest::newRow("lesson settings before playing") << true << kLessonEqualizer << true << 31.25F;
    QTest::newRow("lesson settings while playing") << false << kLessonEqualizer << true << 31.25F;
    // The preset and the preamp still count as applied; the unknown frequency alone is passed
    // over.
    QTest::newRow("a frequency that is no band changes none")
        << true << EqualizerSettings{9, 10.0F, {{33.0F, 10.0F}}} << true << 0.0F;
    // Here applied is false, so the comparison with a libVLC preset is skipped and playback alone
    // is checked.
    QTest::newRow("a preset that does not exist is not applied")
        << true << EqualizerSettings{9999, 10.0F, {{31.25F, 10.0F}}} << false << 0.0F;
}

// Reads back what the player applied and compares it band by band with a preset taken directly
// from libVLC. The rows set the equalizer either before the link or while it plays, and both ways
// must end the same.
void TestPlayer::equalizerReachesLibVlc()
{
    QFETCH(bool, beforePlaying);
    QFETCH(EqualizerSettings, settings);
    QFETCH(bool, applied);
    QFETCH(float, changedFrequency);

    VlcLessonPlayer player;
    if (beforePlaying)
        player.applyEqualizer(settings);
    player.playSingle(video(QStringLiteral("240p")));
    QTRY_COMPARE_WITH_TIMEOUT(player.state(), LessonPlayer::Playing, kWaitMs);
    if (!beforePlaying)
        player.applyEqualizer(settings);

    const VlcLessonPlayer::AppliedEqualizer result = player.appliedEqualizer();
    QCOMPARE(result.applied, applied);
    if (applied) {
        // Every band as in libVLC's preset, except the one asked for.
        libvlc_equalizer_t *preset = libvlc_audio_equalizer_new_from_preset(unsigned(settings.preset));
        QVERIFY(preset);
        const unsigned bands = libvlc_audio_equalizer_get_band_count();
        // Checked before the loop, which uses libVLC's band numbers as indexes into this list.
        QCOMPARE(result.bandsDb.size(), qsizetype(bands));
        QCOMPARE(result.preampDb, settings.preampDb);
        int changed = 0;
        for (unsigned i = 0; i < bands; ++i) {
            // Comparing floats with == is right here: 31.25 has an exact binary form, and a near
            // miss such as 33 must not match.
            if (libvlc_audio_equalizer_get_band_frequency(i) == changedFrequency) {
                // If the preset already had 10 dB in this band, the next check would pass without
                // the setting having done anything.
                QVERIFY(libvlc_audio_equalizer_get_amp_at_index(preset, i) != 10.0F);
                QCOMPARE(result.bandsDb.at(i), 10.0F);
                ++changed;
            } else {
                QCOMPARE(result.bandsDb.at(i), libvlc_audio_equalizer_get_amp_at_index(preset, i));
            }
        }
        // Also fails when libVLC has no band at 31.25 Hz, in which case the loop would have
        // compared plain preset values alone.
        QCOMPARE(changed, changedFrequency > 0 ? 1 : 0);
        // An equalizer made from a preset belongs to the caller and must be given back.
        libvlc_audio_equalizer_release(preset);
    }
    // Playback goes on with the equalizer set.
    QSignalSpy frames(&player, &LessonPlayer::frameChanged);
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 3, kWaitMs);
    player.release();
}

void TestPlayer::twentyPlayersLeaveNothingBehind()
{
    // One window for all, as in the program; each lesson screen brings its own video item.
    QQuickWindow window;
    window.resize(640, 360);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // One lesson screen's whole life: make the player, perhaps a view, play three frames, pause,
    // release and destroy. It returns false when the frames do not come in time.
    auto lessonScreen = [this, &window](bool withView) {
        auto player = std::make_unique<VlcLessonPlayer>();
        std::unique_ptr<ui::VideoView> view;
        if (withView) {
            view = std::make_unique<ui::VideoView>(window.contentItem());
            view->setSize(QSizeF(640, 360));
            view->setPlayer(player.get());
        }
        player->applyEqualizer(kLessonEqualizer);
        player->playSingle(video(QStringLiteral("360p")));
        QSignalSpy frames(player.get(), &LessonPlayer::frameChanged);
        // The QTRY macros leave with a plain return, which does not fit a lambda that returns
        // bool; qWaitFor hands the result back instead.
        if (!QTest::qWaitFor([&] { return frames.count() >= 3; }, kWaitMs))
            return false;
        player->pause();
        player->release();
        // The view goes before the player it points to.
        view.reset();
        player.reset();
        return true;
    };
    // The first player starts libVLC's own threads for good (plugins, audio output, clock).
    QVERIFY(lessonScreen(true));
    // The counts below are the baseline, so the first player's background work has to be over
    // before they are taken.
    VlcInstance::waitForBackgroundWork();
    QTest::qWait(500);
    const int threadsBefore = threadCount();
    const int filesBefore = openFileCount();
    // Rejects -1 and 0, the values that mean the counts could not be read. Comparing two failures
    // with each other would always pass.
    QVERIFY(threadsBefore > 0 && filesBefore > 0);

    // Even numbers play with a video item and odd ones without, ten of each.
    for (int i = 0; i < 20; ++i)
        QVERIFY2(lessonScreen(i % 2 == 0), qPrintable(QString::number(i)));
    VlcInstance::waitForBackgroundWork();
    // A leak of one thread or file a player would leave twenty; allow libVLC a spare one.
    QTRY_VERIFY2_WITH_TIMEOUT(
        threadCount() <= threadsBefore + 1,
        qPrintable(QStringLiteral("threads %1 -> %2").arg(threadsBefore).arg(threadCount())), 20000);
    // Polled for up to 20 seconds, as threads and files may be given back a little later. Two
    // spare files are allowed, far below the twenty that one a player would add.
    QTRY_VERIFY2_WITH_TIMEOUT(
        openFileCount() <= filesBefore + 2,
        qPrintable(QStringLiteral("files %1 -> %2").arg(filesBefore).arg(openFileCount())), 20000);
}

void TestPlayer::factoryMakesLibVlcPlayers()
{
    // Becomes the new player's owner and frees it at the end of the case, so nothing is deleted by
    // hand.
    QObject parent;
    LessonPlayer *made = player::vlcLessonPlayers()(&parent);
    QVERIFY(made);
    QCOMPARE(made->parent(), &parent);
    QVERIFY(qobject_cast<VlcLessonPlayer *>(made));
}

void TestPlayer::videoViewLetterboxes_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QPoint>("inBar");
    QTest::newRow("wide picture, bars above and below")
        << QSize(320, 180) << QSize(400, 400) << QPoint(200, 20);
    // 90 × 160 grows by 1.875 to 168.75 × 300 and leaves about 115 columns on each side; column 20
    // is inside the left bar.
    QTest::newRow("tall picture, bars at the sides") << QSize(90, 160) << QSize(400, 300) << QPoint(20, 150);
    // 64 × 36 grows by 10 and fills the area exactly. The point -1, -1 says that there is no bar
    // to look at.
    QTest::newRow("same shape, no bars") << QSize(64, 36) << QSize(640, 360) << QPoint(-1, -1);
}

void TestPlayer::videoViewLetterboxes()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, area);
    QFETCH(QPoint, inBar);

    QQuickWindow window;
    // White, so that any part the item leaves unpainted shows up: the black bars have to come from
    // the item itself.
    window.setColor(Qt::white);
    window.resize(area);
    ui::VideoView view(window.contentItem());
    view.setSize(area);
    ScriptedPlayer player;
    view.setPlayer(&player);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Before any picture: all black, bars included.
    QImage shot = window.grabWindow();
    QVERIFY(near(shot.pixel(area.width() / 2, area.height() / 2), Qt::black));
    QVERIFY(near(shot.pixel(2, 2), Qt::black));
    QVERIFY(!view.hasFrame());

    QImage red(picture, QImage::Format_RGB32);
    red.fill(QColor(220, 30, 30));
    player.show(red);
    QVERIFY(view.hasFrame());
    shot = window.grabWindow();
    // The item's own calculation is used to choose the points below, so it is checked first:
    // centred in the area, and with the picture's proportions.
    const QRectF fitted = ui::VideoView::fittedRect(picture, QRectF(QPointF(0, 0), area));
    QVERIFY(qAbs(fitted.center().x() - area.width() / 2.0) < 0.5 &&
            qAbs(fitted.center().y() - area.height() / 2.0) < 0.5);
    QVERIFY(qAbs(fitted.width() / fitted.height() - double(picture.width()) / picture.height()) < 0.01);
    QVERIFY(near(shot.pixel(area.width() / 2, area.height() / 2), QColor(220, 30, 30)));
    // Two opposite corners of the picture, a few pixels inside, where a smoothed edge cannot mix
    // in the bar's black.
    QVERIFY(near(shot.pixel(int(fitted.left()) + 2, int(fitted.top()) + 2), QColor(220, 30, 30)));
    QVERIFY(near(shot.pixel(int(fitted.right()) - 3, int(fitted.bottom()) - 3), QColor(220, 30, 30)));
    if (inBar.x() >= 0)
        QVERIFY(near(shot.pixel(inBar), Qt::black));

    // A new picture replaces the old one.
    QImage green(picture, QImage::Format_RGB32);
    green.fill(QColor(30, 200, 40));
    player.show(green);
    shot = window.grabWindow();
    QVERIFY(near(shot.pixel(area.width() / 2, area.height() / 2), QColor(30, 200, 40)));

    // The item keeps fitting when it changes size.
    const QSize half(area.width() / 2, area.height());
    window.resize(half);
    view.setSize(half);
    shot = window.grabWindow();
    const QRectF refitted = ui::VideoView::fittedRect(picture, QRectF(QPointF(0, 0), half));
    QVERIFY(near(shot.pixel(half.width() / 2, half.height() / 2), QColor(30, 200, 40)));
    // Bars thinner than 3 pixels are not sampled. The check after these two makes sure that at
    // least one of them did look at a bar.
    if (refitted.top() >= 3)
        QVERIFY(near(shot.pixel(half.width() / 2, 1), Qt::black));
    if (refitted.left() >= 3)
        QVERIFY(near(shot.pixel(1, half.height() / 2), Qt::black));
    QVERIFY(refitted.top() >= 3 || refitted.left() >= 3);

    // Without a player the area is black again.
    view.setPlayer(nullptr);
    QVERIFY(!view.hasFrame());
    shot = window.grabWindow();
    // The window now has half the first width, so a quarter of that width is its middle: 400 / 4 =
    // 100 of 200. The green picture was there a moment ago.
    QVERIFY(near(shot.pixel(area.width() / 4, area.height() / 2), Qt::black));
}

void TestPlayer::videoViewDrawsTheDecodedVideo()
{
    QQuickWindow window;
    window.resize(640, 480);
    ui::VideoView view(window.contentItem());
    view.setSize(QSizeF(640, 480));
    VlcLessonPlayer player;
    view.setPlayer(&player);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    player.playSingle(video(QStringLiteral("540p")));
    QTRY_VERIFY_WITH_TIMEOUT(view.hasFrame(), kWaitMs);
    // Paused, so that the picture stands still while the window is grabbed.
    player.pause();
    QTRY_COMPARE_WITH_TIMEOUT(player.state(), LessonPlayer::Paused, kWaitMs);
    const QImage shot = window.grabWindow();
    // 16:9 in 4:3: 360 lines of picture, 60 black lines above and below.
    QVERIFY(distinctColours(shot.copy(0, 70, 640, 340)) >= 6);
    QVERIFY(near(shot.pixel(320, 30), Qt::black));
    QVERIFY(near(shot.pixel(320, 450), Qt::black));
    player.release();
}

void TestPlayer::controlsDriveThePlayer_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("en");
    // The timeline runs left to right in Arabic too.
    QTest::newRow("Arabic") << QStringLiteral("ar");
}

void TestPlayer::controlsDriveThePlayer()
{
    QFETCH(QString, language);
    QStringList warnings;
    // A message handler is a plain function pointer, so the lambda cannot capture the list and
    // reaches it through this static pointer.
    static QStringList *sink = nullptr;
    sink = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type != QtDebugMsg && type != QtInfoMsg && sink)
                sink->append(message);
        });
    // Runs on every way out, including the return of a failed check, and clears the pointer to a
    // list that is about to disappear.
    auto restore = qScopeGuard([previous] {
        qInstallMessageHandler(previous);
        sink = nullptr;
    });

    // Settings are cleared first, then the language is saved, and the app reads it in
    // initLanguageTranslation. In another order the window would have the wrong language.
    test::resetSettings();
    saveLang(language);
    MyApp app;
    app.initLanguageTranslation();
    QQmlEngine engine;
    ui::prepareEngine(engine, app);
    QQmlComponent component(&engine);
    component.setData(kControlsQml, QUrl(QStringLiteral("qrc:/test/Controls.qml")));
    // Declared before the items that use it, so it is destroyed after them.
    ScriptedPlayer player;
    player.setTimes(65000, 200000);
    // The player is handed over during creation, so the items are never finished with an empty
    // player.
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{QStringLiteral("player"), QVariant::fromValue<QObject *>(&player)}}));
    QVERIFY2(made, qPrintable(component.errorString()));
    auto *root = qobject_cast<QQuickItem *>(made.get());
    QVERIFY(root);
    QQuickWindow window;
    window.resize(640, 400);
    // Sets the visual parent alone; the item is still owned by `made`.
    root->setParentItem(window.contentItem());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(app.rightToLeft(), language == QStringLiteral("ar"));

    auto *view = root->findChild<ui::VideoView *>(QStringLiteral("view"));
    QVERIFY(view);
    QCOMPARE(view->player(), &player);
    auto *elapsed = root->findChild<QObject *>(QStringLiteral("elapsedText"));
    auto *total = root->findChild<QObject *>(QStringLiteral("lengthText"));
    QVERIFY(elapsed && total);
    // 65000 ms are 65 seconds, 1:05, and 200000 ms are 3:20. From an hour on a third part appears:
    // 3725000 ms are 1 hour, 2 minutes and 5 seconds.
    QCOMPARE(elapsed->property("text").toString(), QStringLiteral("1:05"));
    QCOMPARE(total->property("text").toString(), QStringLiteral("3:20"));
    player.setTimes(3725000, 7200000);
    QCOMPARE(elapsed->property("text").toString(), QStringLiteral("1:02:05"));

    auto *button = root->findChild<QQuickItem *>(QStringLiteral("playPauseButton"));
    QVERIFY(button);
    // Mouse events are sent in window coordinates, so the button's centre has to be converted from
    // its own.
    const QPointF buttonCentre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, buttonCentre.toPoint());
    // Comparing the whole list shows that one click makes one request, and that it is togglePause,
    // not play or pause.
    QCOMPARE(player.calls, QStringList{QStringLiteral("togglePause")});

    // A press three quarters along the bar, from the left, seeks three quarters in once let go.
    auto *seekBar = root->findChild<QQuickItem *>(QStringLiteral("seekBar"));
    QVERIFY(seekBar);
    QVERIFY(seekBar->isEnabled());
    const QPointF atThreeQuarters =
        seekBar->mapToScene(QPointF(seekBar->width() * 0.75, seekBar->height() / 2));
    QTest::mousePress(&window, Qt::LeftButton, {}, atThreeQuarters.toPoint());
    // Holding the button down must not seek yet; the request comes with the release.
    QVERIFY(player.seeks.isEmpty());
    QTest::mouseRelease(&window, Qt::LeftButton, {}, atThreeQuarters.toPoint());
    QCOMPARE(player.seeks.size(), 1);
    // Three quarters of 7200000 are 5400000. A deviation of 0.08 allows 4824000 to 5976000 and
    // makes room for the bar's margins and its handle.
    QVERIFY2(qAbs(double(player.seeks.first()) / 7200000.0 - 0.75) < 0.08,
             qPrintable(QString::number(player.seeks.first())));

    auto *mute = root->findChild<QQuickItem *>(QStringLiteral("muteButton"));
    QVERIFY(mute);
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      mute->mapToScene(QPointF(mute->width() / 2, mute->height() / 2)).toPoint());
    QVERIFY(player.muted());

    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(QColor(220, 30, 30));
    player.show(picture);
    QVERIFY(view->hasFrame());
    // The audit runs with a picture on show and the player muted, after the controls have been
    // used.
    QCOMPARE(auditFaults(&window, language), QStringList());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void TestPlayer::controlsByKeyboard_data()
{
    QTest::addColumn<QString>("language");
    // How many times Tab is pressed, which is also the number of names that are expected to be
    // heard.
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("result");
    // The stops of Tab, in order: play/pause, the seek bar, mute, the volume bar.
    for (const char *language : {"en", "ar"}) {
        const QString lang = QString::fromLatin1(language);
        QTest::addRow("%s, space on play", language)
            << lang << 1 << int(Qt::Key_Space) << QStringLiteral("togglePause");
        QTest::addRow("%s, return on play", language)
            << lang << 1 << int(Qt::Key_Return) << QStringLiteral("togglePause");
        // The timeline runs left to right in Arabic too: Left is earlier there as well.
        QTest::addRow("%s, right on the seek bar", language)
            << lang << 2 << int(Qt::Key_Right) << QStringLiteral("seek 70000");
        // The player stands at 65000, so one step of 5 seconds back gives 60000 and one forward
        // gives 70000.
        QTest::addRow("%s, left on the seek bar", language)
            << lang << 2 << int(Qt::Key_Left) << QStringLiteral("seek 60000");
        QTest::addRow("%s, enter on mute", language)
            << lang << 3 << int(Qt::Key_Enter) << QStringLiteral("muted");
        // From the full volume of 100, one step of 5 down.
        QTest::addRow("%s, left on the volume", language)
            << lang << 4 << int(Qt::Key_Left) << QStringLiteral("volume 95");
    }
}

// Each control says what it does, in the window's language, and Tab reaches them in order; Space,
// Enter and Return press the buttons, the arrow keys move the bars by 5 seconds and 5 steps.
void TestPlayer::controlsByKeyboard()
{
    QFETCH(QString, language);
    QFETCH(int, stop);
    QFETCH(int, key);
    QFETCH(QString, result);
    test::resetSettings();
    saveLang(language);
    MyApp app;
    app.initLanguageTranslation();
    QQmlEngine engine;
    ui::prepareEngine(engine, app);
    QQmlComponent component(&engine);
    component.setData(kControlsQml, QUrl(QStringLiteral("qrc:/test/Controls.qml")));
    ScriptedPlayer player;
    player.setTimes(65000, 200000);
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        {{QStringLiteral("player"), QVariant::fromValue<QObject *>(&player)}}));
    QVERIFY2(made, qPrintable(component.errorString()));
    auto *root = qobject_cast<QQuickItem *>(made.get());
    QQuickWindow window;
    window.resize(640, 400);
    root->setParentItem(window.contentItem());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Switched on by hand, as no screen reader is there to ask for it.
    QAccessible::setActive(true);

    // In the order of the Tab stops, and looked up after the app has loaded its language. The
    // first is "pause" because the scripted player starts as playing.
    const QStringList names{Translations::text(QStringLiteral("lesson_player_pause")),
                            Translations::text(QStringLiteral("lesson_player_seek")),
                            Translations::text(QStringLiteral("lesson_player_mute")),
                            Translations::text(QStringLiteral("lesson_player_volume"))};
    // For stop 3 the first three names must be heard, so a wrong order is noticed on the way and
    // not just at the last control.
    QCOMPARE(test::pressAndHear(&window, Qt::Key_Tab, stop), names.mid(0, stop));
    QVERIFY(test::focusRingShown(&window));
    QCOMPARE(auditFaults(&window, language), QStringList());

    QTest::keyClick(&window, Qt::Key(key));
    // Gathers all that the player was asked or had changed. Comparing the whole list also shows
    // that the key did nothing else, for instance that Left on the volume bar did not seek as
    // well.
    QStringList happened = player.calls;
    for (const qint64 position : player.seeks)
        happened << QStringLiteral("seek %1").arg(position);
    if (player.muted())
        happened << QStringLiteral("muted");
    if (player.volume() != 100)
        happened << QStringLiteral("volume %1").arg(player.volume());
    QCOMPARE(happened, QStringList{result});
    // The mute button now says it unmutes.
    if (result == QLatin1String("muted"))
        QCOMPARE(test::accessibleName(window.activeFocusItem()),
                 Translations::text(QStringLiteral("lesson_player_unmute")));
}

void TestPlayer::withoutInstancePlaysNothing()
{
    // Last: the process's instance goes away here.
    VlcInstance::shutdown();
    // Makes sure that the player below really is created without an instance.
    QVERIFY(!VlcInstance::get());
    VlcLessonPlayer player;
    QVERIFY(!player.hasBackend());
    QSignalSpy frames(&player, &LessonPlayer::frameChanged);
    player.applyEqualizer(kLessonEqualizer);
    player.playSingle(video(QStringLiteral("240p")));
    // The link is remembered even though nothing can play it.
    QCOMPARE(player.source(), video(QStringLiteral("240p")));
    player.play();
    player.pause();
    QTest::qWait(500);
    QCOMPARE(frames.count(), 0);
    // Still Idle, not Error: without a backend the requests have no effect. release() must
    // nevertheless lead to Stopped, as it does for a working player.
    QCOMPARE(player.state(), LessonPlayer::Idle);
    QVERIFY(!player.appliedEqualizer().applied);
    player.release();
    QCOMPARE(player.state(), LessonPlayer::Stopped);
}

QIRO_GUI_TEST_MAIN(TestPlayer)
#include "tst_player.moc"
