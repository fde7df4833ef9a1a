/*
 * Drives the account, sign-in, profile, subscription, wallet and information screens through a
 * real window against a scripted local service, checking state and saving pictures on the way.
 * Each test runs once per language: init() starts a fresh service, the test opens the window with
 * startWindow(), home() puts the home screen on the navigator, and later steps act on whatever
 * route is on top. Steps within a test depend on each other, because each one expects the stack
 * the previous one left. Answers must be scripted before the action that requests them. cleanup()
 * takes everything down and fails the test if a warning was collected.
 */
#include "app/my_app.h"
#include "language/translations.h"
#include "screens/auth_screens/change_password_screen.h"
#include "screens/auth_screens/email_login_page.h"
#include "screens/auth_screens/email_signup_page.h"
#include "screens/auth_screens/phone_login_page.h"
#include "screens/bottom_nav_screens/my_account_page.h"
#include "screens/bottom_nav_screens/sign_in_choice_dialog.h"
#include "screens/bottom_nav_screens/wallet_page.h"
#include "screens/drawer_screens/about_us_page.h"
#include "screens/drawer_screens/help_page.h"
#include "screens/drawer_screens/how_to_subscribe_page.h"
#include "screens/drawer_screens/my_subscription_page.h"
#include "screens/drawer_screens/profile_screen.h"
#include "screens/navigation_home_screen.h"
#include "screens/screen_routes.h"
#include "services/settings_store.h"
#include "subscription_guide_screens/mbok_subscription_guide_page.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/view_harness.h"
#include "ui/ui_setup.h"
#include "utilities/constant.h"
#include "widgets/dialog_message.h"
#include "widgets/progress_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace qiro;
using namespace qiro::test;

namespace {

// The catalogue tab beside ours is another view's business (its tests judge it); its course
// pictures point at hosts these tests do not serve.
bool belongsToCatalogue(const QString &message)
{
    // The first two texts name the catalogue's own QML files. The third carries no file name, so
    // it is matched whichever view caused the network request.
    return message.contains(QLatin1String("/Qiro/screens/AllCoursePage.qml")) ||
           message.contains(QLatin1String("/Qiro/widgets/CourseListView.qml")) ||
           message.contains(QLatin1String("QNetworkReplyImplPrivate::error"));
}

// Answer for the wallet's transaction list: six entries with amounts 250, 500 and so on up to
// 1500, sent as strings. The date pattern has a fixed 0 before the day, so it fits at most nine
// entries.
QJsonObject transactions()
{
    QJsonArray data;
    for (int i = 0; i < 6; ++i)
        data << QJsonObject{{QStringLiteral("Amount"), QString::number(250 * (i + 1))},
                            {QStringLiteral("creationDate"), QStringLiteral("2026-12-0%1 10:15").arg(i + 1)}};
    return {{QStringLiteral("data"), data}};
}

// Every text field below `item` that masks its text.
QList<QQuickItem *> findPasswordFields(QQuickItem *item)
{
    return findItemsIf(item, [](QQuickItem *candidate) {
        // The class is compared by name because QQuickTextInput is a private Qt type without a
        // public header. echoMode is read as a plain int for the same reason.
        return candidate->inherits("QQuickTextInput") &&
               candidate->property("echoMode").toInt() == 2 /* Password */;
    });
}

} // namespace

// The account, sign-in, wallet and information views load in Arabic and English with no QML
// warning; each is saved as a picture for a person to look at.
class TestAccountViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_service;
    ViewHarness m_harness{QStringLiteral("views")};
    // One collector serves the whole run: it is installed in initTestCase(), emptied in init() and
    // read in cleanup().
    WarningCollector m_warnings;
    QString m_language;

    // Every test calls this first, before app(), nav() or shoot(). The language is kept because
    // shoot() puts it at the front of the picture's name.
    void startWindow(const QString &language)
    {
        m_language = language;
        m_harness.start(language, QSize(1366, 768));
    }

    // qWait() keeps the event loop running, so animations, bindings and pending answers can settle
    // before the picture is taken. In Arabic, "help" is saved under the name ar-account-help.
    void shoot(const QString &name, int settleMs = 300)
    {
        QTest::qWait(settleMs);
        m_harness.shoot(m_language + QStringLiteral("-account-") + name);
    }

    MyApp &app() { return *m_harness.app(); }
    Navigator &nav() { return *app().navigator(); }

    // Restarts the navigator's stack with a home screen for the given user and tab, so a test can
    // call it again to switch users. The tests use tab 1 for the wallet and 2 for the account. The
    // route name "loading-screen" shows up again where route names are compared.
    NavigationHomeScreen *home(const QJsonObject &user, int tab)
    {
        auto *screen =
            new NavigationHomeScreen(app(), RequestResult::fromJson(courseListAnswer(3)), user, tab);
        nav().pushAndRemoveAll(screen, QStringLiteral("loading-screen"));
        return screen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once, ahead of the first window: Qt Quick Controls fixes its style when QML that
        // imports it is first loaded, so a later choice would have no effect.
        ui::loadFonts();
        ui::selectStyle();
        m_warnings.install(belongsToCatalogue);
    }

    void init()
    {
        m_warnings.clear();
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->start());
        m_service->installAsApi();
        // The general healthy answers come first, then the one this class adds for the wallet.
        // Tests script their own answers on top of these.
        scriptHealthyService(*m_service, kAppVersion);
        m_service->on("GET", QStringLiteral("/mbok/user/transactions"), FakeResponse::json(transactions()));
    }

    void cleanup()
    {
        // The views go before the service they talk to, so no screen is left running against a
        // stopped server. The warnings are read last, which makes messages printed during the
        // teardown count too. Comparing with an empty list prints the messages when it fails.
        m_harness.reset();
        m_service.reset();
        QCOMPARE(m_warnings.take(), QStringList());
    }

    // Shared rows for the tests below. QtTest pairs a test with the slot of the same name plus
    // _data, so each test has a small slot that forwards here; the _data ending also keeps this
    // one from being run as a test.
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }

    void signedOut_data() { languages_data(); }
    void signedOut()
    {
        QFETCH(QString, language);
        startWindow(language);
        auto *main = home(signedOutUser(), 2);
        shoot(QStringLiteral("tab-signed-out"));
        main->setCurrentTab(1);
        shoot(QStringLiteral("wallet-signed-out"), 600);
        main->setCurrentTab(2);

        qobject_cast<MyAccountPage *>(main->accountTab())->openSignInChoice();
        shoot(QStringLiteral("sign-in-choice"));
        qobject_cast<SignInChoiceDialog *>(nav().top())->openPhoneLogin();
        shoot(QStringLiteral("phone-login-phone-step"));
        auto *phone = qobject_cast<PhoneLoginPage *>(nav().top());
        // Three digits are no valid number. The is-phone-exist answer is scripted only further
        // down, for the number that is meant to go through.
        phone->setPhoneInput(QStringLiteral("123"));
        phone->submitPhone();
        shoot(QStringLiteral("phone-login-invalid-number"));
        // Takes off the message that the refused number put over the login page. The page itself
        // stays, which is why phone is used again below.
        nav().pop();

        m_service->on("POST", QStringLiteral("/auth/is-phone-exist"),
                      FakeResponse::json(QJsonObject{{QStringLiteral("status"), true}}));
        phone->setPhoneInput(QStringLiteral("0912345678"));
        phone->submitPhone();
        // The PIN step appears only after the service has answered, so the check is repeated while
        // events are processed. confirm() is then called with no PIN entered.
        QTRY_VERIFY(phone->pinStepShown());
        phone->confirm();
        shoot(QStringLiteral("phone-login-pin-step"));
        // Brings the sign-in choice back to the top, where the next cast expects it.
        phone->closeScreen();

        qobject_cast<SignInChoiceDialog *>(nav().top())->openEmailLogin();
        shoot(QStringLiteral("email-login"));
        auto *email = qobject_cast<EmailLoginPage *>(nav().top());
        // "amna@" has nothing after the at sign, so it fails the e-mail rule; the picture shows
        // the errors beside the fields.
        email->setEmailInput(QStringLiteral("amna@"));
        email->setPasswordInput(QStringLiteral("short"));
        email->submit();
        shoot(QStringLiteral("email-login-errors"));

        // A masked field never hands its text to the clipboard.
        const QList<QQuickItem *> masked = findPasswordFields(m_harness.window()->contentItem());
        QVERIFY(!masked.isEmpty());
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QQuickItem *field = masked.first();
        field->setProperty("text", QStringLiteral("secret-text"));
        // copy and cut act on the selection. Without selecting first they would do nothing in a
        // plain field either, and the clipboard check would prove nothing.
        QMetaObject::invokeMethod(field, "selectAll");
        QMetaObject::invokeMethod(field, "copy");
        QMetaObject::invokeMethod(field, "cut");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        // A refused cut must not delete the text either.
        QVERIFY(field->property("text").toString() == QStringLiteral("secret-text"));
        // Pasting into a masked field still works. The text is still selected, so it is replaced
        // as a whole and the field holds "before", not both texts joined.
        QMetaObject::invokeMethod(field, "paste");
        QVERIFY(field->property("text").toString() == QStringLiteral("before"));
        field->setProperty("text", QString());

        email->openSignUp();
        shoot(QStringLiteral("email-signup"));
        auto *signup = qobject_cast<EmailSignUpPage *>(nav().top());
        signup->setFullNameInput(QStringLiteral("Amn"));
        signup->setPasswordInput(QStringLiteral("12345678"));
        // The confirmation differs from the eight-character password, and no e-mail address is
        // entered, so submit() has several things to report.
        signup->setConfirmationInput(QStringLiteral("1234"));
        signup->submit();
        shoot(QStringLiteral("email-signup-errors"));
        // The dialog is pushed directly, so the list style can be pictured with three messages at
        // once and no sign-up answer has to be scripted. The strings are translation keys.
        nav().push(new DialogMessage({QStringLiteral("email_signup_signup_email_phone_validate"),
                                      QStringLiteral("email_signup_signup_email_phone_already_exist"),
                                      QStringLiteral("email_signup_signup_email_address_already_exist")},
                                     RouteKind::Dialog, true, DialogMessage::Style::List),
                   QStringLiteral("validation-dialog"));
        shoot(QStringLiteral("email-signup-validation-dialog"));
    }

    // "Edit" on a screen opened with a stored number: the phone step shows the number, and its
    // submit sends it.
    void phoneLoginEditKeepsTheNumber_data() { languages_data(); }
    void phoneLoginEditKeepsTheNumber()
    {
        QFETCH(QString, language);
        startWindow(language);
        // The number must be stored before the page is built: the PIN step is expected immediately
        // after the push, with no waiting.
        savePhoneNumber(QStringLiteral("249912345678"));
        m_service->on("POST", QStringLiteral("/auth/is-phone-exist"),
                      FakeResponse::json(QJsonObject{{QStringLiteral("status"), true}}));
        home(signedOutUser(), 2);
        auto *phone = new PhoneLoginPage(app(), 2);
        nav().push(phone, QStringLiteral("phone-login"));
        QVERIFY(phone->pinStepShown());
        phone->editPhone();
        shoot(QStringLiteral("phone-login-after-edit"));
        // Only a visible input counts, since a hidden step of the page could hold the same text.
        QVERIFY(findItemIf(m_harness.window()->contentItem(), [](QQuickItem *item) {
            return item->inherits("QQuickTextInput") && item->isVisible() &&
                   item->property("text").toString() == QStringLiteral("249912345678");
        }));
        // No setPhoneInput() call comes before this, so the number sent has to be the one
        // editPhone() put back.
        phone->submitPhone();
        QTRY_VERIFY(phone->pinStepShown());
        // The same page went back and forth between its steps; no message and no second login page
        // was added to the stack.
        QCOMPARE(nav().routeNames(), QStringList({"loading-screen", "phone-login"}));
    }

    // A loaded name longer than the typing limit shows whole with a counter over the limit;
    // typing into it is refused wherever the cursor is, deleting works, and the screen keeps
    // what the field shows.
    void profileLongName_data() { languages_data(); }
    void profileLongName()
    {
        QFETCH(QString, language);
        startWindow(language);
        saveAuthToken(QStringLiteral("tok"));
        const QString longName = QStringLiteral("Khalid Ahmed Mohamed Osman");
        QJsonObject user = signedInUser();
        // toObject() returns a copy, so a change deep inside does not reach user by itself. Each
        // level is put back into its parent, from data to userInfo to user.
        QJsonObject info = user.value(QStringLiteral("userInfo")).toObject();
        QJsonObject data = info.value(QStringLiteral("data")).toObject();
        data.insert(QStringLiteral("userFullName"), longName);
        info.insert(QStringLiteral("data"), data);
        user.insert(QStringLiteral("userInfo"), info);
        // The profile screen loads the user again from the service, so the long name must be in
        // this answer as well as in the user given to home().
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(user));
        home(user, 2);
        auto *profile = new ProfileScreen(app());
        nav().push(profile, QStringLiteral("profile"));
        QTRY_COMPARE(profile->loadState(), LoadStatus::Loaded);
        QTest::qWait(300);

        QQuickItem *root = m_harness.window()->contentItem();
        QQuickItem *field = findItem(root, nullptr, QStringLiteral("nameField"));
        QVERIFY(field);
        // The named field wraps the real text input and exposes it as a property; cursor, focus
        // and typing need the inner item.
        auto *input = field->property("input").value<QQuickItem *>();
        QVERIFY(input);
        auto counterShows = [&](const QString &text) {
            return findItemIf(field, [&](QQuickItem *item) {
                       return item->inherits("QQuickText") && item->isVisible() &&
                              item->property("text").toString() == text;
                   }) != nullptr;
        };
        QCOMPARE(input->property("text").toString(), longName);
        // The name has 26 characters with its blanks, against a limit of 18.
        QVERIFY(counterShows(QStringLiteral("26/18")));
        shoot(QStringLiteral("profile-long-name"), 0);

        m_harness.window()->requestActivate();
        // Key events reach an item only through the active focus of an active window, so both are
        // made sure of before the first key.
        QVERIFY(QTest::qWaitForWindowActive(m_harness.window()));
        input->forceActiveFocus();
        QVERIFY(input->hasActiveFocus());
        // At the end and inside: refused, the cursor stays.
        input->setProperty("cursorPosition", 26);
        QTest::keyClick(m_harness.window(), Qt::Key_X);
        QCOMPARE(input->property("text").toString(), longName);
        QCOMPARE(input->property("cursorPosition").toInt(), 26);
        // Position 6 lies right after "Khalid", so this key would insert in the middle and not
        // append.
        input->setProperty("cursorPosition", 6);
        QTest::keyClick(m_harness.window(), Qt::Key_Space);
        QCOMPARE(input->property("text").toString(), longName);
        QCOMPARE(input->property("cursorPosition").toInt(), 6);
        QCOMPARE(profile->fullName(), longName);

        // Deleting works, and the shortened name, still over the limit, cannot grow again.
        input->setProperty("cursorPosition", 26);
        QTest::keyClick(m_harness.window(), Qt::Key_Backspace);
        const QString shortened = longName.chopped(1);
        QCOMPARE(input->property("text").toString(), shortened);
        QCOMPARE(profile->fullName(), shortened);
        QVERIFY(counterShows(QStringLiteral("25/18")));
        // This key would bring back the last letter just deleted. It is refused because 25
        // characters are still more than 18, even though the text was longer before.
        QTest::keyClick(m_harness.window(), Qt::Key_N);
        QCOMPARE(input->property("text").toString(), shortened);
        QCOMPARE(profile->fullName(), shortened);

        // Below the limit typing goes on up to 18 characters.
        QMetaObject::invokeMethod(input, "selectAll");
        // The first key replaces the selected text, which brings the length from 25 down to 1. The
        // remaining keys fill the field to exactly 18, and the next one is refused.
        for (const char key : QByteArray("Amna Osman Ibrahim"))
            QTest::keyClick(m_harness.window(), key);
        QCOMPARE(input->property("text").toString(), QStringLiteral("Amna Osman Ibrahim"));
        QTest::keyClick(m_harness.window(), Qt::Key_A);
        QCOMPARE(input->property("text").toString(), QStringLiteral("Amna Osman Ibrahim"));
        QCOMPARE(profile->fullName(), QStringLiteral("Amna Osman Ibrahim"));
        QVERIFY(counterShows(QStringLiteral("18/18")));
        shoot(QStringLiteral("profile-name-at-limit"));
    }

    // The running subscriptions of a student, the question before a cancellation, and each
    // outcome; then an account with no name, no number and nothing running.
    void subscriptions_data() { languages_data(); }
    void subscriptions()
    {
        QFETCH(QString, language);
        startWindow(language);
        registerScreenRoutes(app().routes());
        saveAuthToken(QStringLiteral("tok"));
        // The enrolment id is derived from the course: 135 gives 1352 and 134 gives 1342. The
        // un-subscribe paths scripted below contain these ids, so a change here must be made there
        // too.
        const auto enrolment = [](const char *type, int course, int status, bool enrolled) {
            return QJsonObject{{"enrolmentType", type},
                               {"isEnrolled", enrolled},
                               {"courseId", course},
                               {"enrolmentId", course * 10 + 2},
                               {"status", status}};
        };
        const auto userWith = [](const QJsonValue &name, const QJsonValue &phone,
                                 const QJsonArray &enrolments) {
            QJsonObject data{{"userEmail", "amna@qiro.test"},
                             {"userEnrolment", QJsonObject{{"data", enrolments}}}};
            data.insert("userFullName", name);
            // A null phone leaves the key out of the object altogether, which is how an account
            // without a number is described here.
            if (!phone.isNull())
                data.insert("userPhoneNumber", phone);
            return QJsonObject{{"code", 200}, {"userInfo", QJsonObject{{"data", data}}}};
        };
        const QJsonObject amna =
            userWith(QStringLiteral("Amna Osman Mohamed Elhassan"), QStringLiteral("249912345678"),
                     {enrolment("zain", 135, 1, true), enrolment("mtn", 134, 1, true),
                      enrolment("zain", 139, 1, false), enrolment("free", 101, 1, true),
                      enrolment("zain", 140, 2, false)});
        m_service->on("POST", QStringLiteral("/course/135/Subscription/1352/zain/un-subscribe"),
                      FakeResponse::json(QJsonObject{{"success", true}, {"error_code", 0}}));
        // MTN's answer nests its result two levels down in a SOAP-like body, while Zain's is flat.
        // The failure code in it leads to the mtn_unknown_error text checked below.
        m_service->on(
            "POST", QStringLiteral("/course/134/Subscription/1342/mtn/un-subscribe"),
            FakeResponse::json(QJsonObject{
                {"SBody", QJsonObject{{"ns2RemoveUserDistributionListResponse",
                                       QJsonObject{{"resultCode", "1"}, {"errorCode", "ERR-500"}}}}}}));

        auto *main = home(amna, 2);
        qobject_cast<MyAccountPage *>(main->accountTab())->openEntry(QStringLiteral("subscriptions"));
        auto *page = qobject_cast<MySubscriptionPage *>(nav().top());
        QVERIFY(page);
        // Five enrolments give four cards: course 140, with status 2 and not enrolled, is left
        // out. The indexes used below are 0 for Zain 135, 1 for MTN, 2 for the inactive Zain 139
        // and 3 for the free one.
        QCOMPARE(page->cards().size(), 4);
        QQuickItem *root = m_harness.window()->contentItem();
        // Looks for a visible text that matches exactly. Expected strings come from
        // Translations::text(), so the same checks serve both languages.
        const auto showsText = [root](const QString &text) {
            return findItemIf(root, [&](QQuickItem *item) {
                       return item->inherits("QQuickText") && item->isVisible() &&
                              item->property("text").toString() == text;
                   }) != nullptr;
        };
        QTRY_VERIFY(showsText(Translations::text(QStringLiteral("my_subscription_status_not_active"))));
        QVERIFY(showsText(Translations::text(QStringLiteral("my_subscription_footer"))));
        shoot(QStringLiteral("subscriptions"));

        // Scrolled to its end: the last card (the free enrolment, with the free badge) whole.
        auto *list = qobject_cast<QQuickItem *>(findItemIf(
            root, [](QQuickItem *item) { return item->inherits("QQuickListView") && item->isVisible(); }));
        QVERIFY(list);
        // A ListView creates only the cards in and near its visible area, so the last one may not
        // exist until the list is scrolled.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        shoot(QStringLiteral("subscriptions-end"));
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");

        // MTN's failure leaves the question open.
        page->unsubscribe(1);
        shoot(QStringLiteral("subscriptions-confirm"));
        // The spy is set up before yes(), so a quick answer cannot be missed. The same spy is used
        // again for Zain, as each wait() looks for a new signal.
        QSignalSpy finished(page, &MySubscriptionPage::cancellationFinished);
        qobject_cast<UnsubscribeConfirmDialog *>(nav().top())->yes();
        QVERIFY(finished.wait(5000));
        QVERIFY(showsText(Translations::text(QStringLiteral("mtn_unknown_error"))));
        shoot(QStringLiteral("subscriptions-error"));
        qobject_cast<DialogMessage *>(nav().top())->ok();
        // Closing the error message uncovers the question, which back() then closes without
        // cancelling anything.
        QTRY_VERIFY(qobject_cast<UnsubscribeConfirmDialog *>(nav().top()));
        nav().back();
        QTRY_COMPARE(nav().top(), page);

        // The free enrolment runs out by itself.
        page->unsubscribe(3);
        qobject_cast<UnsubscribeConfirmDialog *>(nav().top())->yes();
        QTRY_VERIFY(showsText(Translations::text(QStringLiteral("my_subscription_cannot_cancel"))));
        shoot(QStringLiteral("subscriptions-cannot-cancel"));
        // The message lies over the question, so two pops are needed to get back to the page.
        nav().pop();
        nav().pop();

        // Zain's cancellation: the result, which only its "ok" closes.
        page->unsubscribe(0);
        qobject_cast<UnsubscribeConfirmDialog *>(nav().top())->yes();
        QVERIFY(finished.wait(5000));
        QVERIFY(showsText(Translations::text(QStringLiteral("spay_un_subscribe_successfully"))));
        shoot(QStringLiteral("subscriptions-cancelled"));
        nav().pop();
        nav().pop();
        page->closePage();

        // No name, no number: the placeholders, and the reason nothing is sent.
        main = home(userWith(QString(), QJsonValue(), {enrolment("zain", 135, 1, true)}), 2);
        qobject_cast<MyAccountPage *>(main->accountTab())->openEntry(QStringLiteral("subscriptions"));
        page = qobject_cast<MySubscriptionPage *>(nav().top());
        QVERIFY(page);
        QTRY_VERIFY(showsText(Translations::text(QStringLiteral("drawer_no_username"))));
        QVERIFY(showsText(Translations::text(QStringLiteral("mbok_make_account_email_not_assign"))));
        page->unsubscribe(0);
        QTRY_VERIFY(showsText(Translations::text(QStringLiteral("my_subscription_phone_needed"))));
        shoot(QStringLiteral("subscriptions-no-phone"));
        // One pop is enough here: without a number the message comes straight away, with no
        // question beneath it.
        nav().pop();
        page->closePage();

        main = home(userWith(QStringLiteral("Khalid"), QStringLiteral("249911111111"), {}), 2);
        qobject_cast<MyAccountPage *>(main->accountTab())->openEntry(QStringLiteral("subscriptions"));
        QTRY_VERIFY(showsText(Translations::text(QStringLiteral("my_subscription_no_subscription"))));
        shoot(QStringLiteral("subscriptions-empty"));
    }

    void signedIn_data() { languages_data(); }
    void signedIn()
    {
        QFETCH(QString, language);
        startWindow(language);
        saveAuthToken(QStringLiteral("tok"));
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
        auto *main = home(signedInUser(), 2);
        shoot(QStringLiteral("tab-signed-in"));

        auto *account = qobject_cast<MyAccountPage *>(main->accountTab());
        account->openEntry(QStringLiteral("sign-out"));
        shoot(QStringLiteral("sign-out-dialog"));
        // Declining leaves the user signed in, which the rest of the test needs.
        qobject_cast<SignOutDialog *>(nav().top())->no();

        account->openEntry(QStringLiteral("profile"));
        auto *profile = qobject_cast<ProfileScreen *>(nav().top());
        QTRY_COMPARE(profile->loadState(), LoadStatus::Loaded);
        shoot(QStringLiteral("profile"));
        profile->openChangePassword();
        auto *password = qobject_cast<ChangePasswordScreen *>(nav().top());
        // Only the old password is filled in and the new one stays empty, so the picture shows the
        // form's errors.
        password->setOldPasswordInput(QStringLiteral("123"));
        password->submit();
        shoot(QStringLiteral("change-password-errors"));
        password->closeScreen();
        profile->closeScreen();

        account->openEntry(QStringLiteral("help"));
        shoot(QStringLiteral("help"));
        // The three support numbers, one per line, as configured.
        const QList<QQuickItem *> phones =
            findItemsIf(m_harness.window()->contentItem(), [](QQuickItem *item) {
                // The pattern covers the whole text: 249 and nine more digits. Labels that merely
                // contain a number are not picked up, and the comparison below also checks the
                // order.
                return item->inherits("QQuickText") && item->isVisible() &&
                       QRegularExpression(QStringLiteral("^249[0-9]{9}$"))
                           .match(item->property("text").toString())
                           .hasMatch();
            });
        QStringList shown;
        for (QQuickItem *phone : phones)
            shown << phone->property("text").toString();
        QCOMPARE(shown, QStringList({kSupportPhone1(), kSupportPhone2(), kSupportPhone3()}));
        // The top of each number must not lie above the bottom of the one before. Only y is
        // compared, so the check holds for right-to-left layout too.
        for (qsizetype i = 1; i < phones.size(); ++i) {
            QVERIFY(phones.at(i)->mapToScene(QPointF()).y() >=
                    phones.at(i - 1)->mapToScene(QPointF(0, phones.at(i - 1)->height())).y());
        }
        nav().pop();
        account->openEntry(QStringLiteral("about-us"));
        shoot(QStringLiteral("about-us"));
        nav().pop();
        account->openEntry(QStringLiteral("how-to-subscribe"));
        shoot(QStringLiteral("how-to-subscribe"));
        nav().pop();

        // The wallet: the waiting view while the user is held, then the wallet.
        FakeResponse held = FakeResponse::json(signedInUser());
        // A held answer keeps the request open, so the waiting view stays for as long as the
        // picture needs and does not depend on timing.
        held.hold = true;
        m_service->on("GET", QStringLiteral("/auth/user"), held);
        main->setCurrentTab(1);
        auto *wallet = qobject_cast<WalletPage *>(main->walletTab());
        // Waits until the request has reached the service; releasing before that would leave
        // nothing to release.
        QTRY_COMPARE(m_service->heldCount(), 1);
        shoot(QStringLiteral("wallet-waiting"));
        // The normal answer is put back before the release, so a further request for the user is
        // not held again.
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
        m_service->releaseHeld();
        QTRY_COMPARE(wallet->viewState(), LoadStatus::Loaded);
        shoot(QStringLiteral("wallet"));
        wallet->openChargeDialog();
        shoot(QStringLiteral("charge-dialog"));
        qobject_cast<ChargeWalletDialog *>(nav().top())->openMbokGuide();
        shoot(QStringLiteral("mbok-guide"));
    }
};

// These tests open windows and use the clipboard, so they need a GUI application, unlike tests
// that only check plain functions.
QIRO_GUI_TEST_MAIN(TestAccountViews)
#include "tst_accountviews.moc"
