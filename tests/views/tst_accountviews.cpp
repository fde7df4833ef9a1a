/*
 * Runs the account, sign-in, wallet and information screens in a window against a scripted local
 * service. A data row names a language; the test starts the window in it, scripts extra answers,
 * puts a home screen on the navigator and then drives screens by method calls or by key presses.
 * Checks read the visible items, the spoken names, the route stack and the requests the service
 * recorded, and pictures are saved on the way. The service, the window harness and the warning
 * collector are shared members: init() prepares them before a row, and cleanup() takes them down
 * and fails the row if a warning is left.
 */
#include "app/my_app.h"
#include "keyboard.h"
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
    // The first two patterns name a QML file, so they drop just what those files report. The third
    // names no file: a network reply error is matched whichever view asked for the address.
    return message.contains(QLatin1String("/Qiro/screens/AllCoursePage.qml")) ||
           message.contains(QLatin1String("/Qiro/widgets/CourseListView.qml")) ||
           message.contains(QLatin1String("QNetworkReplyImplPrivate::error"));
}

// Answers the wallet's transaction request with six rows. Row 0 has the amount "250" and the date
// "2026-12-01 10:15", row 5 has "1500" and "2026-12-06 10:15". walletTransactionsByKeyboard()
// builds the same dates and amounts again for its expected row names, so change both together. The
// fixed "0" before the day keeps the date well formed for up to nine rows.
QJsonObject transactions()
{
    QJsonArray data;
    for (int i = 0; i < 6; ++i)
        data << QJsonObject{{QStringLiteral("Amount"), QString::number(250 * (i + 1))},
                            {QStringLiteral("creationDate"), QStringLiteral("2026-12-0%1 10:15").arg(i + 1)}};
    return {{QStringLiteral("data"), data}};
}

// Call it after startWindow(), which sets the language of the row. The data functions run before
// that, so their rows carry translation keys and the test body turns them into text.
QString t(const char *key)
{
    return Translations::text(QString::fromLatin1(key));
}

// A student with four running subscriptions, in this order: Zain (course 135), MTN (134), Zain
// not active (139) and a free one (101).
QJsonObject subscribedUser()
{
    // The enrolment id is derived from the course, so a request path can be worked out by hand:
    // course 135 gives 135 * 10 + 2 = 1352, as in
    // "/course/135/Subscription/1352/zain/un-subscribe".
    const auto enrolment = [](const char *type, int course, bool enrolled) {
        return QJsonObject{{"enrolmentType", type},
                           {"isEnrolled", enrolled},
                           {"courseId", course},
                           {"enrolmentId", course * 10 + 2},
                           {"status", 1}};
    };
    // QJsonObject is a value type: toObject() hands out a copy, and changing that copy leaves the
    // user as it was. The levels are therefore taken out from the outside in, and put back from
    // the inside out: data into info, then info into user. Leaving out one of the inserts would
    // lose the new enrolments.
    QJsonObject user = signedInUser();
    QJsonObject info = user.value(QStringLiteral("userInfo")).toObject();
    QJsonObject data = info.value(QStringLiteral("data")).toObject();
    data.insert(
        QStringLiteral("userEnrolment"),
        QJsonObject{{"data", QJsonArray{enrolment("zain", 135, true), enrolment("mtn", 134, true),
                                        enrolment("zain", 139, false), enrolment("free", 101, true)}}});
    info.insert(QStringLiteral("data"), data);
    user.insert(QStringLiteral("userInfo"), info);
    return user;
}

// Every text field below `item` that masks its text.
QList<QQuickItem *> findPasswordFields(QQuickItem *item)
{
    // The items are matched by class name because QQuickTextInput belongs to Qt's private headers.
    // inherits() also accepts classes derived from it, such as the text field of Qt Quick
    // Controls. Other echo modes, such as the one that shows the text while it is edited, are not
    // collected.
    return findItemsIf(item, [](QQuickItem *candidate) {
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
    // One harness serves all rows: startWindow() starts it and cleanup() resets it, so no window
    // is carried from one row to the next.
    ViewHarness m_harness{QStringLiteral("views")};
    // Installed once in initTestCase(), emptied in init() and read in cleanup(), so a warning is
    // charged to the row that caused it.
    WarningCollector m_warnings;
    // Set by startWindow() and used by shoot() as the start of the picture's name, which keeps the
    // two languages apart.
    QString m_language;

    // Has to come first in a test: app() and nav() reach through the harness to the application it
    // starts, and home() uses both.
    void startWindow(const QString &language)
    {
        m_language = language;
        m_harness.start(language, QSize(1366, 768));
    }

    // The wait keeps the event loop running, so transitions finish and answers from the service
    // arrive before the picture is taken. Pass 0 when the caller has already waited. With the
    // language "ar" and the name "help", the picture is called "ar-account-help".
    void shoot(const QString &name, int settleMs = 300)
    {
        QTest::qWait(settleMs);
        m_harness.shoot(m_language + QStringLiteral("-account-") + name);
    }

    MyApp &app() { return *m_harness.app(); }
    Navigator &nav() { return *app().navigator(); }

    // Replaces the whole route stack with a new home screen for this user, with tab 1 the wallet
    // and tab 2 the account. The route is named "loading-screen", which is why the route checks
    // below find that name at the bottom. A second call in the same test takes the earlier home
    // screen off the stack, so pointers taken from that one must be fetched again.
    NavigationHomeScreen *home(const QJsonObject &user, int tab)
    {
        auto *screen =
            new NavigationHomeScreen(app(), RequestResult::fromJson(courseListAnswer(3)), user, tab);
        nav().pushAndRemoveAll(screen, QStringLiteral("loading-screen"));
        return screen;
    }

private Q_SLOTS:
    // Qt Test calls this once before the first row, so the fonts, the style and the warning filter
    // are in place before any window is made.
    void initTestCase()
    {
        ui::loadFonts();
        ui::selectStyle();
        m_warnings.install(belongsToCatalogue);
    }

    // Runs before each row. If the service does not start, QVERIFY ends this function and Qt Test
    // skips the row's body. A test scripts its own answers with on() after this, on top of the
    // ones set here.
    void init()
    {
        m_warnings.clear();
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->start());
        m_service->installAsApi();
        scriptHealthyService(*m_service, kAppVersion);
        m_service->on("GET", QStringLiteral("/mbok/user/transactions"), FakeResponse::json(transactions()));
    }

    // The window goes before the service, so that no screen is left running without the service it
    // talks to. The warnings are read last, which means that those raised while the window is
    // being torn down count too. Qt Test calls this after a failed row as well.
    void cleanup()
    {
        m_harness.reset();
        m_service.reset();
        QCOMPARE(m_warnings.take(), QStringList());
    }

    // Shared by the tests that only vary the language; their own data functions call it. Qt Test
    // takes a slot ending in "_data" as a data function, so this one is not run as a test by
    // itself.
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }

    void signedOut_data() { languages_data(); }
    // One walk through the signed-out screens, where each step relies on the route the step before
    // left on top. The casts of nav().top() are used directly, so a step that opens or closes a
    // different number of routes breaks the following one.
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
        phone->setPhoneInput(QStringLiteral("123"));
        phone->submitPhone();
        shoot(QStringLiteral("phone-login-invalid-number"));
        // Takes away only what the refused number "123" laid over the phone page. The page itself
        // must stay on the stack, because the same pointer is used again right below.
        nav().pop();

        // Scripted only now, since the refused number needed no answer. A status of true is what
        // lets the page go on to its PIN step; the step appears once the answer has come through
        // the event loop, hence QTRY_VERIFY.
        m_service->on("POST", QStringLiteral("/auth/is-phone-exist"),
                      FakeResponse::json(QJsonObject{{QStringLiteral("status"), true}}));
        phone->setPhoneInput(QStringLiteral("0912345678"));
        phone->submitPhone();
        QTRY_VERIFY(phone->pinStepShown());
        // No PIN has been entered at this point, so the picture shows the PIN step after an empty
        // confirmation. closeScreen() then brings the sign-in choice back on top, which the next
        // cast depends on.
        phone->confirm();
        shoot(QStringLiteral("phone-login-pin-step"));
        phone->closeScreen();

        qobject_cast<SignInChoiceDialog *>(nav().top())->openEmailLogin();
        shoot(QStringLiteral("email-login"));
        auto *email = qobject_cast<EmailLoginPage *>(nav().top());
        // Both inputs are refused: the address has nothing after its "@", and the password has
        // five characters. emailLoginByKeyboard() shows the border for the password, where seven
        // characters are refused and eight are sent.
        email->setEmailInput(QStringLiteral("amna@"));
        email->setPasswordInput(QStringLiteral("short"));
        email->submit();
        shoot(QStringLiteral("email-login-errors"));

        // A masked field never hands its text to the clipboard.
        const QList<QQuickItem *> masked = findPasswordFields(m_harness.window()->contentItem());
        QVERIFY(!masked.isEmpty());
        // A marker is put on the clipboard first, so that a copy or cut that did work would show
        // as a changed clipboard. The text is compared too, because a cut could also remove it
        // without copying.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QQuickItem *field = masked.first();
        field->setProperty("text", QStringLiteral("secret-text"));
        QMetaObject::invokeMethod(field, "selectAll");
        QMetaObject::invokeMethod(field, "copy");
        QMetaObject::invokeMethod(field, "cut");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(field->property("text").toString() == QStringLiteral("secret-text"));
        // Pasting into the field is still allowed. The selection made by selectAll is still there,
        // as the refused cut left the text alone, so the pasted "before" replaces all of
        // "secret-text" and is not added to it.
        QMetaObject::invokeMethod(field, "paste");
        QVERIFY(field->property("text").toString() == QStringLiteral("before"));
        // Empties the field again, so the test's text does not stay in the page under the screens
        // that follow.
        field->setProperty("text", QString());

        email->openSignUp();
        shoot(QStringLiteral("email-signup"));
        auto *signup = qobject_cast<EmailSignUpPage *>(nav().top());
        // The confirmation "1234" differs from the password "12345678", and no address is entered,
        // so submit() has errors to show for the picture.
        signup->setFullNameInput(QStringLiteral("Amn"));
        signup->setPasswordInput(QStringLiteral("12345678"));
        signup->setConfirmationInput(QStringLiteral("1234"));
        signup->submit();
        shoot(QStringLiteral("email-signup-errors"));
        // The dialog is built here from three message keys, so its list style is pictured without
        // scripting a service answer that would lead to it.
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
    // The number has to be stored before PhoneLoginPage is built: with a stored number the page
    // opens on its PIN step at once, which is checked without waiting.
    void phoneLoginEditKeepsTheNumber()
    {
        QFETCH(QString, language);
        startWindow(language);
        savePhoneNumber(QStringLiteral("249912345678"));
        m_service->on("POST", QStringLiteral("/auth/is-phone-exist"),
                      FakeResponse::json(QJsonObject{{QStringLiteral("status"), true}}));
        home(signedOutUser(), 2);
        auto *phone = new PhoneLoginPage(app(), 2);
        nav().push(phone, QStringLiteral("phone-login"));
        QVERIFY(phone->pinStepShown());
        phone->editPhone();
        shoot(QStringLiteral("phone-login-after-edit"));
        QVERIFY(findItemIf(m_harness.window()->contentItem(), [](QQuickItem *item) {
            return item->inherits("QQuickTextInput") && item->isVisible() &&
                   item->property("text").toString() == QStringLiteral("249912345678");
        }));
        phone->submitPhone();
        // editPhone() went back to the phone step, so seeing the PIN step again means the submit
        // was accepted. The route names then prove that the PIN step is a state of the same page,
        // not a route of its own, and that no message was left on top.
        QTRY_VERIFY(phone->pinStepShown());
        QCOMPARE(nav().routeNames(), QStringList({"loading-screen", "phone-login"}));
    }

    // A loaded name longer than the typing limit shows whole with a counter over the limit;
    // typing into it is refused wherever the cursor is, deleting works, and the screen keeps
    // what the field shows.
    void profileLongName_data() { languages_data(); }
    // The name has 26 characters and the limit is 18, which gives the counter "26/18". It is put
    // into both the user given to home() and the answer of "/auth/user", because the profile
    // screen loads the user itself.
    void profileLongName()
    {
        QFETCH(QString, language);
        startWindow(language);
        saveAuthToken(QStringLiteral("tok"));
        const QString longName = QStringLiteral("Khalid Ahmed Mohamed Osman");
        QJsonObject user = signedInUser();
        QJsonObject info = user.value(QStringLiteral("userInfo")).toObject();
        QJsonObject data = info.value(QStringLiteral("data")).toObject();
        data.insert(QStringLiteral("userFullName"), longName);
        info.insert(QStringLiteral("data"), data);
        user.insert(QStringLiteral("userInfo"), info);
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(user));
        home(user, 2);
        auto *profile = new ProfileScreen(app());
        nav().push(profile, QStringLiteral("profile"));
        QTRY_COMPARE(profile->loadState(), LoadStatus::Loaded);
        QTest::qWait(300);

        QQuickItem *root = m_harness.window()->contentItem();
        QQuickItem *field = findItem(root, nullptr, QStringLiteral("nameField"));
        QVERIFY(field);
        // The named field wraps the real text input. Focus, cursor and text belong to that inner
        // item, while the counter is looked for below the outer field.
        auto *input = field->property("input").value<QQuickItem *>();
        QVERIFY(input);
        // Looks for a visible text that equals the argument exactly, so "25/18" is not satisfied
        // by a longer text containing it. Hidden items are passed over.
        auto counterShows = [&](const QString &text) {
            return findItemIf(field, [&](QQuickItem *item) {
                       return item->inherits("QQuickText") && item->isVisible() &&
                              item->property("text").toString() == text;
                   }) != nullptr;
        };
        QCOMPARE(input->property("text").toString(), longName);
        QVERIFY(counterShows(QStringLiteral("26/18")));
        shoot(QStringLiteral("profile-long-name"), 0);

        // Key clicks are sent to the window and reach the item with active focus. The window is
        // made active first, then the input is focused, and both are checked; otherwise a key that
        // went elsewhere would look like a key that was refused.
        m_harness.window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_harness.window()));
        input->forceActiveFocus();
        QVERIFY(input->hasActiveFocus());
        // At the end and inside: refused, the cursor stays.
        input->setProperty("cursorPosition", 26);
        // The cursor is checked along with the text, because a field that takes the letter and
        // then puts the old text back would move it. Position 6, right after "Khalid", covers the
        // other case: an insertion in the middle that is made up for by dropping letters at the
        // end.
        QTest::keyClick(m_harness.window(), Qt::Key_X);
        QCOMPARE(input->property("text").toString(), longName);
        QCOMPARE(input->property("cursorPosition").toInt(), 26);
        input->setProperty("cursorPosition", 6);
        QTest::keyClick(m_harness.window(), Qt::Key_Space);
        QCOMPARE(input->property("text").toString(), longName);
        QCOMPARE(input->property("cursorPosition").toInt(), 6);
        QCOMPARE(profile->fullName(), longName);

        // Deleting works, and the shortened name, still over the limit, cannot grow again.
        input->setProperty("cursorPosition", 26);
        QTest::keyClick(m_harness.window(), Qt::Key_Backspace);
        // 25 characters are left. The key N would make the loaded name whole again, and it is
        // still refused: the bound is the limit of 18, not the length the name had when it was
        // loaded.
        const QString shortened = longName.chopped(1);
        QCOMPARE(input->property("text").toString(), shortened);
        QCOMPARE(profile->fullName(), shortened);
        QVERIFY(counterShows(QStringLiteral("25/18")));
        QTest::keyClick(m_harness.window(), Qt::Key_N);
        QCOMPARE(input->property("text").toString(), shortened);
        QCOMPARE(profile->fullName(), shortened);

        // Below the limit typing goes on up to 18 characters.
        QMetaObject::invokeMethod(input, "selectAll");
        // With everything selected, the first key replaces the 25 characters by one, which is
        // within the limit, so typing is accepted again. "Amna Osman Ibrahim" has exactly 4 + 1 +
        // 5 + 1 + 7 = 18 characters, and the A typed after it would be the 19th.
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
        // The tests that open the subscriptions entry register the routes before they call home();
        // signedIn() opens other entries and does without.
        registerScreenRoutes(app().routes());
        saveAuthToken(QStringLiteral("tok"));
        // Like the helper in subscribedUser(), but the status can be chosen too, so that an
        // enrolment that gets no card can be part of the list.
        const auto enrolment = [](const char *type, int course, int status, bool enrolled) {
            return QJsonObject{{"enrolmentType", type},
                               {"isEnrolled", enrolled},
                               {"courseId", course},
                               {"enrolmentId", course * 10 + 2},
                               {"status", status}};
        };
        // Builds the user from nothing so that parts can be absent. A null phone leaves
        // "userPhoneNumber" out of the object altogether, whereas the name is inserted even when
        // it is an empty string.
        const auto userWith = [](const QJsonValue &name, const QJsonValue &phone,
                                 const QJsonArray &enrolments) {
            QJsonObject data{{"userEmail", "amna@qiro.test"},
                             {"userEnrolment", QJsonObject{{"data", enrolments}}}};
            data.insert("userFullName", name);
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
        // The service answers this request normally, and the failure is inside the body: the error
        // code there makes the page show the text of "mtn_unknown_error" and not a cancellation.
        m_service->on(
            "POST", QStringLiteral("/course/134/Subscription/1342/mtn/un-subscribe"),
            FakeResponse::json(QJsonObject{
                {"SBody", QJsonObject{{"ns2RemoveUserDistributionListResponse",
                                       QJsonObject{{"resultCode", "1"}, {"errorCode", "ERR-500"}}}}}}));

        auto *main = home(amna, 2);
        qobject_cast<MyAccountPage *>(main->accountTab())->openEntry(QStringLiteral("subscriptions"));
        auto *page = qobject_cast<MySubscriptionPage *>(nav().top());
        QVERIFY(page);
        // Five enrolments give four cards, as the one for course 140 with status 2 gets none.
        // unsubscribe() below takes the position of the card: 0 is Zain 135, 1 is MTN 134, 2 is
        // Zain 139 and 3 is the free one.
        QCOMPARE(page->cards().size(), 4);
        QQuickItem *root = m_harness.window()->contentItem();
        // Searches the whole window, not just the top route, so a text on a page beneath a dialog
        // is found as well. It keeps the window's content item, which stays the same when home()
        // replaces the screens, and can be used to the end of the test.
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
        // A list view builds only the items in or near its visible part, so the last card has to
        // be scrolled into view for its picture. The list is put back at its beginning afterwards.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        shoot(QStringLiteral("subscriptions-end"));
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");

        // MTN's failure leaves the question open.
        page->unsubscribe(1);
        shoot(QStringLiteral("subscriptions-confirm"));
        // Made before yes() is called, so the signal cannot be missed. wait() returns on a new
        // emission, which lets the same spy serve the Zain cancellation further down. It watches
        // this page only and is not used after the page has been closed.
        QSignalSpy finished(page, &MySubscriptionPage::cancellationFinished);
        qobject_cast<UnsubscribeConfirmDialog *>(nav().top())->yes();
        QVERIFY(finished.wait(5000));
        QVERIFY(showsText(Translations::text(QStringLiteral("mtn_unknown_error"))));
        shoot(QStringLiteral("subscriptions-error"));
        // Closing the message uncovers the question again; back() then leaves the question without
        // cancelling anything, and the page must be on top for the next case.
        qobject_cast<DialogMessage *>(nav().top())->ok();
        QTRY_VERIFY(qobject_cast<UnsubscribeConfirmDialog *>(nav().top()));
        nav().back();
        QTRY_COMPARE(nav().top(), page);

        // The free enrolment runs out by itself.
        page->unsubscribe(3);
        // No un-subscribe answer is scripted for this enrolment: the page tells that it cannot be
        // cancelled. The two pops take off the message and then the question beneath it.
        qobject_cast<UnsubscribeConfirmDialog *>(nav().top())->yes();
        QTRY_VERIFY(showsText(Translations::text(QStringLiteral("my_subscription_cannot_cancel"))));
        shoot(QStringLiteral("subscriptions-cannot-cancel"));
        nav().pop();
        nav().pop();

        // Zain's cancellation: the result, which only its "ok" closes.
        page->unsubscribe(0);
        qobject_cast<UnsubscribeConfirmDialog *>(nav().top())->yes();
        QVERIFY(finished.wait(5000));
        QVERIFY(showsText(Translations::text(QStringLiteral("spay_un_subscribe_successfully"))));
        shoot(QStringLiteral("subscriptions-cancelled"));
        // Here too two routes lie over the page, the result and the question. Both go before
        // closePage(), so the page being closed is the one on top.
        nav().pop();
        nav().pop();
        page->closePage();

        // No name, no number: the placeholders, and the reason nothing is sent.
        main = home(userWith(QString(), QJsonValue(), {enrolment("zain", 135, 1, true)}), 2);
        // From here on main and page point to the screens of the second home. Without a phone
        // number unsubscribe(0) shows the message straight away and asks no question, so a single
        // pop() is enough before the page is closed.
        qobject_cast<MyAccountPage *>(main->accountTab())->openEntry(QStringLiteral("subscriptions"));
        page = qobject_cast<MySubscriptionPage *>(nav().top());
        QVERIFY(page);
        QTRY_VERIFY(showsText(Translations::text(QStringLiteral("drawer_no_username"))));
        QVERIFY(showsText(Translations::text(QStringLiteral("mbok_make_account_email_not_assign"))));
        page->unsubscribe(0);
        QTRY_VERIFY(showsText(Translations::text(QStringLiteral("my_subscription_phone_needed"))));
        shoot(QStringLiteral("subscriptions-no-phone"));
        nav().pop();
        page->closePage();

        main = home(userWith(QStringLiteral("Khalid"), QStringLiteral("249911111111"), {}), 2);
        qobject_cast<MyAccountPage *>(main->accountTab())->openEntry(QStringLiteral("subscriptions"));
        // The enrolment list is empty, so the page has no card and shows its text for that case;
        // the name and the number are given here, which leaves the list as the only thing missing.
        QTRY_VERIFY(showsText(Translations::text(QStringLiteral("my_subscription_no_subscription"))));
        shoot(QStringLiteral("subscriptions-empty"));
    }

    // Signed out, from the account tab to a sent PIN without a mouse. Tab reaches the login
    // button and Enter opens the choice, which holds the keyboard itself; its phone way opens the
    // phone screen with the keyboard in the number. Tab goes round that screen only, the field
    // before its button. The number goes by Enter in the field or by the button; the keyboard then
    // moves to the PIN, where a short PIN is refused (heard as the field's description) and a
    // whole one goes by Enter.
    void phoneSignInByKeyboard_data()
    {
        // The rows vary the language, the key and the place where it is pressed. Space appears
        // only with the button, because in the field it would be a typed character. The key is
        // stored as an int and turned back into a Qt::Key where it is pressed.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("sendKey");
        QTest::addColumn<bool>("onButton"); // the key is pressed on the send button, else in the field
        QTest::newRow("ar-enter-in-field") << QStringLiteral("ar") << int(Qt::Key_Enter) << false;
        QTest::newRow("en-return-in-field") << QStringLiteral("en") << int(Qt::Key_Return) << false;
        QTest::newRow("ar-space-on-button") << QStringLiteral("ar") << int(Qt::Key_Space) << true;
        QTest::newRow("en-return-on-button") << QStringLiteral("en") << int(Qt::Key_Return) << true;
    }
    void phoneSignInByKeyboard()
    {
        QFETCH(QString, language);
        QFETCH(int, sendKey);
        QFETCH(bool, onButton);
        startWindow(language);
        m_service->on("POST", QStringLiteral("/auth/is-phone-exist"),
                      FakeResponse::json(QJsonObject{{QStringLiteral("status"), true}}));
        // The answer says "wrong", so the sign-in ends in a message and the test stays on the
        // phone page. The last check waits for that message.
        m_service->on("POST", QStringLiteral("/auth/phone-login"),
                      FakeResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("wrong")}}));
        home(signedOutUser(), 2);
        QQuickWindow *window = m_harness.window();
        const Keyboard keys(window);
        QVERIFY(keys.activate());

        QVERIFY(keys.tabTo(t("my_account_login_button")));
        QVERIFY(keys.ringShown());
        keys.press(Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<SignInChoiceDialog *>(nav().top()));
        QTRY_COMPARE(spokenRole(keys.focused()), QAccessible::Dialog);
        QCOMPARE(keys.focusedName(), t("my_account_make_account"));
        keys.tab();
        QCOMPARE(keys.focusedName(), t("my_account_make_account_phone"));
        keys.press(Qt::Key_Enter);
        QTRY_VERIFY(qobject_cast<PhoneLoginPage *>(nav().top()));
        auto *phone = qobject_cast<PhoneLoginPage *>(nav().top());

        // The number's field is ready.
        QTRY_COMPARE(keys.focusedName(), t("phone_login_label_text"));
        QCOMPARE(spokenRole(keys.focused()), QAccessible::EditableText);
        QCOMPARE(spokenDescription(keys.focused()), t("phone_login_hint_text"));
        // The walk starts in the number's field, so the button is met first and the field again at
        // the end of the round; the expected names are listed in that order. All stops must lie in
        // the top route, which shows that Tab does not slip into the home screen underneath.
        const QList<QQuickItem *> round = keys.tabWalk(8);
        QVERIFY2(allInTopRoute(window, round), qPrintable(spokenNames(round).join(QLatin1String(" | "))));
        QVERIFY2(inOrder(spokenNames(round), {t("phone_login_subscribe"), t("phone_login_label_text")}),
                 qPrintable(spokenNames(round).join(QLatin1String(" | "))));
        QVERIFY(keys.tabTo(t("phone_login_label_text"), 8));
        QVERIFY(keys.ringShown());
        if (!onButton)
            shoot(QStringLiteral("keyboard-phone-field"));

        keys.type(QStringLiteral("0912345678"));
        QCOMPARE(phone->phoneInput(), QStringLiteral("0912345678"));
        if (onButton) {
            keys.tab();
            QCOMPARE(keys.focusedName(), t("phone_login_subscribe"));
        }
        // Forgets what the screens asked for while opening, so that the first recorded request is
        // the one this key sends. The same is done before the PIN is submitted.
        m_service->clearRequests();
        keys.press(Qt::Key(sendKey));
        QVERIFY(m_service->waitForRequests(1));
        QCOMPARE(m_service->requests().first().path, QStringLiteral("/api/auth/is-phone-exist"));
        // The number is sent in its international form: the leading 0 of "0912345678" gives way to
        // 249, which makes "249912345678".
        QCOMPARE(m_service->requests().first().query().queryItemValue(QStringLiteral("phone")),
                 QStringLiteral("249912345678"));

        // The PIN step: the keyboard moves on to the PIN, and the time left is heard whole.
        QTRY_VERIFY(phone->pinStepShown());
        QTRY_COMPARE(keys.focusedName(), t("phone_login_pin_label_text"));
        // The timer runs while the test waits, so its text is read anew on each try and not once
        // beforehand. The search starts at the top route, and the spoken name must hold the label
        // and the time together.
        QTRY_VERIFY(findItemIf(topRoute(window), [&](QQuickItem *item) {
            return item->isVisible() && spokenName(item) == t("phone_login_pin_send_after") +
                                                                QLatin1Char(' ') + phone->timerString();
        }));
        const QList<QQuickItem *> pinRound = keys.tabWalk(10);
        QVERIFY(allInTopRoute(window, pinRound));
        QVERIFY2(inOrder(spokenNames(pinRound),
                         {t("phone_login_pin_edit_phone_edit"), t("phone_login_confirm_phone"),
                          t("phone_login_label_text"), t("phone_login_pin_label_text")}),
                 qPrintable(spokenNames(pinRound).join(QLatin1String(" | "))));
        QVERIFY(keys.tabTo(t("phone_login_pin_label_text"), 10));

        m_service->clearRequests();
        keys.type(QStringLiteral("123"));
        // Space would be typed into the PIN, so the row that used it on the button presses Return
        // here.
        keys.press(Qt::Key(sendKey == Qt::Key_Space ? Qt::Key_Return : sendKey));
        QTRY_COMPARE(spokenDescription(keys.focused()), t("phone_login_wrong_pin"));
        QCOMPARE(m_service->requestCount(), 0);
        // The refusal left "123" in the field with the keyboard still in it, so one more digit
        // makes "1234". Typing also replaces the refusal by the usual hint, before anything is
        // sent.
        keys.type(QStringLiteral("4"));
        QCOMPARE(spokenDescription(keys.focused()), t("phone_login_pin_hint_text"));
        keys.press(Qt::Key_Enter);
        QVERIFY(m_service->waitForRequests(1));
        const RecordedRequest login = m_service->requests().first();
        QCOMPARE(login.path, QStringLiteral("/api/auth/phone-login"));
        QCOMPARE(login.query().queryItemValue(QStringLiteral("phone")), QStringLiteral("249912345678"));
        QCOMPARE(login.query().queryItemValue(QStringLiteral("temp_sms_pin_check")), QStringLiteral("1234"));
        QTRY_VERIFY(qobject_cast<DialogMessage *>(nav().top()));
    }

    // The e-mail sign-in by keyboard: the address has the keyboard when the screen opens, Tab
    // goes back arrow, address, password, then the buttons; Enter in the password signs in, or
    // tells each refused field why, as that field's description.
    void emailLoginByKeyboard_data()
    {
        // The rows cover both fields refused, each one refused alone, and a request that is sent.
        // "1234567" with seven characters and "12345678" with eight stand on either side of the
        // shortest password accepted.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("emailRefused");
        QTest::addColumn<bool>("passwordRefused");
        QTest::newRow("ar-both-refused")
            << QStringLiteral("ar") << QStringLiteral("amna@") << QStringLiteral("short") << true << true;
        QTest::newRow("en-short-password") << QStringLiteral("en") << QStringLiteral("amna@qiro.test")
                                           << QStringLiteral("1234567") << false << true;
        QTest::newRow("ar-sent") << QStringLiteral("ar") << QStringLiteral("amna@qiro.test")
                                 << QStringLiteral("12345678") << false << false;
        QTest::newRow("en-bad-address") << QStringLiteral("en") << QStringLiteral("amna.qiro.test")
                                        << QStringLiteral("12345678") << true << false;
    }
    void emailLoginByKeyboard()
    {
        QFETCH(QString, language);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, emailRefused);
        QFETCH(bool, passwordRefused);
        startWindow(language);
        // The refusal by the service brings up a message, which the sent row uses as its sign that
        // the answer was handled.
        m_service->on("POST", QStringLiteral("/auth/email-login"),
                      FakeResponse::json(QJsonObject{{QStringLiteral("error_code"), 401}}));
        home(signedOutUser(), 2);
        nav().push(new EmailLoginPage(app(), 2), QStringLiteral("email-login"));
        QQuickWindow *window = m_harness.window();
        const Keyboard keys(window);
        QVERIFY(keys.activate());

        const QString address = t("email_login_login_email_address");
        const QString secret = t("email_login_login_email_password");
        QTRY_COMPARE(keys.focusedName(), address);
        QQuickItem *addressField = keys.focused();
        const QList<QQuickItem *> round = keys.tabWalk(7);
        QVERIFY(allInTopRoute(window, round));
        // The password comes right after the address but is not among the expected names, because
        // its masked field has no spoken name.
        QVERIFY2(inOrder(spokenNames(round),
                         {t("email_login_login_forget_password"), t("email_login_login_button"),
                          t("email_login_sign_up_button"), t("back_button"), address}),
                 qPrintable(spokenNames(round).join(QLatin1String(" | "))));
        QVERIFY(keys.tabTo(t("back_button"), 7));
        QVERIFY(keys.ringShown());
        // The data tag is part of the picture's name because two rows share each language; with
        // the language alone, the later row would overwrite the earlier picture.
        shoot(QStringLiteral("keyboard-email-back-") + QLatin1String(QTest::currentDataTag()));
        QVERIFY(keys.tabTo(address, 7));

        keys.type(email);
        keys.tab();
        QQuickItem *passwordField = keys.focused();
        // This Qt tells no name of a masked field: its description carries the label.
        QCOMPARE(spokenDescription(passwordField), secret);
        keys.type(password);
        m_service->clearRequests();
        keys.press(Qt::Key_Return);
        if (!emailRefused && !passwordRefused) {
            QVERIFY(m_service->waitForRequests(1));
            QCOMPARE(m_service->requests().first().path, QStringLiteral("/api/auth/email-login"));
            // The value is compared fully decoded, so it does not matter whether the "@" travelled
            // as it is or as "%40".
            QCOMPARE(m_service->requests().first().query().queryItemValue(QStringLiteral("email"),
                                                                          QUrl::FullyDecoded),
                     email);
            QTRY_VERIFY(qobject_cast<DialogMessage *>(nav().top()));
            return;
        }
        // Each field answers for itself: an accepted address has an empty description even if the
        // password was refused. The password's description begins with its label in both cases,
        // and a refusal adds ": " and the reason, for the label is heard nowhere else.
        QTRY_COMPARE(spokenDescription(addressField),
                     emailRefused ? t("email_login_login_email_address_validate") : QString());
        QCOMPARE(spokenDescription(passwordField),
                 passwordRefused
                     ? secret + QStringLiteral(": ") + t("email_login_login_email_password_validate")
                     : secret);
        QCOMPARE(m_service->requestCount(), 0);
        // Typing in the field clears what it was told.
        keys.type(QStringLiteral("9"));
        // It is the typing that clears the reason, not a password that has become valid: "short"
        // turns into "short9", which still has only six characters.
        QCOMPARE(spokenDescription(passwordField), secret);
    }

    // The account tab's entries by keyboard: Tab reaches the first, Tab and Shift+Tab, the arrow
    // keys, Home and End move among them with a ring, and Enter, Return or Space opens one; when
    // what it opened closes (Escape), the keyboard is back on that entry.
    void accountEntriesByKeyboard_data()
    {
        // Each row gives the keys pressed from the first entry on, the key that opens, the
        // translation key of the entry expected to have the keyboard, and the route it opens.
        // Three times Down and once Up end two entries below the first. Up on the first entry and
        // Down on the last stay where they are, so the list does not wrap round.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<int>("openKey");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("route");
        QTest::newRow("ar-tab") << QStringLiteral("ar") << QList<int>{Qt::Key_Tab} << int(Qt::Key_Return)
                                << QStringLiteral("my_subscription") << QStringLiteral("my-subscription");
        QTest::newRow("en-arrows") << QStringLiteral("en")
                                   << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}
                                   << int(Qt::Key_Enter) << QStringLiteral("my_account_how_to_subscription")
                                   << QStringLiteral("how-to-subscribe");
        QTest::newRow("ar-end") << QStringLiteral("ar") << QList<int>{Qt::Key_End} << int(Qt::Key_Space)
                                << QStringLiteral("my_account_sign_out") << QStringLiteral("sign-out");
        QTest::newRow("en-end-back-tab")
            << QStringLiteral("en") << QList<int>{Qt::Key_End, Qt::Key_Backtab} << int(Qt::Key_Return)
            << QStringLiteral("my_account_downloads") << QStringLiteral("downloads");
        QTest::newRow("ar-home") << QStringLiteral("ar")
                                 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Home} << int(Qt::Key_Enter)
                                 << QStringLiteral("my_account_edit_profile") << QStringLiteral("profile");
        QTest::newRow("en-up-at-the-top")
            << QStringLiteral("en") << QList<int>{Qt::Key_Up} << int(Qt::Key_Space)
            << QStringLiteral("my_account_edit_profile") << QStringLiteral("profile");
        QTest::newRow("ar-down-at-the-end")
            << QStringLiteral("ar") << QList<int>{Qt::Key_End, Qt::Key_Down} << int(Qt::Key_Return)
            << QStringLiteral("my_account_sign_out") << QStringLiteral("sign-out");
    }
    void accountEntriesByKeyboard()
    {
        QFETCH(QString, language);
        QFETCH(QList<int>, moves);
        QFETCH(int, openKey);
        QFETCH(QString, entry);
        QFETCH(QString, route);
        startWindow(language);
        registerScreenRoutes(app().routes());
        saveAuthToken(QStringLiteral("tok"));
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
        home(signedInUser(), 2);
        const Keyboard keys(m_harness.window());
        QVERIFY(keys.activate());

        // The bound of 200 leaves room for the stops of the home screen that come before the
        // entries.
        QVERIFY(keys.tabTo(t("my_account_edit_profile"), 200));
        QCOMPARE(spokenRole(keys.focused()), QAccessible::ListItem);
        for (const int key : moves) {
            if (key == Qt::Key_Backtab)
                keys.backTab();
            else
                keys.press(Qt::Key(key));
        }
        const QString name = Translations::text(entry);
        QCOMPARE(keys.focusedName(), name);
        QCOMPARE(spokenRole(keys.focused()), QAccessible::ListItem);
        QVERIFY(keys.ringShown());
        shoot(QStringLiteral("keyboard-menu-") + QLatin1String(QTest::currentDataTag()));
        keys.press(Qt::Key(openKey));
        QTRY_COMPARE(nav().routeNames().constLast(), route);
        keys.press(Qt::Key_Escape);
        // Only the home route may be left after Escape. The entry is looked for after that, since
        // the keyboard can return to it only once the opened screen is gone.
        QTRY_COMPARE(nav().routeNames(), QStringList({"loading-screen"}));
        QTRY_COMPARE(keys.focusedName(), name);
    }

    // The wallet's transactions by keyboard: one stop for Tab after the refresh logo and the top-up
    // button; there each row is heard whole, and the arrow keys go from row to row, the list
    // scrolling to keep the row in sight.
    void walletTransactionsByKeyboard_data() { languages_data(); }
    void walletTransactionsByKeyboard()
    {
        QFETCH(QString, language);
        startWindow(language);
        saveAuthToken(QStringLiteral("tok"));
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
        auto *main = home(signedInUser(), 1);
        auto *wallet = qobject_cast<WalletPage *>(main->walletTab());
        QTRY_COMPARE(wallet->viewState(), LoadStatus::Loaded);
        const Keyboard keys(m_harness.window());
        QVERIFY(keys.activate());

        // Rebuilds the whole spoken name of a row from the figures in transactions(): row 0
        // contains "2026-12-01 10:15, 250", between the words for a deposit and for the currency.
        const auto row = [](int i) {
            return t("wallet_deposit") +
                   QStringLiteral(", 2026-12-0%1 10:15, %2 ").arg(i + 1).arg(250 * (i + 1)) +
                   t("wallet_balance_SDG");
        };
        QVERIFY(keys.tabTo(t("wallet_refresh"), 200));
        // Two steps from the refresh logo lead over the top-up button to the first row. The walk
        // leaves the keyboard there, and the checks below go on from that row.
        const QList<QQuickItem *> next = keys.tabWalk(2);
        QCOMPARE(spokenNames(next), QStringList({t("charging_wallet"), row(0)}));
        QCOMPARE(spokenRole(keys.focused()), QAccessible::StaticText);
        QVERIFY(keys.ringShown());
        shoot(QStringLiteral("keyboard-wallet-row"));
        // A row's parent is the list's content item, and the parent of that is the list itself.
        // Wrapping the focused row in another item would make this point to the wrong item.
        QQuickItem *list = keys.focused()->parentItem()->parentItem();
        for (int i = 1; i < 6; ++i) {
            keys.press(Qt::Key_Down);
            QCOMPARE(keys.focusedName(), row(i));
            QVERIFY(keys.ringShown());
            const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
            QQuickItem *focused = keys.focused();
            // Both rectangles are in scene coordinates, and the row must lie wholly inside the
            // list. One pixel is allowed on each side for rounding, and the check is retried
            // because the list may still be scrolling.
            QTRY_VERIFY(
                shown.adjusted(-1, -1, 1, 1)
                    .contains(focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()))));
        }
        // Down on the last row stays there. One Tab then leaves the list altogether and does not
        // go on to the next row, as the list is a single stop.
        keys.press(Qt::Key_Down);
        QCOMPARE(keys.focusedName(), row(5));
        keys.press(Qt::Key_Up);
        QCOMPARE(keys.focusedName(), row(4));
        keys.tab();
        QVERIFY(!keys.focusedName().startsWith(t("wallet_deposit")));
    }

    // The subscriptions by keyboard: one stop for Tab, at the first card's cancel button; the
    // arrow keys, Home and End go from card to card. Enter opens the question, which holds the
    // keyboard itself so that a hasty Enter cancels nothing; Tab then Enter on "yes" cancels the
    // card the keyboard was on.
    void subscriptionsByKeyboard_data()
    {
        // The expected path tells which card was cancelled. "ar-end-up" goes to the free card at
        // the end and one up, to course 139 with the enrolment 1392, so a card that is not active
        // can be cancelled as well.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<QString>("cancellation");
        QTest::newRow("ar-first") << QStringLiteral("ar") << QList<int>{}
                                  << QStringLiteral("/api/course/135/Subscription/1352/zain/un-subscribe");
        QTest::newRow("en-down") << QStringLiteral("en") << QList<int>{Qt::Key_Down}
                                 << QStringLiteral("/api/course/134/Subscription/1342/mtn/un-subscribe");
        QTest::newRow("ar-end-up") << QStringLiteral("ar") << QList<int>{Qt::Key_End, Qt::Key_Up}
                                   << QStringLiteral("/api/course/139/Subscription/1392/zain/un-subscribe");
        QTest::newRow("en-down-home")
            << QStringLiteral("en") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Home}
            << QStringLiteral("/api/course/135/Subscription/1352/zain/un-subscribe");
    }
    void subscriptionsByKeyboard()
    {
        QFETCH(QString, language);
        QFETCH(QList<int>, moves);
        QFETCH(QString, cancellation);
        startWindow(language);
        registerScreenRoutes(app().routes());
        saveAuthToken(QStringLiteral("tok"));
        // Answers are scripted without the API prefix, while recorded requests carry it. The
        // prefix is cut off here so that one column of the row serves both: "/api/course/135/..."
        // is scripted as "/course/135/...".
        m_service->on("POST", cancellation.mid(int(qstrlen(FakeService::kApiPrefix))),
                      FakeResponse::json(QJsonObject{}));
        auto *main = home(subscribedUser(), 2);
        qobject_cast<MyAccountPage *>(main->accountTab())->openEntry(QStringLiteral("subscriptions"));
        QTRY_VERIFY(qobject_cast<MySubscriptionPage *>(nav().top()));
        QQuickWindow *window = m_harness.window();
        const Keyboard keys(window);
        QVERIFY(keys.activate());

        const QString cancel = t("my_subscription_un_subscribe");
        QTRY_COMPARE(keys.focusedName(), cancel + QStringLiteral(", ") + t("zain"));
        QCOMPARE(spokenDescription(keys.focused()), t("my_subscription_status_active"));
        // The keyboard was placed on the button when the page opened, not by a key, so no ring is
        // drawn yet. The row without moves does not check the ring later for that reason.
        QVERIFY(!keys.ringShown());
        // The other cards are reached by the arrows, not by Tab.
        const QList<QQuickItem *> round = keys.tabWalk(4);
        QVERIFY(allInTopRoute(window, round));
        QVERIFY(!spokenNames(round).contains(cancel + QStringLiteral(", ") + t("mtn")));

        QVERIFY(keys.tabTo(cancel + QStringLiteral(", ") + t("zain"), 4));
        for (const int key : moves)
            keys.press(Qt::Key(key));
        QVERIFY(keys.focusedName().startsWith(cancel));
        if (!moves.isEmpty()) {
            QVERIFY(keys.ringShown());
            shoot(QStringLiteral("keyboard-subscriptions-") + QLatin1String(QTest::currentDataTag()));
        }
        keys.press(Qt::Key_Enter);
        QTRY_VERIFY(qobject_cast<UnsubscribeConfirmDialog *>(nav().top()));
        QTRY_COMPARE(spokenRole(keys.focused()), QAccessible::Dialog);
        QCOMPARE(keys.focusedName(), t("my_subscription_un_subscribe_msg"));
        // "Yes" would open the waiting dialog at once.
        m_service->clearRequests();
        // Return is pressed while the question itself has the keyboard, and the question must
        // still be on top right afterwards. Only after Tab has moved to "yes" does the same key
        // cancel, and the first recorded request then has to be the cancellation.
        keys.press(Qt::Key_Return);
        QVERIFY(qobject_cast<UnsubscribeConfirmDialog *>(nav().top()));
        keys.tab();
        QCOMPARE(keys.focusedName(), t("my_subscription_un_subscribe_yes"));
        keys.press(Qt::Key_Return);
        QVERIFY(m_service->waitForRequests(1));
        QCOMPARE(m_service->requests().first().path, cancellation);
    }

    void signedIn_data() { languages_data(); }
    // A walk through the signed-in screens. Each opened entry is closed again before the next,
    // because account and main belong to the home screen beneath and stay valid only while that is
    // on the stack.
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
        qobject_cast<SignOutDialog *>(nav().top())->no();

        account->openEntry(QStringLiteral("profile"));
        auto *profile = qobject_cast<ProfileScreen *>(nav().top());
        QTRY_COMPARE(profile->loadState(), LoadStatus::Loaded);
        shoot(QStringLiteral("profile"));
        profile->openChangePassword();
        auto *password = qobject_cast<ChangePasswordScreen *>(nav().top());
        // Only the old password is filled in, with three characters, so submit() has errors to
        // show. The password screen lies over the profile and is closed first.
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
                // The pattern is anchored at both ends and takes exactly twelve digits, 249 and
                // nine more, so a number inside a longer sentence is not counted.
                return item->inherits("QQuickText") && item->isVisible() &&
                       QRegularExpression(QStringLiteral("^249[0-9]{9}$"))
                           .match(item->property("text").toString())
                           .hasMatch();
            });
        QStringList shown;
        for (QQuickItem *phone : phones)
            shown << phone->property("text").toString();
        // Compares the order as well as the values. The loop below then checks that each number
        // begins no higher than the bottom edge of the one before, so two numbers side by side on
        // one line would fail.
        QCOMPARE(shown, QStringList({kSupportPhone1(), kSupportPhone2(), kSupportPhone3()}));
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
        // The service keeps this answer back, which holds the wallet in its waiting state for as
        // long as the picture needs. heldCount() shows that the request has arrived before the
        // picture is taken.
        held.hold = true;
        m_service->on("GET", QStringLiteral("/auth/user"), held);
        main->setCurrentTab(1);
        auto *wallet = qobject_cast<WalletPage *>(main->walletTab());
        QTRY_COMPARE(m_service->heldCount(), 1);
        shoot(QStringLiteral("wallet-waiting"));
        // The plain answer is put in place before the held one is released, so that a further
        // request for the user would not be held in its turn.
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

// Supplies the main function that runs the class. The class has Q_OBJECT and is defined in this
// .cpp, so the moc output has to be included after it.
QIRO_GUI_TEST_MAIN(TestAccountViews)
#include "tst_accountviews.moc"
