// What watching costs, as a student on a paid link sees it: the size of each quality in the
// lesson's quality menu before anything streams, the data saver of the profile screen and the
// quality it makes a lesson play, and the month's data use on the account tab.

#include "app/my_app.h"
#include "language/translations.h"
#include "player/lesson_player.h"
#include "screens/bottom_nav_screens/my_account_page.h"
#include "screens/course_section_content_screen.h"
#include "screens/drawer_screens/profile_screen.h"
#include "services/data_usage.h"
#include "services/rendition_sizes.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/recording_player.h"
#include "support/screen_fixture.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using namespace qiro;
using namespace qiro::test;

namespace {

constexpr char kContents[] = "/course/5/section/9/contents";

using Qualities = QStringList; // public names; the quality text of each is "q" + name

// The plain text a student reads: without the marks that only steer the direction of its runs.
QString plain(QString text)
{
    // The four are the left-to-right and right-to-left marks, then the first strong isolate and
    // its closing mark. They are invisible but count in a comparison, so an expected string typed
    // without them would not equal a label that carries one.
    text.remove(QChar(0x200E));
    text.remove(QChar(0x200F));
    text.remove(QChar(0x2068));
    text.remove(QChar(0x2069));
    return text;
}

// A HEAD answer: the headers of the file, no body.
FakeResponse headOf(std::optional<qint64> length, int status = 200)
{
    FakeResponse response = FakeResponse::raw({}, "video/mp4", status);
    // The length is the file's, not that of this answer's (empty) body; the connection then
    // closes, which ends the answer for certain.
    response.announceLength = false;
    // With nullopt the answer has no Content-Length at all, since announceLength is off; that
    // differs from headOf(0), which sends an explicit 0.
    if (length)
        response.headers = {{"Content-Length", QByteArray::number(*length)}};
    return response;
}

} // namespace

// Each test sets the fake service's answers and the stored settings first, then opens a real
// screen and reads its labels, its chosen quality or the URLs handed to the player. The order
// matters: a lesson picks its quality as it opens, so a setting saved later would not reach it.
// Sizes come in through the event loop, which is why they are awaited with QTRY macros.
class TestWatchingCost : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    FakeService *m_service = nullptr;
    MyApp *m_app = nullptr;
    // One list for each player made, in order, so back() belongs to the lesson opened last. The
    // test shares ownership, so a list stays readable even after its player is gone.
    std::vector<std::shared_ptr<QList<QUrl>>> m_played;
    QTemporaryDir m_dir;

    [[nodiscard]] QString videoLink(const QString &name) const
    {
        return m_service->url(QStringLiteral("/video/%1.mp4").arg(name));
    }

    // The order of the names is the order of the menu, and tests index labels by it. The fixed "q"
    // makes the quality text of 1080p "q1080p", the form in which a saved choice is stored.
    QJsonArray videoFiles(const Qualities &names) const
    {
        QJsonArray files;
        for (const QString &name : names) {
            files.append(QJsonObject{{"video_info", QJsonObject{{"quality", "q"}, {"public_name", name}}},
                                     {"video_link", videoLink(name)}});
        }
        return files;
    }

    // The answer holds no lessons; openLesson() puts the lesson straight into the app's records.
    // The request for this page still counts among the service's recorded requests.
    void serveSection() const
    {
        m_service->on("GET", QLatin1String(kContents),
                      FakeResponse::json(QJsonObject{{"data", QJsonArray()}, {"meta", QJsonObject()}}));
    }

    // Replaces the whole list of lessons with a single one before the screen is built. The ids 5
    // and 9 must stay in step with kContents, or the screen's request would miss the answer set in
    // serveSection(). A second call pushes a further screen without closing the earlier one.
    CourseSectionContentPage *openLesson(const Qualities &names)
    {
        CourseSectionContentListData lesson;
        lesson.contentName = QStringLiteral("الحركة");
        lesson.vimeoVideoFiles = videoFiles(names);
        m_app->records().sectionContentList = {lesson};
        auto *screen = new CourseSectionContentPage(*m_app, QJsonObject(), 5, QStringLiteral("الفيزياء"),
                                                    true, 9, QStringLiteral("الوحدة الأولى"), 0);
        m_app->navigator()->push(screen, QStringLiteral("course-section-content"));
        return screen;
    }

    // Counts over all requests recorded so far, so expected values are running totals, not what
    // the last step added. Recorded paths carry the "/api" prefix that the routes given to on()
    // leave out.
    [[nodiscard]] int headRequests(const QString &name) const
    {
        int count = 0;
        for (const RecordedRequest &request : m_service->requests())
            count +=
                request.method == "HEAD" && request.path == QStringLiteral("/api/video/%1.mp4").arg(name);
        return count;
    }

    // Call this before opening a screen or computing expected text. The code is saved first so
    // that initLanguageTranslation() can pick it up, and the wait covers a switch that completes
    // later.
    void useLanguage(const QString &code)
    {
        QVERIFY(saveLang(code));
        m_app->initLanguageTranslation();
        QTRY_COMPARE(m_app->languageCode(), code);
    }

private Q_SLOTS:
    // Qt Test runs this before each data row, not just once for each test function. start() has to
    // come first because it fills the two pointers, and the player factory must be in place before
    // a lesson opens.
    void init()
    {
        m_played.clear();
        QVERIFY(m_fixture.start(m_service, m_app));
        // The program's own language files: the sizes read as the student reads them.
        Translations::setAssetRoot(QStringLiteral(QIRO_SOURCE_DIR "/assets"));
        m_app->setLessonPlayers([this](QObject *parent) -> LessonPlayer * {
            m_played.push_back(std::make_shared<QList<QUrl>>());
            return new RecordingPlayer(m_played.back(), parent);
        });
        serveSection();
    }

    void cleanup() { m_fixture.reset(); }

    void theMenuShowsEachQualitysSize_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("expected");
        // Units are decimal: 12,345,678 bytes read as 12.3 MB with one decimal, 1,249,999,999 as
        // 1.25 GB with two. A quality whose size stays unknown keeps its bare name, without the
        // dot.
        QTest::newRow("en") << "en"
                            << QStringList{"240p · 12.3 MB", "360p · 41.2 MB", "540p", "720p",
                                           "1080p · 1.25 GB"};
        QTest::newRow("ar") << "ar"
                            << QStringList{"240p · 12.3 ميغابايت", "360p · 41.2 ميغابايت", "540p", "720p",
                                           "1080p · 1.25 غيغابايت"};
    }
    void theMenuShowsEachQualitysSize()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, expected);
        useLanguage(language);
        m_service->on("HEAD", "/video/240p.mp4", headOf(12'345'678));
        // A held answer stays back until releaseHeld(), which lets the test look at the menu while
        // one size is still pending.
        FakeResponse held = headOf(41'234'567);
        held.hold = true;
        m_service->on("HEAD", "/video/360p.mp4", held);
        m_service->on("HEAD", "/video/540p.mp4", headOf(std::nullopt)); // the service names no size
        // The length of 99 is there on purpose: if the status were ignored, the label would gain a
        // size instead of staying "720p".
        m_service->on("HEAD", "/video/720p.mp4", headOf(99, 404));      // no such file
        // Just under 1.25 billion, so the expected 1.25 needs rounding; cutting off the digits
        // would give 1.24.
        m_service->on("HEAD", "/video/1080p.mp4", headOf(1'249'999'999));

        CourseSectionContentPage *screen = openLesson({"240p", "360p", "540p", "720p", "1080p"});
        QTRY_VERIFY(!screen->videoLoading());
        // Nothing is asked until the menu opens, and the menu opens with the names alone.
        QCOMPARE(headRequests("240p"), 0);
        QCOMPARE(screen->qualityLabels(), (QStringList{"240p", "360p", "540p", "720p", "1080p"}));

        // The spy must exist before measuring starts. Only a lower bound is checked later, because
        // the number of signals depends on how the answers arrive.
        QSignalSpy relabelled(screen, &CourseSectionContentPage::qualityLabelsChanged);
        screen->measureQualitySizes();
        // The entries fill in as their answers come: the held one waits, the others do not.
        QTRY_COMPARE(plain(screen->qualityLabels().at(4)), expected.at(4));
        QTRY_COMPARE(plain(screen->qualityLabels().at(0)), expected.at(0));
        QCOMPARE(screen->qualityLabels().at(1), QStringLiteral("360p"));
        QVERIFY(relabelled.count() >= 1);
        m_service->releaseHeld();
        QTRY_COMPARE(plain(screen->qualityLabels().at(1)), expected.at(1));
        QStringList labels;
        for (const QString &label : screen->qualityLabels())
            labels << plain(label);
        QCOMPARE(labels, expected);

        // The requests carry no token and ask for the file's own length.
        for (const RecordedRequest &request : m_service->requests()) {
            if (request.method != "HEAD")
                continue;
            QVERIFY(!request.hasHeader("Authorization"));
            // Without "identity" a server may compress the file, and Content-Length would then
            // give the compressed length.
            QCOMPARE(request.header("Accept-Encoding"), QByteArray("identity"));
        }

        // The menu opens again, and a new screen for the lesson opens: what was answered is
        // kept for the session; only the failed one is asked again.
        screen->measureQualitySizes();
        auto *next = openLesson({"240p", "360p", "540p", "720p", "1080p"});
        QTRY_VERIFY(!next->videoLoading());
        // These labels carry sizes before the new screen has measured anything, so they come from
        // the answers kept for the session.
        QCOMPARE(plain(next->qualityLabels().at(0)), expected.at(0));
        QCOMPARE(plain(next->qualityLabels().at(1)), expected.at(1));
        next->measureQualitySizes();
        // One request for each of the three measurements: two on the first screen, one on this
        // one. 540p stays at one request although it has no size, because a successful answer
        // without a length is kept too.
        QTRY_COMPARE(headRequests("720p"), 3);
        for (const QString &name : {"240p", "360p", "540p", "1080p"})
            QCOMPARE(headRequests(name), 1);
        QCOMPARE(plain(next->qualityLabels().at(3)), QStringLiteral("720p"));
    }

    void noSizeWithoutATrustworthyAnswer_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("link"); // empty: the service's own
        FakeResponse dropped = FakeResponse::dropped();
        QTest::newRow("connection dropped") << dropped << QString();
        // Starting from nullopt leaves "lots" as the only length sent.
        QTest::newRow("not a number") << [] {
            FakeResponse r = headOf(std::nullopt);
            r.headers = {{"Content-Length", "lots"}};
            return r;
        }() << QString();
        QTest::newRow("zero") << headOf(0) << QString();
        QTest::newRow("beyond any video") << headOf(RenditionSizes::kMaxPlausibleBytes + 1) << QString();
        QTest::newRow("server error") << headOf(5000, 500) << QString();
        // In the two link rows the service would give a good 5000 bytes, so the missing size must
        // come from refusing the link itself; the test also checks that no HEAD reached the
        // service.
        QTest::newRow("plain http link") << headOf(5000) << "http://127.0.0.1:1/video/360p.mp4";
        QTest::newRow("local file link") << headOf(5000) << "file:///etc/passwd";
    }
    // Asks RenditionSizes directly, without a screen. waitFor() runs the event loop until the
    // coroutine ends, so a refused answer has to finish with an empty optional rather than hang.
    void noSizeWithoutATrustworthyAnswer()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, link);
        m_service->on("HEAD", "/video/360p.mp4", answer);
        const QUrl url(link.isEmpty() ? videoLink("360p") : link);
        const std::optional<qint64> size = QCoro::waitFor(RenditionSizes::current().sizeOf(url));
        QVERIFY(!size);
        if (!link.isEmpty())
            QCOMPARE(headRequests("360p"), 0);
    }

    void closingTheScreenEndsItsSizeRequests()
    {
        useLanguage(QStringLiteral("en"));
        FakeResponse held = headOf(41'234'567);
        held.hold = true;
        m_service->on("HEAD", "/video/360p.mp4", held);
        CourseSectionContentPage *screen = openLesson({"360p"});
        QTRY_VERIFY(!screen->videoLoading());
        screen->measureQualitySizes();
        // The request must have reached the service before the screen closes; otherwise there
        // would be nothing under way for the closing to end.
        QVERIFY(m_service->waitForRequests(2)); // the list's page and the HEAD
        QTRY_COMPARE(headRequests("360p"), 1);
        QPointer<CourseSectionContentPage> guard(screen);
        m_app->navigator()->close(screen);
        // Replaces the held answer, so the second screen's request is answered at once instead of
        // waiting for another release.
        m_service->on("HEAD", "/video/360p.mp4", headOf(41'234'567));
        m_service->releaseHeld();
        // Nothing was kept from the ended request, so the next screen asks again.
        QTRY_VERIFY(!RenditionSizes::current().known(QUrl(videoLink("360p"))));
        auto *again = openLesson({"360p"});
        QTRY_VERIFY(!again->videoLoading());
        again->measureQualitySizes();
        // value(0) gives an empty string for an empty list, so the check can simply be retried.
        QTRY_VERIFY(plain(again->qualityLabels().value(0)).startsWith(QStringLiteral("360p · 41.2 ")));
        QCOMPARE(headRequests("360p"), 2);
    }

    void theDataSaverPlaysTheLowestQuality_data()
    {
        QTest::addColumn<Qualities>("qualities");
        QTest::addColumn<QString>("saved"); // empty: none saved
        QTest::addColumn<bool>("dataSaver");
        QTest::addColumn<QString>("played");
        const Qualities all{"240p", "360p", "540p", "720p", "1080p"};
        QTest::newRow("off: 360p as always") << all << QString() << false << "360p";
        QTest::newRow("on: 240p where the rule plays 360p") << all << QString() << true << "240p";
        QTest::newRow("on: 240p where 360p is missing")
            << Qualities{"240p", "540p", "720p", "1080p"} << QString() << true << "240p";
        QTest::newRow("on: 240p listed after 1080p")
            << Qualities{"1080p", "240p"} << QString() << true << "240p";
        QTest::newRow("off: only 1080p and 240p plays the first")
            << Qualities{"1080p", "240p"} << QString() << false << "1080p";
        // Here the lowest quality and the rule's choice are the same, so the saver changes
        // nothing.
        QTest::newRow("on: nothing lower than the rule's 360p")
            << Qualities{"720p", "360p", "1080p"} << QString() << true << "360p";
        QTest::newRow("on: the lowest is not one of the usual names")
            << Qualities{"540p", "144p", "720p"} << QString() << true << "144p";
        QTest::newRow("on: names that tell no size play the rule's choice")
            << Qualities{"hd", "sd"} << QString() << true << "hd";
        QTest::newRow("on: a saved choice wins") << all << "q1080p" << true << "1080p";
        // A saved choice switches the saver off even when it matches no file: the first entry,
        // 540p, plays, not the lower 240p.
        QTest::newRow("on: a saved choice that matches none plays the first")
            << Qualities{"540p", "240p"} << "q720p" << true << "540p";
    }
    void theDataSaverPlaysTheLowestQuality()
    {
        QFETCH(Qualities, qualities);
        QFETCH(QString, saved);
        QFETCH(bool, dataSaver);
        QFETCH(QString, played);
        if (!saved.isEmpty())
            QVERIFY(saveVideoQuality(saved));
        if (dataSaver)
            QVERIFY(saveDataSaverMode(true));
        CourseSectionContentPage *screen = openLesson(qualities);
        QTRY_VERIFY(!screen->videoLoading());
        // Comparing the whole list also proves that nothing else was started first, such as 360p
        // before a change to 240p.
        QCOMPARE(*m_played.back(), QList<QUrl>{QUrl(videoLink(played))});
        QCOMPARE(screen->qualityItems().at(screen->chosenQuality()).toMap().value("publicName").toString(),
                 played);
    }

    // The switch is off on a fresh installation, stored as it turns, and the next lesson follows it.
    void theProfileSwitchIsStoredAndTheNextLessonFollowsIt()
    {
        m_service->on("GET", "/auth/user", FakeResponse::json(QJsonObject{{"code", 401}}));
        QVERIFY(!getDataSaverMode());
        auto *profile = new ProfileScreen(*m_app);
        m_app->navigator()->push(profile, QStringLiteral("profile"));
        QVERIFY(!profile->dataSaver());
        QSignalSpy changed(profile, &ProfileScreen::dataSaverChanged);
        profile->setDataSaver(true);
        // The setting is checked right after the call, with no wait: turning the switch stores it
        // at once.
        QCOMPARE(changed.count(), 1);
        QVERIFY(getDataSaverMode());
        QVERIFY(SettingsStore::sync());
        m_app->navigator()->close(profile);

        // A new screen has to read the stored value, since the first one's state is not passed on.
        auto *again = new ProfileScreen(*m_app);
        m_app->navigator()->push(again, QStringLiteral("profile"));
        QVERIFY(again->dataSaver());
        // The order tells the cases apart: the first entry is 540p, the usual rule gives 360p and
        // the saver gives 240p.
        CourseSectionContentPage *lesson = openLesson({"540p", "360p", "240p"});
        QTRY_VERIFY(!lesson->videoLoading());
        QCOMPARE(*m_played.back(), QList<QUrl>{QUrl(videoLink("240p"))});

        again->setDataSaver(false);
        QVERIFY(!getDataSaverMode());
        CourseSectionContentPage *later = openLesson({"540p", "360p", "240p"});
        QTRY_VERIFY(!later->videoLoading());
        QCOMPARE(*m_played.back(), QList<QUrl>{QUrl(videoLink("360p"))});
    }

    void theAccountTabShowsTheMonthsDataUse_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("nextMonth");
        QTest::newRow("en") << "en"
                            << "Data used this month: 41.2 MB"
                            << "Data used this month: 0.0 MB";
        QTest::newRow("ar") << "ar"
                            << "البيانات المستخدمة هذا الشهر: 41.2 ميغابايت"
                            << "البيانات المستخدمة هذا الشهر: 0.0 ميغابايت";
    }
    void theAccountTabShowsTheMonthsDataUse()
    {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        QFETCH(QString, nextMonth);
        useLanguage(language);
        // The lambda below copies the pointer, not the time, so assigning to *now later moves the
        // clock that DataUsage reads.
        auto now = std::make_shared<QDateTime>(QDateTime(QDate(2025, 5, 31), QTime(23, 0)));
        // m_dir outlives the single row, so each language gets its own file; a shared one would
        // start the second row with the first row's bytes.
        auto usage = std::make_shared<DataUsage>(
            m_dir.filePath(QStringLiteral("usage-%1.json").arg(language)), [now] { return *now; });
        DataUsage::replaceCurrent(usage);
        const QJsonObject user{{"code", 200},
                               {"userInfo", QJsonObject{{"data", QJsonObject{{"userFullName", "Amna"}}}}}};
        auto page = std::make_unique<MyAccountPage>(*m_app, user, RequestResult::fromJson(QJsonObject()));
        // Keeps the expected text up to and including the colon and space, then appends a size of
        // zero, as nothing has been used yet.
        QCOMPARE(plain(page->dataUsedText()), shown.left(shown.indexOf(':') + 2) + formatDataSize(0));

        usage->add(DataUsage::Kind::Video, 41'000'000);
        // Both kinds add up to 41,234,567 bytes, shown as 41.2 MB; the video alone would read
        // 41.0. The open page must update without being rebuilt.
        usage->add(DataUsage::Kind::Http, 234'567);
        QTRY_COMPARE(plain(page->dataUsedText()), shown);

        *now = QDateTime(QDate(2025, 6, 1), QTime(0, 5));
        // The clock has moved from 23:00 on 31 May to 00:05 on 1 June with no new use added, so
        // the new month starts at zero.
        auto fresh = std::make_unique<MyAccountPage>(*m_app, user, RequestResult::fromJson(QJsonObject()));
        QCOMPARE(plain(fresh->dataUsedText()), nextMonth);
    }
};

QIRO_GUI_TEST_MAIN(TestWatchingCost)

#include "tst_watchingcost.moc"
