/*
 * Runs the start of the program against a scripted fake service: the splash opens the introduction
 * or the loading screen, whose run of requests ends with the main screen opened on top. Each test
 * first arranges the stored settings and the scripted answers, then creates its own MyApp and
 * follows the route names on its navigator. The recorded requests show what was sent, in which
 * order and with which headers. The loading screen also sends a reachability test beside its run,
 * so the helpers count the two apart. Waiting checks are used where a network answer has to arrive
 * first, plain ones where the effect must be immediate.
 */
#include "app/my_app.h"
#include "screens/introduction_page.h"
#include "screens/loading_screen.h"
#include "screens/navigation_home_screen.h"
#include "screens/splash.h"
#include "services/networking.h"
#include "services/secret_store.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/screen_fixture.h"
#include "utilities/constant.h"
#include "widgets/popup_update_app.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace qiro;
using namespace qiro::test;

namespace {

// The requests of the loading run, in order, without the reachability tests that run beside it.
QList<QByteArray> loadingRunTargets(const FakeService &service)
{
    QList<QByteArray> targets;
    for (const RecordedRequest &request : service.requests()) {
        // Recorded paths carry the "/api" prefix, while the paths given to on() and the targets
        // compared in the tests do not.
        if (request.path != QStringLiteral("/api/test"))
            targets << request.method + ' ' + request.apiTarget();
    }
    return targets;
}

int countTests(const FakeService &service)
{
    int count = 0;
    for (const RecordedRequest &request : service.requests())
        count += request.path == QStringLiteral("/api/test");
    return count;
}

// A protected store that answers its reads only once opened, as a keyring that takes its time
// does: the token was stored by an earlier run.
class Gate : public QObject
{
    Q_OBJECT

public:
    // The flag is set before the signal goes out, so a read that starts from then on passes
    // straight through. It could not wait for the signal, which has already been emitted.
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }
    [[nodiscard]] bool isOpen() const { return m_open; }

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

// Only reads are held back; write() and remove() take effect at once, even while the gate is
// closed. The gate is held by reference, so it has to outlive every read still waiting on it.
class HeldSecretBackend final : public SecretBackend
{
public:
    HeldSecretBackend(Gate &gate, QHash<QString, QString> values) : m_gate(gate), m_values(std::move(values))
    {
    }

    // The key is taken by value because the coroutine may be suspended at the gate long after the
    // caller's own string is gone. The value is looked up only after the wait, so a write made in
    // the meantime is seen.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (!m_gate.isOpen())
            co_await qCoro(&m_gate, &Gate::opened);
        // A missing key yields no value at all, which keeps it distinct from a key stored with an
        // empty string.
        if (!m_values.contains(key))
            co_return std::nullopt;
        co_return m_values.value(key);
    }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        m_values.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> remove(QString key) override
    {
        m_values.remove(key);
        co_return true;
    }

private:
    Gate &m_gate;
    QHash<QString, QString> m_values;
};

} // namespace

// Qt Test runs init() and cleanup() around every test and every data row, so no row sees the
// fixture state of the one before it. A slot ending in _data supplies the rows for the slot of the
// same name.
class TestStartScreens : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    // Borrowed from the fixture and taken anew in init(), because cleanup() resets the fixture
    // after each test.
    FakeService *m_service = nullptr;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_fixture.start(false));
        m_service = &m_fixture.service();
        // Offering the running version itself keeps the update popup away, so route lists in the
        // other tests end with the main screen. Tests that need a failure replace single answers
        // afterwards.
        scriptHealthyService(*m_service, kAppVersion);
    }

    void cleanup() { m_fixture.reset(); }

    void firstStartShowsTheIntroductionAndStoresArabic()
    {
        MyApp app;
        app.start();
        // With no language stored, start() itself stores "ar" and turns the layout right to left.
        // This is checked before the splash moves on, so it does not depend on the introduction.
        QCOMPARE(getLang(), std::optional<QString>(QStringLiteral("ar")));
        QVERIFY(app.rightToLeft());
        QCOMPARE(app.navigator()->routeNames(), QStringList({"splash"}));
        qobject_cast<Splash *>(app.navigator()->top())->firstFrameShown();
        QTRY_COMPARE(app.navigator()->routeNames(), QStringList({"introduction"}));
        QVERIFY(getSeen());
    }

    void laterStartGoesStraightToLoading()
    {
        saveSeen(true);
        saveLang(QStringLiteral("en"));
        MyApp app;
        app.start();
        QVERIFY(!app.rightToLeft());
        qobject_cast<Splash *>(app.navigator()->top())->firstFrameShown();
        // No waiting check here: with the introduction already seen, the splash is replaced within
        // firstFrameShown() itself. The event loop has not run since, so no answer can have opened
        // the main screen yet.
        QCOMPARE(app.navigator()->routeNames(), QStringList({"loading"}));
    }

    // The window shows before the protected store has answered; the splash waits for it, so
    // the loading run still sends the token an earlier run stored.
    void theSplashWaitsForTheProtectedStoreBeforeLoading()
    {
        Gate gate;
        // The held store has to be in place before MyApp exists, or the start would read the token
        // from the store set up by the fixture.
        SettingsStore::resetForTests(std::make_unique<HeldSecretBackend>(
            gate, QHash<QString, QString>{{QStringLiteral("authToken"), QStringLiteral("tok-kept")}}));
        saveSeen(true);
        MyApp app;
        app.start();
        auto *splash = qobject_cast<Splash *>(app.navigator()->top());
        QVERIFY(splash);
        splash->firstFrameShown();
        // Answers that are already there are handled before the store answers.
        QCoreApplication::processEvents();
        QCOMPARE(app.navigator()->routeNames(), QStringList({"splash"}));
        // Not even the reachability test may go out yet, since a request sent now would lack the
        // stored token.
        QVERIFY(m_service->requests().isEmpty());

        gate.open();
        QTRY_COMPARE(app.navigator()->routeNames(), QStringList({"loading", "loading-screen"}));
        // Without this check the loop below would also pass when no request of the loading run had
        // been recorded.
        QVERIFY(!loadingRunTargets(*m_service).isEmpty());
        for (const RecordedRequest &request : m_service->requests()) {
            if (request.path != QStringLiteral("/api/test"))
                QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-kept"));
        }
        QCOMPARE(authToken(), QStringLiteral("tok-kept"));
    }

    void introductionOpensLoadingOnTop()
    {
        MyApp app;
        auto *intro = new IntroductionPage(app);
        app.navigator()->push(intro, QStringLiteral("introduction"));
        // An index beyond the last page is held to the last one: 7 becomes 2.
        intro->setCurrentIndex(7);
        QCOMPARE(intro->currentIndex(), 2);
        intro->getStarted();
        intro->getStarted(); // a second tap does not stack another loading screen
        QCOMPARE(app.navigator()->routeNames(), QStringList({"introduction", "loading"}));
    }

    void loadingRunSendsItsRequestsInOrderWithTheStoredToken()
    {
        QVERIFY(saveAuthToken(QStringLiteral("tok-123")));
        MyApp app;
        app.navigator()->push(new LoadingScreen(app), QStringLiteral("loading"));
        QTRY_COMPARE(app.navigator()->routeNames(), QStringList({"loading", "loading-screen"}));
        // The main screen can already be open while the update check is still on its way, so the
        // fifth request is waited for separately before the order is compared.
        QTRY_COMPARE(loadingRunTargets(*m_service).size(), 5);
        QCOMPARE(loadingRunTargets(*m_service), QList<QByteArray>({
                     "GET /all-courses", "GET /course/filter/studyclass", "GET /ads", "GET /auth/user",
#if defined(Q_OS_WIN)
                         "GET /updater/check-updates?os_type=windows"
#else
                         "GET /updater/check-updates?os_type=linux"
#endif
                 }));
        for (const RecordedRequest &request : m_service->requests()) {
            // The reachability test goes out bare, without token or content type, even though a
            // token is stored. Each request of the run itself must carry both the token and the
            // Accept header.
            if (request.path == QStringLiteral("/api/test")) {
                QVERIFY(!request.hasHeader("Authorization"));
                QVERIFY(!request.hasHeader("Content-Type"));
                continue;
            }
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-123"));
            QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        }
        QCOMPARE(authToken(), QStringLiteral("tok-123"));
        QCOMPARE(app.records().studyClassBarList.size(), 4);
        QCOMPARE(app.records().adsList.size(), 1);
        auto *home = qobject_cast<NavigationHomeScreen *>(app.navigator()->top());
        QVERIFY(home);
        QCOMPARE(home->startTab(), 0);
        // A user record whose code is 401 still reaches the main screen. A 401 status for the
        // class bar or the ads stops the run instead, as the rows of the stopped-run test show.
        QCOMPARE(home->userRecord().toObject().value(QStringLiteral("code")).toInt(), 401);
        QVERIFY(home->courseResponse().isJson());
    }

    // Both rows end with the popup flag set: it is saved as false, and an answer of 200 or 503
    // turns it to true. Only the failure state depends on the status.
    void reachability_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("failed");
        QTest::newRow("200") << 200 << false;
        QTest::newRow("503") << 503 << true;
    }
    void reachability()
    {
        QFETCH(int, status);
        QFETCH(bool, failed);
        m_service->on("GET", QStringLiteral("/test"), FakeResponse::withStatus(status));
        savePopupAds(false);
        MyApp app;
        auto *loading = new LoadingScreen(app);
        app.navigator()->push(loading, QStringLiteral("loading"));
        // The spy can be attached after the push because the answer arrives only once wait() runs
        // the event loop.
        QSignalSpy tested(loading, &LoadingScreen::connectivityTested);
        QVERIFY(tested.wait());
        QCOMPARE(loading->connectionFailed(), failed);
        QCOMPARE(getPopupAds(), std::optional<bool>(true));
    }

    // Counterpart of reachability(): a dropped connection also counts as failed, but without any
    // answer the flag keeps its saved false.
    void unreachableServiceLeavesThePopupFlagAlone()
    {
        m_service->on("GET", QStringLiteral("/test"), FakeResponse::dropped());
        savePopupAds(false);
        MyApp app;
        auto *loading = new LoadingScreen(app);
        app.navigator()->push(loading, QStringLiteral("loading"));
        QSignalSpy tested(loading, &LoadingScreen::connectivityTested);
        QVERIFY(tested.wait());
        QVERIFY(loading->connectionFailed());
        QCOMPARE(getPopupAds(), std::optional<bool>(false));
    }

    // The count of tests follows the three triggers: opening the screen sends the first, retry()
    // the second at once, and the end of the 300 ms hold the third. The button is busy from the
    // moment of the tap until the hold ends.
    void retryHoldsTheButtonThenTestsAgain()
    {
        m_service->on("GET", QStringLiteral("/test"), FakeResponse::withStatus(503));
        MyApp app;
        auto *loading = new LoadingScreen(app);
        loading->setRetryHoldMs(300);
        app.navigator()->push(loading, QStringLiteral("loading"));
        QSignalSpy tested(loading, &LoadingScreen::connectivityTested);
        QVERIFY(tested.wait());
        QCOMPARE(countTests(*m_service), 1);

        loading->retry();
        QCOMPARE(loading->retryState(), RetryState::Busy);
        QVERIFY(tested.wait());
        QCOMPARE(countTests(*m_service), 2);
        QVERIFY(loading->connectionFailed()); // still failing: the failure view stays
        QTRY_COMPARE(loading->retryState(), RetryState::Idle);
        QTRY_COMPARE(countTests(*m_service), 3); // the timer's redraw tests once more
    }

    void aSuccessfulTestRestartsAStoppedRun()
    {
        int courseAnswers = 0;
        // The first course answer is not JSON, which stops the run; the test answers 503 until
        // retried.
        m_service->on("GET", QStringLiteral("/all-courses"), [&](const RecordedRequest &) {
            // The counter moves with every request, so only the first gets the broken body. Its
            // content type claims JSON, which shows that the run stops on the body and not on the
            // header.
            return courseAnswers++ == 0 ? FakeResponse::raw("<html>busy</html>", "application/json")
                                        : FakeResponse::json(courseListAnswer(2));
        });
        bool reachable = false;
        m_service->on("GET", QStringLiteral("/test"), [&](const RecordedRequest &) {
            return FakeResponse::withStatus(reachable ? 200 : 503);
        });
        MyApp app;
        auto *loading = new LoadingScreen(app);
        // A hold of a minute keeps the timer's own test out of this case, so whatever restarts the
        // run comes from retry().
        loading->setRetryHoldMs(60'000);
        app.navigator()->push(loading, QStringLiteral("loading"));
        // Both conditions have to be reached before the retry: the run has stopped on the bad
        // body, and the separate test has failed with 503.
        QTRY_COMPARE(loading->runState(), LoadingScreen::RunState::Stopped);
        QTRY_VERIFY(loading->connectionFailed());
        QCOMPARE(app.navigator()->depth(), 1);

        reachable = true;
        loading->retry();
        QTRY_COMPARE(app.navigator()->routeNames(), QStringList({"loading", "loading-screen"}));
        // One request from the stopped run and one from the restarted run; a third would mean that
        // the run had been started twice.
        QCOMPARE(courseAnswers, 2);
    }

    // The service is reachable ("/test" answers 200) but one of the loading run's requests
    // fails: the run stops there, and the student must see the failure view with its retry
    // instead of a spinner that never ends. Once the service has recovered, the retry finishes
    // the run.
    void stoppedRunShowsTheFailureViewAndRetryFinishesIt_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeResponse>("answer");
        // This answer never completes, so the request ends only through the transfer timeout,
        // which the test shortens to 300 ms.
        FakeResponse stalled = FakeResponse::json(QJsonObject{});
        stalled.stall = true;
        const FakeResponse proxyPage =
            FakeResponse::raw("<html><body>502 Bad Gateway</body></html>", "text/html", 502);
        QTest::newRow("courses: connection dropped") << "/all-courses" << FakeResponse::dropped();
        QTest::newRow("courses: not JSON") << "/all-courses" << FakeResponse::raw("<html>", "text/html");
        // The body is valid JSON here, yet null is no course list and stops the run like an
        // unreadable answer.
        QTest::newRow("courses: JSON null")
            << "/all-courses" << FakeResponse::raw("null", "application/json");
        QTest::newRow("class bar: 500") << "/course/filter/studyclass" << FakeResponse::withStatus(500);
        QTest::newRow("class bar: 401") << "/course/filter/studyclass" << FakeResponse::withStatus(401);
        QTest::newRow("class bar: timed out") << "/course/filter/studyclass" << stalled;
        QTest::newRow("ads: 500") << "/ads" << FakeResponse::withStatus(500);
        QTest::newRow("ads: 401") << "/ads" << FakeResponse::withStatus(401);
        QTest::newRow("ads: connection dropped") << "/ads" << FakeResponse::dropped();
        QTest::newRow("user: proxy's 502 page") << "/auth/user" << proxyPage;
        QTest::newRow("user: timed out") << "/auth/user" << stalled;
        QTest::newRow("user: connection dropped") << "/auth/user" << FakeResponse::dropped();
    }
    void stoppedRunShowsTheFailureViewAndRetryFinishesIt()
    {
        QFETCH(QString, path);
        QFETCH(FakeResponse, answer);
        const int timeoutBefore = MyHttpOverrides::transferTimeout();
        MyHttpOverrides::setTransferTimeout(300);
        // The timeout is a static setting shared by all tests. The guard puts it back even when a
        // failing check returns early from the slot.
        const auto restoreTimeout =
            qScopeGuard([timeoutBefore] { MyHttpOverrides::setTransferTimeout(timeoutBefore); });
        m_service->on("GET", path, answer);
        MyApp app;
        auto *loading = new LoadingScreen(app);
        loading->setRetryHoldMs(60'000);
        QSignalSpy tested(loading, &LoadingScreen::connectivityTested);
        app.navigator()->push(loading, QStringLiteral("loading"));

        QVERIFY(tested.wait());
        // The test passed, so the failure view below can come only from the stopped run. That is
        // why failureShown() is true while connectionFailed() stays false.
        QCOMPARE(tested.first().first().toBool(), true);
        QTRY_VERIFY(loading->failureShown());
        QCOMPARE(loading->runState(), LoadingScreen::RunState::Stopped);
        QVERIFY(!loading->connectionFailed());
        QCOMPARE(loading->retryState(), RetryState::Idle);
        QCOMPARE(app.navigator()->routeNames(), QStringList({"loading"}));
        // It stays: nothing else comes to take it away.
        QTest::qWait(100);
        QVERIFY(loading->failureShown());
        QCOMPARE(app.navigator()->routeNames(), QStringList({"loading"}));

        // Scripting the healthy answers again replaces the failing one for this row's path. It has
        // to happen before retry(), which sends its requests right away.
        scriptHealthyService(*m_service, kAppVersion);
        loading->retry();
        QCOMPARE(loading->retryState(), RetryState::Busy);
        QTRY_COMPARE(app.navigator()->routeNames(), QStringList({"loading", "loading-screen"}));
        QVERIFY(!loading->failureShown());
        QCOMPARE(loading->runState(), LoadingScreen::RunState::Finished);
        auto *home = qobject_cast<NavigationHomeScreen *>(app.navigator()->top());
        QVERIFY(home);
        QVERIFY(home->courseResponse().isJson());
        // In the rows where the user request failed, the ads had already been answered once. A
        // count of 1 after the retry shows that they are not kept twice.
        QCOMPARE(app.records().adsList.size(), 1);
    }

    // A failed test while the run is stopped keeps the failure view; only a test that passes
    // starts the run again.
    void retryWhileStillUnreachableKeepsTheFailureView()
    {
        m_service->on("GET", QStringLiteral("/ads"), FakeResponse::withStatus(500));
        MyApp app;
        auto *loading = new LoadingScreen(app);
        loading->setRetryHoldMs(60'000);
        QSignalSpy tested(loading, &LoadingScreen::connectivityTested);
        app.navigator()->push(loading, QStringLiteral("loading"));
        QVERIFY(tested.wait());
        QTRY_VERIFY(loading->failureShown());
        // Despite its name this is the total of all requests so far, the reachability test
        // included. It is taken only after the test has answered and the run has stopped, so
        // nothing is still under way that could raise it later.
        const qsizetype adsAsked = m_service->requests().size();

        m_service->on("GET", QStringLiteral("/test"), FakeResponse::withStatus(503));
        loading->retry();
        QVERIFY(tested.wait());
        QCOMPARE(tested.last().first().toBool(), false);
        QVERIFY(loading->failureShown());
        QVERIFY(loading->connectionFailed());
        QTest::qWait(100);
        // Only the test was sent: the run waits for a test that passes.
        QCOMPARE(m_service->requests().size(), adsAsked + 1);
        QCOMPARE(app.navigator()->routeNames(), QStringList({"loading"}));
    }

    // Popping the main screen uncovers the loading screen, which starts a whole new run and opens
    // another main screen. The first five requests are awaited before the pop so that a late one
    // cannot blur the count: 5 + 5 = 10.
    void closingTheMainScreenLoadsAgain()
    {
        MyApp app;
        app.navigator()->push(new LoadingScreen(app), QStringLiteral("loading"));
        QTRY_COMPARE(app.navigator()->depth(), 2);
        QTRY_COMPARE(loadingRunTargets(*m_service).size(), 5);
        app.navigator()->pop();
        QTRY_COMPARE(app.navigator()->depth(), 2);
        QTRY_COMPARE(loadingRunTargets(*m_service).size(), 10);
    }

    // Only a strictly greater version brings up the popup; an equal or older one is passed over
    // silently.
    void updatePopup_data()
    {
        QTest::addColumn<int>("offered");
        QTest::addColumn<bool>("shown");
        QTest::newRow("newer") << kAppVersion + 1 << true;
        QTest::newRow("same") << kAppVersion << false;
        QTest::newRow("older") << kAppVersion - 1 << false;
    }
    void updatePopup()
    {
        QFETCH(int, offered);
        QFETCH(bool, shown);
        scriptHealthyService(*m_service, offered);
        MyApp app;
        app.navigator()->push(new LoadingScreen(app), QStringLiteral("loading"));
        QTRY_COMPARE(loadingRunTargets(*m_service).size(), 5);
        // Leaves time for a popup to appear. Without it the rows that expect none would pass at
        // once, before a wrong popup could open.
        QTest::qWait(50);
        const QStringList expected = shown ? QStringList({"loading", "loading-screen", "update-popup"})
                                           : QStringList({"loading", "loading-screen"});
        QTRY_COMPARE(app.navigator()->routeNames(), expected);
        if (shown) {
            auto *popup = qobject_cast<PopupUpdateAppWidget *>(app.navigator()->top());
            QCOMPARE(popup->versionDescription(), QStringLiteral("تحسينات في الأداء"));
            QCOMPARE(popup->appSize(), 1000);
            app.navigator()->back(); // the back action does not close it
            QCOMPARE(app.navigator()->depth(), 3);
            app.navigator()->scrimClicked(popup); // a click outside does
            QCOMPARE(app.navigator()->depth(), 2);
        }
    }

    // The update check is not needed to finish the run: its failure opens no popup and leaves the
    // main screen in place, unlike a failure of the requests before it.
    void updateFailureLeavesTheMainScreen()
    {
        m_service->on("GET", QStringLiteral("/updater/check-updates"), FakeResponse::withStatus(500));
        MyApp app;
        app.navigator()->push(new LoadingScreen(app), QStringLiteral("loading"));
        QTRY_COMPARE(loadingRunTargets(*m_service).size(), 5);
        QTest::qWait(50);
        QCOMPARE(app.navigator()->routeNames(), QStringList({"loading", "loading-screen"}));
    }

    void closingTheLoadingScreenMidRequest()
    {
        FakeResponse held = FakeResponse::json(courseListAnswer(1));
        held.hold = true;
        m_service->on("GET", QStringLiteral("/all-courses"), held);
        MyApp app;
        app.navigator()->push(new LoadingScreen(app), QStringLiteral("loading"));
        // The request has to be in flight before the screen is removed; otherwise there would be
        // no pending answer to arrive too late.
        QTRY_COMPARE(m_service->heldCount(), 1);
        app.navigator()->pushAndRemoveAll(new IntroductionPage(app), QStringLiteral("elsewhere"));
        // Gives the event loop a turn between removing the screen and releasing the answer. The
        // longer wait after the release is the time in which a run that wrongly went on would open
        // the main screen.
        QTest::qWait(10);
        m_service->releaseHeld();
        QTest::qWait(200);
        QCOMPARE(app.navigator()->routeNames(), QStringList({"elsewhere"}));
    }

    // Two back actions at most 2000 ms apart leave the program, the limit itself included. With
    // the first at 5000, a second at 7000 exits, while one at 7500 counts as a new first one and
    // shows the message again.
    void exitRule_data()
    {
        QTest::addColumn<qint64>("secondAfterMs");
        QTest::addColumn<bool>("exits");
        QTest::newRow("1 s") << qint64(1000) << true;
        QTest::newRow("2 s, the limit") << qint64(2000) << true;
        QTest::newRow("2.5 s") << qint64(2500) << false;
    }
    void exitRule()
    {
        QFETCH(qint64, secondAfterMs);
        QFETCH(bool, exits);
        MyApp app;
        auto *home =
            new NavigationHomeScreen(app, RequestResult::fromJson(courseListAnswer(1)), signedOutUser(), 2);
        qint64 now = 5000;
        // The screen reads its time from this variable, so the gap between the two back actions is
        // exact and needs no real waiting.
        home->setClock([&] { return now; });
        app.navigator()->push(home, QStringLiteral("home"));
        QCOMPARE(home->currentTab(), 2);
        QSignalSpy messages(app.navigator(), &Navigator::messageRequested);
        QSignalSpy exit(app.navigator(), &Navigator::exitRequested);

        app.navigator()->back();
        QCOMPARE(messages.count(), 1);
        QVERIFY(!messages.first().first().toString().isEmpty());
        now += secondAfterMs;
        app.navigator()->back();
        QCOMPARE(exit.count(), exits ? 1 : 0);
        // The back action that exits shows no message of its own, so the count stays at 1 in that
        // case.
        QCOMPARE(messages.count(), exits ? 1 : 2);
        QCOMPARE(app.navigator()->depth(), 1); // never closed by back
    }

    void logoKeepsTheTab()
    {
        MyApp app;
        // The main screen also accepts a bare status code in place of the course list, so it can
        // be built without any JSON.
        auto *home = new NavigationHomeScreen(app, RequestResult::fromStatus(500), signedOutUser(), 1);
        app.navigator()->push(home, QStringLiteral("home"));
        home->logoTapped();
        QCOMPARE(home->currentTab(), 1);
        // Tapping the logo redraws the screen exactly once and leaves the chosen tab as it was.
        QCOMPARE(home->redrawCount(), 1);
    }
};

// Gate and TestStartScreens are declared with Q_OBJECT in this source file, so the generated moc
// code has to be included after both of them; without it their signals and slots would not link.
QIRO_GUI_TEST_MAIN(TestStartScreens)
#include "tst_startscreens.moc"
