// A subscribed student keeps a lesson and a worksheet from their lists, against the stand-in
// service with its real videos, in the real window: the offer shows each quality's size as the
// service serves it, the kept file is the served file byte for byte, and with the service gone
// the lesson screen plays the kept quality from the disk. A student without a subscription is
// offered nothing. Screenshots of the offer in Arabic and English.
#include "app/my_app.h"
#include "app/navigator.h"
#include "devserver.h"
#include "media.h"
#include "model/course_section_content_list_data.h"
#include "player/lesson_player.h"
#include "player/vlc_instance.h"
#include "player/vlc_lesson_player.h"
#include "screens/course_info_screen.h"
#include "screens/course_section_content_screen.h"
#include "screens/course_section_screen.h"
#include "screens/downloads/download_offer.h"
#include "screens/downloads/downloads_page.h"
#include "screens/screen_routes.h"
#include "screens/worksheet_content_screen.h"
#include "services/downloads.h"
#include "services/networking.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/course_screens.h"
#include "support/video_service.h"
#include "support/view_harness.h"
#include "ui/ui_setup.h"
#include "utilities/constant.h"
#include "utilities/services.h"
#include "widgets/dialog_message.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTest>

using namespace qiro;
using namespace qiro::test;

namespace {

// Matches on a piece of the text, so whatever Qt prints around it makes no difference. The
// collector gets this filter in initTestCase; a warning it does not match still fails the case in
// cleanup.
bool pdfNoise(const QString &message)
{
    return message.contains(QLatin1String("postEvent: Unexpected null receiver"));
}

// Amna, the stand-in's subscribed student, and the course her subscription covers; another
// course she has no subscription for.
constexpr int kSubscribedCourse = 135;

// A file that cannot be opened gives the same empty array as an empty file. The callers therefore
// check first that the served bytes they compare with are not empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Searches the whole window, so the result may be empty. An item that has the name but is hidden
// is left out, which lets the last case read an empty list as "no download offered".
QList<QQuickItem *> visibleNamed(QQuickWindow *window, const QString &name)
{
    return findItemsIf(window->contentItem(),
                       [&name](QQuickItem *item) { return item->objectName() == name && item->isVisible(); });
}

} // namespace

// Each case starts the service, opens the window, walks to a list and works the offer dialog
// through the navigator's top screen. The library side is read through Downloads::instance(), the
// expected bytes through m_server->media(). Folder, Services, window and service are set up per
// case; libVLC, fonts and the warning collector are shared by the whole run.
class TestDownloadLesson : public QObject
{
    Q_OBJECT

    std::unique_ptr<devserver::DevServer> m_server;
    // Replaced in init and dropped in cleanup, so that no case starts with the queue of the one
    // before.
    std::unique_ptr<Services> m_services;
    ViewHarness m_harness{QStringLiteral("player")};
    WarningCollector m_warnings;

    // Gives null when the top screen is of another type, so waiting for top<DialogMessage>() to be
    // true is also the wait for that dialog to open. It needs a running app, hence a call after
    // openWindow.
    template <typename T> T *top() { return qobject_cast<T *>(m_harness.app()->navigator()->top()); }

    // The stand-in with its videos, the program's requests going to it.
    VideoServiceStart startService() { return startServingVideos(m_server); }

    // Called in the middle of the offline case and again by cleanup. The second reset finds an
    // empty pointer and does nothing.
    void stopService()
    {
        m_server.reset();
        // Connections kept open to a service that has gone would hold on to nothing.
        MyHttpOverrides::shutdown();
    }

    // A dialog fades in: its picture is taken once its route shows it whole.
    void settleOn(QObject *screen)
    {
        // The route's host item is recognised by two marks: its "screen" property is this screen,
        // and it has an "isTop" property at all. The second mark passes over other items that
        // merely refer to the screen. value(0) is null while nothing matches, so the search is run
        // again until the host exists.
        QQuickItem *host = nullptr;
        QTRY_VERIFY((host = findItemsIf(m_harness.window()->contentItem(), [screen](QQuickItem *item) {
                                return item->property("screen").value<QObject *>() == screen &&
                                       item->property("isTop").isValid();
                            }).value(0)));
        // A picture taken earlier would show the dialog half transparent, with the screen behind
        // it shining through.
        QTRY_COMPARE(host->opacity(), 1.0);
        settle();
    }

    // Lets waiting events run, then asks for one more frame and gives it 50 ms to be drawn. A
    // failed check in here marks the case as failed but returns from this helper alone; the
    // caller's next line still runs.
    void settle()
    {
        QTest::qWait(0);
        QVERIFY(QTest::qWaitForWindowExposed(m_harness.window()));
        m_harness.window()->requestUpdate();
        QTest::qWait(50);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Once for the process and before any player is made. The matching shutdown is in
        // cleanupTestCase.
        QVERIFY(player::VlcInstance::initialise());
        ui::loadFonts();
        ui::selectStyle();
        // Installed last, so messages from loading fonts and choosing the style are not counted
        // against the first case.
        m_warnings.install(pdfNoise);
    }

    void init()
    {
        // Emptied before Services is made. Files left by an earlier case or a broken-off run would
        // upset the checks that exactly one item, or none, is in the list.
        QDir(Downloads::defaultFolder()).removeRecursively();
        m_services = std::make_unique<Services>();
    }

    // Runs after a failed or skipped case too, so each step must cope with things that were never
    // started. The window goes first, while the service and Services its screens use are still
    // there.
    void cleanup()
    {
        m_harness.reset();
        stopService();
        m_services.reset();
        // Compared last, so that warnings printed while the window and the service were taken down
        // count as well.
        QCOMPARE(m_warnings.take(), QStringList());
    }

    void cleanupTestCase()
    {
        // The last case's warnings have been compared by now; what libVLC prints while it shuts
        // down belongs to no case.
        m_warnings.uninstall();
        player::VlcInstance::shutdown();
    }

    // The name ends in _data, so Qt Test does not run this slot as a case of its own. The lesson
    // case calls it from its own _data slot.
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }

    void keepALessonThenPlayItOffline_data() { languages_data(); }
    // The stages build on each other: the offer picks 240p, the download keeps it, the second
    // request is refused because it is kept, and the offline lesson plays because the saved
    // quality is the kept one. A change to the quality chosen must be carried through all of them.
    void keepALessonThenPlayItOffline()
    {
        QFETCH(QString, language);
        const VideoServiceStart started = startService();
        // A machine without the tool that makes the videos skips the case; any other failure to
        // start is a real failure and is caught by the next check.
        if (started == VideoServiceStart::ToolMissing)
            QSKIP("ffmpeg is not installed");
        QVERIFY2(started == VideoServiceStart::Started, "the stand-in service did not start with its videos");
        // Language and sign-in are in place before the window opens, so the first screen is
        // already built for them.
        ViewHarness::prepareSettings(language);
        QVERIFY(signInByEmail(QStringLiteral("amna@qiro.test"), QStringLiteral("amna12345")));
        if (!m_harness.openWindow(QSize(1366, 768)))
            return;
        MyApp &app = *m_harness.app();
        // Set before a lesson screen is opened; the cast to VlcLessonPlayer near the end depends
        // on it.
        app.setLessonPlayers(player::vlcLessonPlayers());
        registerScreenRoutes(app.routes());
        Navigator &nav = *app.navigator();

        CourseSectionPage *sections = openCourseSections(app, kSubscribedCourse);
        QVERIFY(sections);
        sections->openVideoSection(0);
        auto *list = top<CourseSectionContentPage>();
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(list->lessons()->status(), LoadStatus::Loaded, 20'000);
        QVERIFY(list->canDownload());
        settle();
        // Every lesson row offers its download; nothing plays meanwhile.
        QCOMPARE(visibleNamed(m_harness.window(), QStringLiteral("downloadButton")).isEmpty(), false);

        // Read from the same record the offer is made for. Below, index i means the same quality
        // here, in choices() and in sizeOf(), so the order must not be changed.
        QList<VideoQualityList> qualities;
        QVERIFY(VideoQualityList::videoQualityData(
            qualities, list->lessons()->records().at(0).vimeoVideoFiles.value_or(QJsonValue())));
        // With a single quality, choosing one would show nothing.
        QVERIFY(qualities.size() > 1);

        // The row's button, pressed as a screen reader would, opens the offer.
        QQuickItem *button = visibleNamed(m_harness.window(), QStringLiteral("downloadButton")).first();
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        auto *offer = top<DownloadOfferDialog>();
        QVERIFY(offer);
        QVERIFY(offer->lesson());
        // Every quality's size, as the service serves its file; the question waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(
            [offer] {
                // An empty list of choices would pass this loop at once; the comparison of the two
                // sizes right after the wait rules that out.
                for (const QVariant &choice : offer->choices()) {
                    if (!choice.toMap().value(QStringLiteral("measured")).toBool())
                        return false;
                }
                return true;
            }(),
            30'000);
        QCOMPARE(offer->choices().size(), qualities.size());
        // Found by the name 240p and not by comparing sizes. It stays -1 if no quality has that
        // name, which is checked before it is used as an index.
        int smallest = -1;
        for (int i = 0; i < qualities.size(); ++i) {
            const QString name = qualities.at(i).publicName.value_or(QString());
            const qint64 served = m_server->media().video(name).data.size();
            QVERIFY(served > 0);
            // Comparing with a filled optional fails both on a wrong size and on one that was
            // never measured.
            QCOMPARE(offer->sizeOf(i), std::optional<qint64>(served));
            QCOMPARE(offer->choices().at(i).toMap().value(QStringLiteral("megabytes")).toString(),
                     DownloadListModel::megabytes(served));
            if (name == QLatin1String("240p"))
                smallest = i;
        }
        QVERIFY(smallest >= 0);
        // Without a saved quality the offer starts on the one the player would choose.
        QCOMPARE(offer->chosen(), CourseSectionContentPage::chooseQuality(qualities, std::nullopt));
        offer->choose(smallest);
        QVERIFY(offer->canDownload());
        settleOn(offer);
        m_harness.shoot(language + QStringLiteral("-download-offer"));

        offer->confirm();
        // The message may open some time after confirm(), so it is waited for. The old offer
        // pointer is not used again until a second dialog is assigned to it.
        QTRY_VERIFY(top<DialogMessage>());
        auto *queued = top<DialogMessage>();
        QCOMPARE(queued->textKeys(), QStringList{QStringLiteral("download_queued")});
        settleOn(queued);
        m_harness.shoot(language + QStringLiteral("-download-queued"));
        queued->ok();

        Downloads &downloads = Downloads::instance();
        QCOMPARE(downloads.items().size(), 1);
        // A copy, good for what does not change: kind, quality and course. Its state stays as it
        // was at this moment, so the wait for Done reads items() anew each time.
        const Downloads::Item item = downloads.items().first();
        QCOMPARE(item.kind, Downloads::Kind::Lesson);
        QCOMPARE(item.quality, CourseSectionContentPage::qualityText(qualities.at(smallest)));
        QCOMPARE(item.course, list->courseName());
        QTRY_COMPARE_WITH_TIMEOUT(downloads.items().first().state, Downloads::State::Done, 60'000);
        const QUrl link(qualities.at(smallest).videoLink.value_or(QString()));
        // Kept files are looked up by the link they came from, not by lesson or title.
        const QString kept = downloads.completedFile(link);
        QVERIFY(!kept.isEmpty());
        QCOMPARE(fileBytes(kept), m_server->media().video(QStringLiteral("240p")).data);

        // The same file again is refused with a message, and nothing more is queued.
        list->downloadLesson(0);
        offer = top<DownloadOfferDialog>();
        QVERIFY(offer);
        offer->choose(smallest);
        // This dialog is a new one and may not be ready yet, so the test waits until it can be
        // confirmed.
        QTRY_VERIFY_WITH_TIMEOUT(offer->canDownload(), 30'000);
        offer->confirm();
        QTRY_VERIFY(top<DialogMessage>());
        auto *refused = top<DialogMessage>();
        QCOMPARE(refused->textKeys(), QStringList{QStringLiteral("download_refused_there")});
        refused->ok();
        QCOMPARE(downloads.items().size(), 1);

        // With the service gone, the lesson in the kept quality plays from the disk.
        QVERIFY(saveVideoQuality(CourseSectionContentPage::qualityText(qualities.at(smallest))));
        // Stopped before the lesson opens, which leaves the disk as the one place the video can
        // come from. The list was loaded earlier, so its record is still at hand.
        stopService();
        list->openLesson(0);
        auto *lesson = top<CourseSectionContentPage>();
        // Both screens have the same type, so the cast alone would also accept the old list; the
        // pointers must differ.
        QVERIFY(lesson && lesson != list);
        QTRY_VERIFY_WITH_TIMEOUT(!lesson->videoLoading(), 20'000);
        QCOMPARE(lesson->keptFile(), kept);
        QCOMPARE(lesson->chosenQuality(), smallest);
        LessonPlayer *player = lesson->player();
        QVERIFY(qobject_cast<player::VlcLessonPlayer *>(player));
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), LessonPlayer::Playing, 30'000);
        // The Playing state does not yet prove a picture, so a decoded frame is waited for too.
        QTRY_VERIFY_WITH_TIMEOUT(!player->frame().isNull(), 30'000);
        lesson->goBack();
        QTRY_COMPARE(player->state(), LessonPlayer::Stopped);
        Q_UNUSED(nav);
    }

    // The worksheet's way through the same dialog, in English alone. It has one file and no
    // quality to choose, so the offer is confirmed as it opens.
    void keepAWorksheet()
    {
        const VideoServiceStart started = startService();
        if (started == VideoServiceStart::ToolMissing)
            QSKIP("ffmpeg is not installed");
        QVERIFY2(started == VideoServiceStart::Started, "the stand-in service did not start with its videos");
        ViewHarness::prepareSettings(QStringLiteral("en"));
        QVERIFY(signInByEmail(QStringLiteral("amna@qiro.test"), QStringLiteral("amna12345")));
        if (!m_harness.openWindow(QSize(1366, 768)))
            return;
        MyApp &app = *m_harness.app();
        registerScreenRoutes(app.routes());

        CourseSectionPage *sections = openCourseSections(app, kSubscribedCourse);
        QVERIFY(sections);
        // Tab 1 holds the worksheet sections, which have a load state of their own to wait for.
        sections->setCurrentTab(1);
        QTRY_COMPARE_WITH_TIMEOUT(sections->worksheetState(), LoadStatus::Loaded, 20'000);
        sections->openWorksheetSection(0);
        auto *worksheets = top<WorksheetContentPage>();
        QVERIFY(worksheets);
        QTRY_COMPARE_WITH_TIMEOUT(worksheets->worksheets()->status(), LoadStatus::Loaded, 20'000);
        QVERIFY(worksheets->canDownload());
        settle();
        // value(0) gives null on an empty list, so a missing button is reported by the check below
        // instead of failing inside first().
        QQuickItem *button = visibleNamed(m_harness.window(), QStringLiteral("downloadButton")).value(0);
        QVERIFY(button);
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        auto *offer = top<DownloadOfferDialog>();
        QVERIFY(offer);
        QVERIFY(!offer->lesson());
        const QUrl url(worksheets->worksheets()->records().at(0).file.value_or(QString()));
        const QByteArray served = m_server->media().studentFile(url.path()).data;
        QVERIFY(!served.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(offer->canDownload(), 30'000);
        QCOMPARE(offer->chosenMegabytes(), DownloadListModel::megabytes(served.size()));
        settleOn(offer);
        m_harness.shoot(QStringLiteral("en-download-worksheet-offer"));
        offer->confirm();
        QTRY_VERIFY(top<DialogMessage>());
        // While the queue is still empty value(0) gives a default item, so polling may begin
        // before the download is listed.
        QTRY_COMPARE_WITH_TIMEOUT(Downloads::instance().items().value(0).state, Downloads::State::Done,
                                  30'000);
        QCOMPARE(fileBytes(Downloads::instance().completedFile(url)), served);
    }

    // A student without a subscription to the course sees no download, and the action does
    // nothing.
    void nothingToKeepWithoutSubscription()
    {
        const VideoServiceStart started = startService();
        if (started == VideoServiceStart::ToolMissing)
            QSKIP("ffmpeg is not installed");
        QVERIFY2(started == VideoServiceStart::Started, "the stand-in service did not start with its videos");
        // The other cases sign Amna in at this point; this one goes on without it, to the same
        // course.
        ViewHarness::prepareSettings(QStringLiteral("ar"));
        if (!m_harness.openWindow(QSize(1366, 768)))
            return;
        MyApp &app = *m_harness.app();
        registerScreenRoutes(app.routes());
        CourseSectionPage *sections = openCourseSections(app, kSubscribedCourse);
        QVERIFY(sections);
        sections->openVideoSection(0);
        auto *list = top<CourseSectionContentPage>();
        QVERIFY(list);
        QTRY_COMPARE_WITH_TIMEOUT(list->lessons()->status(), LoadStatus::Loaded, 20'000);
        // Without a row there would be no button for anybody, and the check for a missing button
        // would prove nothing.
        QVERIFY(list->lessons()->rowCount() > 0);
        QVERIFY(!list->canDownload());
        settle();
        QVERIFY(visibleNamed(m_harness.window(), QStringLiteral("downloadButton")).isEmpty());
        // Calls the action directly, past the missing button. An offer would have become the top
        // screen, so the unchanged top and the empty queue together show that nothing was begun.
        list->downloadLesson(0);
        QCOMPARE(top<CourseSectionContentPage>(), list);
        QVERIFY(Downloads::instance().items().isEmpty());
    }
};

QIRO_GUI_TEST_MAIN(TestDownloadLesson)
#include "tst_downloadlesson.moc"
