// A subscribed student against the stand-in service, in the real window with the real player:
// course → sections → a video section → a lesson that plays (and in full screen) → back → a
// worksheet section → a worksheet's PDF. Screenshots of each step in Arabic and English.
#include "app/my_app.h"
#include "devserver.h"
#include "media.h"
#include "player/vlc_instance.h"
#include "player/vlc_lesson_player.h"
#include "screens/course_info_screen.h"
#include "screens/course_section_content_screen.h"
#include "screens/course_section_screen.h"
#include "screens/lesson_player.h"
#include "screens/section_content_screens.h"
#include "screens/worksheet_content_screen.h"
#include "screens/worksheet_pdf_view_screen.h"
#include "services/networking.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "ui/ui_setup.h"
#include "utilities/constant.h"

#include <QDir>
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

QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt 6.4's PDF document posts an event to nobody on every load; it is harmless and not ours.
    const bool pdfNoise = message.contains(QLatin1String("postEvent: Unexpected null receiver"));
    if (type != QtDebugMsg && type != QtInfoMsg && !pdfNoise)
        g_warnings << message;
    if (g_previous)
        g_previous(type, context, message);
}

QString artefactDir()
{
    const QString dir = QStringLiteral(QIRO_ARTEFACT_DIR "/player");
    QDir().mkpath(dir);
    return dir;
}

QQuickItem *findVideoView(QQuickItem *item)
{
    if (!item)
        return nullptr;
    if (item->inherits("qiro::ui::VideoView") && item->isVisible())
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVideoView(child))
            return found;
    }
    return nullptr;
}

// Amna, the stand-in's subscribed student, and the course her Zain subscription covers.
constexpr int kSubscribedCourse = 135;

} // namespace

class TestLessonFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<MyApp> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    void shoot(const QString &name)
    {
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(artefactDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    template <typename T> T *top()
    {
        return qobject_cast<T *>(m_app->navigator()->top());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(player::VlcInstance::initialise());
        player::installLessonPlayers();
        registerSectionContentScreens();
        ui::loadFonts();
        ui::selectStyle();
        // The videos are kept beside the tests, shared with the player's own test.
        devserver::DevServerOptions options;
        options.stateDir = QCoreApplication::applicationDirPath() + QStringLiteral("/player-test-state");
        m_server = std::make_unique<devserver::DevServer>(options);
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
        if (m_server->media().videoState() != devserver::MediaLibrary::VideoState::Ready) {
            QSignalSpy finished(m_server.get(), &devserver::DevServer::videosFinished);
            QVERIFY(finished.wait(300000));
        }
        QVERIFY2(m_server->media().videoState() == devserver::MediaLibrary::VideoState::Ready,
                 qPrintable(m_server->media().videoStatus()));
        MyHttpOverrides::addTrustedRoots(QSslCertificate::fromData(m_server->caCertificatePem(), QSsl::Pem));
        setQiroRestFulApiURL(m_server->apiUrl().toString());
        g_previous = qInstallMessageHandler(collectWarnings);
    }

    void cleanup()
    {
        m_engine.reset();
        m_app.reset();
        QCOMPARE(g_warnings, QStringList());
        g_warnings.clear();
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(g_previous);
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
        resetSettings();
        saveLang(language);
        saveSeen(true);
        const RequestResult login =
            QCoro::waitFor(ApiModel().emailLogin(QStringLiteral("amna@qiro.test"), QStringLiteral("amna12345")));
        QVERIFY(login.isJson());
        const QString token = login.json().toObject().value(QStringLiteral("access_token")).toString();
        QVERIFY(!token.isEmpty());
        saveAuthToken(token);
        authToken() = token;

        m_app = std::make_unique<MyApp>();
        m_app->initLanguageTranslation();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        ui::prepareEngine(*m_engine, *m_app);
        m_engine->load(QUrl(QString::fromLatin1(ui::appWindowUrl())));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        m_window->resize(1366, 768);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        Navigator &nav = *m_app->navigator();

        auto *info = new CourseInfoPage(*m_app, kSubscribedCourse, std::nullopt);
        nav.push(info, QStringLiteral("course-info"));
        QTRY_COMPARE_WITH_TIMEOUT(info->viewState(), int(CourseInfoPage::Loaded), 20000);
        info->openSections(0);
        auto *sections = top<CourseSectionPage>();
        QVERIFY(sections);
        QTRY_COMPARE_WITH_TIMEOUT(sections->videoState(), int(CourseSectionPage::Loaded), 20000);
        QVERIFY(!sections->videoSections().isEmpty());

        // The section opens without a lesson; choosing the first lesson replaces it by a screen
        // that plays it.
        sections->openVideoSection(0);
        auto *list = top<CourseSectionContentPage>();
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(list->listState(), int(CourseSectionContentPage::Loaded), 20000);
        QVERIFY(!list->lessons().isEmpty());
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
        shoot(language + QStringLiteral("-lesson-playing"));
        // The picture is drawn inside the video area (the software renderer once drew it at the
        // window's corner): the area's centre shows the video, not the black background.
        QQuickItem *videoView = findVideoView(m_window->contentItem());
        QVERIFY(videoView);
        const QPointF centre = videoView->mapToScene(QPointF(videoView->width() / 2, videoView->height() / 2));
        const QImage window = m_window->grabWindow();
        const QColor shown = window.pixelColor((centre * window.devicePixelRatio()).toPoint());
        QVERIFY2(shown.red() + shown.green() + shown.blue() > 120, qPrintable(shown.name()));

        lesson->toggleFullScreen();
        QVERIFY(lesson->fullScreen());
        QTest::qWait(800);
        shoot(language + QStringLiteral("-lesson-full-screen"));
        lesson->toggleFullScreen();
        QCOMPARE(player->state(), LessonPlayer::Playing);

        // Leaving pauses, then frees the player.
        lesson->goBack();
        QCOMPARE(top<CourseSectionPage>(), sections);
        QTRY_COMPARE(player->state(), LessonPlayer::Stopped);

        sections->setCurrentTab(1);
        QTRY_COMPARE_WITH_TIMEOUT(sections->worksheetState(), int(CourseSectionPage::Loaded), 20000);
        QVERIFY(!sections->worksheetSections().isEmpty());
        sections->openWorksheetSection(0);
        auto *worksheets = top<WorksheetContentPage>();
        QVERIFY(worksheets);
        QTRY_COMPARE_WITH_TIMEOUT(worksheets->listState(), int(WorksheetContentPage::Loaded), 20000);
        QVERIFY(!worksheets->worksheets().isEmpty());
        QTest::qWait(500);
        shoot(language + QStringLiteral("-worksheets"));
        worksheets->openWorksheet(0);
        auto *pdf = top<WorksheetPdfViewPage>();
        QVERIFY(pdf);
        QTRY_COMPARE_WITH_TIMEOUT(pdf->loadState(), int(WorksheetPdfViewPage::Ready), 20000);
        QTest::qWait(1200);
        shoot(language + QStringLiteral("-worksheet-pdf"));
        pdf->zoomIn();
        QTest::qWait(800);
        shoot(language + QStringLiteral("-worksheet-pdf-zoom-2"));
    }
};

QIRO_GUI_TEST_MAIN(TestLessonFlow)
#include "tst_lessonflow.moc"
