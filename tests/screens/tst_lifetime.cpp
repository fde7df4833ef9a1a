#include "app/my_app.h"
#include "app/screen.h"
#include "model/ads_list_data.h"
#include "platform/desktop_services.h"
#include "screens/all_courses_screen.h"
#include "screens/auth_screens/change_password_screen.h"
#include "screens/auth_screens/email_login_page.h"
#include "screens/auth_screens/email_signup_page.h"
#include "screens/auth_screens/phone_login_page.h"
#include "screens/bottom_nav_screens/wallet_page.h"
#include "screens/course_section_content_screen.h"
#include "screens/drawer_screens/profile_screen.h"
#include "screens/filters_screen.h"
#include "screens/loading_screen.h"
#include "screens/navigation_home_screen.h"
#include "screens/worksheet_content_screen.h"
#include "screens/worksheet_pdf_view_screen.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/installer_updates.h"
#include "support/models.h"
#include "support/screen_fixture.h"
#include "utilities/constant.h"
#include "widgets/popup_update_app.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <qcoro/qcorotask.h>

using namespace qiro;
using namespace qiro::test;

namespace {

QJsonObject listAnswer(const QString &nameKey, int count)
{
    QJsonArray data;
    for (int i = 0; i < count; ++i)
        data.append(
            QJsonObject{{"courseId", 5}, {nameKey, QStringLiteral("late %1").arg(i)}, {"details", ""}});
    return {{"data", data},
            {"meta", QJsonObject{{"pagination", QJsonObject{{"current_page", 1}, {"total_pages", 1}}}}}};
}

QJsonValue filterPaths()
{
    return jsonFixture(QStringLiteral("catalogue/filter_paths.json"));
}

// The sign-in pages, as the wallet tab of a signed-out student opens them.
Screen *signInPage(MyApp &app, Screen &tabHost, bool byPhone)
{
    auto *wallet = new WalletPage(app, signedOutUser(), tabHost);
    if (byPhone)
        wallet->openPhoneLogin();
    else
        wallet->openEmailLogin();
    return app.navigator()->top();
}

Screen *submittedEmailLogin(MyApp &app, Screen &below)
{
    auto *page = qobject_cast<EmailLoginPage *>(signInPage(app, below, false));
    page->setEmailInput(QStringLiteral("amna@qiro.test"));
    page->setPasswordInput(QStringLiteral("amna12345"));
    page->submit();
    return page;
}

// A sign-up form filled in as the service accepts it, then sent.
void submitSignUp(EmailSignUpPage &page, const QString &email)
{
    page.setFullNameInput(QStringLiteral("Amna Osman"));
    page.setPhoneInput(QStringLiteral("0912345678"));
    page.setEmailInput(email);
    page.setPasswordInput(QStringLiteral("amna12345"));
    page.setConfirmationInput(QStringLiteral("amna12345"));
    page.submit();
}

// The main screen as a loading run opens it, with two courses in the catalogue.
NavigationHomeScreen *openHome(MyApp &app, int tab, const QJsonObject &user)
{
    auto *home = new NavigationHomeScreen(app, RequestResult::fromJson(courseListAnswer(2)), user, tab);
    app.navigator()->push(home, QStringLiteral("loading-screen"));
    return home;
}

AllCoursePage *catalogueOf(NavigationHomeScreen *home)
{
    return qobject_cast<AllCoursePage *>(home->catalogueTab());
}

bool catalogueUnchanged(MyApp &app)
{
    return app.records().courseList.size() == 2;
}

// One screen that sends a request: how to open it (over the screen "below") and drive it until
// it sends the request that is held, and whether anything of that request's answer reached the
// program. `open` yields the screen the student then closes, with whatever it opened above it.
struct HeldScreen
{
    const char *name;
    QByteArray method;
    QString path;
    FakeResponse answer;
    // Answers given at once, for the requests before the held one.
    std::function<void(FakeService &)> script;
    std::function<Screen *(MyApp &, Screen &below)> open;
    // Empty when nothing but the stack could show it (checked for every screen).
    std::function<bool(MyApp &)> untouched;
};

struct Answer
{
    const char *method;
    const char *path;
    QJsonValue body;
};

// Answers given at once, each closing its connection afterwards: the only connections left open
// are those of held answers.
std::function<void(FakeService &)> answering(const QList<Answer> &answers)
{
    return [answers](FakeService &service) {
        for (const Answer &answer : answers) {
            FakeResponse response = FakeResponse::json(answer.body);
            response.headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
            service.on(answer.method, QString::fromLatin1(answer.path), response);
        }
    };
}

QList<HeldScreen> heldScreens()
{
    const QByteArray installer(3000, 'x');
    return {
        {"worksheets",
         "GET",
         QStringLiteral("/course/5/section/9/worksheeet-contents"),
         FakeResponse::json(listAnswer(QStringLiteral("sectionName"), 3)),
         {},
         [](MyApp &app, Screen &) -> Screen * {
             auto *screen =
                 new WorksheetContentPage(app, 5, 9, QStringLiteral("Physics"), QStringLiteral("Unit 1"));
             app.navigator()->push(screen, QStringLiteral("held"));
             return screen;
         },
         [](MyApp &app) { return app.records().contentList.isEmpty(); }},
        {"lessons",
         "GET",
         QStringLiteral("/course/5/section/9/contents"),
         FakeResponse::json(listAnswer(QStringLiteral("contentName"), 3)),
         {},
         [](MyApp &app, Screen &) -> Screen * {
             auto *screen = new CourseSectionContentPage(app, QJsonObject(), 5, QStringLiteral("Physics"),
                                                         true, 9, QStringLiteral("Unit 1"), std::nullopt);
             app.navigator()->push(screen, QStringLiteral("held"));
             return screen;
         },
         [](MyApp &app) { return app.records().sectionContentList.isEmpty(); }},
        {"e-mail login",
         "POST",
         QStringLiteral("/auth/email-login"),
         FakeResponse::json(tokenAnswer("late")),
         {},
         submittedEmailLogin,
         [](MyApp &) { return !checkAuthToken(); }},
        {"e-mail login, the catalogue after the token", "GET", QStringLiteral("/all-courses"),
         FakeResponse::json(courseListAnswer(3)),
         answering(
             {{"POST", "/auth/email-login", tokenAnswer("tok")}, {"GET", "/auth/user", signedInUser()}}),
         submittedEmailLogin, [](MyApp &app) { return app.records().courseList.isEmpty(); }},
        {"phone number check",
         "POST",
         QStringLiteral("/auth/is-phone-exist"),
         FakeResponse::withStatus(500),
         {},
         [](MyApp &app, Screen &below) -> Screen * {
             auto *page = qobject_cast<PhoneLoginPage *>(signInPage(app, below, true));
             page->setPhoneInput(QStringLiteral("0912345678"));
             page->submitPhone();
             return page;
         },
         {}},
        {"phone sign-in",
         "POST",
         QStringLiteral("/auth/phone-login"),
         FakeResponse::json(tokenAnswer("late")),
         {},
         [](MyApp &app, Screen &below) -> Screen * {
             savePhoneNumber(QStringLiteral("249912345678"));
             auto *page = qobject_cast<PhoneLoginPage *>(signInPage(app, below, true));
             page->setPinInput(QStringLiteral("1234"));
             page->confirm();
             return page;
         },
         [](MyApp &) { return !checkAuthToken(); }},
        {"sign-up",
         "POST",
         QStringLiteral("/auth/email-signup"),
         FakeResponse::json(tokenAnswer("late")),
         {},
         [](MyApp &app, Screen &below) -> Screen * {
             qobject_cast<EmailLoginPage *>(signInPage(app, below, false))->openSignUp();
             auto *page = qobject_cast<EmailSignUpPage *>(app.navigator()->top());
             submitSignUp(*page, QStringLiteral("amna@qiro.test"));
             return page;
         },
         [](MyApp &) { return !checkAuthToken(); }},
        {"password change",
         "POST",
         QStringLiteral("/auth/update/user/password"),
         FakeResponse::json(QJsonObject{{QStringLiteral("status"), true}}),
         answering({{"GET", "/auth/user", signedInUser()}}),
         [](MyApp &app, Screen &) -> Screen * {
             auto *profile = new ProfileScreen(app);
             app.navigator()->push(profile, QStringLiteral("profile"));
             profile->openChangePassword();
             auto *page = qobject_cast<ChangePasswordScreen *>(app.navigator()->top());
             page->setOldPasswordInput(QStringLiteral("old-pass1"));
             page->setNewPasswordInput(QStringLiteral("new-pass2"));
             page->setConfirmationInput(QStringLiteral("new-pass2"));
             page->submit();
             return page;
         },
         {}},
        {"profile",
         "GET",
         QStringLiteral("/auth/user"),
         FakeResponse::json(signedInUser()),
         {},
         [](MyApp &app, Screen &) -> Screen * {
             auto *profile = new ProfileScreen(app);
             app.navigator()->push(profile, QStringLiteral("profile"));
             return profile;
         },
         {}},
        {"profile change",
         "POST",
         QStringLiteral("/auth/update/user/info"),
         FakeResponse::json(QJsonObject{{QStringLiteral("status"), 1}}),
         answering({{"GET", "/auth/user", signedInUser()}}),
         [](MyApp &app, Screen &) -> Screen * {
             auto *profile = new ProfileScreen(app);
             app.navigator()->push(profile, QStringLiteral("profile"));
             if (!QTest::qWaitFor([&] { return profile->loadState() == LoadStatus::Loaded; }))
                 return nullptr;
             profile->setFullNameInput(QStringLiteral("Amna Osman"));
             profile->setEmailInput(QStringLiteral("amna@qiro.test"));
             profile->confirm();
             return profile;
         },
         {}},
        {"wallet", "GET", QStringLiteral("/mbok/user/transactions"),
         FakeResponse::json(
             QJsonObject{{"data", QJsonArray{QJsonObject{{"Amount", "500"}, {"creationDate", "today"}}}}}),
         answering({{"GET", "/auth/user", signedInUser()}}),
         [](MyApp &app, Screen &) -> Screen * {
             NavigationHomeScreen *home = openHome(app, WalletPage::kTabIndex, signedInUser());
             qobject_cast<WalletPage *>(home->walletTab())->draw();
             return home;
         },
         [](MyApp &app) { return app.records().transactionList.isEmpty(); }},
        // Its reachability test (answered by the fallback) is held beside the run.
        {"loading", "GET", QStringLiteral("/course/filter/studyclass"), FakeResponse::json(classBarAnswer()),
         answering({{"GET", "/all-courses", courseListAnswer(3)}}),
         [](MyApp &app, Screen &) -> Screen * {
             savePopupAds(false);
             auto *loading = new LoadingScreen(app);
             app.navigator()->push(loading, QStringLiteral("loading"));
             return loading;
         },
         [](MyApp &app) {
             return app.records().studyClassBarList.isEmpty() && getPopupAds() == std::optional<bool>(false);
         }},
        {"update check",
         "GET",
         QStringLiteral("/updater/check-updates"),
         FakeResponse::json(updateAnswer(kAppVersion + 1)),
         answering({{"GET", "/test", QJsonObject{{"ok", true}}},
                    {"GET", "/all-courses", courseListAnswer(3)},
                    {"GET", "/course/filter/studyclass", classBarAnswer()},
                    {"GET", "/ads", adsAnswer()},
                    {"GET", "/auth/user", signedOutUser()}}),
         [](MyApp &app, Screen &) -> Screen * {
             auto *loading = new LoadingScreen(app);
             app.navigator()->push(loading, QStringLiteral("loading"));
             return loading;
         },
         {}},
        {"filters",
         "GET",
         QStringLiteral("/course/filter/studypath"),
         FakeResponse::json(filterPaths()),
         {},
         [](MyApp &app, Screen &) -> Screen * {
             catalogueOf(openHome(app, 0, signedOutUser()))->openFilters();
             return app.navigator()->top();
         },
         [](MyApp &app) { return app.records().studyPathList.isEmpty(); }},
        {"filters applied", "GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(5)),
         answering({{"GET", "/course/filter/studypath", filterPaths()}}),
         [](MyApp &app, Screen &) -> Screen * {
             catalogueOf(openHome(app, 0, signedOutUser()))->openFilters();
             auto *filters = qobject_cast<FiltersScreen *>(app.navigator()->top());
             if (!QTest::qWaitFor([&] { return filters->loadState() == LoadStatus::Loaded; }))
                 return nullptr;
             filters->apply();
             return filters;
         },
         catalogueUnchanged},
        {"catalogue search",
         "GET",
         QStringLiteral("/all-courses"),
         FakeResponse::json(courseListAnswer(4)),
         {},
         [](MyApp &app, Screen &) -> Screen * {
             NavigationHomeScreen *home = openHome(app, 0, signedOutUser());
             catalogueOf(home)->setSearchText(QStringLiteral("math"));
             catalogueOf(home)->search();
             return home;
         },
         catalogueUnchanged},
        {"catalogue refresh",
         "GET",
         QStringLiteral("/all-courses"),
         FakeResponse::json(courseListAnswer(4)),
         {},
         [](MyApp &app, Screen &) -> Screen * {
             NavigationHomeScreen *home = openHome(app, 0, signedOutUser());
             catalogueOf(home)->refresh();
             return home;
         },
         catalogueUnchanged},
        {"worksheet document",
         "GET",
         QStringLiteral("/files/1.pdf"),
         FakeResponse::raw("%PDF-1.4\n%%EOF\n", "application/pdf"),
         {},
         [](MyApp &app, Screen &) -> Screen * {
             auto *page = new WorksheetPdfViewPage(QStringLiteral("Physics"), QStringLiteral("Sheet 1"),
                                                   ApiModel::url(QStringLiteral("/files/1.pdf")));
             app.navigator()->push(page, QStringLiteral("worksheet-pdf"));
             return page;
         },
         {}},
        {"update download",
         "GET",
         QStringLiteral("/files/QiroSetup.exe"),
         FakeResponse::raw(installer, "application/octet-stream"),
         {},
         [size = installer.size()](MyApp &app, Screen &) -> Screen * {
             const QJsonObject update{
                 {QStringLiteral("data"),
                  QJsonObject{
                      {QStringLiteral("App_Version"), kAppVersion + 1},
                      {QStringLiteral("App_Path"), ApiModel::url(QStringLiteral("/files/QiroSetup.exe"))},
                      {QStringLiteral("App_Size"), size},
                      {QStringLiteral("Version_Description"), QStringLiteral("new")}}}};
             auto *popup = new PopupUpdateAppWidget(app, update);
             app.navigator()->push(popup, QStringLiteral("update-popup"));
             popup->updateNow();
             return popup;
         },
         [](MyApp &) {
             const auto &desktop = static_cast<const RecordingDesktop &>(DesktopServices::instance());
             return desktop.opened.isEmpty() &&
                    QDir(desktop.documentsFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty();
         }},
    };
}

bool received(const FakeService &service, const QString &apiPath)
{
    const QList<RecordedRequest> requests = service.requests();
    return std::any_of(requests.cbegin(), requests.cend(), [&](const RecordedRequest &request) {
        return request.path == QStringLiteral("/api") + apiPath;
    });
}

// Closes `screen` and every route above it, as the student leaving it would; yields what is left.
QStringList closeWithAllAbove(Navigator &nav, Screen *screen)
{
    int index = 0;
    while (index < nav.depth() && nav.at(index) != screen)
        ++index;
    nav.popCount(nav.depth() - index);
    return nav.routeNames();
}

} // namespace

// The one lifetime rule of screens: what a flow awaits yields nothing once its screen is closed
// or the flow is superseded, and closing a screen aborts its requests.
class TestLifetime : public QObject
{
    Q_OBJECT

    // The update's download runs as it does on Windows (this system's build downloads none).
    test::InstallerUpdates m_installerUpdates;

    ScreenFixture m_fixture;
    FakeService *m_service = nullptr;
    MyApp *m_app = nullptr;

private Q_SLOTS:
    void init() { QVERIFY(m_fixture.start(m_service, m_app)); }

    void cleanup() { m_fixture.reset(); }

    void aNewRunSupersedesOnlyItsOwnFlow()
    {
        Navigator &nav = *m_app->navigator();
        auto *screen = new PlainScreen;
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
        nav.push(new PlainScreen);
        auto *screen = new PlainScreen;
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
        nav.push(new PlainScreen);
        auto *screen = new PlainScreen;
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
        auto *screen = new PlainScreen;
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
        if (held.script)
            held.script(*m_service);
        FakeResponse answer = held.answer;
        answer.hold = true;
        m_service->on(held.method, held.path, answer);
        m_service->setFallback([](const RecordedRequest &) {
            FakeResponse later = FakeResponse::withStatus(500);
            later.hold = true;
            return later;
        });
        Navigator &nav = *m_app->navigator();
        auto *below = new PlainScreen;
        nav.push(below, QStringLiteral("below"));
        Screen *screen = held.open(*m_app, *below);
        QVERIFY(screen);
        QTRY_VERIFY(received(*m_service, held.path) && m_service->heldCount() >= 1);
        QVERIFY(m_service->openConnectionCount() >= 1);

        const QStringList left = closeWithAllAbove(nav, screen);
        QCOMPARE(left.first(), QStringLiteral("below"));
        // The request goes with the screen: its connection is closed, not left to finish.
        QTRY_COMPARE(m_service->heldCount(), 0);
        // Connections of answers given at once may stay open for later requests; with none, not
        // one connection is left.
        if (!held.script)
            QTRY_COMPARE(m_service->openConnectionCount(), 0);
        m_service->releaseHeld();
        QTest::qWait(100);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (held.untouched)
            QVERIFY(held.untouched(*m_app));
        // No dialog, no screen opened or closed by what came too late.
        QCOMPARE(nav.routeNames(), left);
    }

    // Flows that outlive a step of their own screen or run beside its other flows: these go on.

    void anAdvertisementDueAfterItsMainScreenClosedStaysAway()
    {
        AdsListData ad;
        ad.type = QStringLiteral("1");
        ad.visible = true;
        ad.text1 = QStringLiteral("Offer");
        ad.text2 = QStringLiteral("Call now");
        ad.adsImage = QStringLiteral("https://127.0.0.1/none/offer.png");
        m_app->records().adsList = {ad};
        savePopupAds(true);
        Navigator &nav = *m_app->navigator();
        nav.push(new PlainScreen, QStringLiteral("below"));
        QPointer<NavigationHomeScreen> home = openHome(*m_app, 0, signedOutUser());
        // The catalogue is drawn as the main screen opens, and the student leaves it at once.
        catalogueOf(home)->viewShown();
        nav.pop();
        QTRY_VERIFY(home.isNull());
        QCOMPARE(nav.routeNames(), QStringList({"below"}));
        // Nothing was decided: the next main screen may still show it.
        QCOMPARE(getPopupAds(), std::optional<bool>(true));
    }

    void theLoadingRunGoesOnBesideANewReachabilityTest()
    {
        scriptHealthyService(*m_service, kAppVersion);
        FakeResponse courses = FakeResponse::json(courseListAnswer(3));
        courses.hold = true;
        m_service->on("GET", QStringLiteral("/all-courses"), courses);
        Navigator &nav = *m_app->navigator();
        auto *loading = new LoadingScreen(*m_app);
        loading->setRetryHoldMs(60'000);
        QSignalSpy tested(loading, &LoadingScreen::connectivityTested);
        nav.push(loading, QStringLiteral("loading"));
        QTRY_COMPARE(m_service->heldCount(), 1);
        QTRY_COMPARE(tested.size(), 1);

        // The student presses "retry" while the run still waits for the catalogue.
        loading->retry();
        QTRY_COMPARE(tested.size(), 2);
        QCOMPARE(loading->runState(), LoadingScreen::RunState::Running);
        m_service->releaseHeld();
        QTRY_COMPARE(nav.routeNames(), QStringList({"loading", "loading-screen"}));
        QCOMPARE(loading->runState(), LoadingScreen::RunState::Finished);
    }

    void aSignInBesideANumberCheckReplacesEveryScreen()
    {
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(2)));
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
        m_service->on("POST", QStringLiteral("/auth/is-phone-exist"),
                      FakeResponse::json(QJsonObject{{QStringLiteral("status"), true}}));
        FakeResponse token = FakeResponse::json(tokenAnswer(QStringLiteral("phone-tok")));
        token.hold = true;
        m_service->on("POST", QStringLiteral("/auth/phone-login"), token);
        savePhoneNumber(QStringLiteral("249912345678"));
        Navigator &nav = *m_app->navigator();
        nav.push(new PlainScreen, QStringLiteral("below"));
        NavigationHomeScreen *signedOut = openHome(*m_app, WalletPage::kTabIndex, signedOutUser());
        qobject_cast<WalletPage *>(signedOut->walletTab())->openPhoneLogin();
        auto *page = qobject_cast<PhoneLoginPage *>(nav.top());
        page->setPinInput(QStringLiteral("1234"));
        page->confirm();
        QTRY_COMPARE(m_service->heldCount(), 1);

        // While the PIN is checked, the student edits the number and sends it again.
        page->editPhone();
        page->setPhoneInput(QStringLiteral("0912345678"));
        page->submitPhone();
        QTRY_VERIFY(!page->checking() && page->pinStepShown());
        m_service->releaseHeld();
        QTRY_COMPARE(nav.routeNames(), QStringList({"loading-screen"}));
        auto *home = qobject_cast<NavigationHomeScreen *>(nav.top());
        QCOMPARE(home->currentTab(), int(WalletPage::kTabIndex));
        QCOMPARE(home->userRecord().toObject().value(QStringLiteral("code")).toInt(), 200);
        QVERIFY(getAuthToken() == std::optional<QString>(QStringLiteral("phone-tok")));
    }

    void aSignUpGoesOnAfterClosingItsOwnScreen()
    {
        scriptHealthyService(*m_service, kAppVersion);
        m_service->on("POST", QStringLiteral("/auth/email-signup"),
                      FakeResponse::json(tokenAnswer(QStringLiteral("new-tok"))));
        Navigator &nav = *m_app->navigator();
        // The first screen is a main screen an earlier sign-in opened, not a loading screen.
        QPointer<NavigationHomeScreen> earlier = openHome(*m_app, WalletPage::kTabIndex, signedOutUser());
        qobject_cast<WalletPage *>(earlier->walletTab())->openEmailLogin();
        qobject_cast<EmailLoginPage *>(nav.top())->openSignUp();
        submitSignUp(*qobject_cast<EmailSignUpPage *>(nav.top()), QStringLiteral("new@qiro.test"));
        // Going back to the first screen closes the sign-up; a fresh loading screen then takes the
        // place of that main screen and opens a new one.
        QTRY_COMPARE(nav.routeNames(), QStringList({"loading", "loading-screen"}));
        QVERIFY(earlier.isNull() || earlier->isClosed());
        QVERIFY(getAuthToken() == std::optional<QString>(QStringLiteral("new-tok")));
    }
};

QIRO_GUI_TEST_MAIN(TestLifetime)
#include "tst_lifetime.moc"
