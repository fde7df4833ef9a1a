/*
 * Checks the lessons screen from the outside: a test scripts the answers of a fake service, pushes
 * screens on the app's navigator, then compares route names, list rows, recorded requests and
 * recorded player calls. init() has to come first, because it fills m_service and m_app and
 * installs the factory that adds a log to m_players for a new player. A screen for a chosen lesson
 * takes that lesson from the shared list in records(), so the list is filled by an earlier screen
 * or by the test beforehand. Loading and playback finish through the event loop, so results are
 * awaited with QTRY macros, while checks made straight after a push see the state before an
 * answer.
 */
#include "app/my_app.h"
#include "player/lesson_player.h"
#include "screens/course_section_content_screen.h"
#include "screens/course_section_screen.h"
#include "screens/screen_routes.h"
#include "screens/worksheet_content_screen.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/models.h"
#include "support/screen_fixture.h"
#include "utilities/constant.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

using namespace qiro;
using namespace qiro::test;

namespace {

// Handlers are registered under this path and apiTarget() is compared with it, but the raw path of
// a recorded request has "/api" in front, as contentRequests() shows.
constexpr char kContents[] = "/course/5/section/9/contents";

// Everything one player was asked to do.
struct PlayerLog
{
    // Call names in the order they arrived, which lets a test check that "pause" comes before
    // "release". Volume and mute calls are not recorded.
    QStringList calls;
    // URLs given to playSingle(), in order. An empty list is how tests show that nothing was
    // played.
    QList<QUrl> played;
    QList<EqualizerSettings> equalizers;
};

// Decodes nothing: it records calls and moves a simple state. The log is shared with m_players, so
// a test can still read it after the player has been destroyed together with its parent.
class FakePlayer final : public LessonPlayer
{
public:
    FakePlayer(std::shared_ptr<PlayerLog> log, QObject *parent) : LessonPlayer(parent), m_log(std::move(log))
    {
    }

    [[nodiscard]] State state() const override { return m_state; }
    [[nodiscard]] QUrl source() const override { return m_source; }
    // Position, length and the values below are fixed, so no test can depend on playback making
    // progress.
    [[nodiscard]] qint64 position() const override { return 0; }
    [[nodiscard]] qint64 length() const override { return 0; }
    [[nodiscard]] bool seekable() const override { return false; }
    [[nodiscard]] float bufferingProgress() const override { return 0.0F; }
    [[nodiscard]] int volume() const override { return 100; }
    [[nodiscard]] bool muted() const override { return false; }
    [[nodiscard]] QImage frame() const override { return {}; }

    void playSingle(const QUrl &url) override
    {
        m_log->calls << QStringLiteral("playSingle");
        m_log->played << url;
        m_source = url;
        m_state = Playing;
        // Emitted after source and state are set, so a slot that reads them back sees the new
        // values.
        Q_EMIT stateChanged();
    }
    void applyEqualizer(const EqualizerSettings &settings) override
    {
        m_log->calls << QStringLiteral("equalizer");
        m_log->equalizers << settings;
    }
    void play() override { m_log->calls << QStringLiteral("play"); }
    // Changes the state without a signal, as release() does; playSingle() is the one call here
    // that emits stateChanged().
    void pause() override
    {
        m_log->calls << QStringLiteral("pause");
        m_state = Paused;
    }
    void togglePause() override { m_log->calls << QStringLiteral("togglePause"); }
    void seek(qint64) override { m_log->calls << QStringLiteral("seek"); }
    void setVolume(int) override {}
    void setMuted(bool) override {}
    void release() override
    {
        m_log->calls << QStringLiteral("release");
        m_state = Stopped;
    }

private:
    std::shared_ptr<PlayerLog> m_log;
    State m_state = Idle;
    QUrl m_source;
};

using Probe = PlainScreen;

// Keeps the given order, which matters because the first entry is the fallback in the quality
// tests. The lesson number goes into the link: lesson 2 with "540p" ends in lesson2/540p.mp4.
QJsonArray videoFiles(const QList<QPair<QString, QString>> &qualities, int lesson = 1)
{
    QJsonArray files;
    for (const auto &[quality, name] : qualities) {
        files.append(QJsonObject{
            {"video_info", QJsonObject{{"quality", quality}, {"public_name", name}}},
            {"video_link", QStringLiteral("https://cdn.example/lesson%1/%2.mp4").arg(lesson).arg(name)}});
    }
    return files;
}

// Has to build the same text as videoFiles(), since played URLs are compared with this result.
QUrl link(int lesson, const QString &name)
{
    return QUrl(QStringLiteral("https://cdn.example/lesson%1/%2.mp4").arg(lesson).arg(name));
}

using Qualities = QList<QPair<QString, QString>>;

// Tests use these positions: chooseQuality(2) means 1080p. The default pick, 540p, is at index 1,
// so it can't be confused with falling back to the first entry.
const Qualities kUsual = {{"sd", "240p"}, {"sd", "540p"}, {"hd", "1080p"}};

} // namespace

// QTest runs init() and cleanup() around each test function and each data row, so the player logs
// start empty for every row.
class TestLessons : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    // Set by m_fixture.start() in init(), like m_app below, and never deleted by this class.
    FakeService *m_service = nullptr;
    MyApp *m_app = nullptr;
    // One log per player, in order of creation: index 0 belongs to the first lessons screen of the
    // test and back() to the newest. A replaced screen leaves its log here.
    std::vector<std::shared_ptr<PlayerLog>> m_players;

    // Builds one page of at most 50 lessons out of a section that has `total` of them.
    QJsonObject page(int pageNumber, int total) const
    {
        // Rounds up: 120 lessons give 169 / 50 = 3 pages and 50 give 1. An empty section would
        // give 0, which is raised to 1.
        const int pages = std::max(1, (total + 49) / 50);
        QJsonArray data;
        // The index counts across the whole section, so page 3 of 120 covers 100 to 119. Names and
        // links use i + 1, which is why lesson index 1 plays a link of lesson 2. A page past the
        // end has an empty data array.
        for (int i = (pageNumber - 1) * 50; i < std::min(pageNumber * 50, total); ++i) {
            data.append(
                QJsonObject{{"courseId", 5},
                            {"courseSectionId", 9},
                            {"contentName", QStringLiteral("الدرس %1").arg(i + 1)},
                            {"details", ""},
                            {"thumbnailImage", m_service->url(QStringLiteral("/img/%1.png").arg(i + 1))},
                            {"vimeoVideoFiles", videoFiles(kUsual, i + 1)},
                            {"vimeoVideoDuration", "12:30"}});
        }
        // The last page has a null next link; earlier pages carry the full URL of the following
        // page.
        const QJsonValue next = pageNumber < pages
                                    ? QJsonValue(m_service->url(QStringLiteral("%1?per_page=50&page=%2")
                                                                    .arg(QLatin1String(kContents))
                                                                    .arg(pageNumber + 1)))
                                    : QJsonValue(QJsonValue::Null);
        return {{"data", data},
                {"meta", QJsonObject{{"pagination", QJsonObject{{"current_page", pageNumber},
                                                                {"total_pages", pages},
                                                                {"links", QJsonObject{{"next", next}}}}}}}};
    }

    // Registering the path again takes over from the earlier answer. Tests use this to let a
    // failing service recover, or to fail after it has worked.
    void serveSection(int total)
    {
        m_service->on("GET", QLatin1String(kContents), [this, total](const RecordedRequest &request) {
            // The first request has no page parameter; its empty value converts to 0 and is raised
            // to 1.
            const int number = std::max(1, request.query().queryItemValue(QStringLiteral("page")).toInt());
            return FakeResponse::json(page(number, total));
        });
    }

    int contentRequests() const
    {
        // Counts from the start of the test or from the last clearRequests(), and looks at the
        // contents path only, so other requests don't disturb the number.
        int count = 0;
        for (const RecordedRequest &request : m_service->requests())
            count += request.path == QStringLiteral("/api") + QLatin1String(kContents);
        return count;
    }

    // The sections screen below, and the lessons screen opened from it without a lesson.
    CourseSectionContentPage *openFromSections(bool subscribed = true)
    {
        // A route underneath gives the lessons screen something to go back to, and makes it
        // visible in routeNames() whether a later screen replaced the top one or was stacked on
        // it.
        m_app->navigator()->push(new Probe, QStringLiteral("course-sections"));
        // The std::nullopt is the lesson index: no lesson is chosen. The two enrolment objects are
        // distinct so that the subscription test can tell them apart.
        auto *screen = new CourseSectionContentPage(
            *m_app, QJsonObject{{"methods", 1}}, 5, QStringLiteral("الفيزياء"), subscribed, 9,
            QStringLiteral("الوحدة الأولى"), std::nullopt, QJsonObject{{"enrolment", 2}});
        m_app->navigator()->push(screen, QStringLiteral("course-section-content"));
        return screen;
    }

    // A lessons screen for lesson `index` of the shared list as it stands.
    CourseSectionContentPage *openLesson(int index, bool subscribed = true)
    {
        // The index refers to records().sectionContentList, so the tests that call this fill the
        // list first.
        auto *screen = new CourseSectionContentPage(*m_app, QJsonObject(), 5, QStringLiteral("الفيزياء"),
                                                    subscribed, 9, QStringLiteral("الوحدة الأولى"), index);
        m_app->navigator()->push(screen, QStringLiteral("course-section-content"));
        return screen;
    }

    void setOneLesson(const QJsonArray &files)
    {
        // The lesson name differs from the names made by page(), so a title check shows that the
        // lesson came from the shared list and not from the service.
        CourseSectionContentListData lesson;
        lesson.contentName = QStringLiteral("الحركة");
        lesson.vimeoVideoFiles = files;
        m_app->records().sectionContentList = {lesson};
    }

    CourseSectionContentPage *top() const
    {
        // Null when another kind of screen is on top, such as a Probe.
        return qobject_cast<CourseSectionContentPage *>(m_app->navigator()->top());
    }

private Q_SLOTS:
    void init()
    {
        m_players.clear();
        QVERIFY(m_fixture.start(m_service, m_app));
        // Runs whenever a screen asks for a player. The log is added before the player is built,
        // so back() is the log of exactly that player.
        m_app->setLessonPlayers([this](QObject *parent) -> LessonPlayer * {
            m_players.push_back(std::make_shared<PlayerLog>());
            return new FakePlayer(m_players.back(), parent);
        });
    }

    void cleanup() { m_fixture.reset(); }

    void openedFromTheSectionsTheListLoadsAndNothingPlays()
    {
        serveSection(3);
        CourseSectionContentPage *screen = openFromSections();
        // No event has been processed since the push, so the answer can't have arrived and the
        // status has to be Waiting.
        QCOMPARE(screen->lessons()->status(), LoadStatus::Waiting);
        QCOMPARE(screen->kind(), RouteKind::FullScreenDialog);
        QVERIFY(!screen->lessonChosen());
        QTRY_COMPARE(screen->lessons()->status(), LoadStatus::Loaded);
        QCOMPARE(modelRows(screen->lessons()).size(), 3);
        const QVariantMap first = modelRows(screen->lessons()).first().toMap();
        QCOMPARE(first.value("contentName").toString(), QStringLiteral("الدرس 1"));
        QCOMPARE(first.value("vimeoVideoDuration").toString(), QStringLiteral("12:30"));
        QCOMPARE(first.value("thumbnailImage").toString(), m_service->url(QStringLiteral("/img/1.png")));
        QCOMPARE(m_service->requests().first().apiTarget(), QByteArray(kContents) + "?per_page=50");
        QVERIFY(!screen->lessonChosen());
        QVERIFY(!screen->hasVideo());
        // Leaving is allowed here because no video is loading; the quality menu test below covers
        // the opposite case.
        QVERIFY(screen->onWillPop());
        // The screen makes its player even without a chosen lesson, so later tests find the first
        // lesson's player at index 1, not 0.
        QCOMPARE(m_players.size(), size_t(1));
        QCOMPARE(m_players[0]->played, QList<QUrl>());
        // The equalizer is set up with the screen.
        QCOMPARE(m_players[0]->equalizers,
                 QList<EqualizerSettings>({EqualizerSettings{9, 10.0F, {{31.25F, 10.0F}}}}));
    }

    // Three different ways to fail: no reply at all, an error status, and a successful reply whose
    // body lacks the data array. All must end in the same Failed status.
    void firstPageFailuresShowTheConnectionError_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("no connection") << FakeResponse::dropped();
        QTest::newRow("status") << FakeResponse::withStatus(401);
        QTest::newRow("no data array") << FakeResponse::json(QJsonObject{{"meta", QJsonObject{}}});
    }
    void firstPageFailuresShowTheConnectionError()
    {
        QFETCH(FakeResponse, answer);
        m_service->on("GET", QLatin1String(kContents), answer);
        CourseSectionContentPage *screen = openFromSections();
        // A short hold keeps the refresh below from slowing the test down.
        screen->lessons()->setRefreshHoldMs(10);
        QTRY_COMPARE(screen->lessons()->status(), LoadStatus::Failed);
        // The service recovers before the refresh, and the same screen must then go from Failed to
        // Loaded without being reopened.
        serveSection(2);
        screen->lessons()->refresh();
        QTRY_COMPARE(screen->lessons()->status(), LoadStatus::Loaded);
        QCOMPARE(modelRows(screen->lessons()).size(), 2);
    }

    // The 120 lessons make pages of 50, 50 and 20. The requests add up to 6: pages 1 and 2, pages
    // 1 and 2 again after the refresh, then page 3 failing and page 3 retried.
    void lessonsPageAndRefreshStartsFromPageOne()
    {
        serveSection(120);
        CourseSectionContentPage *screen = openFromSections();
        screen->lessons()->setRefreshHoldMs(10);
        QTRY_COMPARE(modelRows(screen->lessons()).size(), 50);
        screen->lessons()->scrollListener(true, false);
        // The second call arrives while page 2 is still loading and must be ignored. The count of
        // 2 requests below would be 3 otherwise.
        screen->lessons()->scrollListener(true, false);
        QVERIFY(screen->lessons()->loadingMore());
        QTRY_COMPARE(modelRows(screen->lessons()).size(), 100);
        QCOMPARE(contentRequests(), 2);
        screen->lessons()->refresh();
        // The row count drops from 100 to 50, which shows that a refresh replaces the rows and
        // doesn't append to them.
        QTRY_COMPARE(modelRows(screen->lessons()).size(), 50);
        screen->lessons()->scrollListener(true, false);
        QTRY_COMPARE(modelRows(screen->lessons()).size(), 100);
        QCOMPARE(m_service->requests().last().apiTarget(), QByteArray(kContents) + "?per_page=50&page=2");

        // A further page that fails: the error bar, and "try_again" asks for the same page.
        m_service->on("GET", QLatin1String(kContents), FakeResponse::withStatus(500));
        screen->lessons()->scrollListener(true, false);
        QTRY_VERIFY(screen->lessons()->pageFailed());
        QCOMPARE(m_service->requests().last().apiTarget(), QByteArray(kContents) + "?per_page=50&page=3");
        serveSection(120);
        // A failed page must not advance the page counter, so the retry asks for page 3 again and
        // brings the list to 120 rows.
        screen->lessons()->loadPageContents();
        QTRY_COMPARE(modelRows(screen->lessons()).size(), 120);
        QCOMPARE(m_service->requests().last().apiTarget(), QByteArray(kContents) + "?per_page=50&page=3");
        // With the last page loaded, scrolling must ask for nothing. The wait gives a stray
        // request time to reach the service before the count is checked.
        screen->lessons()->scrollListener(true, false);
        QTest::qWait(100);
        QCOMPARE(contentRequests(), 6);
    }

    // A saved quality is the quality followed by the public name, so "hd" and "1080p" are saved as
    // "hd1080p". The preference for 360p, 540p or 720p counts only while nothing is saved.
    void qualityChoice_data()
    {
        QTest::addColumn<Qualities>("qualities");
        QTest::addColumn<QString>("saved"); // empty: none saved
        QTest::addColumn<QString>("played");
        QTest::newRow("none saved: 540p before 240p and 1080p") << kUsual << QString() << "540p";
        QTest::newRow("none saved: 360p first")
            << Qualities{{"sd", "540p"}, {"sd", "360p"}, {"hd", "720p"}} << QString() << "360p";
        QTest::newRow("none saved: 720p when no 360p or 540p")
            << Qualities{{"hd", "1080p"}, {"hd", "720p"}} << QString() << "720p";
        QTest::newRow("none saved: only 240p and 1080p plays the first")
            << Qualities{{"sd", "240p"}, {"hd", "1080p"}} << QString() << "240p";
        QTest::newRow("saved 1080p") << kUsual << "hd1080p"
                                     << "1080p";
        // The list does contain 540p, yet 240p is expected: a saved value without a match falls
        // back to the first entry, not to the default preference.
        QTest::newRow("saved matches none") << kUsual << "hd720p"
                                            << "240p";
        // Both parts have to match. There is a 1080p entry, but it is "hd", so "sd1080p" finds
        // nothing and the first entry plays.
        QTest::newRow("saved name but other quality") << kUsual << "sd1080p"
                                                      << "240p";
        QTest::newRow("saved, unusual names only") << Qualities{{"x", "4k"}, {"y", "2k"}} << "y2k"
                                                   << "4k";
    }
    void qualityChoice()
    {
        QFETCH(Qualities, qualities);
        QFETCH(QString, saved);
        QFETCH(QString, played);
        // Saved before the screen is opened, so that the choice of the first playback already sees
        // it.
        if (!saved.isEmpty())
            QVERIFY(saveVideoQuality(saved));
        serveSection(1);
        setOneLesson(videoFiles(qualities));
        CourseSectionContentPage *screen = openLesson(0);
        QVERIFY(screen->lessonChosen());
        // The URL is handed to the player only when loading ends, so the log is read after this
        // wait.
        QTRY_VERIFY(!screen->videoLoading());
        QCOMPARE(m_players.back()->played, QList<QUrl>({link(1, played)}));
        QVERIFY(screen->hasVideo());
        // chosenQuality() is the index of what plays, which can differ from what is saved: with
        // "hd720p" saved it points at 240p while no entry is checked.
        QCOMPARE(screen->qualityItems().at(screen->chosenQuality()).toMap().value("publicName").toString(),
                 played);
        QCOMPARE(screen->lessonTitle(), QStringLiteral("الحركة"));
        // The menu checks the saved quality, and only that one.
        int checked = 0;
        // With nothing saved, no entry may be checked, even though one of them is playing.
        for (const QVariant &item : screen->qualityItems()) {
            const QVariantMap entry = item.toMap();
            checked += entry.value("checked").toBool();
            QCOMPARE(entry.value("checked").toBool(),
                     !saved.isEmpty() && entry.value("quality").toString() == saved);
        }
        QVERIFY(checked <= 1);
    }

    void theQualityMenuAndBackDoNothingWhileTheVideoLoads()
    {
        serveSection(1);
        setOneLesson(videoFiles(kUsual));
        m_app->navigator()->push(new Probe, QStringLiteral("course-sections"));
        CourseSectionContentPage *screen = openLesson(0);
        // True straight after the push, before events are processed. The calls that follow rely on
        // this, so nothing that runs the event loop may be put between them.
        QVERIFY(screen->videoLoading());
        QVERIFY(!screen->onWillPop());
        screen->chooseQuality(2);
        // The ignored choice must not have been saved either.
        QVERIFY(!checkVideoQuality());
        screen->goBack();
        // goBack() goes through the screen and back() through the navigator; both have to respect
        // the refusal of onWillPop().
        m_app->navigator()->back();
        QCOMPARE(m_app->navigator()->routeNames(),
                 QStringList({"course-sections", "course-section-content"}));
        QCOMPARE(top(), screen);

        QTRY_VERIFY(!screen->videoLoading());
        QVERIFY(screen->onWillPop());
        // The same call that was refused above succeeds once the video has loaded.
        m_app->navigator()->back();
        QCOMPARE(m_app->navigator()->routeNames(), QStringList({"course-sections"}));
    }

    void choosingAQualitySavesItAndPlaysTheLessonAgain()
    {
        serveSection(3);
        CourseSectionContentPage *list = openFromSections();
        QTRY_COMPARE(modelRows(list->lessons()).size(), 3);
        // Opens a new screen in place of the list. From here on `list` is only compared as an
        // address and no longer called.
        list->openLesson(1);
        CourseSectionContentPage *first = top();
        QVERIFY(first && first != list);
        QTRY_VERIFY(!first->videoLoading());
        QCOMPARE(m_players.size(), size_t(2));
        // Index 1 is lesson 2, and 540p is the default because no quality has been saved yet.
        QCOMPARE(m_players[1]->played, QList<QUrl>({link(2, "540p")}));

        // Index 2 of the usual qualities is saved as "hd1080p". The screen is then replaced by a
        // new one for the same lesson, which accounts for the third player.
        first->chooseQuality(2);
        QCOMPARE(getVideoQuality(), std::optional<QString>(QStringLiteral("hd1080p")));
        QCOMPARE(m_app->navigator()->routeNames(),
                 QStringList({"course-sections", "course-section-content"}));
        CourseSectionContentPage *second = top();
        QVERIFY(second && second != first);
        // The replacement keeps the lesson index, so the student stays on the same lesson.
        QCOMPARE(second->lessonIndex(), std::optional<int>(1));
        QTRY_VERIFY(!second->videoLoading());
        QCOMPARE(m_players.size(), size_t(3));
        // From the beginning, in the chosen quality.
        QCOMPARE(m_players[2]->played, QList<QUrl>({link(2, "1080p")}));
        QCOMPARE(m_players[2]->calls.count("seek"), 0);
        QCOMPARE(second->qualityItems().at(2).toMap().value("checked").toBool(), true);
        QCOMPARE(second->qualityItems().at(1).toMap().value("checked").toBool(), false);
        // The player of the closed screen was paused and then let go; the new one plays on.
        QCOMPARE(m_players[1]->calls.mid(m_players[1]->calls.size() - 2), QStringList({"pause", "release"}));
        QVERIFY(!m_players[2]->calls.contains("pause"));
        QVERIFY(!m_players[2]->calls.contains("release"));
    }

    void lessonClicksOfASubscribedStudent()
    {
        serveSection(4);
        CourseSectionContentPage *list = openFromSections();
        QTRY_COMPARE(modelRows(list->lessons()).size(), 4);
        // Index 9 is outside the four rows, so the click must leave the list on top.
        list->openLesson(9); // no such lesson
        QCOMPARE(top(), list);
        list->openLesson(2);
        CourseSectionContentPage *playing = top();
        QVERIFY(playing != list);
        QCOMPARE(m_app->navigator()->routeNames(),
                 QStringList({"course-sections", "course-section-content"}));
        QTRY_VERIFY(!playing->videoLoading());
        // The new screen reloads its list, so the rows have to be there before the next clicks
        // address them by index.
        QTRY_COMPARE(playing->lessons()->status(), LoadStatus::Loaded);

        // The screen must stay and must not start its video a second time, hence the single entry
        // in the log.
        playing->openLesson(2); // the lesson being played
        QCOMPARE(top(), playing);
        QCOMPARE(m_players.back()->played.size(), 1);

        // A different lesson does replace the screen, and the route names still show two routes,
        // not three.
        playing->openLesson(0);
        CourseSectionContentPage *other = top();
        QVERIFY(other != playing);
        QCOMPARE(other->lessonIndex(), std::optional<int>(0));
        QTRY_VERIFY(!other->videoLoading());
        QCOMPARE(m_players.back()->played, QList<QUrl>({link(1, "540p")}));
        QCOMPARE(m_app->navigator()->routeNames(),
                 QStringList({"course-sections", "course-section-content"}));
        // Every screen that closed let its player go; only the one on screen holds one.
        for (size_t i = 0; i + 1 < m_players.size(); ++i)
            QVERIFY(m_players[i]->calls.endsWith(QStringLiteral("release")));
        QVERIFY(!m_players.back()->calls.contains("release"));
    }

    void aStudentWhoIsNotSubscribedPlaysNothing()
    {
        serveSection(3);
        CourseSectionContentPage *list = openFromSections(false);
        QTRY_COMPARE(modelRows(list->lessons()).size(), 3);
        // No subscription screen is registered yet, so the click changes nothing: same routes,
        // same screen and no second player.
        list->openLesson(1);
        QCOMPARE(m_app->navigator()->routeNames(),
                 QStringList({"course-sections", "course-section-content"}));
        QCOMPARE(top(), list);
        QCOMPARE(m_players.size(), size_t(1));
        QCOMPARE(m_players[0]->played, QList<QUrl>());

        // Where the subscription dialog plugs in.
        SubscriptionRoute received;
        // The handler writes to a local variable by reference, so it must not be called after this
        // function has returned.
        m_app->routes().set<SubscriptionRoute>([&](MyApp &, const SubscriptionRoute &route) -> Screen * {
            received = route;
            return new Probe;
        });
        list->openLesson(0);
        QCOMPARE(m_app->navigator()->routeNames(),
                 QStringList({"course-sections", "course-section-content", "subscription"}));
        QCOMPARE(received.course->id, 5);
        QCOMPARE(received.course->name, QStringLiteral("الفيزياء"));
        // These are the objects that openFromSections() passed in, so the dialog gets them
        // unchanged and each in its own field.
        QCOMPARE(received.course->enrolmentMethods, QJsonValue(QJsonObject{{"methods", 1}}));
        QCOMPARE(received.course->userEnrolmentInfo, QJsonValue(QJsonObject{{"enrolment", 2}}));
        QCOMPARE(m_players.size(), size_t(1));
        QCOMPARE(m_players[0]->played, QList<QUrl>());
    }

    void aLessonWithoutAVideoStaysClosable_data()
    {
        // The first three rows hold no entries to choose from; the others hold a single 360p entry
        // whose link is of a kind that must not be played, or is missing. The https links of
        // videoFiles() do play in the other tests.
        QTest::addColumn<QJsonValue>("files");
        QTest::newRow("empty list") << QJsonValue(QJsonArray());
        QTest::newRow("no list") << QJsonValue(QJsonValue::Null);
        QTest::newRow("not a list") << QJsonValue(QStringLiteral("x"));
        QTest::newRow("local file link") << QJsonValue(
            QJsonArray{QJsonObject{{"video_info", QJsonObject{{"quality", "sd"}, {"public_name", "360p"}}},
                                   {"video_link", "file:///etc/passwd"}}});
        // Bytes in the clear could be anything by the time they reach the decoder.
        QTest::newRow("plain http link") << QJsonValue(
            QJsonArray{QJsonObject{{"video_info", QJsonObject{{"quality", "sd"}, {"public_name", "360p"}}},
                                   {"video_link", "http://cdn.example/lesson1/360p.mp4"}}});
        QTest::newRow("capture device link") << QJsonValue(
            QJsonArray{QJsonObject{{"video_info", QJsonObject{{"quality", "sd"}, {"public_name", "360p"}}},
                                   {"video_link", "v4l2:///dev/video0"}}});
        QTest::newRow("no link") << QJsonValue(
            QJsonArray{QJsonObject{{"video_info", QJsonObject{{"quality", "sd"}, {"public_name", "360p"}}}}});
    }
    void aLessonWithoutAVideoStaysClosable()
    {
        QFETCH(QJsonValue, files);
        serveSection(1);
        CourseSectionContentListData lesson;
        lesson.contentName = QStringLiteral("بلا فيديو");
        // For the null row the field keeps its default, which covers a lesson that never had the
        // value set.
        if (!files.isNull())
            lesson.vimeoVideoFiles = files;
        m_app->records().sectionContentList = {lesson};
        m_app->navigator()->push(new Probe, QStringLiteral("course-sections"));
        CourseSectionContentPage *screen = openLesson(0);
        // Loading has to end even when there is nothing to play, because onWillPop() refuses to
        // close the screen until it does.
        QTRY_VERIFY(!screen->videoLoading());
        QVERIFY(screen->lessonChosen());
        QVERIFY(!screen->hasVideo());
        // -1 means that no entry was chosen; it must not be used as an index into qualityItems().
        QCOMPARE(screen->chosenQuality(), -1);
        QCOMPARE(screen->lessonTitle(), QStringLiteral("بلا فيديو"));
        QCOMPARE(m_players.back()->played, QList<QUrl>());
        // With an empty menu, index 0 is already out of range, and choosing it must not replace
        // the screen.
        if (screen->qualityItems().isEmpty()) {
            screen->chooseQuality(0);
            QCOMPARE(top(), screen);
        }
        QVERIFY(screen->onWillPop());
        screen->goBack();
        QCOMPARE(m_app->navigator()->routeNames(), QStringList({"course-sections"}));
    }

    void theListScrollsToThePlayingLesson()
    {
        serveSection(60);
        CourseSectionContentPage *list = openFromSections();
        QTRY_COMPARE(modelRows(list->lessons()).size(), 50);
        // Watches the screen that is about to be replaced, to show that the scroll request comes
        // from the new screen only.
        QSignalSpy listSpy(list, &CourseSectionContentPage::scrollToLessonRequested);
        list->openLesson(7);
        CourseSectionContentPage *playing = top();
        // Set before events are processed again, so it applies to the first load of the new
        // screen.
        playing->setScrollDelayMs(30);
        QSignalSpy spy(playing, &CourseSectionContentPage::scrollToLessonRequested);
        QTRY_COMPARE(spy.size(), 1);
        // The offset is the lesson index times 218, so index 7 gives 1526.
        QCOMPARE(spy.first().first().toReal(), 7 * 218.0);
        QCOMPARE(listSpy.size(), 0);
        // The reload started from page 1 again.
        QCOMPARE(m_service->requests().last().apiTarget(), QByteArray(kContents) + "?per_page=50");
        QCOMPARE(modelRows(playing->lessons()).size(), 50);
        // 60 lessons make 109 / 50 = 2 pages, though only the first one has been loaded.
        QCOMPARE(playing->lessons()->totalPages(), std::optional<int>(2));

        // A list hidden by full-screen mode is not scrolled.
        playing->openLesson(3);
        CourseSectionContentPage *hidden = top();
        hidden->setScrollDelayMs(30);
        // Switched on before the list has loaded, so the screen is already in full-screen mode
        // when the scroll would be due.
        hidden->toggleFullScreen();
        QVERIFY(hidden->fullScreen());
        QSignalSpy hiddenSpy(hidden, &CourseSectionContentPage::scrollToLessonRequested);
        QTRY_COMPARE(hidden->lessons()->status(), LoadStatus::Loaded);
        // One request from each of the three screens: the list, the lesson at index 7 and this
        // one.
        QTRY_COMPARE(contentRequests(), 3);
        // Five times the scroll delay, so a missing signal really is missing and not just late.
        QTest::qWait(150);
        QCOMPARE(hiddenSpy.size(), 0);
        hidden->toggleFullScreen();
        QVERIFY(!hidden->fullScreen());
    }

    // A lesson beyond the first page: the replacement reloads from page 1 and then loads pages
    // until the lesson is in the list again, and scrolls to it; it stops where the list ends or
    // a page fails.
    void aLessonFromALaterPageIsInTheListAfterTheReplacement_data()
    {
        QTest::addColumn<int>("total");       // lessons in the section when the lesson is chosen
        QTest::addColumn<int>("lesson");      // its index
        QTest::addColumn<int>("totalAfter");  // lessons the service has for the replacement
        QTest::addColumn<int>("failingPage"); // a page that answers 500 for the replacement; 0: none
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<int>("pagesAsked"); // pages the replacement asks for
        QTest::addColumn<bool>("scrolled");
        // Index 57 lies on page 2, which covers 50 to 99, so two requests bring 100 rows.
        QTest::newRow("page 2") << 120 << 57 << 120 << 0 << 100 << 2 << true;
        // Index 130 needs page 3, so all pages before it are loaded on the way: 150 of the 160
        // lessons.
        QTest::newRow("page 3") << 160 << 130 << 160 << 0 << 150 << 3 << true;
        // This row and the next one test the page border: index 50 needs a second page, index 49
        // doesn't.
        QTest::newRow("first of page 2") << 120 << 50 << 120 << 0 << 100 << 2 << true;
        QTest::newRow("last of page 1") << 120 << 49 << 120 << 0 << 50 << 1 << true;
        // Page 2 brings only 5 more rows, 55 in all, so index 57 no longer exists. There is no
        // next page to ask for and nothing to scroll to.
        QTest::newRow("the list now ends before it") << 120 << 57 << 55 << 0 << 55 << 2 << false;
        // The loading stops at the failed page: the 50 rows of page 1 remain and page 3 is not
        // requested.
        QTest::newRow("page 2 fails") << 160 << 130 << 160 << 2 << 50 << 2 << false;
    }
    void aLessonFromALaterPageIsInTheListAfterTheReplacement()
    {
        QFETCH(int, total);
        QFETCH(int, lesson);
        QFETCH(int, totalAfter);
        QFETCH(int, failingPage);
        QFETCH(int, rowsAfter);
        QFETCH(int, pagesAsked);
        QFETCH(bool, scrolled);
        serveSection(total);
        CourseSectionContentPage *list = openFromSections();
        // The student scrolls down until the lesson shows.
        QTRY_COMPARE(modelRows(list->lessons()).size(), 50);
        // Loads one page per round; index 130 takes the list from 50 to 100 to 150 rows. Waiting
        // for growth is needed because scrolling is ignored while a page is loading.
        while (list->lessons()->rowCount() <= lesson) {
            const int before = list->lessons()->rowCount();
            list->lessons()->scrollListener(true, false);
            QTRY_VERIFY(list->lessons()->rowCount() > before);
        }
        const QString name = modelRows(list->lessons()).at(lesson).toMap().value("contentName").toString();
        QCOMPARE(name, QStringLiteral("الدرس %1").arg(lesson + 1));

        // From here on the recorded requests belong to the replacement alone, which the counts
        // below depend on.
        m_service->clearRequests();
        // Installed before the lesson is opened, so even the first request of the replacement is
        // answered from the changed list.
        m_service->on("GET", QLatin1String(kContents),
                      [this, totalAfter, failingPage](const RecordedRequest &request) {
                          const int number =
                              std::max(1, request.query().queryItemValue(QStringLiteral("page")).toInt());
                          // The page number is at least 1, so a failingPage of 0 never matches.
                          if (number == failingPage)
                              return FakeResponse::withStatus(500);
                          return FakeResponse::json(page(number, totalAfter));
                      });
        list->openLesson(lesson);
        CourseSectionContentPage *playing = top();
        QVERIFY(playing != list);
        playing->setScrollDelayMs(30);
        QSignalSpy spy(playing, &CourseSectionContentPage::scrollToLessonRequested);
        // The video comes from the lesson as it was in the list before the replacement. It
        // therefore plays even in the rows where the reload never reaches that lesson.
        QTRY_COMPARE(m_players.back()->played, QList<QUrl>({link(lesson + 1, "540p")}));
        QCOMPARE(playing->lessonTitle(), name);

        QTRY_COMPARE(contentRequests(), pagesAsked);
        QTRY_VERIFY(!playing->lessons()->loadingMore());
        QTest::qWait(150); // past the scroll delay, and time for a page too many to be asked
        // Repeats the check made before the wait: the first one shows that enough pages were asked
        // for, this one that there were no more.
        QCOMPARE(contentRequests(), pagesAsked);
        QList<QByteArray> asked;
        for (const RecordedRequest &request : m_service->requests())
            asked << request.apiTarget();
        QCOMPARE(asked.first(), QByteArray(kContents) + "?per_page=50");
        // Page 1 is at index 0 and carries no page parameter, so page n is at n - 1. A repeated or
        // out-of-order request would shift the entries and fail here.
        for (int number = 2; number <= pagesAsked; ++number)
            QCOMPARE(asked.at(number - 1),
                     QByteArray(kContents) + "?per_page=50&page=" + QByteArray::number(number));
        QCOMPARE(playing->lessons()->rowCount(), rowsAfter);
        QCOMPARE(playing->lessons()->pageFailed(), failingPage != 0);
        if (scrolled) {
            // The lesson is in the list, where it was, and the list scrolls to it.
            QCOMPARE(modelRows(playing->lessons()).at(lesson).toMap().value("contentName").toString(), name);
            QCOMPARE(spy.size(), 1);
            // The offset counts from the top of the whole list, not of the page: index 57 gives
            // 12426.
            QCOMPARE(spy.first().first().toReal(), lesson * 218.0);
        } else {
            QCOMPARE(spy.size(), 0);
        }
    }

    // The limit is not a plain division by the ratio: 1000 at 1.5 is large though it divides to
    // about 667, while 3840 at 3.0 is not though it divides to 1280. One side reaching the limit
    // is enough, whether width or height.
    void largeDisplay_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("large");
        QTest::newRow("1366x768 at 1.0") << 1.0 << QSize(1366, 768) << true;
        QTest::newRow("1366x768 at 2.0") << 2.0 << QSize(1366, 768) << false;
        QTest::newRow("1920 wide at 2.0") << 2.0 << QSize(1920, 1080) << true;
        QTest::newRow("1920 high at 2.0") << 2.0 << QSize(1080, 1920) << true;
        QTest::newRow("3840x2160 at 3.0") << 3.0 << QSize(3840, 2160) << false;
        // Together with the row below this pins the limit for low ratios: 999 on both sides is too
        // small, 1000 on one side is enough.
        QTest::newRow("999x999 at 1.0") << 1.0 << QSize(999, 999) << false;
        QTest::newRow("800x1000 at 1.5") << 1.5 << QSize(800, 1000) << true;
        // One pixel less than the 1920 rows at the same ratio, which fixes the limit at 2.0.
        QTest::newRow("1919x1000 at 2.0") << 2.0 << QSize(1919, 1000) << false;
    }
    void largeDisplay()
    {
        QFETCH(qreal, ratio);
        QFETCH(QSize, size);
        QFETCH(bool, large);
        QCOMPARE(CourseSectionContentPage::isLargeDisplay(ratio, size), large);
    }

    void aClosedScreenLeavesNoPendingEffect()
    {
        FakeResponse held = FakeResponse::json(page(1, 20));
        // The service keeps this answer back until releaseHeld(), so the screen can be closed
        // while its request is still open.
        held.hold = true;
        m_service->on("GET", QLatin1String(kContents), held);
        // One lesson with its own name, against 20 in the held answer: if the late answer were
        // still stored, both the size and the name would change.
        CourseSectionContentListData sentinel;
        sentinel.contentName = QStringLiteral("قبل");
        m_app->records().sectionContentList = {sentinel};
        // A QPointer turns null when the screen is deleted, so the test can wait for the deletion
        // without touching a dead object.
        QPointer<CourseSectionContentPage> screen = openFromSections();
        // The request has to have reached the service before the screen closes, otherwise there
        // would be no late answer to test.
        QTRY_COMPARE(m_service->heldCount(), 1);
        screen->goBack();
        QCOMPARE(m_app->navigator()->routeNames(), QStringList({"course-sections"}));
        QCOMPARE(m_players[0]->calls.mid(m_players[0]->calls.size() - 2), QStringList({"pause", "release"}));
        QTRY_VERIFY(screen.isNull());
        m_service->releaseHeld();
        // Gives the released answer time to arrive before the shared list is checked for being
        // unchanged.
        QTest::qWait(200);
        QCOMPARE(m_app->records().sectionContentList.size(), 1);
        QCOMPARE(m_app->records().sectionContentList.first().contentName,
                 std::optional<QString>(QStringLiteral("قبل")));
    }

    void aLessonScreenClosedBeforeItPlaysPlaysNothing()
    {
        serveSection(1);
        setOneLesson(videoFiles(kUsual));
        m_app->navigator()->push(new Probe, QStringLiteral("course-sections"));
        // The screen is still loading when the routes are closed below, since no events are
        // processed in between.
        QPointer<CourseSectionContentPage> screen = openLesson(0);
        // The window closes every route at once, whatever the screen would say.
        m_app->navigator()->popUntilFirst();
        QTRY_VERIFY(screen.isNull());
        QTest::qWait(50);
        // The player existed and was released, but it never received a URL.
        QCOMPARE(m_players.back()->played, QList<QUrl>());
        QVERIFY(m_players.back()->calls.endsWith(QStringLiteral("release")));
    }

    void theSectionsScreenOpensTheRegisteredScreens()
    {
        // Uses the application's own route table instead of screens built by the test, so the
        // section clicks below depend on what is registered here.
        registerScreenRoutes(m_app->routes());
        m_service->on(
            "GET", QStringLiteral("/course/5/sections"),
            FakeResponse::json(QJsonObject{
                {"data", QJsonArray{QJsonObject{
                             {"identifier", 9}, {"sectionName", "الوحدة"}, {"sectionContent", 3}}}}}));
        // Answered only if the path matches letter for letter. Without this answer the wait for
        // the worksheet state below would time out.
        m_service->on(
            "GET", QStringLiteral("/course/5/worksheeet-sections"),
            FakeResponse::json(QJsonObject{
                {"data", QJsonArray{QJsonObject{
                             {"identifier", 4}, {"sectionName", "أوراق"}, {"sectionContent", 2}}}}}));
        // Section 9 in this path is the identifier sent for the video section above, so the opened
        // screen finds its lessons.
        serveSection(2);
        auto *sections = new CourseSectionPage(*m_app, 5, 1, 1, QStringLiteral("الفيزياء"), true,
                                               QJsonObject(), QJsonObject(), 0);
        m_app->navigator()->push(sections, QStringLiteral("course-sections"));
        QTRY_COMPARE(sections->videoState(), LoadStatus::Loaded);
        QTRY_COMPARE(sections->worksheetState(), LoadStatus::Loaded);
        sections->openVideoSection(0);
        QCOMPARE(m_app->navigator()->routeNames(),
                 QStringList({"course-sections", "course-section-content"}));
        CourseSectionContentPage *lessons = top();
        QVERIFY(lessons);
        QCOMPARE(lessons->kind(), RouteKind::FullScreenDialog);
        QCOMPARE(lessons->sectionName(), QStringLiteral("الوحدة"));
        QCOMPARE(lessons->lessonIndex(), std::nullopt);
        QTRY_COMPARE(modelRows(lessons->lessons()).size(), 2);
        // Returns to the sections screen, so the worksheets open from there and not on top of the
        // lessons.
        lessons->goBack();
        sections->openWorksheetSection(0);
        auto *worksheets = qobject_cast<WorksheetContentPage *>(m_app->navigator()->top());
        QVERIFY(worksheets);
        QCOMPARE(worksheets->courseId(), 5);
        // The identifiers differ, 9 for the video section and 4 for the worksheet section, so
        // mixing up the two lists would show here.
        QCOMPARE(worksheets->sectionId(), 4);
        QCOMPARE(worksheets->sectionName(), QStringLiteral("أوراق"));
    }
};

// The test class is declared in a .cpp file, so the moc output is included after it; without that
// the meta-object would be undefined when linking.
QIRO_GUI_TEST_MAIN(TestLessons)
#include "tst_lessons.moc"
