/*
 * Drives the account tab, its dialogs, the profile screen and the information pages through their
 * own methods, then checks the navigator's routes, the requests a fake service recorded and the
 * saved settings. Before each test, and each row of a data table, init() starts the fixture, which
 * supplies the service and the application the tests share; cleanup() resets it afterwards. A test
 * scripts the service's answers and saves its settings first, then creates the screen, because
 * loading and start-up read them. Loads and updates finish asynchronously, so the tests wait for a
 * signal or retry a comparison before reading results.
 */
#include "app/my_app.h"
#include "app/navigator.h"
#include "language/translations.h"
#include "platform/desktop_services.h"
#include "screens/auth_screens/change_password_screen.h"
#include "screens/auth_screens/email_login_page.h"
#include "screens/auth_screens/phone_login_page.h"
#include "screens/bottom_nav_screens/my_account_page.h"
#include "screens/bottom_nav_screens/sign_in_choice_dialog.h"
#include "screens/drawer_screens/about_us_page.h"
#include "screens/drawer_screens/help_page.h"
#include "screens/drawer_screens/how_to_subscribe_page.h"
#include "screens/drawer_screens/profile_screen.h"
#include "screens/loading_screen.h"
#include "services/settings_store.h"
#include "subscription_guide_screens/mbok_subscription_guide_page.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/screen_fixture.h"
#include "utilities/constant.h"
#include "widgets/dialog_message.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace qiro;
using namespace qiro::test;

namespace {

using Host = PlainScreen;

// Builds a signed-in answer in the nested shape the screens read: code 200 at the top, the three
// fields under userInfo, then data. An empty string stands for a field the account does not hold,
// as in the row without an e-mail.
QJsonObject userWith(const QString &name, const QString &phone, const QString &email)
{
    return {{QStringLiteral("code"), 200},
            {QStringLiteral("userInfo"),
             QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("userFullName"), name},
                                                              {QStringLiteral("userPhoneNumber"), phone},
                                                              {QStringLiteral("userEmail"), email}}}}}};
}

} // namespace

class TestAccount : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    // Both pointers are set by m_fixture.start() in init() and belong to the running test; neither
    // may be used before init() or after cleanup() has reset the fixture.
    FakeService *m_service = nullptr;
    MyApp *m_app = nullptr;

    Navigator &nav() { return *m_app->navigator(); }

    // Makes the tab without pushing it: the plain host pushed first plays the main screen, and is
    // handed to the tab as its last argument. Each call adds one more "loading-screen" route, so a
    // test that calls this twice starts from depth 2, not 1. The course list given to the tab
    // holds one course.
    MyAccountPage *accountTab(const QJsonValue &user)
    {
        nav().push(new Host, QStringLiteral("loading-screen"));
        return new MyAccountPage(*m_app, user, RequestResult::fromJson(courseListAnswer(1)), nav().top());
    }

private Q_SLOTS:
    // A failed start fails the test here, and Qt Test then skips the test body, so no test runs
    // with null pointers.
    void init() { QVERIFY(m_fixture.start(m_service, m_app)); }

    // Qt Test calls this after a failed test too, so one failure leaves no screens or scripted
    // answers to the next.
    void cleanup() { m_fixture.reset(); }

    // ---- the account tab ----

    void accountTabByCode_data()
    {
        QTest::addColumn<QJsonValue>("user");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("shown"); // name, phone, e-mail
        const QStringList info{"how-to-subscribe", "about-us", "help"};
        QTest::newRow("signed in, no e-mail") << QJsonValue(userWith("Amna Osman", "249912345678", ""))
                                              << (QStringList{"profile"} + info + QStringList{"sign-out"})
                                              << QStringList{"Amna Osman", "249912345678", ""};
        QTest::newRow("signed out") << QJsonValue(signedOutUser()) << info << QStringList{"", "", ""};
        // The answer carries a full name, phone and e-mail, yet nothing of it may be shown: the
        // code decides, not the presence of user data. The information entries stay, and neither
        // profile nor sign-out appears.
        QTest::newRow("other code")
            << QJsonValue(QJsonObject{{"code", 500}, {"userInfo", userWith("x", "y", "z").value("userInfo")}})
            << info << QStringList{"", "", ""};
        // A bare string has no code at all; the tab must treat it like any other unusable answer
        // rather than as signed out.
        QTest::newRow("not an object")
            << QJsonValue(QStringLiteral("oops")) << info << QStringList{"", "", ""};
    }

    // Takes each kind of user answer through the menu, the displayed details and the login button,
    // so that the three cannot disagree about who is signed in.
    void accountTabByCode()
    {
        QFETCH(QJsonValue, user);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, shown);
        auto *tab = accountTab(user);
        QCOMPARE(tab->menuEntryIds(), entries);
        QCOMPARE(QStringList({tab->fullName(), tab->phoneNumber(), tab->email()}), shown);
        // The login button exists only for a signed-out student.
        tab->openSignInChoice();
        // With code 401 the dialog joins the host, giving depth 2. For 200, 500 or no code
        // openSignInChoice() must do nothing and the depth stays 1.
        const bool signedOut = tab->code() == 401;
        QCOMPARE(nav().depth(), signedOut ? 2 : 1);
        if (signedOut)
            QCOMPARE(qobject_cast<SignInChoiceDialog *>(nav().top())->keyPrefix(),
                     QStringLiteral("my_account"));
    }

    // The subscriptions screen plugs in from elsewhere: until it is registered the entry would
    // lead nowhere and is not shown; once registered it shows for a signed-in student only and
    // receives the answers and the language code.
    void subscriptionsEntryFollowsItsScreen()
    {
        auto *before = accountTab(userWith("Amna Osman", "249912345678", ""));
        QVERIFY(!before->menuEntryIds().contains(QStringLiteral("subscriptions")));

        QJsonValue givenUser;
        QString givenLanguage;
        // Starts at -1 so that a route that was never called cannot be mistaken for one that
        // received an empty list, which would give 0.
        int givenCourses = -1;
        // The callback writes to this function's locals by reference, so the route may be opened
        // only while this test is still running.
        m_app->routes().set<SubscriptionsRoute>([&](MyApp &, const SubscriptionsRoute &route) -> Screen * {
            givenCourses = route.courses.json().toObject().value(QStringLiteral("data")).toArray().size();
            givenUser = route.user;
            givenLanguage = route.languageCode;
            return new Host;
        });
        // Saved before the tab opens the entry, since the language code the route receives is
        // compared with this value.
        saveLang(QStringLiteral("ar"));
        const QJsonObject amna = userWith("Amna Osman", "249912345678", "");
        // A second tab, made after the registration; the entry takes its place directly after the
        // profile, and the exact order of the menu is part of the check.
        auto *tab = accountTab(amna);
        QCOMPARE(tab->menuEntryIds(), QStringList({"profile", "subscriptions", "how-to-subscribe", "about-us",
                                                   "help", "sign-out"}));
        tab->openEntry(QStringLiteral("subscriptions"));
        // Only the last name is compared because two hosts already lie below: the full stack is
        // "loading-screen", "loading-screen", "my-subscription".
        QCOMPARE(nav().routeNames().last(), QStringLiteral("my-subscription"));
        QCOMPARE(givenCourses, 1);
        // The whole answer must arrive, code included, not just the user data inside it.
        QCOMPARE(givenUser, QJsonValue(amna));
        QCOMPARE(givenLanguage, QStringLiteral("ar"));

        // The route is still registered here, so what hides the entry is the signed-out answer
        // alone.
        QVERIFY(!accountTab(signedOutUser())->menuEntryIds().contains(QStringLiteral("subscriptions")));
    }

    // Checks that the choice dialog stays underneath while a login is open, so that closing the
    // login returns to it and the other login can be tried.
    void signInChoiceOpensLoginsOnTopForThisTab()
    {
        auto *tab = accountTab(signedOutUser());
        tab->openSignInChoice();
        auto *dialog = qobject_cast<SignInChoiceDialog *>(nav().top());
        dialog->openPhoneLogin();
        QCOMPARE(nav().routeNames(), QStringList({"loading-screen", "sign-in-choice", "phone-login"}));
        // Both logins are given tab index 2 when opened from here.
        QCOMPARE(qobject_cast<PhoneLoginPage *>(nav().top())->tabIndex(), 2);
        qobject_cast<PhoneLoginPage *>(nav().top())->closeScreen();
        QCOMPARE(nav().top(), dialog);
        dialog->openEmailLogin();
        QCOMPARE(qobject_cast<EmailLoginPage *>(nav().top())->tabIndex(), 2);
        // Clicking outside closes the choice.
        nav().pop();
        // The e-mail login was popped first, so the dialog is on top again when the click outside
        // it arrives.
        nav().scrimClicked(dialog);
        QCOMPARE(nav().routeNames(), QStringList({"loading-screen"}));
    }

    void menuEntriesOpenTheirPages_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("route");
        QTest::newRow("profile") << "profile"
                                 << "profile";
        QTest::newRow("how to subscribe") << "how-to-subscribe"
                                          << "how-to-subscribe";
        QTest::newRow("about") << "about-us"
                               << "about-us";
        QTest::newRow("help") << "help"
                              << "help";
        QTest::newRow("sign out") << "sign-out"
                                  << "sign-out";
    }

    void menuEntriesOpenTheirPages()
    {
        QFETCH(QString, id);
        QFETCH(QString, route);
        // The profile entry opens a screen that asks for the user at once; the other rows leave
        // this answer unused.
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
        auto *tab = accountTab(signedInUser());
        tab->openEntry(id);
        QCOMPARE(nav().routeNames(), QStringList({"loading-screen", route}));
        // Lets the event loop run with the new page open, so that work it has started, such as the
        // profile's load, goes on before cleanup() takes the fixture down.
        QTest::qWait(50);
    }

    // Asking for an entry by its id must be refused when the menu does not offer it; otherwise a
    // signed-out student could reach the profile or the sign-out dialog. The depth stays 1, the
    // host alone.
    void signedOutMenuHidesAccountEntries()
    {
        auto *tab = accountTab(signedOutUser());
        tab->openEntry(QStringLiteral("sign-out"));
        tab->openEntry(QStringLiteral("profile"));
        QCOMPARE(nav().depth(), 1);
    }

    // Covers both answers of the dialog: "no" leaves the token and the screens as they were, "yes"
    // clears the token and restarts from the loading screen but keeps the phone number.
    void signOutKeepsThePhoneNumber()
    {
        // Signing out starts a fresh loading run, which needs the service's start-up answers;
        // without them it could not reach the main screen at the end.
        scriptHealthyService(*m_service, kAppVersion);
        savePhoneNumber(QStringLiteral("249912345678"));
        saveAuthToken(QStringLiteral("tok"));
        auto *tab = accountTab(signedInUser());
        tab->openEntry(QStringLiteral("sign-out"));
        auto *dialog = qobject_cast<SignOutDialog *>(nav().top());

        dialog->no();
        QCOMPARE(nav().routeNames(), QStringList({"loading-screen"}));
        QVERIFY(checkAuthToken());

        tab->openEntry(QStringLiteral("sign-out"));
        qobject_cast<SignOutDialog *>(nav().top())->yes();
        // The first name is the bottom of the stack. It was "loading-screen", the host, and turns
        // into "loading" once every old route has been replaced, which takes some turns of the
        // event loop.
        QTRY_COMPARE(nav().routeNames().first(), QStringLiteral("loading"));
        QVERIFY(qobject_cast<LoadingScreen *>(nav().at(0)));
        QVERIFY(!checkAuthToken());
        QVERIFY(getPhoneNumber() == std::optional<QString>(QStringLiteral("249912345678")));
        // The fresh loading run opens the main screen as a signed-out student.
        QTRY_COMPARE(nav().routeNames(), QStringList({"loading", "loading-screen"}));
    }

    // A keyring that refuses to forget the sign-in: signed out all the same, and told so.
    void anUnfinishedSignOutIsReported()
    {
        scriptHealthyService(*m_service, kAppVersion);
        // The token is put straight into the secret backend and the settings store is then opened
        // again to read it, so the sign-in exists in the keyring and not merely in the running
        // program.
        MemorySecretBackend::values().insert(QStringLiteral("authToken"), QStringLiteral("tok"));
        QCoro::waitFor(SettingsStore::open());
        QVERIFY(checkAuthToken());
        // Set only after the token has been read back, so that the refusal meets the sign-out and
        // nothing before it.
        MemorySecretBackend::refuseRemovals() = true;
        // Must listen before yes() is called, or a message sent during the sign-out would be
        // missed.
        QSignalSpy messages(&nav(), &Navigator::messageRequested);
        auto *tab = accountTab(signedInUser());
        tab->openEntry(QStringLiteral("sign-out"));
        qobject_cast<SignOutDialog *>(nav().top())->yes();
        QTRY_COMPARE(nav().routeNames().first(), QStringLiteral("loading"));
        // The backend still holds the token, but the running program must no longer count as
        // signed in.
        QVERIFY(!checkAuthToken());
        // Exactly one message, so the student is not told twice while the loading screen takes
        // over.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(),
                 Translations::text(QStringLiteral("my_account_sign_out_incomplete")));
        QTRY_COMPARE(nav().routeNames(), QStringList({"loading", "loading-screen"}));
    }

    // ---- profile ----

    void profileLoadsItsUser()
    {
        m_service->on("GET", QStringLiteral("/auth/user"),
                      FakeResponse::json(userWith("A name longer than eighteen", "249912345678", "a@b.cd")));
        saveAuthToken(QStringLiteral("tok"));
        // The screen starts its load when pushed, so the answer and the token have to be in place
        // by now.
        auto *profile = new ProfileScreen(*m_app);
        nav().push(profile, QStringLiteral("profile"));
        QCOMPARE(profile->loadState(), LoadStatus::Waiting);
        // Attaching the spy after the push loses nothing: the state is still Waiting, and the
        // answer can arrive only when done.wait() runs the event loop.
        QSignalSpy done(profile, &ProfileScreen::flowFinished);
        QVERIFY(done.wait());
        QCOMPARE(profile->loadState(), LoadStatus::Loaded);
        // Whole: the limit is for typing, not for what the account already holds.
        QCOMPARE(profile->fullName(), QStringLiteral("A name longer than eighteen"));
        QCOMPARE(profile->phoneNumber(), QStringLiteral("249912345678"));
        QCOMPARE(profile->email(), QStringLiteral("a@b.cd"));
        // The saved token "tok" has to travel with the request as a bearer token.
        QVERIFY(m_service->requests().first().header("Authorization") == "Bearer tok");
        profile->openChangePassword();
        QVERIFY(qobject_cast<ChangePasswordScreen *>(nav().top()));
    }

    // The name field's limit of 18 holds for typing: an edit that makes a name longer than 18
    // grow is refused, whatever the name was; shortening is always allowed.
    void profileNameTypingLimit_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("accepted");
        // This name has 26 characters and the next one exactly 18, so the rows fall on both sides
        // of the limit. Deleting one gives 25, still over 18 but shorter than before, and is
        // accepted; adding one gives 27 and is refused.
        const QString longName = QStringLiteral("Khalid Ahmed Mohamed Osman");
        const QString eighteen = QStringLiteral("Amna Osman Ibrahim");
        QTest::newRow("long name, one character deleted") << longName << longName.chopped(1) << true;
        QTest::newRow("long name, cut to 18") << longName << longName.left(18) << true;
        // The length stays at 26: a replacement does not make the name grow, so it passes although
        // the result is over the limit.
        QTest::newRow("long name, one character replaced")
            << longName << QStringLiteral("Khalid Ahmed Mohamed Osmen") << true;
        QTest::newRow("long name, one character typed") << longName << longName + QLatin1Char('a') << false;
        // The extra character is a second space in the middle, giving 27; the rule must look at
        // the length and not only at what was added to the end.
        QTest::newRow("long name, a character typed inside")
            << longName << QStringLiteral("Khalid Ahmed  Mohamed Osman") << false;
        QTest::newRow("18, one more typed") << eighteen << eighteen + QLatin1Char('a') << false;
        QTest::newRow("17, the 18th typed") << eighteen.chopped(1) << eighteen << true;
        // From 4 characters to 26 in one edit: the paste is refused as a whole, not cut to 18.
        QTest::newRow("short name, a long paste") << QStringLiteral("Amna") << longName << false;
    }
    void profileNameTypingLimit()
    {
        QFETCH(QString, loaded);
        QFETCH(QString, edit);
        QFETCH(bool, accepted);
        m_service->on("GET", QStringLiteral("/auth/user"),
                      FakeResponse::json(userWith(loaded, "249912345678", "a@b.cd")));
        auto *profile = new ProfileScreen(*m_app);
        nav().push(profile, QStringLiteral("profile"));
        QSignalSpy done(profile, &ProfileScreen::flowFinished);
        QVERIFY(done.wait());
        QCOMPARE(profile->fullName(), loaded);
        QCOMPARE(profile->setFullNameInput(edit), accepted);
        // A refused edit leaves the field as it was, with no part of the new text taken over.
        QCOMPARE(profile->fullName(), accepted ? edit : loaded);
    }

    // A confirm sends the name the student sees, not one cut to the typing limit: the account
    // must not lose the end of a long name when only the language changed.
    void profileConfirmKeepsALongName_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("sent");
        const QString longName = QStringLiteral("Khalid Ahmed Mohamed Osman");
        // An empty edit means that the name field is not touched, so the confirm has to send what
        // was loaded.
        QTest::newRow("unchanged") << QString() << QStringLiteral("ar") << longName;
        QTest::newRow("only the language changed") << QString() << QStringLiteral("en") << longName;
        QTest::newRow("one character deleted")
            << QStringLiteral("Khalid Ahmed Mohamed Osma") << QStringLiteral("ar")
            << QStringLiteral("Khalid Ahmed Mohamed Osma");
    }
    void profileConfirmKeepsALongName()
    {
        QFETCH(QString, edit);
        QFETCH(QString, language);
        QFETCH(QString, sent);
        // The language is saved first because initLanguageTranslation() takes it from the
        // settings; the "ar" rows then confirm without a change of language.
        saveLang(QStringLiteral("ar"));
        m_app->initLanguageTranslation();
        m_service->on(
            "GET", QStringLiteral("/auth/user"),
            FakeResponse::json(userWith("Khalid Ahmed Mohamed Osman", "249912345678", "k@qiro.test")));
        m_service->on("POST", QStringLiteral("/auth/update/user/info"),
                      FakeResponse::json(QJsonObject{{"status", 1}}));
        auto *profile = new ProfileScreen(*m_app);
        nav().push(profile, QStringLiteral("profile"));
        // This one spy serves both flows: the first wait ends when the user has loaded, the second
        // when the update has been answered.
        QSignalSpy done(profile, &ProfileScreen::flowFinished);
        QVERIFY(done.wait());
        if (!edit.isEmpty())
            QVERIFY(profile->setFullNameInput(edit));
        profile->setLanguage(language);
        profile->confirm();
        QVERIFY(done.wait());

        // One request loaded the user and one saved the change, so the last recorded request is
        // the update.
        QCOMPARE(m_service->requestCount(), 2);
        const RecordedRequest update = m_service->requests().last();
        QCOMPARE(update.method, QByteArray("POST"));
        // The recorded path includes the "/api" prefix, which the scripted routes above leave out.
        QCOMPARE(update.path, QStringLiteral("/api/auth/update/user/info"));
        // The values travel in the query even though the method is POST. They are compared fully
        // decoded, since spaces and other characters may be percent-encoded on the way.
        QCOMPARE(update.query().queryItemValue(QStringLiteral("full_name"), QUrl::FullyDecoded), sent);
        QCOMPARE(update.query().queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded),
                 QStringLiteral("k@qiro.test"));
        QCOMPARE(getLang(), std::optional<QString>(language));
        QCOMPARE(qobject_cast<DialogMessage *>(nav().top())->textKeys(),
                 QStringList{QStringLiteral("profile_change_saved")});
        // The field still holds the whole name after the save, so a second confirm would not
        // shorten it either.
        QCOMPARE(profile->fullName(), sent);
    }

    void profileLoadFailureShowsError()
    {
        // A gateway error with an HTML body has neither a good status nor JSON. The flow must
        // still announce its end, or the screen would wait for ever.
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::raw("<html>", "text/html", 502));
        auto *profile = new ProfileScreen(*m_app);
        nav().push(profile, QStringLiteral("profile"));
        QSignalSpy done(profile, &ProfileScreen::flowFinished);
        QVERIFY(done.wait());
        QCOMPARE(profile->loadState(), LoadStatus::Failed);
    }

    // The language is a local setting and is applied on confirm even when the name is turned down;
    // the account itself is then not updated.
    void profileShortNameStillSwitchesLanguage()
    {
        saveLang(QStringLiteral("ar"));
        m_app->initLanguageTranslation();
        m_service->on("GET", QStringLiteral("/auth/user"),
                      FakeResponse::json(userWith("Amna", "249912345678", "a@b.cd")));
        auto *profile = new ProfileScreen(*m_app);
        nav().push(profile, QStringLiteral("profile"));
        QSignalSpy done(profile, &ProfileScreen::flowFinished);
        QVERIFY(done.wait());
        QCOMPARE(profile->language(), QStringLiteral("ar"));
        profile->setLanguage(QStringLiteral("en"));
        // Nothing happens before confirm.
        QCOMPARE(getLang(), std::optional<QString>(QStringLiteral("ar")));
        QCOMPARE(m_app->languageCode(), QStringLiteral("ar"));
        // Typing accepts this, as it only shortens the name; the refusal comes from the separate
        // check that confirm() makes.
        profile->setFullNameInput(QStringLiteral("Amn"));
        profile->confirm();
        QVERIFY(!profile->nameAccepted());
        QVERIFY(profile->emailAccepted());
        QCOMPARE(getLang(), std::optional<QString>(QStringLiteral("en")));
        QCOMPARE(m_app->languageCode(), QStringLiteral("en"));
        QVERIFY(!m_app->rightToLeft());
        // Gives an update sent by mistake time to reach the service before the count is read;
        // without the wait the count could be 1 too early.
        QTest::qWait(100);
        QCOMPARE(m_service->requestCount(), 1); // only the user
    }

    void profileUpdate_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("saved") << FakeResponse::json(QJsonObject{{"status", 1}}) << "profile_change_saved";
        // A well-formed answer with status 0 must lead to the same error dialog as the HTTP 401 of
        // the next row.
        QTest::newRow("refused") << FakeResponse::json(QJsonObject{{"status", 0}}) << "connection_error_msg1";
        QTest::newRow("unauthorised") << FakeResponse::withStatus(401) << "connection_error_msg1";
    }

    void profileUpdate()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, dialog);
        m_service->on("GET", QStringLiteral("/auth/user"),
                      FakeResponse::json(userWith("Amna", "249912345678", "a@b.cd")));
        // The delay keeps the update unanswered long enough to see updating() true and to click a
        // second time meanwhile.
        answer.delayMs = 100;
        m_service->on("POST", QStringLiteral("/auth/update/user/info"), answer);
        auto *profile = new ProfileScreen(*m_app);
        nav().push(profile, QStringLiteral("profile"));
        QSignalSpy done(profile, &ProfileScreen::flowFinished);
        QVERIFY(done.wait());
        profile->setFullNameInput(QStringLiteral("Amna Osman"));
        // The plus sign must reach the service as it is; a query that turned it into a space would
        // change the address.
        profile->setEmailInput(QStringLiteral("amna+1@qiro.test"));
        profile->confirm();
        QVERIFY(profile->updating());
        profile->confirm(); // a second click starts nothing
        QVERIFY(done.wait());
        QVERIFY(!profile->updating());
        // The load and a single update: had the second click sent its own, there would be three.
        QCOMPARE(m_service->requestCount(), 2);
        const RecordedRequest update = m_service->requests().last();
        QCOMPARE(update.query().queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded),
                 QStringLiteral("amna+1@qiro.test"));
        QCOMPARE(qobject_cast<DialogMessage *>(nav().top())->textKeys(), QStringList{dialog});
        // One dialog on top of the profile, whatever the answer was; the student stays on the
        // screen and can try again.
        QCOMPARE(nav().routeNames(), QStringList({"profile", "dialog-message"}));
    }

    // ---- information pages and the guide ----

    void informationPages()
    {
        saveLang(QStringLiteral("en"));
        auto *help = new HelpPage;
        QCOMPARE(help->languageCode(), QStringLiteral("en"));
        // Three numbers, as the help page writes them: digits in international form, 249 first.
        const QStringList phones = help->supportPhones();
        QCOMPARE(phones, QStringList({kSupportPhone1(), kSupportPhone2(), kSupportPhone3()}));
        // Twelve digits in all, 249 and nine more, with no plus sign, spaces or leading zeros.
        static const QRegularExpression international(QStringLiteral("^249[0-9]{9}$"));
        for (const QString &phone : phones)
            QVERIFY2(international.match(phone).hasMatch(), qPrintable(phone));
        // A set drops duplicates, so a size of 3 shows that no number is listed twice.
        QCOMPARE(QSet<QString>(phones.cbegin(), phones.cend()).size(), 3);
        QCOMPARE(help->supportEmail(), kSupportEmail());
        auto *about = new AboutUsPage;
        QCOMPARE(about->appVersion(), QString::number(kAppVersion));
        nav().push(new Host, QStringLiteral("loading-screen"));
        nav().push(help, QStringLiteral("help"));
        nav().push(about, QStringLiteral("about-us"));
        nav().push(new HowToSubscribePage, QStringLiteral("how-to-subscribe"));
        // The pages are closed from the top down, each while it is the top route, until only the
        // host is left.
        qobject_cast<InfoPage *>(nav().top())->closeScreen();
        about->closeScreen();
        help->closeScreen();
        QCOMPARE(nav().routeNames(), QStringList({"loading-screen"}));
        // These pages work from built-in values and must open without the service.
        QCOMPARE(m_service->requestCount(), 0);
    }

    void guideVideoOpensInTheBrowser()
    {
        auto *guide = new MbokSubscriptionGuidePage;
        nav().push(guide, QStringLiteral("mbok-guide"));
        guide->watchVideo();
        // The fixture's desktop records the address instead of starting a browser, so the test can
        // read what would have been opened.
        QCOMPARE(m_fixture.desktop().opened.size(), 1);
        QCOMPARE(m_fixture.desktop().opened.first().toString(),
                 m_service->baseUrl() + QStringLiteral("/course/Subscription/mbok/subscription/video/guide"));
        // The program hands the address over and fetches nothing itself.
        QCOMPARE(m_service->requestCount(), 0);
        guide->closeScreen();
        // No host was pushed in this test, so closing the guide empties the navigator.
        QCOMPARE(nav().depth(), 0);
    }
};

QIRO_GUI_TEST_MAIN(TestAccount)
#include "tst_account.moc"
