/*
 * Runs the course details screen and the course sections screen against a fake service and checks
 * what they show, ask for and open. A test first registers answers for the paths it needs, then
 * pushes a screen on the app's navigator, and lets the event loop run until the state it waits for
 * arrives. Answers can be held at the service, so that the waiting state can be looked at before
 * they are let go. The fixture is started anew around each test, and the service and app pointers
 * are valid only between those two steps. Section lists also pass through records that the app
 * shares between screens, which is why some tests open two screens in a row.
 */
#include "app/my_app.h"
#include "language/translations.h"
#include "screens/course_info_screen.h"
#include "screens/course_section_screen.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/models.h"
#include "support/screen_fixture.h"
#include "utilities/constant.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace qiro;
using namespace qiro::test;

namespace {

// A fixture whose root is not a JSON object comes back as an empty object, so a wrong name or
// shape shows up later as missing fields.
QJsonObject fixture(const QString &name)
{
    return jsonFixture(QStringLiteral("catalogue/") + name).toObject();
}

// Builds a sections answer with one entry per name. The id is raised before it is used, so the
// entries get 101, 102 and so on, and tests that open the second card expect 102. An empty list of
// names still gives a "data" array, which is a valid answer with no sections.
QJsonObject sections(const QStringList &names)
{
    QJsonArray data;
    int id = 100;
    for (const QString &name : names) {
        data.append(QJsonObject{{QStringLiteral("identifier"), ++id},
                                {QStringLiteral("sectionName"), name},
                                {QStringLiteral("sectionContent"), 7}});
    }
    return {{QStringLiteral("data"), data}};
}

// An entry without a name gives an empty string rather than being skipped, so the result is as
// long as the input and a comparison also checks the number of entries.
QStringList sectionNames(const QVariantList &entries)
{
    QStringList names;
    for (const QVariant &entry : entries)
        names << entry.toMap().value(QStringLiteral("sectionName")).toString();
    return names;
}

// The whole target has to match, so a path that merely begins the same is not counted. Each
// comparison adds 1 or 0.
int countTarget(const FakeService &service, const QByteArray &target)
{
    int count = 0;
    for (const RecordedRequest &request : service.requests())
        count += request.apiTarget() == target;
    return count;
}

// What a registered lessons or worksheets screen received.
class RouteProbe final : public Screen
{
public:
    // The parameter hides the member of the same name: the member is initialised from the moved
    // parameter.
    explicit RouteProbe(QString what) : what(std::move(what)) {}
    [[nodiscard]] QUrl viewUrl() const override { return {}; }
    [[nodiscard]] RouteKind kind() const override { return RouteKind::FullScreenDialog; }
    QString what;
};

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row of the
// functions that have a _data partner, so no row sees the requests or screens of another.
class TestCatalogueCourse : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    // Both pointers are filled in by the fixture's start() and belong to the fixture; tests use
    // them without deleting them.
    FakeService *m_service = nullptr;
    MyApp *m_app = nullptr;

    // Pushes a sections screen and returns before any answer can have arrived. The two counts
    // become the placeholders, and the small objects {"m": 1} and {"e": 2} are markers that a
    // later test finds again in the routes opened from the cards. The navigator takes the page
    // over, so callers must not delete it.
    CourseSectionPage *openSections(int courseId, int sectionCount, int worksheetCount, int firstTab = 0)
    {
        auto *page =
            new CourseSectionPage(*m_app, courseId, sectionCount, worksheetCount, QStringLiteral("الفيزياء"),
                                  true, QJsonObject{{"m", 1}}, QJsonObject{{"e", 2}}, firstTab);
        m_app->navigator()->push(page, QStringLiteral("course-sections"));
        return page;
    }

private Q_SLOTS:
    // A failed QVERIFY here makes Qt Test skip the test function, so the tests need no null checks
    // on the two pointers.
    void init() { QVERIFY(m_fixture.start(m_service, m_app)); }

    void cleanup() { m_fixture.reset(); }

    void detailsArriveAndLeadToTheSections()
    {
        // The answer is registered before the push, because the push is what sets the request
        // going.
        m_service->on("GET", QStringLiteral("/course/5/details"),
                      FakeResponse::json(fixture("course_details.json")));
        Navigator &nav = *m_app->navigator();
        auto *info = new CourseInfoPage(*m_app, 5, QStringLiteral("https://127.0.0.1/none/tile-5.png"));
        nav.push(info, QStringLiteral("course-info"));
        // No event has been processed since the push, so the answer cannot be in yet and the
        // waiting state is certain.
        QCOMPARE(info->viewState(), LoadStatus::Waiting);
        QCOMPARE(info->courseImage(), QStringLiteral("https://127.0.0.1/none/tile-5.png"));
        info->openSections(0); // the skeleton's boxes do nothing
        QCOMPARE(nav.depth(), 1);
        QTRY_COMPARE(info->viewState(), LoadStatus::Loaded);
        QCOMPARE(info->courseName(), QStringLiteral("الفيزياء"));
        QCOMPARE(info->pathName(), QStringLiteral("المساق العلمي"));
        QCOMPARE(info->className(), QStringLiteral("الصف الثالث"));
        QCOMPARE(info->teacherName(), QStringLiteral("د. منى"));
        QCOMPARE(info->courseImage(), QStringLiteral("https://127.0.0.1/none/course-5.png"));
        QCOMPARE(info->sectionContentCount(), 17); // lessons, not sections, in the video box
        QCOMPARE(info->worksheetContentCount(), 6);

        // The argument is the tab to start on: 1 has to come out as both the first and the current
        // tab of the new screen.
        info->openSections(1);
        QCOMPARE(nav.routeNames(), QStringList({"course-info", "course-sections"}));
        auto *sectionsPage = qobject_cast<CourseSectionPage *>(nav.top());
        QCOMPARE(sectionsPage->courseId(), 5);
        // Placeholders stand for sections, 3 and 2, and are passed on from the details; they are
        // not the 17 and 6 contents shown in the boxes.
        QCOMPARE(sectionsPage->videoPlaceholders(), 3);
        QCOMPARE(sectionsPage->worksheetPlaceholders(), 2);
        QCOMPARE(sectionsPage->courseName(), QStringLiteral("الفيزياء"));
        QCOMPARE(sectionsPage->firstTab(), 1);
        QCOMPARE(sectionsPage->currentTab(), 1);
    }

    // The description comes as one text per paragraph, and the breadcrumb and the teacher's line as
    // lines that read in the language's direction with each text set apart, so that an English
    // name beside Arabic ones keeps its own order; a change of language turns the lines round.
    void mixedTextsAreSetApart()
    {
        QJsonObject details = fixture("course_details.json");
        // toObject() returns a copy, so the changes below have no effect on the answer until the
        // copy is inserted under "data" again.
        QJsonObject data = details.value(QStringLiteral("data")).toObject();
        // A blank line written with \r\n and a line break at the end: the expected result is two
        // paragraphs, with no empty one and no stray \r.
        data.insert(QStringLiteral("details"),
                    QStringLiteral("مقدمة في الميكانيكا.\r\n\r\nThe complete course, with examples.\n"));
        data.insert(QStringLiteral("className"), QStringLiteral("Grade 3"));
        data.insert(QStringLiteral("courseName"), QStringLiteral("Physics 1"));
        data.insert(QStringLiteral("teacherData"),
                    QJsonObject{{QStringLiteral("name"), QStringLiteral("Dr. Mona.")}});
        details.insert(QStringLiteral("data"), data);
        m_service->on("GET", QStringLiteral("/course/5/details"), FakeResponse::json(details));
        // The language has to be saved first, since initLanguageTranslation() takes no argument
        // and works from the saved one.
        saveLang(QStringLiteral("ar"));
        m_app->initLanguageTranslation();
        auto *info = new CourseInfoPage(*m_app, 5, std::nullopt);
        m_app->navigator()->push(info, QStringLiteral("course-info"));
        QTRY_COMPARE(info->viewState(), LoadStatus::Loaded);

        QCOMPARE(info->detailParagraphs(),
                 QStringList({QStringLiteral("مقدمة في الميكانيكا."),
                              QStringLiteral("The complete course, with examples.")}));
        // U+200F sets the line right to left, and each name sits between U+2068 and U+2069, which
        // isolate it so that its own direction cannot disturb its neighbours. U+203A is the
        // separator between the names.
        QCOMPARE(info->breadcrumb(),
                 QStringLiteral("\u200F\u2068المساق العلمي\u2069  \u203A  \u2068Grade 3\u2069"
                                "  \u203A  \u2068Physics 1\u2069"));
        // The name ends in a full stop on purpose: a neutral character at the edge of an English
        // name would move to the other side in a right-to-left line if it were not inside the
        // isolate.
        QCOMPARE(info->teacherLine(), QStringLiteral("\u200F\u2068") +
                                          Translations::text(QStringLiteral("teacher")) +
                                          QStringLiteral("\u2069: \u2068Dr. Mona.\u2069"));

        // The signal has to arrive during initLanguageTranslation(), as nothing waits for it
        // afterwards. How often it is emitted is left open.
        QSignalSpy turned(info, &CourseInfoPage::joinedTextsChanged);
        saveLang(QStringLiteral("en"));
        m_app->initLanguageTranslation();
        QVERIFY(!turned.isEmpty());
        // Only the leading mark changes, from U+200F to U+200E; the names keep their order in the
        // string, and the display turns round because of the mark.
        QCOMPARE(info->breadcrumb(),
                 QStringLiteral("\u200E\u2068المساق العلمي\u2069  \u203A  \u2068Grade 3\u2069"
                                "  \u203A  \u2068Physics 1\u2069"));
        QCOMPARE(info->teacherLine(), QStringLiteral("\u200E\u2068") +
                                          Translations::text(QStringLiteral("teacher")) +
                                          QStringLiteral("\u2069: \u2068Dr. Mona.\u2069"));
    }

    // With std::nullopt there is no tile picture to show in the meantime, so the image is an empty
    // string until the details bring theirs.
    void openedWithoutImageTakesTheAnswers()
    {
        m_service->on("GET", QStringLiteral("/course/5/details"),
                      FakeResponse::json(fixture("course_details.json")));
        auto *info = new CourseInfoPage(*m_app, 5, std::nullopt);
        m_app->navigator()->push(info, QStringLiteral("course-info"));
        QCOMPARE(info->courseImage(), QString());
        QTRY_COMPARE(info->viewState(), LoadStatus::Loaded);
        QCOMPARE(info->courseImage(), QStringLiteral("https://127.0.0.1/none/course-5.png"));
    }

    // Three kinds of bad answer: an error status, a good status without "data", and one wrongly
    // typed field deep inside otherwise good details.
    void answersThatAreNotDetailsFail_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<int>("status");
        QTest::newRow("status 500") << QJsonObject() << 500;
        QJsonObject noData{{QStringLiteral("message"), QStringLiteral("x")}};
        QTest::newRow("no data") << noData << 200;
        QJsonObject badSubject = fixture("course_details.json");
        QJsonObject data = badSubject.value("data").toObject();
        // The subject is a number where text is expected. This single field is enough to fail the
        // whole answer instead of showing the rest.
        data.insert("teacherData", QJsonObject{{"name", "x"}, {"subject", 3}});
        badSubject.insert("data", data);
        QTest::newRow("subject not text") << badSubject << 200;
    }
    void answersThatAreNotDetailsFail()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(int, status);
        m_service->on("GET", QStringLiteral("/course/5/details"), FakeResponse::json(answer, status));
        auto *info = new CourseInfoPage(*m_app, 5, std::nullopt);
        m_app->navigator()->push(info, QStringLiteral("course-info"));
        QTRY_COMPARE(info->viewState(), LoadStatus::Failed);
    }

    void failureThenRetryThenTheTimersRequest()
    {
        bool healthy = false;
        // The handler captures the flag by reference and reads it on each request, so changing the
        // flag changes the next answer without registering again.
        m_service->on("GET", QStringLiteral("/course/5/details"), [&](const RecordedRequest &) {
            return healthy ? FakeResponse::json(fixture("course_details.json"))
                           : FakeResponse::withStatus(503);
        });
        auto *info = new CourseInfoPage(*m_app, 5, std::nullopt);
        // Long enough for the answer to arrive while the hold still runs, and short enough to end
        // well within the time the QTRY macros wait.
        info->setRetryHoldMs(400);
        m_app->navigator()->push(info, QStringLiteral("course-info"));
        QTRY_COMPARE(info->viewState(), LoadStatus::Failed);
        // The first failure does not lead to another request by itself; the count stays at 1 until
        // the button is pressed.
        QCOMPARE(m_service->requestCount(), 1);

        healthy = true;
        QSignalSpy answered(info, &CourseInfoPage::courseInfoAnswered);
        info->animateButton();
        QCOMPARE(info->retryState(), RetryState::Busy);
        QCOMPARE(info->viewState(), LoadStatus::Failed); // the failure view stays while waiting
        // Waiting for the signal rather than for the hold gives a look at the moment in between:
        // the details are in, yet the button is still busy.
        QVERIFY(answered.wait());
        QCOMPARE(info->viewState(), LoadStatus::Loaded);
        QCOMPARE(m_service->requestCount(), 2);
        QCOMPARE(info->retryState(), RetryState::Busy);

        // When the hold ends: the label again, and the details once more; a failure then shows.
        healthy = false;
        // The flag was turned back before the hold ended, so the third request fails. The three
        // are the opening, the press and the end of the hold.
        QTRY_COMPARE(info->retryState(), RetryState::Idle);
        QTRY_COMPARE(m_service->requestCount(), 3);
        QTRY_COMPARE(info->viewState(), LoadStatus::Failed);
    }

    void closingWithinTheHoldLeavesNothingPending()
    {
        m_service->on("GET", QStringLiteral("/course/5/details"), FakeResponse::withStatus(503));
        Navigator &nav = *m_app->navigator();
        auto *info = new CourseInfoPage(*m_app, 5, std::nullopt);
        info->setRetryHoldMs(300);
        nav.push(info, QStringLiteral("course-info"));
        QTRY_COMPARE(info->viewState(), LoadStatus::Failed);
        info->animateButton();
        info->animateButton();
        // A QPointer turns null when its object is destroyed, so the test can see the deletion
        // without touching the page.
        QPointer<CourseInfoPage> watch(info);
        nav.pop(); // while both retries and their timers are pending
        QTRY_VERIFY(!watch);
        // Closing aborts the presses' requests, so one may never reach the service; the hold's
        // timers, which would each have asked once more, ask nothing.
        QTest::qWait(600);
        // One request on opening and one for each of the two presses make at most 3. Had the two
        // timers still fired, there could be up to 5. The 600 ms wait is twice the hold, so they
        // would have had time to.
        QVERIFY2(m_service->requestCount() <= 3, qPrintable(QString::number(m_service->requestCount())));
        QCOMPARE(nav.depth(), 0);
    }

    void sectionsPlaceholdersThenLists()
    {
        FakeResponse videos = FakeResponse::json(sections({"الحركة", "القوى"}));
        // A held answer stays at the service until releaseHeld(), which keeps both tabs waiting
        // for as long as the checks need.
        videos.hold = true;
        FakeResponse worksheets = FakeResponse::json(sections({}));
        worksheets.hold = true;
        m_service->on("GET", QStringLiteral("/course/5/sections"), videos);
        m_service->on("GET", QStringLiteral("/course/5/worksheeet-sections"), worksheets);
        // The counts 4 and 3 differ from the 2 and 0 sections in the answers, so placeholders
        // taken from the answers would be noticed.
        CourseSectionPage *page = openSections(5, 4, 3);
        // Both requests are out at the same time; neither tab waits for the other's answer.
        QTRY_COMPARE(m_service->heldCount(), 2);
        QCOMPARE(page->videoState(), LoadStatus::Waiting);
        QCOMPARE(page->worksheetState(), LoadStatus::Waiting);
        // Placeholders follow the counts given, not the answers.
        QCOMPARE(page->videoPlaceholders(), 4);
        QCOMPARE(page->worksheetPlaceholders(), 3);
        m_service->releaseHeld();
        QTRY_COMPARE(page->videoState(), LoadStatus::Loaded);
        QTRY_COMPARE(page->worksheetState(), LoadStatus::Loaded);
        QCOMPARE(sectionNames(page->videoSections()), QStringList({"الحركة", "القوى"}));
        QCOMPARE(page->videoSections().first().toMap().value("sectionContent").toInt(), 7);
        // An empty worksheet list: the tab shows "worksheet_empty".
        QCOMPARE(page->worksheetSections(), QVariantList());
    }

    void oneTabFailsTheOtherShows_data()
    {
        QTest::addColumn<int>("firstTab");
        QTest::newRow("video first") << 0;
        QTest::newRow("worksheets first") << 1;
    }
    void oneTabFailsTheOtherShows()
    {
        QFETCH(int, firstTab);
        m_service->on("GET", QStringLiteral("/course/5/sections"), FakeResponse::json(sections({})));
        m_service->on("GET", QStringLiteral("/course/5/worksheeet-sections"), FakeResponse::withStatus(500));
        // Both lists are asked for whichever tab is first, and each tab keeps a status of its own.
        CourseSectionPage *page = openSections(5, 1, 1, firstTab);
        QCOMPARE(page->currentTab(), firstTab);
        QTRY_COMPARE(page->worksheetState(), LoadStatus::Failed);
        QTRY_COMPARE(page->videoState(), LoadStatus::Loaded);
        QCOMPARE(page->videoSections(), QVariantList()); // "empty_course"
        // One request per list: the failed tab is not asked for again on its own, and its failure
        // does not reload the other one.
        QCOMPARE(countTarget(*m_service, "/course/5/sections"), 1);
        QCOMPARE(countTarget(*m_service, "/course/5/worksheeet-sections"), 1);
    }

    void secondCourseNeverShowsTheFirstCoursesSections()
    {
        m_service->on("GET", QStringLiteral("/course/1/sections"), FakeResponse::json(sections({"أولى"})));
        m_service->on("GET", QStringLiteral("/course/1/worksheeet-sections"),
                      FakeResponse::json(sections({})));
        CourseSectionPage *first = openSections(1, 1, 0);
        QTRY_COMPARE(first->videoState(), LoadStatus::Loaded);
        // The loaded sections also land in the app's shared records, which outlive the page. That
        // is how the first course's list could turn up in the second.
        QCOMPARE(m_app->records().sectionList.size(), 1);
        m_app->navigator()->pop();

        FakeResponse held = FakeResponse::json(sections({"ثانية"}));
        held.hold = true;
        m_service->on("GET", QStringLiteral("/course/2/sections"), held);
        m_service->on("GET", QStringLiteral("/course/2/worksheeet-sections"), held);
        CourseSectionPage *second = openSections(2, 2, 2);
        // Checked with no event processed since the push: opening the second course must itself
        // empty the shared list, not wait for the answer to overwrite it.
        QVERIFY(m_app->records().sectionList.isEmpty());
        QCOMPARE(second->videoSections(), QVariantList());
        QTRY_COMPARE(m_service->heldCount(), 2);
        QCOMPARE(second->videoState(), LoadStatus::Waiting);
        QCOMPARE(second->videoSections(), QVariantList());
        m_service->releaseHeld();
        QTRY_COMPARE(second->videoState(), LoadStatus::Loaded);
        QCOMPARE(sectionNames(second->videoSections()), QStringList({"ثانية"}));
    }

    void refreshHoldsTheIndicatorWhateverTheAnswers()
    {
        m_service->on("GET", QStringLiteral("/course/5/sections"), FakeResponse::json(sections({"أ"})));
        m_service->on("GET", QStringLiteral("/course/5/worksheeet-sections"),
                      FakeResponse::json(sections({"ب"})));
        CourseSectionPage *page = openSections(5, 1, 1);
        page->setRefreshHoldMs(500);
        QTRY_COMPARE(page->worksheetState(), LoadStatus::Loaded);
        // Asks for both lists again, so each count goes from 1 at opening to 2.
        page->refresh();
        QVERIFY(page->refreshing());
        QTRY_COMPARE(countTarget(*m_service, "/course/5/worksheeet-sections"), 2);
        QTRY_COMPARE(page->videoState(), LoadStatus::Loaded);
        QVERIFY(page->refreshing()); // the answers came back at once; the indicator stays
        QTRY_VERIFY(!page->refreshing());
        QCOMPARE(countTarget(*m_service, "/course/5/sections"), 2);
    }

    void sectionCardsOpenTheRegisteredScreens()
    {
        m_service->on("GET", QStringLiteral("/course/5/sections"), FakeResponse::json(sections({"أ", "ب"})));
        m_service->on("GET", QStringLiteral("/course/5/worksheeet-sections"),
                      FakeResponse::json(sections({"ج"})));
        CourseSectionPage *page = openSections(5, 2, 1);
        Navigator &nav = *m_app->navigator();
        // Both lists must be in first, since a card is opened by its index in the loaded list.
        QTRY_COMPARE(page->worksheetState(), LoadStatus::Loaded);
        QTRY_COMPARE(page->videoState(), LoadStatus::Loaded);

        // Before the screens are registered a click opens nothing, and says so loudly.
        const QRegularExpression unregistered(QStringLiteral("No screen is registered for the route"));
        QTest::ignoreMessage(QtCriticalMsg, unregistered);
        // Each call takes one matching message, so two clicks need two. An expected message that
        // does not come makes the test fail.
        QTest::ignoreMessage(QtCriticalMsg, unregistered);
        page->openVideoSection(0);
        page->openWorksheetSection(0);
        QCOMPARE(nav.routeNames(), QStringList({"course-sections"}));

        // The factories copy the route they receive into these, so the test can read it after the
        // screen is open.
        LessonsRoute lessons;
        WorksheetsRoute worksheets;
        m_app->routes().set<LessonsRoute>([&](MyApp &, const LessonsRoute &route) -> Screen * {
            lessons = route;
            return new RouteProbe(QStringLiteral("lessons"));
        });
        m_app->routes().set<WorksheetsRoute>([&](MyApp &, const WorksheetsRoute &route) -> Screen * {
            worksheets = route;
            return new RouteProbe(QStringLiteral("worksheets"));
        });
        page->openVideoSection(1);
        QCOMPARE(nav.routeNames(), QStringList({"course-sections", "course-section-content"}));
        QCOMPARE(lessons.course->id, 5);
        // Index 1 is the second section, whose id is 102; passing on the index instead of the
        // identifier would give 1.
        QCOMPARE(lessons.sectionId, 102);
        QCOMPARE(lessons.sectionName, QStringLiteral("ب"));
        QCOMPARE(lessons.course->name, QStringLiteral("الفيزياء"));
        QVERIFY(lessons.course->subscribed);
        // A section opened from its card names no lesson, so the lessons screen starts with its
        // list alone.
        QVERIFY(!lessons.lesson.has_value());
        QCOMPARE(lessons.course->enrolmentMethods, QJsonValue(QJsonObject{{"m", 1}}));
        QCOMPARE(lessons.course->userEnrolmentInfo, QJsonValue(QJsonObject{{"e", 2}}));
        nav.pop();
        page->openWorksheetSection(0);
        QCOMPARE(nav.routeNames(), QStringList({"course-sections", "worksheet-content"}));
        QCOMPARE(worksheets.course->id, 5);
        QCOMPARE(worksheets.sectionId, 101);
        QCOMPARE(worksheets.sectionName, QStringLiteral("ج"));
        QCOMPARE(worksheets.course->name, QStringLiteral("الفيزياء"));
        // The list has two cards, so index 9 is out of range and must leave the two open routes as
        // they are.
        page->openVideoSection(9); // no such card
        QCOMPARE(nav.depth(), 2);
    }

    void closingSectionsMidRequestIsSafe()
    {
        FakeResponse held = FakeResponse::json(sections({"أ"}));
        held.hold = true;
        m_service->on("GET", QStringLiteral("/course/5/sections"), held);
        m_service->on("GET", QStringLiteral("/course/5/worksheeet-sections"), held);
        openSections(5, 1, 1);
        // Without this wait the page could close before its requests reached the service, and
        // nothing would be in flight.
        QTRY_COMPARE(m_service->heldCount(), 2);
        m_app->navigator()->pop();
        // One round of events lets the closed page be deleted before its answers are released, so
        // that they arrive for a page that is gone.
        QTest::qWait(0);
        m_service->releaseHeld();
        QTest::qWait(200);
        QCOMPARE(m_app->navigator()->depth(), 0);
    }
};

// The test class with Q_OBJECT is declared in a .cpp file, so its moc output is included after it.
QIRO_GUI_TEST_MAIN(TestCatalogueCourse)
#include "tst_cataloguecourse.moc"
