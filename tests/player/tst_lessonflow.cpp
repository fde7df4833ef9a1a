// A subscribed student against the stand-in service, in the real window with the real player:
// course → sections → a video section → a lesson that plays (and in full screen) → back → a
// worksheet section → a worksheet's PDF. Screenshots of each step in Arabic and English.
#include "app/my_app.h"
#include "devserver.h"
#include "media.h"
#include "player/lesson_player.h"
#include "player/vlc_instance.h"
#include "player/vlc_lesson_player.h"
#include "screens/course_info_screen.h"
#include "screens/course_section_content_screen.h"
#include "screens/course_section_screen.h"
#include "screens/screen_routes.h"
#include "screens/worksheet_content_screen.h"
#include "screens/worksheet_pdf_view_screen.h"
#include "services/networking.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/course_screens.h"
#include "support/video_service.h"
#include "support/view_harness.h"
#include "ui/ui_setup.h"
#include "utilities/constant.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTest>

using namespace qiro;
using namespace qiro::test;

namespace {

// Qt 6.4's PDF document posts an event to nobody on every load; it is harmless and not ours.
bool pdfNoise(const QString &message)
{
    return message.contains(QLatin1String("postEvent: Unexpected null receiver"));
}

QQuickItem *findVideoView(QQuickItem *item)
{
    return findItemIf(item, [](QQuickItem *candidate) {
        return candidate->inherits("qiro::ui::VideoView") && candidate->isVisible();
    });
}

// Amna, the stand-in's subscribed student, and the course her Zain subscription covers.
constexpr int kSubscribedCourse = 135;

} // namespace

class TestLessonFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<devserver::DevServer> m_server;
    ViewHarness m_harness{QStringLiteral("player")};
    WarningCollector m_warnings;

    template <typename T> T *top() { return qobject_cast<T *>(m_harness.app()->navigator()->top()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(player::VlcInstance::initialise());
        ui::loadFonts();
        ui::selectStyle();
        QString error;
        m_server = startVideoService(error);
        QVERIFY2(m_server, qPrintable(error));
        MyHttpOverrides::addTrustedRoots(QSslCertificate::fromData(m_server->caCertificatePem(), QSsl::Pem));
        setQiroRestFulApiURL(m_server->apiUrl().toString());
        m_warnings.install(pdfNoise);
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

    void watchLessonThenOpenWorksheet_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void watchLessonThenOpenWorksheet()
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
        QVERIFY(!sections->videoSections().isEmpty());

        // The section opens without a lesson; choosing the first lesson replaces it by a screen
        // that plays it.
        sections->openVideoSection(0);
        auto *list = top<CourseSectionContentPage>();
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(list->lessons()->status(), LoadStatus::Loaded, 20000);
        QVERIFY(list->lessons()->rowCount() > 0);
        QPointer<LessonPlayer> listPlayer = list->player();
        list->openLesson(0);
        auto *lesson = top<CourseSectionContentPage>();
        QVERIFY(lesson && lesson != list);
        LessonPlayer *player = lesson->player();
        QVERIFY(qobject_cast<player::VlcLessonPlayer *>(player));
        QTRY_VERIFY_WITH_TIMEOUT(!lesson->videoLoading(), 20000);
        QVERIFY(lesson->hasVideo());
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), LessonPlayer::Playing, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!player->frame().isNull(), 30000);
        // The replaced screen's player is gone: it never stops the new one.
        QTRY_VERIFY(listPlayer.isNull() || listPlayer->state() == LessonPlayer::Stopped);
        QTest::qWait(2500); // the list scrolls to the playing lesson after 2 s
        m_harness.shoot(language + QStringLiteral("-lesson-playing"));
        // The picture is drawn inside the video area (the software renderer once drew it at the
        // window's corner): the area's centre shows the video, not the black background.
        QQuickItem *videoView = findVideoView(m_harness.window()->contentItem());
        QVERIFY(videoView);
        const QPointF centre =
            videoView->mapToScene(QPointF(videoView->width() / 2, videoView->height() / 2));
        const QImage window = m_harness.window()->grabWindow();
        const QColor shown = window.pixelColor((centre * window.devicePixelRatio()).toPoint());
        QVERIFY2(shown.red() + shown.green() + shown.blue() > 120, qPrintable(shown.name()));

        lesson->toggleFullScreen();
        QVERIFY(lesson->fullScreen());
        QTest::qWait(800);
        m_harness.shoot(language + QStringLiteral("-lesson-full-screen"));
        lesson->toggleFullScreen();
        QCOMPARE(player->state(), LessonPlayer::Playing);

        // Leaving pauses, then frees the player.
        lesson->goBack();
        QCOMPARE(top<CourseSectionPage>(), sections);
        QTRY_COMPARE(player->state(), LessonPlayer::Stopped);

        sections->setCurrentTab(1);
        QTRY_COMPARE_WITH_TIMEOUT(sections->worksheetState(), LoadStatus::Loaded, 20000);
        QVERIFY(!sections->worksheetSections().isEmpty());
        sections->openWorksheetSection(0);
        auto *worksheets = top<WorksheetContentPage>();
        QVERIFY(worksheets);
        QTRY_COMPARE_WITH_TIMEOUT(worksheets->worksheets()->status(), LoadStatus::Loaded, 20000);
        QVERIFY(worksheets->worksheets()->rowCount() > 0);
        QTest::qWait(500);
        m_harness.shoot(language + QStringLiteral("-worksheets"));
        worksheets->openWorksheet(0);
        auto *pdf = top<WorksheetPdfViewPage>();
        QVERIFY(pdf);
        QTRY_COMPARE_WITH_TIMEOUT(pdf->loadState(), LoadStatus::Loaded, 20000);
        QTest::qWait(1200);
        m_harness.shoot(language + QStringLiteral("-worksheet-pdf"));
        pdf->zoomIn();
        QTest::qWait(800);
        m_harness.shoot(language + QStringLiteral("-worksheet-pdf-zoom-2"));
    }
};

QIRO_GUI_TEST_MAIN(TestLessonFlow)
#include "tst_lessonflow.moc"
