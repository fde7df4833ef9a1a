/*
 * Drives the course catalogue page against a fake service and checks what a student would see: the
 * grid rows, the class chips, the open routes and the messages. A test scripts the service's
 * answers, builds a page from a ready course list, calls the page's or a dialog's methods and then
 * compares the model, the navigator's route names and the recorded request targets. The search,
 * filter and refresh flows are coroutines, so a test can inspect the dialogs a flow has opened
 * before it waits for the end. Application records and the saved popup flag are shared state, and
 * have to be set before the page action that reads them.
 */
#include "app/my_app.h"
#include "language/translations.h"
#include "model/filter_list_data.h"
#include "platform/desktop_services.h"
#include "screens/all_courses_screen.h"
#include "screens/filters_screen.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/models.h"
#include "support/screen_fixture.h"
#include "utilities/constant.h"
#include "widgets/popup_ads.h"

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace qiro;
using namespace qiro::test;

namespace {

QJsonValue fixture(const QString &name)
{
    return jsonFixture(QStringLiteral("catalogue/") + name);
}

// Reads the identifiers through the model in row order, so a comparison covers the chip filter and
// the sorting of the grid, not just which courses are loaded.
QList<int> shownIds(AllCoursePage &page)
{
    QList<int> ids;
    CourseListModel *model = page.courses();
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->data(model->index(row), CourseListModel::IdentifierRole).toInt();
    return ids;
}

// Keeps the order in which the requests were sent and their percent-encoding, so comparing the
// list also proves that no extra request went out.
QList<QByteArray> targets(const FakeService &service)
{
    QList<QByteArray> result;
    for (const RecordedRequest &request : service.requests())
        result << request.apiTarget();
    return result;
}

// Body and image name are derived from the title: title "A" gives "A body" and an image ending in
// "A.png". A popup test can therefore tell from the title alone which record was used.
AdsListData ad(const QString &type, bool visible, const QString &title)
{
    AdsListData record;
    record.type = type;
    record.visible = visible;
    record.text1 = title;
    record.text2 = title + QStringLiteral(" body");
    record.adsImage = QStringLiteral("https://127.0.0.1/none/") + title + QStringLiteral(".png");
    return record;
}

// The main screen the catalogue is a tab of, kept off the stack so that only what the catalogue
// opens shows there.
class Host final : public Screen
{
public:
    QUrl viewUrl() const override { return {}; }
};

} // namespace

// QtTest runs the private slots by name, feeding a test from the slot with the same name plus
// "_data". init() and cleanup() run around each data row as well, so request counts and open
// routes don't carry over from one row to the next.
class TestCatalogue : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    // Both pointers are filled in by m_fixture.start() and belong to the current test run; nothing
    // here deletes them, and they must not be used after the fixture is reset.
    FakeService *m_service = nullptr;
    MyApp *m_app = nullptr;
    // Pages take the host by reference, so it has to outlive them. They are locals of the test
    // functions and are gone before cleanup() drops the host.
    std::unique_ptr<Host> m_host;

    // Builds the page from an answer that is already there, so making one sends no request and a
    // test can count from zero. The class bar records are filled first because the chips come from
    // them, not from the course list.
    std::unique_ptr<AllCoursePage> makePage(int courses)
    {
        (void)StudyClassFilterListBar::studyClassFilterData(m_app->records().studyClassBarList,
                                                            classBarAnswer());
        auto page = std::make_unique<AllCoursePage>(
            *m_app, RequestResult::fromJson(courseListAnswer(courses)), *m_host);
        // The tester is a child of the page and is deleted with it. It watches the model through
        // the whole test and turns a broken row or reset signal into a test failure.
        new QAbstractItemModelTester(page->courses(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     page.get());
        return page;
    }

private Q_SLOTS:
    void init()
    {
        // When start() fails, the check ends init() and QtTest skips the test function, so no test
        // runs with null service or application pointers.
        QVERIFY(m_fixture.start(m_service, m_app));
        m_host = std::make_unique<Host>();
    }

    void cleanup()
    {
        // Undoes init() in reverse: the host is a screen and goes while the application still
        // exists.
        m_host.reset();
        m_fixture.reset();
    }

    void initialResponseFillsTheGridAndTheChips()
    {
        auto page = makePage(6);
        QAbstractItemModelTester tester(page->courses(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(page->courseCount(), 6);
        QCOMPARE(shownIds(*page), QList<int>({1, 2, 3, 4, 5, 6}));
        QCOMPARE(page->classChips().size(), 4);
        // The first chip is the "all" chip. Its identifier 0 is also the page's initial selection,
        // which is why a new page shows the whole list.
        QCOMPARE(page->classChips().first().toMap().value("identifier").toInt(), 0);
        QCOMPARE(page->classChips().first().toMap().value("className").toString(), QStringLiteral("الكل"));
        QCOMPARE(page->selectedClass(), 0);
        CourseListModel *model = page->courses();
        const QModelIndex first = model->index(0);
        QCOMPARE(model->data(first, CourseListModel::CourseNameRole).toString(),
                 QStringLiteral("الرياضيات 1"));
        QCOMPARE(model->data(first, CourseListModel::ClassNameRole).toString(), QStringLiteral("الصف الأول"));
        QCOMPARE(model->data(first, CourseListModel::TeacherNameRole).toString(), QStringLiteral("أحمد"));
        QCOMPARE(model->data(first, CourseListModel::HasTeacherImageRole).toBool(), false);
        QCOMPARE(model->data(first, CourseListModel::IsUserSubscribeRole).toBool(), false);
    }

    void emptyResponseShowsNoCourse()
    {
        auto page = makePage(0);
        QCOMPARE(page->courseCount(), 0);
    }

    // The chips are selected in the given order and the last one decides the rows.
    void chipFiltering_data()
    {
        QTest::addColumn<QList<int>>("chips");
        QTest::addColumn<QList<int>>("expected");
        // courseListAnswer(6) puts courses 1..6 in classes 2, 3, 1, 2, 3, 1.
        QTest::newRow("class 1") << QList<int>{1} << QList<int>{3, 6};
        QTest::newRow("class 2") << QList<int>{2} << QList<int>{1, 4};
        // Class 3 leaves two rows; identifier 0 must then bring back the full list, in its
        // original order.
        QTest::newRow("all after a class") << QList<int>{3, 0} << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("class without courses") << QList<int>{9} << QList<int>{};
        // Each chip filters the full list, not the rows left by the chip before it. Class 1 leaves
        // 3 and 6; filtering those by class 3 would give nothing, while the full list gives 2 and
        // 5.
        QTest::newRow("class after class") << QList<int>{1, 3} << QList<int>{2, 5};
    }
    void chipFiltering()
    {
        QFETCH(QList<int>, chips);
        QFETCH(QList<int>, expected);
        auto page = makePage(6);
        QAbstractItemModelTester tester(page->courses(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy counted(page.get(), &AllCoursePage::courseCountChanged);
        for (int chip : chips)
            page->selectClass(chip);
        QCOMPARE(page->selectedClass(), chips.last());
        QCOMPARE(shownIds(*page), expected);
        QCOMPARE(page->courseCount(), expected.size());
        // A change signal is demanded only when the final count differs from the six courses the
        // page began with. A row that ends on six again passes with or without one.
        QVERIFY(!counted.isEmpty() || expected.size() == 6);
        QCOMPARE(m_service->requestCount(), 0); // chips never ask the service
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("target");
        // An empty field still sends the "course" parameter, with no value. This sets a search
        // apart from a refresh, which asks for the bare path.
        QTest::newRow("empty field") << QString() << QByteArray("/all-courses?course=");
        // The ampersand must travel as %26: sent as it is, it would end the value at "R" and start
        // another parameter.
        QTest::newRow("ampersand") << QStringLiteral("R&D math")
                                   << QByteArray("/all-courses?course=R%26D%20math");
        QTest::newRow("arabic") << QStringLiteral("فيزياء")
                                << QByteArray("/all-courses?course=%D9%81%D9%8A%D8%B2%D9%8A%D8%A7%D8%A1");
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, target);
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(2)));
        auto page = makePage(6);
        // A chip is selected before the search so that the end of the test can tell a refiltered
        // list from a whole one. The answer holds courses 1 and 2, and only course 1 is in class
        // 2.
        page->selectClass(2);
        page->setSearchText(text);
        Navigator &nav = *m_app->navigator();
        // The flow runs up to its first wait as soon as it is called, so the dialog is already on
        // the stack before the event loop turns.
        auto flow = page->searchFlow();
        QCOMPARE(nav.routeNames(), QStringList({"searching"}));
        QCoro::waitFor(flow);
        QCOMPARE(targets(*m_service), QList<QByteArray>({target}));
        QCOMPARE(nav.routeNames(), QStringList()); // the dialog closed once the answer was shown
        QCOMPARE(shownIds(*page), QList<int>({1, 2}));
        QCOMPARE(page->selectedClass(), 2); // the chip stays highlighted over the whole new list
    }

    // Thousands of courses are read on a worker thread; what the student sees must be the same
    // as for a small answer, a bad record included.
    void largeSearchAnswer_data()
    {
        // badAt is an index into the answer's data array, with -1 for an intact answer. dialogOpen
        // tells whether the search dialog is still there once the flow has ended.
        QTest::addColumn<int>("badAt");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("dialogOpen");
        QTest::newRow("2,000 courses") << -1 << 2000 << false;
        // Reading stops at the bad record but keeps what came before it. Index 1500 is preceded by
        // the courses 1 to 1500, so 1500 rows are shown, the last with identifier 1500, and the
        // dialog stays open.
        QTest::newRow("a bad record at 1,500") << 1500 << 1500 << true;
    }
    void largeSearchAnswer()
    {
        QFETCH(int, badAt);
        QFETCH(int, shown);
        QFETCH(bool, dialogOpen);
        QJsonObject answer = courseListAnswer(2000);
        if (badAt >= 0) {
            // value() hands out a copy of the array, so the changed array has to be put back into
            // the answer below.
            QJsonArray data = answer.value(QStringLiteral("data")).toArray();
            data[badAt] = QStringLiteral("not a course");
            answer[QStringLiteral("data")] = data;
        }
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(answer));
        auto page = makePage(6);
        QAbstractItemModelTester tester(page->courses(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCoro::waitFor(page->searchFlow());
        QCOMPARE(page->courseCount(), shown);
        // The application's shared course list must hold the same partial result as the grid, or
        // the two would drift apart after a bad record.
        QCOMPARE(m_app->records().courseList.size(), shown);
        const QList<int> ids = shownIds(*page);
        QCOMPARE(ids.first(), 1);
        QCOMPARE(ids.last(), shown);
        QCOMPARE(m_app->navigator()->routeNames(), dialogOpen ? QStringList({"searching"}) : QStringList());
    }

    void searchWithoutConnectionLeavesTheDialogOpen()
    {
        // A dropped connection gives no HTTP status at all, and the page treats it differently
        // from an error status: here the dialog remains, while after an HTTP error it closes and a
        // message is shown.
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::dropped());
        auto page = makePage(6);
        QAbstractItemModelTester tester(page->courses(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCoro::waitFor(page->searchFlow());
        QCOMPARE(m_app->navigator()->routeNames(), QStringList({"searching"}));
        QCOMPARE(page->courseCount(), 6);
        QCOMPARE(shownIds(*page).size(), 6);
        // A click outside closes it.
        m_app->navigator()->scrimClicked(m_app->navigator()->top());
        QCOMPARE(m_app->navigator()->routeNames(), QStringList());
    }

    // A search, a filter or a refresh that gets an HTTP error keeps the courses shown and says
    // that they could not be loaded.
    void anHttpErrorKeepsTheCoursesAndSaysSo_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("language");
        QTest::newRow("search, 500") << "search" << 500 << "ar";
        QTest::newRow("search, 404") << "search" << 404 << "en";
        QTest::newRow("filter, 500") << "filter" << 500 << "ar";
        QTest::newRow("filter, 401") << "filter" << 401 << "en";
        QTest::newRow("refresh, 502") << "refresh" << 502 << "ar";
        QTest::newRow("refresh, 429") << "refresh" << 429 << "en";
    }
    void anHttpErrorKeepsTheCoursesAndSaysSo()
    {
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(QString, language);
        // The real translation files are needed because the message text is compared below. The
        // language is saved before the translations are initialised, so that the row's language is
        // the one in force.
        Translations::setAssetRoot(QStringLiteral(QIRO_SOURCE_DIR "/assets"));
        saveLang(language);
        m_app->initLanguageTranslation();
        m_service->on("GET", QStringLiteral("/course/filter/studypath"),
                      FakeResponse::json(fixture("filter_paths.json")));
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::withStatus(status));
        auto page = makePage(6);
        QAbstractItemModelTester tester(page->courses(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A short hold keeps the refresh rows fast, since they wait for the indicator to go out.
        page->setRefreshHoldMs(10);
        page->selectClass(2);
        Navigator &nav = *m_app->navigator();
        // The spy is created right before the action, so the count of one below covers messages
        // from that action alone.
        QSignalSpy messages(&nav, &Navigator::messageRequested);

        if (action == QStringLiteral("search")) {
            QCoro::waitFor(page->searchFlow());
        } else if (action == QStringLiteral("filter")) {
            // The filter flow stays pending while its screen is open. The test takes the screen
            // from the top of the stack, waits for its menus and applies with nothing chosen,
            // which lets the flow finish.
            auto flow = page->filterFlow();
            auto *filters = qobject_cast<FiltersScreen *>(nav.top());
            QVERIFY(filters);
            QTRY_COMPARE(filters->loadState(), LoadStatus::Loaded);
            filters->apply();
            QCoro::waitFor(flow);
        } else {
            QCoro::waitFor(page->refreshFlow());
            // The flow can end while the indicator is still held, so its end has to be waited for
            // separately.
            QTRY_VERIFY(!page->refreshing());
        }
        // Only the last request is compared, because the filter action asks for the study paths
        // first. With no path chosen, it then requests the same bare target as a refresh.
        QCOMPARE(targets(*m_service).last(), action == QStringLiteral("search")
                                                 ? QByteArray("/all-courses?course=")
                                                 : QByteArray("/all-courses"));

        // The rows shown before, under the same chip, and nothing left waiting over them.
        QCOMPARE(shownIds(*page), QList<int>({1, 4}));
        QCOMPARE(page->courseCount(), 2);
        QCOMPARE(page->selectedClass(), 2);
        QCOMPARE(nav.routeNames(), QStringList());
        // The student is told, in the current language.
        QCOMPARE(messages.size(), 1);
        const QString told = messages.first().first().toString();
        QCOMPARE(told, Translations::text(QStringLiteral("course_search_failed")));
        // The comparison above holds for whatever text the lookup returns, so this one also
        // rejects a result that starts with two asterisks.
        QVERIFY(!told.startsWith(QStringLiteral("**")));
        // The loaded courses are all still there behind the chip.
        page->selectClass(0);
        QCOMPARE(shownIds(*page), QList<int>({1, 2, 3, 4, 5, 6}));
    }

    void refreshReloadsAndHoldsTheIndicator()
    {
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(4)));
        auto page = makePage(2);
        // The hold is long enough for the checks after the answer to run while the indicator is
        // still on.
        page->setRefreshHoldMs(200);
        page->selectClass(1);
        QCoro::waitFor(page->refreshFlow());
        QCOMPARE(targets(*m_service), QList<QByteArray>({"/all-courses"}));
        // As after a search, the new list is shown whole although chip 1 stays selected. Filtered
        // by class 1, the four courses would leave just course 3.
        QCOMPARE(page->courseCount(), 4);
        QCOMPARE(page->selectedClass(), 1);
        QVERIFY(page->refreshing()); // the hold runs after the answer
        page->refresh();             // a pull during the hold asks for nothing
        QTRY_VERIFY(!page->refreshing());
        QCOMPARE(m_service->requestCount(), 1);
    }

    // The start is the row divided by the number of animated rows, which is capped at ten. With 3
    // courses row 1 starts at 1/3; with 25 courses row 3 starts at 0.3, and rows from 10 on get
    // -1, meaning no entrance.
    void entranceIntervals_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<double>>("starts");
        QTest::newRow("3 courses") << 3 << QList<double>{0.0, 1.0 / 3, 2.0 / 3};
        QList<double> many;
        for (int i = 0; i < 25; ++i)
            many << (i < 10 ? i / 10.0 : -1.0);
        QTest::newRow("25 courses") << 25 << many;
    }
    void entranceIntervals()
    {
        QFETCH(int, count);
        QFETCH(QList<double>, starts);
        // qFuzzyCompare is unreliable when one side is zero, and row 0 starts at 0.0, so 1 is
        // added to both sides. For an expected -1 both sides become 0, which passes only on an
        // exact match.
        for (int i = 0; i < count; ++i)
            QVERIFY2(qFuzzyCompare(1 + AllCoursePage::entranceStart(i, count), 1 + starts.at(i)),
                     qPrintable(QString::number(i)));
    }

    void entranceRunsOncePerPage()
    {
        auto page = makePage(3);
        QSignalSpy started(page.get(), &AllCoursePage::entranceStartedChanged);
        page->markEntranceStarted();
        page->markEntranceStarted();
        QVERIFY(page->entranceStarted());
        QCOMPARE(started.size(), 1);
    }

    // The first record of type "1" decides. The popup opens if that record is visible and the
    // saved flag is armed. Finding such a record disarms the flag even when nothing is shown;
    // without one the flag keeps its value.
    void popupRule_data()
    {
        QTest::addColumn<QList<AdsListData>>("ads");
        QTest::addColumn<bool>("flagBefore");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<bool>>("flagAfter");
        QTest::newRow("visible, armed")
            << QList<AdsListData>{ad("1", true, "A")} << true << true << "A" << std::optional<bool>(false);
        QTest::newRow("visible false") << QList<AdsListData>{ad("1", false, "A")} << true << false
                                       << QString() << std::optional<bool>(false);
        QTest::newRow("not armed") << QList<AdsListData>{ad("1", true, "A")} << false << false << QString()
                                   << std::optional<bool>(false);
        // The type "2" record in front is skipped, and the title "A" proves that the first type
        // "1" record was taken rather than the later one.
        QTest::newRow("two type 1, first visible")
            << QList<AdsListData>{ad("2", true, "Z"), ad("1", true, "A"), ad("1", false, "B")} << true << true
            << "A" << std::optional<bool>(false);
        // A hidden first record ends the search: the visible "B" behind it is not used instead.
        QTest::newRow("two type 1, first hidden")
            << QList<AdsListData>{ad("1", false, "A"), ad("1", true, "B")} << true << false << QString()
            << std::optional<bool>(false);
        QTest::newRow("no type 1") << QList<AdsListData>{ad("2", true, "Z")} << true << false << QString()
                                   << std::optional<bool>(true);
    }
    void popupRule()
    {
        QFETCH(QList<AdsListData>, ads);
        QFETCH(bool, flagBefore);
        QFETCH(bool, shown);
        QFETCH(QString, title);
        QFETCH(std::optional<bool>, flagAfter);
        m_app->records().adsList = ads;
        savePopupAds(flagBefore);
        auto page = makePage(1);
        page->viewShown();
        // Lets the event loop turn once before the routes are read, so that a popup opened just
        // after viewShown() returns is counted too.
        QTest::qWait(1);
        Navigator &nav = *m_app->navigator();
        QCOMPARE(nav.routeNames(), shown ? QStringList({"ads-popup"}) : QStringList());
        QCOMPARE(getPopupAds(), flagAfter);
        if (shown) {
            auto *popup = qobject_cast<PopupAdsWidget *>(nav.top());
            QVERIFY(popup);
            QCOMPARE(popup->title(), title);
            QCOMPARE(popup->body(), title + QStringLiteral(" body"));
            QCOMPARE(popup->imageUrl(),
                     QStringLiteral("https://127.0.0.1/none/") + title + QStringLiteral(".png"));
        }
    }

    void popupShowsOncePerReachabilityTest()
    {
        m_app->records().adsList = {ad("1", true, "A")};
        savePopupAds(true);
        Navigator &nav = *m_app->navigator();
        auto first = makePage(1);
        first->viewShown();
        // A second call before the event loop has turned must not queue a second popup.
        first->viewShown();
        QTest::qWait(1);
        QCOMPARE(nav.routeNames(), QStringList({"ads-popup"}));
        nav.scrimClicked(nav.top()); // a click outside closes it
        QCOMPARE(nav.routeNames(), QStringList());
        // The tab is rebuilt: no second popup.
        auto rebuilt = makePage(1);
        rebuilt->viewShown();
        QTest::qWait(1);
        QCOMPARE(nav.routeNames(), QStringList());
        // The next reachability test arms it again.
        savePopupAds(true);
        auto later = makePage(1);
        later->viewShown();
        QTest::qWait(1);
        QCOMPARE(nav.routeNames(), QStringList({"ads-popup"}));
    }

    void callNowDialsTheShortNumberAndStaysOpen()
    {
        RecordingDesktop &desktop = m_fixture.desktop();
        // The desktop refuses the address but still records it, so the test covers a computer with
        // nothing to place the call: the popup has to stay open until it is dismissed.
        desktop.takesUrls = false;
        Navigator &nav = *m_app->navigator();
        auto *popup = new PopupAdsWidget(QStringLiteral("t"), QStringLiteral("b"), QString());
        nav.push(popup, QStringLiteral("ads-popup"));
        popup->callNow();
        QCOMPARE(desktop.opened, QList<QUrl>({QUrl(QStringLiteral("tel://") + kAdsShortNumber())}));
        // With an empty number the comparison above would still pass on the bare prefix.
        QVERIFY(!kAdsShortNumber().isEmpty());
        QCOMPARE(nav.routeNames(), QStringList({"ads-popup"}));
        popup->dismiss();
        QCOMPARE(nav.routeNames(), QStringList());
    }

    void filters_data()
    {
        QTest::addColumn<QList<int>>("paths");   // path menu entries chosen, in order
        QTest::addColumn<QList<int>>("classes"); // class menu entries chosen after the paths
        QTest::addColumn<QList<int>>("pathsAfter");
        QTest::addColumn<QByteArray>("target"); // empty: no request
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("neither") << QList<int>{} << QList<int>{} << QList<int>{} << QByteArray("/all-courses")
                                 << QList<int>{1, 2, 3, 4, 5};
        // Menu entries are positions, not identifiers: entry 0 is "all", and entry 1 stands for
        // the study path with identifier 4.
        QTest::newRow("path only") << QList<int>{1} << QList<int>{} << QList<int>{}
                                   << QByteArray("/all-courses?studypath=4") << QList<int>{1, 2, 3, 4, 5};
        // The later path choice replaces the first, and class entry 2 under path entry 1 has
        // identifier 12. The target is compared byte for byte, the double ampersand included.
        QTest::newRow("path and class")
            << QList<int>{2, 1} << QList<int>{2} << QList<int>{}
            << QByteArray("/all-courses?studypath=4&&studyclass=12") << QList<int>{1, 2, 3, 4, 5};
        // Going back to "all" paths leaves a class chosen without a path. Applying then sends
        // nothing, closes the screen and leaves the page's own two courses.
        QTest::newRow("class then all paths")
            << QList<int>{1} << QList<int>{1} << QList<int>{0} << QByteArray() << QList<int>{1, 2};
        // Class entry 0 takes back the earlier class choice, so the request carries the path
        // alone.
        QTest::newRow("all classes") << QList<int>{1} << QList<int>{2, 0} << QList<int>{}
                                     << QByteArray("/all-courses?studypath=4") << QList<int>{1, 2, 3, 4, 5};
    }
    void filters()
    {
        QFETCH(QList<int>, paths);
        QFETCH(QList<int>, classes);
        QFETCH(QList<int>, pathsAfter);
        QFETCH(QByteArray, target);
        QFETCH(QList<int>, shown);
        m_service->on("GET", QStringLiteral("/course/filter/studypath"),
                      FakeResponse::json(fixture("filter_paths.json")));
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(5)));
        // The page begins with two courses and the service answers with five, so the identifiers
        // show whether the grid was replaced.
        auto page = makePage(2);
        Navigator &nav = *m_app->navigator();
        auto flow = page->filterFlow();
        QCOMPARE(nav.routeNames(), QStringList({"filters"}));
        auto *filters = qobject_cast<FiltersScreen *>(nav.top());
        QVERIFY(filters);
        QCOMPARE(filters->kind(), RouteKind::FullScreenDialog);
        QTRY_COMPARE(filters->loadState(), LoadStatus::Loaded);
        QCOMPARE(filters->pathEntries().first().toMap().value("text").toString(),
                 FiltersScreen::allEntryText());
        QCOMPARE(filters->pathEntries().size(), 3);
        QCOMPARE(filters->pathIndex(), 0);
        // Index -1 means that the class menu has no entries to select from yet; it stays disabled
        // until a path is chosen.
        QCOMPARE(filters->classIndex(), -1);
        QVERIFY(!filters->classMenuEnabled());
        for (int entry : paths)
            filters->choosePath(entry);
        for (int entry : classes)
            filters->chooseClass(entry);
        for (int entry : pathsAfter)
            filters->choosePath(entry);
        // Forgets the request that loaded the menus, so that only what apply() sends is compared.
        m_service->clearRequests();
        filters->apply();
        QCoro::waitFor(flow);
        QCOMPARE(targets(*m_service), target.isEmpty() ? QList<QByteArray>() : QList<QByteArray>({target}));
        QCOMPARE(nav.routeNames(), QStringList());
        QCOMPARE(shownIds(*page), shown);
    }

    void anotherPathClearsTheClass()
    {
        m_service->on("GET", QStringLiteral("/course/filter/studypath"),
                      FakeResponse::json(fixture("filter_paths.json")));
        // The screen is used on its own, without a page or a route. Constructing it is enough to
        // start loading the menus.
        FiltersScreen filters(*m_app);
        QTRY_COMPARE(filters.loadState(), LoadStatus::Loaded);
        filters.choosePath(1);
        QCOMPARE(filters.classEntries().size(), 3);
        QCOMPARE(filters.classEntries().first().toMap().value("text").toString(),
                 FiltersScreen::allEntryText());
        QCOMPARE(filters.classEntries().at(2).toMap().value("text").toString(),
                 QStringLiteral("الصف الثاني"));
        filters.chooseClass(2);
        QCOMPARE(filters.chosenClass(), std::optional<int>(12));
        // Classes belong to a path, so keeping class 12 under path 7 would ask for a pair that
        // doesn't match. The class choice is dropped, the menu is refilled and its index goes to
        // 0, the "all" entry, rather than back to -1.
        filters.choosePath(2);
        QCOMPARE(filters.chosenPath(), std::optional<int>(7));
        QCOMPARE(filters.chosenClass(), std::nullopt);
        QCOMPARE(filters.classIndex(), 0);
        QCOMPARE(filters.classEntries().size(), 2);
        // "all" for the path keeps the class menu's entries.
        filters.choosePath(0);
        QCOMPARE(filters.chosenPath(), std::nullopt);
        QCOMPARE(filters.classEntries().size(), 2);
    }

    void closeButtonLeavesTheGridAlone()
    {
        m_service->on("GET", QStringLiteral("/course/filter/studypath"),
                      FakeResponse::json(fixture("filter_paths.json")));
        auto page = makePage(2);
        auto flow = page->filterFlow();
        auto *filters = qobject_cast<FiltersScreen *>(m_app->navigator()->top());
        QVERIFY(filters);
        QTRY_COMPARE(filters->loadState(), LoadStatus::Loaded);
        filters->closeWithNothing();
        QCoro::waitFor(flow);
        // The one request is the one that loaded the menus; closing must not ask for courses.
        QCOMPARE(targets(*m_service), QList<QByteArray>({"/course/filter/studypath"}));
        QCOMPARE(shownIds(*page), QList<int>({1, 2}));
    }

    void filterDataFailureStillAppliesAll()
    {
        m_service->on("GET", QStringLiteral("/course/filter/studypath"), FakeResponse::withStatus(500));
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
        auto page = makePage(1);
        auto flow = page->filterFlow();
        auto *filters = qobject_cast<FiltersScreen *>(m_app->navigator()->top());
        QTRY_COMPARE(filters->loadState(), LoadStatus::Failed);
        // Without menus nothing can be chosen, so applying asks for the unfiltered list. The count
        // going from one to three shows that its answer reached the grid.
        filters->apply();
        QCoro::waitFor(flow);
        QCOMPARE(page->courseCount(), 3);
    }

    void filterCourseRequestWithoutConnectionKeepsTheScreen()
    {
        m_service->on("GET", QStringLiteral("/course/filter/studypath"),
                      FakeResponse::json(fixture("filter_paths.json")));
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::dropped());
        auto page = makePage(2);
        auto flow = page->filterFlow();
        Navigator &nav = *m_app->navigator();
        auto *filters = qobject_cast<FiltersScreen *>(nav.top());
        QTRY_COMPARE(filters->loadState(), LoadStatus::Loaded);
        // The test waits for applyFlow() and not for the filter flow, which stays pending as long
        // as the filters screen is open and would block here.
        QCoro::waitFor(filters->applyFlow());
        QCOMPARE(nav.routeNames(), QStringList({"filters", "searching"}));
        // The click closes just the top route, so the student is back on the filters with the
        // choices still open. Closing that screen is what ends the filter flow.
        nav.scrimClicked(nav.top());
        QCOMPARE(nav.routeNames(), QStringList({"filters"}));
        QCOMPARE(page->courseCount(), 2);
        filters->closeWithNothing();
        QCoro::waitFor(flow);
        QCOMPARE(page->courseCount(), 2);
    }

    void openingACourse()
    {
        auto page = makePage(3);
        page->selectClass(1); // course 3 only
        // The argument is a row of the filtered grid, not a course identifier.
        page->openCourse(0);
        QCOMPARE(m_app->navigator()->routeNames(), QStringList({"course-info"}));
        // The filtered grid has a single row, so row 5 is out of range. The call must open
        // nothing, and the depth stays at the one course screen opened before.
        page->openCourse(5); // no such row
        QCOMPARE(m_app->navigator()->depth(), 1);
    }
};

// The test class is declared in a source file, so the moc output has to be included after it;
// without that include its meta-object code would be missing at link time.
QIRO_GUI_TEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
