/*
 * Tests the worksheet list of a course section and the screen that shows one worksheet's document,
 * against a fake service run by the fixture. A test first tells the service what to answer, then
 * pushes a screen on the navigator and lets the event loop carry the request and its reply, so
 * states checked right after a call are those set before any reply could arrive. List tests follow
 * the paging link from page to page and compare the list's model with the records the app shares.
 * Document tests follow one download from waiting to loaded or failed, then to what remains once
 * the screen closes.
 */
#include "app/my_app.h"
#include "app/url_guard.h"
#include "screens/worksheet_content_screen.h"
#include "screens/worksheet_pdf_view_screen.h"
#include "services/networking.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/models.h"
#include "support/screen_fixture.h"
#include "utilities/constant.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qiro;
using namespace qiro::test;

namespace {

// The path with its spelling as the requests carry it; the tests compare request targets with it
// letter by letter.
constexpr char kContents[] = "/course/5/section/9/worksheeet-contents";

// A real one-page PDF document.
QByteArray smallPdf()
{
    // The directory is deleted when this function returns, so the document leaves here as bytes
    // and not as a path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    {
        // The inner block ends before the file is read: the painter is destroyed first, which ends
        // the painting, then the writer, which completes the file. Read inside the block, the PDF
        // could be cut short.
        QPdfWriter writer(path);
        writer.setTitle(QStringLiteral("sheet"));
        QPainter painter(&writer);
        painter.drawText(QPointF(200, 200), QStringLiteral("Worksheet 1"));
    }
    QFile file(path);
    // An empty array means the document could not be read back.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

int countPath(const FakeService &service, const QString &path)
{
    int count = 0;
    for (const RecordedRequest &request : service.requests())
        count += request.path == QStringLiteral("/api") + path;
    return count;
}

} // namespace

// One instance runs all the tests, so whatever differs between them is rebuilt by init() and
// dropped by cleanup(). The private helpers build the service's answers and open the list.
class TestWorksheets : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    // Both pointers are filled in by m_fixture.start() before each test and are not deleted by
    // this class.
    FakeService *m_service = nullptr;
    MyApp *m_app = nullptr;

    // Page `page` of a section of `total` worksheets, 50 a page; without paging data when `meta`
    // is false.
    QJsonObject page(int pageNumber, int total, bool meta = true) const
    {
        // Rounds up, with at least one page: 120 worksheets give 169 / 50 = 3 pages, and 0 give 49
        // / 50 = 0, raised to 1.
        const int pages = std::max(1, (total + 49) / 50);
        QJsonArray data;
        // The index counts from 0 across the whole section while names and identifiers count from
        // 1. Page 3 of 120 runs from 100 to 119 and so holds worksheets 101 to 120; a page past
        // the end holds none.
        for (int i = (pageNumber - 1) * 50; i < std::min(pageNumber * 50, total); ++i) {
            data.append(QJsonObject{{"courseId", 5},
                                    {"worksheetSectionId", 9},
                                    {"identifier", i + 1},
                                    {"sectionName", QStringLiteral("ورقة %1").arg(i + 1)},
                                    {"details", QStringLiteral("تمارين %1").arg(i + 1)},
                                    {"File", m_service->url(QStringLiteral("/files/%1.pdf").arg(i + 1))},
                                    {"fileType", "pdf"},
                                    {"workSheetText", ""},
                                    {"isFree", true}});
        }
        QJsonObject answer{{"data", data}};
        if (meta) {
            // The link to the following page is a full address on the fake service, and null on
            // the last page. That null is what tells the list to stop.
            const QJsonValue next = pageNumber < pages
                                        ? QJsonValue(m_service->url(QStringLiteral("%1?per_page=50&page=%2")
                                                                        .arg(QLatin1String(kContents))
                                                                        .arg(pageNumber + 1)))
                                        : QJsonValue(QJsonValue::Null);
            answer.insert("meta",
                          QJsonObject{{"pagination", QJsonObject{{"current_page", pageNumber},
                                                                 {"total_pages", pages},
                                                                 {"links", QJsonObject{{"next", next}}}}}});
        }
        return answer;
    }

    // Serves a section of `total` worksheets by the "page" of each request.
    void serveSection(int total, bool meta = true)
    {
        // The handler runs later, when a request arrives, so total and meta are captured by value.
        // Calling this again in a test replaces the earlier answer for the path.
        m_service->on("GET", QLatin1String(kContents), [this, total, meta](const RecordedRequest &request) {
            // The first request carries no "page", which reads as an empty string, converts to 0
            // and is raised to page 1.
            const int number = std::max(1, request.query().queryItemValue(QStringLiteral("page")).toInt());
            return FakeResponse::json(page(number, total, meta));
        });
    }

    // Returns at once, with the first page still to come; callers wait for the status or the rows.
    // The screen is not deleted by the tests: closing it through the navigator leads to its
    // deletion a little later.
    WorksheetContentPage *open()
    {
        auto *screen = new WorksheetContentPage(*m_app, 5, 9, QStringLiteral("الفيزياء"),
                                                QStringLiteral("الوحدة الأولى"));
        m_app->navigator()->push(screen, QStringLiteral("worksheet-content"));
        return screen;
    }

    // Reports a list scrolled to its end and still within its range, the one combination that may
    // load a further page.
    static void scrollToEnd(WorksheetContentPage *screen)
    {
        screen->worksheets()->scrollListener(true, false);
    }

private Q_SLOTS:
    // When the start fails, Qt Test skips the test itself, so the tests can use both pointers
    // without checking them.
    void init() { QVERIFY(m_fixture.start(m_service, m_app)); }

    // Qt Test calls this after a failed test too, so one failure leaves no service or app behind
    // for the next.
    void cleanup() { m_fixture.reset(); }

    void firstPageShowsTheWorksheets()
    {
        serveSection(3);
        WorksheetContentPage *screen = open();
        // Nothing has run the event loop since the push, so the reply cannot have come yet and the
        // waiting state can be seen.
        QCOMPARE(screen->worksheets()->status(), LoadStatus::Waiting);
        QCOMPARE(screen->kind(), RouteKind::FullScreenDialog);
        QTRY_COMPARE(screen->worksheets()->status(), LoadStatus::Loaded);
        QCOMPARE(modelRows(screen->worksheets()).size(), 3);
        const QVariantMap first = modelRows(screen->worksheets()).first().toMap();
        QCOMPARE(first.value("sectionName").toString(), QStringLiteral("ورقة 1"));
        QCOMPARE(first.value("details").toString(), QStringLiteral("تمارين 1"));
        QCOMPARE(first.value("file").toString(), m_service->url(QStringLiteral("/files/1.pdf")));
        // The first page is asked for by its size alone; a page number appears only in the links
        // the service hands out.
        QCOMPARE(m_service->requests().first().apiTarget(), QByteArray(kContents) + "?per_page=50");
        QCOMPARE(m_app->records().contentList.size(), 3);
    }

    void emptySectionLoadsEmpty()
    {
        // A section without worksheets still answers with one page and an empty array, which must
        // count as loaded and not as a failure.
        serveSection(0);
        WorksheetContentPage *screen = open();
        QTRY_COMPARE(screen->worksheets()->status(), LoadStatus::Loaded);
        QCOMPARE(modelRows(screen->worksheets()), QVariantList());
    }

    void firstPageFailuresShowTheErrorAndRefreshRetries_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("no connection") << FakeResponse::dropped();
        QTest::newRow("status") << FakeResponse::withStatus(500);
        // Valid JSON whose "data" is an object instead of an array: the failure has to come from
        // checking the answer's shape.
        QTest::newRow("no data array") << FakeResponse::json(QJsonObject{{"data", QJsonObject{}}});
        QTest::newRow("not json") << FakeResponse::raw("<html>", "text/html");
    }
    void firstPageFailuresShowTheErrorAndRefreshRetries()
    {
        QFETCH(FakeResponse, answer);
        m_service->on("GET", QLatin1String(kContents), answer);
        WorksheetContentPage *screen = open();
        screen->worksheets()->setRefreshHoldMs(50);
        QTRY_COMPARE(screen->worksheets()->status(), LoadStatus::Failed);
        // No paging from a failed first page.
        const qsizetype before = m_service->requestCount();
        // Paging can be asked for by scrolling and by a direct call; neither may send a request
        // while there is no first page to continue from.
        scrollToEnd(screen);
        screen->worksheets()->loadPageContents();
        QTest::qWait(50);
        QCOMPARE(m_service->requestCount(), before);

        serveSection(2);
        screen->worksheets()->refresh();
        // The flag is set within refresh() itself, before any reply.
        QVERIFY(screen->worksheets()->refreshing());
        QTRY_COMPARE(screen->worksheets()->status(), LoadStatus::Loaded);
        QCOMPARE(modelRows(screen->worksheets()).size(), 2);
        QTRY_VERIFY(!screen->worksheets()->refreshing());
    }

    void hundredTwentyWorksheetsComeInThreePages()
    {
        serveSection(120);
        WorksheetContentPage *screen = open();
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 50);
        QCOMPARE(screen->worksheets()->totalPages(), std::optional<int>(3));
        scrollToEnd(screen);
        // Set by the scroll itself, before the request is answered, which is what lets a second
        // scroll be ignored.
        QVERIFY(screen->worksheets()->loadingMore());
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 100);
        QVERIFY(!screen->worksheets()->loadingMore());
        QCOMPARE(m_service->requests().last().apiTarget(), QByteArray(kContents) + "?per_page=50&page=2");
        scrollToEnd(screen);
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 120);
        QCOMPARE(modelRows(screen->worksheets()).last().toMap().value("sectionName").toString(),
                 QStringLiteral("ورقة 120"));
        QCOMPARE(m_app->records().contentList.size(), 120);
        const qsizetype requests = m_service->requestCount();
        QCOMPARE(requests, 3);
        // Page 3 came with a null link, so both ways of asking for more must leave the count at
        // three requests.
        scrollToEnd(screen);
        screen->worksheets()->loadPageContents();
        QTest::qWait(100);
        QCOMPARE(m_service->requestCount(), requests);
        QVERIFY(!screen->worksheets()->loadingMore());
    }

    void onePageNeverAsksForMore()
    {
        // 30 worksheets fit on one page, whose link is null from the start.
        serveSection(30);
        WorksheetContentPage *screen = open();
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 30);
        for (int i = 0; i < 5; ++i)
            scrollToEnd(screen);
        QTest::qWait(100);
        QCOMPARE(m_service->requestCount(), 1);
    }

    void scrollingOutOfRangeOrShortOfTheEndLoadsNothing()
    {
        serveSection(120);
        WorksheetContentPage *screen = open();
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 50);
        // The first call is a scroll short of the end, the second one at the end but out of range.
        // Pages 2 and 3 exist here, so only these flags can hold the load back.
        screen->worksheets()->scrollListener(false, false);
        screen->worksheets()->scrollListener(true, true);
        QTest::qWait(100);
        QCOMPARE(m_service->requestCount(), 1);
        QVERIFY(!screen->worksheets()->loadingMore());
    }

    void twoScrollsDuringALoadAskOnce()
    {
        serveSection(120);
        WorksheetContentPage *screen = open();
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 50);
        // The service keeps this answer until releaseHeld(), so the load of page 2 stays under way
        // for as long as the test needs.
        FakeResponse held = FakeResponse::json(page(2, 120));
        held.hold = true;
        m_service->on("GET", QLatin1String(kContents), held);
        scrollToEnd(screen);
        // This second scroll comes before the event loop has run, the later one after the request
        // has reached the service; both must find the load already under way.
        scrollToEnd(screen);
        QTRY_COMPARE(m_service->heldCount(), 1);
        scrollToEnd(screen);
        QTest::qWait(100);
        // One request for the first page and one for page 2, whatever the number of scrolls.
        QCOMPARE(m_service->requestCount(), 2);
        QVERIFY(screen->worksheets()->loadingMore());
        m_service->releaseHeld();
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 100);
        QCOMPARE(m_service->requestCount(), 2);
    }

    void refreshAfterSeveralPagesStartsAgainFromPageOne()
    {
        // 160 worksheets make four pages. Three are loaded before the refresh, so a list that kept
        // its old link would go on with page 4 instead of page 2.
        serveSection(160);
        WorksheetContentPage *screen = open();
        screen->worksheets()->setRefreshHoldMs(20);
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 50);
        scrollToEnd(screen);
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 100);
        scrollToEnd(screen);
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 150);

        screen->worksheets()->refresh();
        // The entries stay until the first page replaces them.
        QCOMPARE(modelRows(screen->worksheets()).size(), 150);
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 50);
        QCOMPARE(m_service->requests().last().apiTarget(), QByteArray(kContents) + "?per_page=50");
        QCOMPARE(m_app->records().contentList.size(), 50);
        scrollToEnd(screen);
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 100);
        // The link now comes from the new first page, so paging goes on with page 2.
        QCOMPARE(m_service->requests().last().apiTarget(), QByteArray(kContents) + "?per_page=50&page=2");
    }

    void aPageStillLoadingWhenTheListIsRefreshedIsDropped()
    {
        serveSection(120);
        WorksheetContentPage *screen = open();
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 50);
        FakeResponse held = FakeResponse::json(page(2, 120));
        held.hold = true;
        // Only requests that name a page are held. The refresh names none and is answered at once,
        // so the new first page arrives while the old page 2 is still outstanding.
        m_service->on("GET", QLatin1String(kContents), [&](const RecordedRequest &request) {
            return request.query().hasQueryItem(QStringLiteral("page")) ? held
                                                                        : FakeResponse::json(page(1, 120));
        });
        scrollToEnd(screen);
        QTRY_COMPARE(m_service->heldCount(), 1);
        screen->worksheets()->refresh();
        // The first page, the held page 2 and the refresh.
        QTRY_COMPARE(m_service->requestCount(), 3);
        QTest::qWait(50);
        // The refresh ends the further load at once, without waiting for its held answer.
        QVERIFY(!screen->worksheets()->loadingMore());
        m_service->releaseHeld();
        QTest::qWait(200);
        // Page 2 of the old list is not appended to the new one.
        QCOMPARE(modelRows(screen->worksheets()).size(), 50);
        QCOMPARE(m_app->records().contentList.size(), 50);
    }

    void aFailedFurtherPageShowsTheErrorBarAndTryAgainAsksForTheSamePage_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("no connection") << FakeResponse::dropped();
        QTest::newRow("status") << FakeResponse::withStatus(502);
        // Valid JSON, but with no "data" in it.
        QTest::newRow("not a page") << FakeResponse::json(QJsonObject{{"message", "x"}});
    }
    void aFailedFurtherPageShowsTheErrorBarAndTryAgainAsksForTheSamePage()
    {
        QFETCH(FakeResponse, answer);
        serveSection(120);
        WorksheetContentPage *screen = open();
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 50);
        // Replaces the answers only after the first page is in, so it is page 2 that fails.
        m_service->on("GET", QLatin1String(kContents), answer);
        scrollToEnd(screen);
        QTRY_VERIFY(screen->worksheets()->pageFailed());
        QVERIFY(!screen->worksheets()->loadingMore());
        QCOMPARE(modelRows(screen->worksheets()).size(), 50);
        QCOMPARE(m_app->records().contentList.size(), 50);
        // Kept so that the retry can be shown to repeat this very request: a failed page must not
        // move the paging on.
        const QByteArray failedTarget = m_service->requests().last().apiTarget();
        QCOMPARE(failedTarget, QByteArray(kContents) + "?per_page=50&page=2");

        serveSection(120);
        screen->worksheets()->loadPageContents(); // "try_again"
        QVERIFY(screen->worksheets()->loadingMore());
        // Trying again clears the error bar as it starts, not when the page arrives.
        QVERIFY(!screen->worksheets()->pageFailed());
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 100);
        QCOMPARE(m_service->requests().last().apiTarget(), failedTarget);
        QVERIFY(!screen->worksheets()->pageFailed());
    }

    void aFirstPageWithoutPagingDataNeverPages()
    {
        // The section has 120 worksheets but the answer says nothing of paging, so the list stays
        // at 50 without asking for more and without showing an error.
        serveSection(120, false);
        WorksheetContentPage *screen = open();
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 50);
        scrollToEnd(screen);
        screen->worksheets()->loadPageContents();
        QTest::qWait(100);
        QCOMPARE(m_service->requestCount(), 1);
        QVERIFY(!screen->worksheets()->loadingMore());
        QVERIFY(!screen->worksheets()->pageFailed());
    }

    void aNextLinkOffTheServiceIsNotRequested()
    {
        m_service->on("GET", QLatin1String(kContents), [this](const RecordedRequest &) {
            QJsonObject answer = page(1, 120);
            // Replaces the paging data that page() put in, leaving the 50 worksheets as they are,
            // so the first page loads normally and only the link is bad.
            answer.insert("meta",
                          QJsonObject{{"pagination",
                                       QJsonObject{{"current_page", 1},
                                                   {"total_pages", 3},
                                                   {"links", QJsonObject{{"next", "file:///etc/passwd"}}}}}});
            return FakeResponse::json(answer);
        });
        WorksheetContentPage *screen = open();
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 50);
        scrollToEnd(screen);
        QTRY_VERIFY(screen->worksheets()->pageFailed());
        // The link is refused before anything is sent: the page counts as failed, yet the first
        // request remains the only one.
        QCOMPARE(m_service->requestCount(), 1);
    }

    void aClosedScreenLeavesNoPendingEffect()
    {
        FakeResponse held = FakeResponse::json(page(1, 20));
        held.hold = true;
        m_service->on("GET", QLatin1String(kContents), held);
        // One entry stands in the shared records beforehand. Had the held answer of 20 worksheets
        // still been taken in after closing, the count would no longer be 1.
        m_app->records().contentList = {WorksheetContentListData{}};
        // The screen is deleted some time after goBack(), and this pointer turns null when that
        // happens.
        QPointer<WorksheetContentPage> screen = open();
        QTRY_COMPARE(m_service->heldCount(), 1);
        screen->goBack();
        QVERIFY(m_app->navigator()->routeNames().isEmpty());
        QTRY_VERIFY(screen.isNull());
        m_service->releaseHeld();
        QTest::qWait(200);
        QCOMPARE(m_app->records().contentList.size(), 1);
    }

    void aWorksheetOpensItsDocument()
    {
        serveSection(3);
        WorksheetContentPage *screen = open();
        QTRY_COMPARE(modelRows(screen->worksheets()).size(), 3);
        screen->openWorksheet(7); // no such worksheet
        QCOMPARE(m_app->navigator()->depth(), 1);
        // The argument is a row counted from 0, so row 1 opens the worksheet named with number 2.
        screen->openWorksheet(1);
        QCOMPARE(m_app->navigator()->routeNames(), QStringList({"worksheet-content", "worksheet-pdf"}));
        auto *pdf = qobject_cast<WorksheetPdfViewPage *>(m_app->navigator()->top());
        QVERIFY(pdf);
        QCOMPARE(pdf->kind(), RouteKind::FullScreenDialog);
        QCOMPARE(pdf->courseName(), QStringLiteral("الفيزياء"));
        QCOMPARE(pdf->worksheetName(), QStringLiteral("ورقة 2"));
        QCOMPARE(pdf->fileUrl(), m_service->url(QStringLiteral("/files/2.pdf")));
        pdf->goBack();
        QCOMPARE(m_app->navigator()->routeNames(), QStringList({"worksheet-content"}));
    }

    void zoomCounter()
    {
        WorksheetPdfViewPage page(QStringLiteral("c"), QStringLiteral("w"), QStringLiteral("file:///x.pdf"));
        QCOMPARE(page.zoomCounter(), 1.0);
        page.zoomOut();
        QCOMPARE(page.zoomCounter(), 1.0);
        QCOMPARE(page.viewerZoom(), 1.0);
        for (int i = 0; i < 6; ++i)
            page.zoomIn();
        // Six steps up from 1 would give 7, but the counter stops at 6, while the zoom handed to
        // the viewer stops at 3.
        QCOMPARE(page.zoomCounter(), 6.0);
        QCOMPARE(page.viewerZoom(), 3.0);
        // The counter goes 5, 4, 3 and the viewer does not move; only the next step, to 2, brings
        // its zoom down.
        for (int i = 0; i < 3; ++i) {
            page.zoomOut();
            QCOMPARE(page.viewerZoom(), 3.0);
        }
        page.zoomOut();
        QCOMPARE(page.zoomCounter(), 2.0);
        QCOMPARE(page.viewerZoom(), 2.0);
        page.zoomOut();
        // The first of these two steps reaches 1 and the second must stay there.
        page.zoomOut();
        QCOMPARE(page.zoomCounter(), 1.0);
        QCOMPARE(page.viewerZoom(), 1.0);
    }

    void theDocumentIsFetchedThroughOurClient()
    {
        const QByteArray pdf = smallPdf();
        QVERIFY(pdf.startsWith("%PDF-"));
        m_service->on("GET", QStringLiteral("/files/2.pdf"), FakeResponse::raw(pdf, "application/pdf"));
        auto *page = new WorksheetPdfViewPage(QStringLiteral("c"), QStringLiteral("w"),
                                              m_service->url(QStringLiteral("/files/2.pdf")));
        m_app->navigator()->push(page, QStringLiteral("worksheet-pdf"));
        QCOMPARE(page->loadState(), LoadStatus::Waiting);
        QTRY_COMPARE(page->loadState(), LoadStatus::Loaded);
        QCOMPARE(page->documentBytes(), pdf);
        QVERIFY(page->documentUrl().isLocalFile());
        // The viewer may open this one local file while the screen shows it, and no other.
        QVERIFY(UrlGuard::isAllowed(page->documentUrl()));
        QFile copy(page->documentUrl().toLocalFile());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), pdf);
        // Closed before the screen goes, as Windows does not delete a file that is still open.
        copy.close();
        // No token travels with the document.
        QVERIFY(!m_service->requests().last().hasHeader("Authorization"));

        // The viewer cannot read it after all: the failure shows, and another try fetches again.
        page->documentFailed();
        QCOMPARE(page->loadState(), LoadStatus::Failed);
        page->tryAgain();
        QTRY_COMPARE(page->loadState(), LoadStatus::Loaded);
        QCOMPARE(m_service->requestCount(), 2);

        // Taken while the page exists, since its path is needed after the page is deleted.
        const QString file = page->documentUrl().toLocalFile();
        QPointer<WorksheetPdfViewPage> watched(page);
        page->goBack();
        QTRY_VERIFY(watched.isNull());
        // The local copy and the permission to open it both end with the screen.
        QVERIFY(!QFile::exists(file));
        QVERIFY(!UrlGuard::isAllowed(QUrl::fromLocalFile(file)));
    }

    // A slow link may take long over a worksheet, but one that brings almost nothing is given
    // up instead of keeping the student in front of a progress that hardly moves.
    void slowDocuments_data()
    {
        QTest::addColumn<int>("pieceBytes");
        QTest::addColumn<bool>("loaded");
        // Pieces every 40 ms against 1 KB per 250 ms window.
        QTest::newRow("trickling below the minimum") << 16 << false;
        // About six pieces fall into a window: 6 x 16 is some 100 bytes, far below 1 KB, while 6 x
        // 1024 is about 6 KB.
        QTest::newRow("slow but steady") << 1024 << true;
    }
    void slowDocuments()
    {
        QFETCH(int, pieceBytes);
        QFETCH(bool, loaded);
        struct WindowGuard
        {
            // The window is a static setting that outlasts the test. The destructor sets it to 30
            // seconds even when a failed check returns early, so later tests do not run with the
            // short one.
            WindowGuard() { MyHttpOverrides::setRateWindow(250); }
            ~WindowGuard() { MyHttpOverrides::setRateWindow(30'000); }
        } shortWindow;
        QByteArray pdf = smallPdf();
        // The padding alone takes 12 pieces of 1024 bytes, about 480 ms, against a window of 250
        // ms.
        pdf.append(QByteArray(12 * 1024, ' ')); // longer than one window at either rate
        FakeResponse trickle = FakeResponse::raw(pdf, "application/pdf");
        trickle.dripBytes = pieceBytes;
        trickle.dripIntervalMs = 40;
        m_service->on("GET", QStringLiteral("/files/1.pdf"), trickle);
        auto *page = new WorksheetPdfViewPage(QStringLiteral("c"), QStringLiteral("w"),
                                              m_service->url(QStringLiteral("/files/1.pdf")));
        m_app->navigator()->push(page, QStringLiteral("worksheet-pdf"));
        // At 16 bytes every 40 ms the padding alone would need about 30 seconds, so an end within
        // these 20 can only come from giving up.
        QTRY_VERIFY_WITH_TIMEOUT(page->loadState() != LoadStatus::Waiting, 20000);
        QCOMPARE(page->loadState(), loaded ? LoadStatus::Loaded : LoadStatus::Failed);
    }

    void documentsThatFail_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<FakeResponse>("answer");
        // Only zero or not matters: 0 means that the link must be refused without any request.
        QTest::addColumn<int>("requests");
        QTest::newRow("404") << "/files/1.pdf" << FakeResponse::withStatus(404) << 1;
        QTest::newRow("not a pdf") << "/files/1.pdf" << FakeResponse::raw("<html>hi</html>", "text/html")
                                   << 1;
        QTest::newRow("no connection") << "/files/1.pdf" << FakeResponse::dropped() << 1;
        QTest::newRow("file link") << "file:///etc/hosts" << FakeResponse::withStatus(200) << 0;
        QTest::newRow("other scheme") << "ftp://127.0.0.1/x.pdf" << FakeResponse::withStatus(200) << 0;
        QTest::newRow("relative") << "x.pdf" << FakeResponse::withStatus(200) << 0;
    }
    // Only a document fetched over https is opened.
    void documentLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("https") << "https://media.qiro.test/w/1.pdf" << true;
        // QUrl turns the scheme into lower case when it parses a link, so capitals make no
        // difference.
        QTest::newRow("https, capitals") << "HTTPS://media.qiro.test/w/1.pdf" << true;
        QTest::newRow("plain http") << "http://media.qiro.test/w/1.pdf" << false;
        QTest::newRow("file") << "file:///etc/hosts" << false;
        QTest::newRow("file on a share") << "file://server/share/1.pdf" << false;
        // The scheme is right but the host is empty.
        QTest::newRow("no host") << "https:///1.pdf" << false;
        QTest::newRow("relative") << "w/1.pdf" << false;
    }
    void documentLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, fetched);
        // Checks the rule by itself, with no screen and no request.
        QCOMPARE(WorksheetPdfViewPage::isFetchableUrl(QUrl(link)), fetched);
    }

    void documentsThatFail()
    {
        QFETCH(QString, link);
        QFETCH(FakeResponse, answer);
        QFETCH(int, requests);
        m_service->on("GET", QStringLiteral("/files/1.pdf"), answer);
        // Rows that begin with a slash get the service's address here, because Qt Test runs the
        // _data function before init() has started the service.
        const QString url = link.startsWith(QLatin1Char('/')) ? m_service->url(link) : link;
        auto *page = new WorksheetPdfViewPage(QStringLiteral("c"), QStringLiteral("w"), url);
        m_app->navigator()->push(page, QStringLiteral("worksheet-pdf"));
        QTRY_COMPARE(page->loadState(), LoadStatus::Failed);
        // After a failure neither bytes nor a local file may be left for the viewer to open.
        QCOMPARE(page->documentBytes(), QByteArray());
        QCOMPARE(page->documentUrl(), QUrl());
        QTest::qWait(50);
        // A dropped connection may be tried once more by the HTTP client itself.
        if (requests == 0)
            QCOMPARE(m_service->requestCount(), 0);
        else
            QVERIFY(m_service->requestCount() >= requests);
    }

    void anOversizedDocumentIsRefused()
    {
        QByteArray big = smallPdf();
        big.append(QByteArray(4096, ' '));
        m_service->on("GET", QStringLiteral("/files/1.pdf"), FakeResponse::raw(big, "application/pdf"));
        auto *page = new WorksheetPdfViewPage(QStringLiteral("c"), QStringLiteral("w"),
                                              m_service->url(QStringLiteral("/files/1.pdf")));
        // The padding alone is four times this limit. It is set before the event loop runs, so it
        // applies from the first byte received.
        page->setMaxDocumentBytes(1024);
        m_app->navigator()->push(page, QStringLiteral("worksheet-pdf"));
        QTRY_COMPARE(page->loadState(), LoadStatus::Failed);
        QVERIFY(!page->downloading());
    }

    void closingMidDownloadLeavesNothingPending()
    {
        FakeResponse held = FakeResponse::raw(smallPdf(), "application/pdf");
        held.hold = true;
        m_service->on("GET", QStringLiteral("/files/1.pdf"), held);
        QPointer<WorksheetPdfViewPage> page = new WorksheetPdfViewPage(
            QStringLiteral("c"), QStringLiteral("w"), m_service->url(QStringLiteral("/files/1.pdf")));
        m_app->navigator()->push(page, QStringLiteral("worksheet-pdf"));
        QTRY_COMPARE(m_service->heldCount(), 1);
        QVERIFY(page->downloading());
        page->goBack();
        QVERIFY(!page->downloading());
        // Closing is not a failure: the download stops at once but the state stays at waiting. The
        // page can still be read here because its deletion comes later, through the event loop.
        QCOMPARE(page->loadState(), LoadStatus::Waiting);
        QTRY_VERIFY(page.isNull());
        m_service->releaseHeld();
        QTest::qWait(200);
        // The connection must be gone as well, not just the screen.
        QTRY_COMPARE(m_service->openConnectionCount(), 0);
    }
};

// The moc output is included below because a class with Q_OBJECT is declared in this source file
// and not in a header.
QIRO_GUI_TEST_MAIN(TestWorksheets)
#include "tst_worksheets.moc"
