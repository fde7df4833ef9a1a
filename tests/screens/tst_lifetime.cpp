#include "app/my_app.h"
#include "app/screen.h"
#include "screens/course_section_content_screen.h"
#include "screens/worksheet_content_screen.h"
#include "services/qiro_restfulapi.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/models.h"
#include "utilities/constant.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace qiro;
using namespace qiro::test;

namespace {

class Plain final : public Screen
{
public:
    [[nodiscard]] QUrl viewUrl() const override { return {}; }
};

QJsonObject listAnswer(const QString &nameKey, int count)
{
    QJsonArray data;
    for (int i = 0; i < count; ++i)
        data.append(
            QJsonObject{{"courseId", 5}, {nameKey, QStringLiteral("late %1").arg(i)}, {"details", ""}});
    return {{"data", data},
            {"meta", QJsonObject{{"pagination", QJsonObject{{"current_page", 1}, {"total_pages", 1}}}}}};
}

// One screen that sends a request as it opens: how to open it, what it asks for, and whether
// anything of its answer reached the program.
struct HeldScreen
{
    const char *name;
    QString path;
    QJsonObject answer;
    std::function<Screen *(MyApp &)> open;
    std::function<bool(MyApp &)> untouched;
};

QList<HeldScreen> heldScreens()
{
    return {
        {"worksheets", QStringLiteral("/course/5/section/9/worksheeet-contents"),
         listAnswer(QStringLiteral("sectionName"), 3),
         [](MyApp &app) -> Screen * {
             return new WorksheetContentPage(app, 5, 9, QStringLiteral("Physics"), QStringLiteral("Unit 1"));
         },
         [](MyApp &app) { return app.records().contentList.isEmpty(); }},
        {"lessons", QStringLiteral("/course/5/section/9/contents"),
         listAnswer(QStringLiteral("contentName"), 3),
         [](MyApp &app) -> Screen * {
             return new CourseSectionContentPage(app, QJsonObject(), 5, QStringLiteral("Physics"), true, 9,
                                                 QStringLiteral("Unit 1"), std::nullopt);
         },
         [](MyApp &app) { return app.records().sectionContentList.isEmpty(); }},
    };
}

} // namespace

// The one lifetime rule of screens: what a flow awaits yields nothing once its screen is closed
// or the flow is superseded, and closing a screen aborts its requests.
class TestLifetime : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<MyApp> m_app;

private Q_SLOTS:
    void init()
    {
        resetSettings();
        authToken().clear();
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->start());
        m_service->installAsApi();
        m_app = std::make_unique<MyApp>();
        testModelsOfOpenedScreens(*m_app->navigator());
    }

    void cleanup()
    {
        m_app.reset();
        m_service.reset();
    }

    void aNewRunSupersedesOnlyItsOwnFlow()
    {
        Navigator &nav = *m_app->navigator();
        auto *screen = new Plain;
        nav.push(screen);
        const Flow list = screen->startFlow(1);
        const Flow probe = screen->startFlow(2);
        QVERIFY(list.live() && probe.live());
        const Flow refreshed = screen->startFlow(1);
        QVERIFY(!list.live());
        QVERIFY(refreshed.live());
        QVERIFY(probe.live());
        screen->supersede(2);
        QVERIFY(!probe.live());
        QVERIFY(refreshed.live());
    }

    void closingEndsEveryFlowButReleasedOnes()
    {
        Navigator &nav = *m_app->navigator();
        nav.push(new Plain);
        auto *screen = new Plain;
        nav.push(screen);
        const Flow ordinary = screen->startFlow(1);
        Flow handedOver = screen->startFlow(2);
        handedOver.release();
        nav.pop();
        QVERIFY(screen->isClosed());
        QVERIFY(!ordinary.live());
        QVERIFY(handedOver.live());
        // Deleted, too, the released flow still runs to its end.
        QTRY_VERIFY(nav.depth() == 1 && !ordinary.live());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(handedOver.live());
    }

    void aSleepAcrossTheCloseYieldsNothing()
    {
        Navigator &nav = *m_app->navigator();
        nav.push(new Plain);
        auto *screen = new Plain;
        nav.push(screen);
        std::optional<bool> woke;
        auto waiting = [](Flow flow, std::optional<bool> &result) -> QCoro::Task<> {
            const bool live = co_await flow.sleep(std::chrono::milliseconds(30));
            result = live;
        }(screen->startFlow(), woke);
        nav.pop();
        QTRY_VERIFY(woke.has_value());
        QCOMPARE(*woke, false);
    }

    void aRequestOfAFlowThatEndedIsNotSent()
    {
        auto *screen = new Plain;
        m_app->navigator()->push(screen);
        const Flow flow = screen->startFlow();
        screen->supersede();
        std::optional<std::optional<RequestResult>> outcome;
        auto run = [](Flow flow, std::optional<std::optional<RequestResult>> &out) -> QCoro::Task<> {
            std::optional<RequestResult> answer =
                co_await flow.request([] { return ApiModel().getAllCourse(); });
            out = std::move(answer);
        }(flow, outcome);
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(!outcome->has_value());
        QTest::qWait(50);
        QCOMPARE(m_service->requestCount(), 0);
    }

    void closingAScreenWhileItsRequestIsHeld_data()
    {
        QTest::addColumn<int>("row");
        const QList<HeldScreen> rows = heldScreens();
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(rows.at(i).name) << i;
    }
    void closingAScreenWhileItsRequestIsHeld()
    {
        QFETCH(int, row);
        const HeldScreen held = heldScreens().at(row);
        FakeResponse answer = FakeResponse::json(held.answer);
        answer.hold = true;
        m_service->on("GET", held.path, answer);
        m_service->setFallback([](const RecordedRequest &) {
            FakeResponse later = FakeResponse::withStatus(500);
            later.hold = true;
            return later;
        });
        Navigator &nav = *m_app->navigator();
        nav.push(new Plain, QStringLiteral("below"));
        nav.push(held.open(*m_app), QStringLiteral("held"));
        QTRY_VERIFY(m_service->heldCount() >= 1);
        QVERIFY(m_service->openConnectionCount() >= 1);

        nav.pop();
        // The request goes with the screen: its connection is closed, not left to finish.
        QTRY_COMPARE(m_service->openConnectionCount(), 0);
        m_service->releaseHeld();
        QTest::qWait(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(held.untouched(*m_app));
        QCOMPARE(nav.routeNames(), QStringList({"below"}));
    }
};

QIRO_GUI_TEST_MAIN(TestLifetime)
#include "tst_lifetime.moc"
