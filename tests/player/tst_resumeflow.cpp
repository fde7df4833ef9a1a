// A subscribed student against the stand-in service, in the real window with libVLC: a lesson
// played, moved on, left, and opened again offers the place, and one press lands there; a
// quality change starts over and offers it too; the speed chosen holds for the next lesson.
// Screenshots of the resume bar in Arabic and English.
#include "app/my_app.h"
#include "devserver.h"
#include "language/translations.h"
#include "player/lesson_player.h"
#include "player/vlc_instance.h"
#include "player/vlc_lesson_player.h"
#include "screens/course_info_screen.h"
#include "screens/course_section_content_screen.h"
#include "screens/course_section_screen.h"
#include "screens/screen_routes.h"
#include "services/networking.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/course_screens.h"
#include "support/video_service.h"
#include "support/view_harness.h"
#include "ui/ui_setup.h"
#include "utilities/constant.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSslCertificate>
#include <QTest>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vlc/vlc.h>

using namespace qiro;
using namespace qiro::test;

namespace {

// Amna, the stand-in's subscribed student, and the course her subscription covers.
constexpr int kSubscribedCourse = 135;
constexpr int kWaitMs = 60000;

// What libVLC says about its audio filters while a media plays at a speed.
struct FilterLog
{
    std::mutex mutex;
    QStringList lines;

    static void collect(void *opaque, int, const libvlc_log_t *context, const char *format, va_list arguments)
    {
        const char *module = nullptr;
        const char *file = nullptr;
        unsigned line = 0;
        libvlc_log_get_context(context, &module, &file, &line);
        if (!module || std::strcmp(module, "scaletempo") != 0)
            return;
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        auto *log = static_cast<FilterLog *>(opaque);
        const std::lock_guard lock(log->mutex);
        log->lines << QString::fromUtf8(text);
    }
    bool heard(const QString &part)
    {
        const std::lock_guard lock(mutex);
        return std::any_of(lines.cbegin(), lines.cend(),
                           [&part](const QString &l) { return l.contains(part); });
    }
};

} // namespace

class TestResumeFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<devserver::DevServer> m_server;
    ViewHarness m_harness{QStringLiteral("player")};
    WarningCollector m_warnings;

    template <typename T> T *top() { return qobject_cast<T *>(m_harness.app()->navigator()->top()); }

    // The course's first video section, opened on its first lesson, playing.
    CourseSectionContentPage *playFirstLesson(CourseSectionPage *sections)
    {
        sections->openVideoSection(0);
        auto *list = top<CourseSectionContentPage>();
        if (!list ||
            !QTest::qWaitFor([list] { return list->lessons()->status() == LoadStatus::Loaded; }, 20000))
            return nullptr;
        list->openLesson(0);
        auto *lesson = top<CourseSectionContentPage>();
        if (!lesson || lesson == list)
            return nullptr;
        LessonPlayer *player = lesson->player();
        if (!QTest::qWaitFor(
                [player] {
                    return player->state() == LessonPlayer::Playing && player->seekable() &&
                           player->length() > 4000;
                },
                kWaitMs))
            return nullptr;
        return lesson;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(player::VlcInstance::initialise());
        ui::loadFonts();
        ui::selectStyle();
        QCOMPARE(startServingVideos(m_server), VideoServiceStart::Started);
        m_warnings.install();
    }

    void cleanup()
    {
        m_harness.reset();
        QCOMPARE(m_warnings.take(), QStringList());
    }

    void cleanupTestCase()
    {
        m_warnings.uninstall();
        player::VlcInstance::shutdown();
        m_server.reset();
    }

    void comeBackToALesson_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void comeBackToALesson()
    {
        QFETCH(QString, language);
        ViewHarness::prepareSettings(language);
        QVERIFY(signInByEmail(QStringLiteral("amna@qiro.test"), QStringLiteral("amna12345")));
        if (!m_harness.openWindow(QSize(1366, 768)))
            return;
        MyApp &app = *m_harness.app();
        app.setLessonPlayers(player::vlcLessonPlayers());
        registerScreenRoutes(app.routes());
        CourseSectionPage *sections = openCourseSections(app, kSubscribedCourse);
        QVERIFY(sections);

        // Played, moved on to 3.5 s, at one and a half times the speed, and left.
        CourseSectionContentPage *lesson = playFirstLesson(sections);
        QVERIFY(lesson);
        QVERIFY(!lesson->resumeOffered());
        LessonPlayer *player = lesson->player();
        player->pause();
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), LessonPlayer::Paused, kWaitMs);
        player->seek(3500);
        player->setRate(1.5);
        lesson->goBack();
        QCOMPARE(top<CourseSectionPage>(), sections);

        // Opened again: it plays from its beginning, at the student's speed, and offers the place.
        CourseSectionContentPage *again = playFirstLesson(sections);
        QVERIFY(again);
        auto *vlc = qobject_cast<player::VlcLessonPlayer *>(again->player());
        QVERIFY(vlc);
        QVERIFY(again->resumeOffered());
        QCOMPARE(again->resumeClock(), QStringLiteral("00:03"));
        QCOMPARE(vlc->rate(), 1.5);
        QTRY_COMPARE_WITH_TIMEOUT(vlc->engineRate(), 1.5, kWaitMs);
        QVERIFY2(vlc->position() < 3000, qPrintable(QString::number(vlc->position())));
        vlc->pause();
        QTRY_COMPARE_WITH_TIMEOUT(vlc->state(), LessonPlayer::Paused, kWaitMs);
        QQuickItem *bar = findItem(m_harness.window()->contentItem(), nullptr, QStringLiteral("resumeBar"));
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(accessibleName(bar), Translations::text(QStringLiteral("lesson_resume_at")) + " 00:03");
        QTest::qWait(300);
        m_harness.shoot(language + QStringLiteral("-resume-bar"));

        // One click lands within a second of the kept place, as libVLC itself reports it once
        // it plays on (a paused libVLC reports no time).
        vlc->setRate(1.0);
        QList<qint64> reported;
        {
            QObject listening;
            connect(vlc, &LessonPlayer::positionChanged, &listening,
                    [vlc, &reported] { reported << vlc->position(); });
            QTest::mouseClick(m_harness.window(), Qt::LeftButton, {},
                              bar->mapToScene(QPointF(bar->width() / 2, bar->height() / 2)).toPoint());
            QVERIFY(!again->resumeOffered());
            QCOMPARE(reported, QList<qint64>{3500});
            vlc->play();
            QTRY_VERIFY_WITH_TIMEOUT(reported.size() >= 2, kWaitMs);
            vlc->pause();
        }
        QVERIFY2(std::abs(reported.at(1) - 3500) <= 1000, qPrintable(QString::number(reported.at(1))));
        QTRY_COMPARE_WITH_TIMEOUT(vlc->state(), LessonPlayer::Paused, kWaitMs);

        // A quality change starts over, and offers where it was.
        const int other = again->chosenQuality() == 0 ? 1 : 0;
        QVERIFY(again->qualityItems().size() > 1);
        const qint64 left = vlc->position();
        again->chooseQuality(other);
        auto *replaced = top<CourseSectionContentPage>();
        QVERIFY(replaced && replaced != again);
        QTRY_VERIFY_WITH_TIMEOUT(!replaced->videoLoading(), 20000);
        QVERIFY(replaced->resumeOffered());
        QCOMPARE(replaced->resumePosition(), std::optional<qint64>(left));
        QTRY_VERIFY_WITH_TIMEOUT(replaced->player()->position() > 0, kWaitMs);
        QVERIFY2(replaced->player()->position() < 3000,
                 qPrintable(QString::number(replaced->player()->position())));
    }

    // libVLC stretches the sound at another speed instead of raising its pitch: with an audio
    // output, the time-stretching filter takes the speed our player hands over.
    void speedKeepsThePitch()
    {
        const char *const arguments[] = {"--no-xlib", "--quiet", "--aout=adummy", "--vout=dummy"};
        libvlc_instance_t *instance = libvlc_new(4, arguments);
        QVERIFY(instance);
        FilterLog log;
        libvlc_log_set(instance, &FilterLog::collect, &log);
        QString file;
        for (const QString &name :
             QDir(m_server->stateDir() + QStringLiteral("/media")).entryList({"lesson-*-240p.mp4"}))
            file = m_server->stateDir() + QStringLiteral("/media/") + name;
        QVERIFY(!file.isEmpty());
        libvlc_media_t *media = libvlc_media_new_path(instance, QFile::encodeName(file).constData());
        libvlc_media_player_t *player = libvlc_media_player_new_from_media(media);
        libvlc_media_release(media);
        libvlc_media_player_set_rate(player, 1.5F);
        libvlc_media_player_play(player);
        const bool stretched = QTest::qWaitFor([&log] { return log.heard(QStringLiteral("1.50")); }, kWaitMs);
        libvlc_media_player_stop(player);
        libvlc_media_player_release(player);
        libvlc_log_unset(instance);
        libvlc_release(instance);
        QVERIFY2(stretched, qPrintable(log.lines.join(QLatin1Char('\n'))));
    }
};

QIRO_GUI_TEST_MAIN(TestResumeFlow)
#include "tst_resumeflow.moc"
