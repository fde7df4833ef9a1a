/*
 * Drives the sign-in, sign-up and change-password screens through their public setters and submit
 * calls, against a scripted fake service instead of a network. The fixture starts a service and an
 * app before a test function or data row runs and resets them afterwards. A test scripts the
 * answers first, stores a phone number or token if the screen should find one, pushes the screen
 * above a plain host, then types and submits. Results are read from the navigator's route names,
 * the dialog on top, the recorded requests and the stored number and token. Answers marked as held
 * keep a request open, so the state in between can be checked before they are released.
 */
#include "app/my_app.h"
#include "screens/auth_screens/change_password_screen.h"
#include "screens/auth_screens/email_login_page.h"
#include "screens/auth_screens/email_signup_page.h"
#include "screens/auth_screens/phone_login_page.h"
#include "screens/loading_screen.h"
#include "screens/navigation_home_screen.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/screen_fixture.h"
#include "utilities/constant.h"
#include "widgets/dialog_message.h"

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace qiro;
using namespace qiro::test;

namespace {

using Host = PlainScreen;

// The cast gives null for a screen that is not a dialog, so comparing with an empty list is also
// how a test states that no dialog is on top.
QStringList dialogKeys(Navigator &nav)
{
    auto *dialog = qobject_cast<DialogMessage *>(nav.top());
    return dialog ? dialog->textKeys() : QStringList();
}

// Compares the whole path, with the /api prefix added here, so callers pass the same short path
// they give to on(). The query is not part of the comparison, and matches keep the order in which
// they were recorded.
QList<RecordedRequest> requestsTo(const FakeService &service, const QString &apiPath)
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : service.requests())
        if (request.path == QStringLiteral("/api") + apiPath)
            found << request;
    return found;
}

} // namespace

class TestAuth : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    // Both pointers stay null until init() hands them to the fixture, which fills them in. Nothing
    // in the class may use them before that.
    FakeService *m_service = nullptr;
    MyApp *m_app = nullptr;

    // Dereferences m_app, so it can be called only after init() has succeeded.
    Navigator &nav() { return *m_app->navigator(); }

    // What a successful sign-in loads after the token.
    void scriptSignedInLoad()
    {
        // A test that wants one of these two loads to fail scripts that path again after calling
        // this helper. The later entry has to win, so the order of the calls matters.
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(2)));
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
    }

    // The page picks its first step from the stored number, so a test that needs the PIN step
    // calls savePhoneNumber() before this. The host underneath gives the stack something to return
    // to when the page is popped or closed.
    PhoneLoginPage *openPhoneLogin(int tab = 2)
    {
        nav().push(new Host, QStringLiteral("host"));
        auto *page = new PhoneLoginPage(*m_app, tab);
        nav().push(page, QStringLiteral("phone-login"));
        return page;
    }

private Q_SLOTS:
    // QTest runs this before a test function, and again for each data row. If the check fails,
    // QTest skips the test body, so the body can rely on both pointers.
    void init() { QVERIFY(m_fixture.start(m_service, m_app)); }

    void cleanup() { m_fixture.reset(); }

    // ---- phone login ----

    void phoneFormsAreStoredAndSentInternational_data()
    {
        QTest::addColumn<QString>("typed");
        // All three spellings must end as 249912345678: the leading 0 of 0912345678 is dropped
        // before 249 is put in front, 912345678 only gains the prefix, and 249912345678 stays as
        // it is.
        QTest::newRow("0 + nine digits") << QStringLiteral("0912345678");
        QTest::newRow("nine digits") << QStringLiteral("912345678");
        QTest::newRow("249 + nine digits") << QStringLiteral("249912345678");
    }

    void phoneFormsAreStoredAndSentInternational()
    {
        QFETCH(QString, typed);
        m_service->on("POST", QStringLiteral("/auth/is-phone-exist"),
                      FakeResponse::json(QJsonObject{{QStringLiteral("status"), true}}));
        auto *page = openPhoneLogin();
        QVERIFY(page->phoneStepShown());
        page->setPhoneInput(typed);
        // Created before submitPhone(), so the signal cannot be emitted before anyone listens.
        QSignalSpy done(page, &PhoneLoginPage::flowFinished);
        page->submitPhone();
        // Read straight after the call, before the event loop runs again. The page must already
        // have left the phone step and be marked as checking while the request is still open.
        QVERIFY(page->checking());
        QVERIFY(!page->phoneStepShown());
        QVERIFY(done.wait());
        QCOMPARE(getPhoneNumber(), std::optional<QString>(QStringLiteral("249912345678")));
        QCOMPARE(m_service->requests().size(), 1);
        // apiTarget() carries the path and query without the /api prefix, so this shows that the
        // normalised number is sent and not the typed text.
        QCOMPARE(m_service->requests().first().apiTarget(),
                 QByteArray("/auth/is-phone-exist?phone=249912345678"));
        QVERIFY(!page->checking());
        QVERIFY(page->pinStepShown());
        QVERIFY(!page->phoneStepShown());
    }

    void invalidNumberShowsDialogAndStoresNothing()
    {
        auto *page = openPhoneLogin();
        // This has the same length as the accepted 0912345678. Only the digit after the 0 makes it
        // invalid: other tests here accept 9 and 1 in that place.
        page->setPhoneInput(QStringLiteral("0812345678"));
        page->submitPhone();
        QCOMPARE(dialogKeys(nav()), QStringList{QStringLiteral("phone_login_error_phone")});
        QVERIFY(!qobject_cast<DialogMessage *>(nav().top())->hasOkButton());
        QVERIFY(!checkPhoneNumber());
        // Running the event loop for a moment gives a wrongly sent request time to reach the
        // service. Without it the count below could be zero merely because nothing had been
        // delivered yet.
        QTest::qWait(50);
        QCOMPARE(m_service->requestCount(), 0);
    }

    void failedExistenceCheckReturnsToPhoneStep_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("status 500") << FakeResponse::withStatus(500);
        QTest::newRow("status 422") << FakeResponse::withStatus(422);
        QTest::newRow("no answer") << FakeResponse::dropped();
    }

    void failedExistenceCheckReturnsToPhoneStep()
    {
        QFETCH(FakeResponse, answer);
        m_service->on("POST", QStringLiteral("/auth/is-phone-exist"), answer);
        auto *page = openPhoneLogin();
        page->setPhoneInput(QStringLiteral("0912345678"));
        QSignalSpy done(page, &PhoneLoginPage::flowFinished);
        page->submitPhone();
        // Allows ten seconds instead of QSignalSpy's default of five, which leaves room for the
        // row where the connection is dropped without an answer.
        QVERIFY(done.wait(10000));
        QVERIFY(!page->checking());
        QVERIFY(page->phoneStepShown());
        QVERIFY(!page->pinStepShown());
        QCOMPARE(dialogKeys(nav()), QStringList{QStringLiteral("phone_login_unknown_error")});
        // A failed check sends the student back to the phone step but does not remove the stored
        // number. That differs from editPhone(), which does remove it.
        QVERIFY(checkPhoneNumber());
    }

    void storedNumberOpensPinStepAndEditForgetsIt()
    {
        savePhoneNumber(QStringLiteral("249912345678"));
        auto *page = openPhoneLogin();
        QVERIFY(page->pinStepShown());
        QVERIFY(!page->phoneStepShown());
        QCOMPARE(page->storedNumber(), QStringLiteral("249912345678"));
        // The filled-in number is not the phone input until the student edits it.
        QCOMPARE(page->phoneInput(), QString());

        // Forgetting happens at once, not when a new number is submitted: the store is already
        // empty two lines further down.
        page->editPhone();
        QVERIFY(page->phoneStepShown());
        QVERIFY(!page->pinStepShown());
        QVERIFY(!checkPhoneNumber());

        // A second page, built after the first is gone, proves that the number was removed from
        // the store and not just hidden by the first page's own state.
        nav().pop();
        auto *again = new PhoneLoginPage(*m_app, 2);
        nav().push(again, QStringLiteral("phone-login"));
        QVERIFY(again->phoneStepShown());
    }

    // "Edit" on a screen opened with a stored number: the field still shows that number, and
    // submitting it as shown must send it rather than call it invalid.
    void editThenSubmitSendsTheNumberTheFieldShows_data()
    {
        QTest::addColumn<QString>("typedAfterEdit");
        QTest::addColumn<QString>("sent");
        // An empty first column means that setPhoneInput() is not called at all, so the page has
        // only the number it was opened with to send.
        QTest::newRow("the stored number, as shown") << QString() << QStringLiteral("249912345678");
        // The leading 0 is dropped and 249 is put in front, so 0123456789 becomes 249123456789.
        // The number stored earlier must not leak into the request.
        QTest::newRow("another number typed")
            << QStringLiteral("0123456789") << QStringLiteral("249123456789");
    }
    void editThenSubmitSendsTheNumberTheFieldShows()
    {
        QFETCH(QString, typedAfterEdit);
        QFETCH(QString, sent);
        savePhoneNumber(QStringLiteral("249912345678"));
        m_service->on("POST", QStringLiteral("/auth/is-phone-exist"),
                      FakeResponse::json(QJsonObject{{QStringLiteral("status"), true}}));
        auto *page = openPhoneLogin();
        QVERIFY(page->pinStepShown());
        page->editPhone();
        QVERIFY(page->phoneStepShown());
        QVERIFY(!checkPhoneNumber());
        // Calling the setter with an empty string would count as typing, which is a different case
        // from leaving the field untouched.
        if (!typedAfterEdit.isEmpty())
            page->setPhoneInput(typedAfterEdit);
        QSignalSpy done(page, &PhoneLoginPage::flowFinished);
        page->submitPhone();
        // The dialog for an invalid number appears during submitPhone() itself, so it can be ruled
        // out here before waiting for the answer.
        QCOMPARE(dialogKeys(nav()), QStringList());
        QVERIFY(done.wait());
        QCOMPARE(m_service->requests().size(), 1);
        QCOMPARE(m_service->requests().first().apiTarget(), "/auth/is-phone-exist?phone=" + sent.toLatin1());
        QCOMPARE(getPhoneNumber(), std::optional<QString>(sent));
        QVERIFY(page->pinStepShown());
    }

    void shortPinSendsNothing_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("typed");
        // This row and the next carry the same PIN value. The flag alone separates a field that
        // was never touched from one that was set to an empty string, and both must be refused.
        QTest::newRow("never typed") << QString() << false;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("three characters") << QStringLiteral("123") << true;
    }

    void shortPinSendsNothing()
    {
        QFETCH(QString, pin);
        QFETCH(bool, typed);
        savePhoneNumber(QStringLiteral("249912345678"));
        auto *page = openPhoneLogin();
        if (typed)
            page->setPinInput(pin);
        // The PIN length is checked here, at confirm, and a refusal must leave the page idle with
        // nothing sent.
        page->confirm();
        QVERIFY(!page->pinAccepted());
        QVERIFY(!page->signingIn());
        // Typing clears the error without checking the length again. With 123 the new text is
        // 1234, but in the first two rows it is just 4, which is still too short and yet shown as
        // accepted until the next confirm.
        page->setPinInput(pin + QStringLiteral("4"));
        QVERIFY(page->pinAccepted());
        QTest::qWait(50);
        QCOMPARE(m_service->requestCount(), 0);
    }

    void secondConfirmWhileSigningInSendsNothing()
    {
        // The body holds no access token, so the flow ends as a wrong PIN once it is released.
        // Holding it keeps the page in its signing-in state for as long as the test needs.
        FakeResponse held = FakeResponse::json(QJsonObject{{QStringLiteral("error_code"), 110}});
        held.hold = true;
        m_service->on("POST", QStringLiteral("/auth/phone-login"), held);
        savePhoneNumber(QStringLiteral("249912345678"));
        auto *page = openPhoneLogin();
        page->setPinInput(QStringLiteral("1234"));
        page->confirm();
        QVERIFY(page->signingIn());
        // The first request must have reached the service before the second confirm. The count of
        // one further down then speaks about the second call and not about a slow first one.
        QVERIFY(m_service->waitForRequests(1));
        page->confirm();
        QTest::qWait(100);
        QCOMPARE(m_service->requestCount(), 1);
        QCOMPARE(m_service->requests().first().apiTarget(),
                 QByteArray("/auth/phone-login?phone=249912345678&temp_sms_pin_check=1234"));
        // It is early enough to start listening here, because the flow cannot finish until
        // releaseHeld() lets the answer go.
        QSignalSpy done(page, &PhoneLoginPage::flowFinished);
        m_service->releaseHeld();
        QVERIFY(done.wait());
        QVERIFY(!page->signingIn());
    }

    void wrongPinOrFailure_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("dialog");
        // An answer that is a JSON object without a usable token counts as a wrong PIN. An error
        // status, another JSON type or a body that is not JSON counts as an unknown error.
        QTest::newRow("no token") << FakeResponse::json(QJsonObject{{QStringLiteral("error_code"), 110}})
                                  << QStringLiteral("phone_login_wrong_pin");
        // A token key that is present but null must be treated like a missing key, not stored as
        // an empty token.
        QTest::newRow("null token") << FakeResponse::json(
                                           QJsonObject{{QStringLiteral("access_token"), QJsonValue::Null}})
                                    << QStringLiteral("phone_login_wrong_pin");
        QTest::newRow("refused") << FakeResponse::withStatus(422)
                                 << QStringLiteral("phone_login_unknown_error");
        // This is valid JSON, but an array, so it checks that the page looks at the type of the
        // answer and does not merely parse it.
        QTest::newRow("not an object")
            << FakeResponse::json(QJsonArray{1}) << QStringLiteral("phone_login_unknown_error");
        QTest::newRow("not json") << FakeResponse::raw("<html>", "text/html")
                                  << QStringLiteral("phone_login_unknown_error");
    }

    void wrongPinOrFailure()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, dialog);
        m_service->on("POST", QStringLiteral("/auth/phone-login"), answer);
        savePhoneNumber(QStringLiteral("249912345678"));
        auto *page = openPhoneLogin();
        page->setPinInput(QStringLiteral("9999"));
        QSignalSpy done(page, &PhoneLoginPage::flowFinished);
        page->confirm();
        QVERIFY(done.wait());
        QVERIFY(!page->signingIn());
        // After a refusal the student stays on the PIN step and can try again without entering the
        // phone number a second time.
        QVERIFY(page->pinStepShown());
        QCOMPARE(dialogKeys(nav()), QStringList{dialog});
        QVERIFY(!checkAuthToken());
    }

    // The service handed out a token but the load that follows failed: the student is told the
    // sign-in failed, and is not silently signed in at the next start either.
    void failedLoadAfterTokenRemovesTheToken_data()
    {
        QTest::addColumn<bool>("byEmail");
        QTest::addColumn<QString>("failing");
        // QTest's stream operator turns a plain literal into a QString, which is why it fits a
        // QString column.
        QTest::newRow("phone, catalogue") << false << "/all-courses";
        QTest::newRow("phone, user") << false << "/auth/user";
        QTest::newRow("e-mail, catalogue") << true << "/all-courses";
        QTest::newRow("e-mail, user") << true << "/auth/user";
    }
    void failedLoadAfterTokenRemovesTheToken()
    {
        QFETCH(bool, byEmail);
        QFETCH(QString, failing);
        m_service->on("POST",
                      byEmail ? QStringLiteral("/auth/email-login") : QStringLiteral("/auth/phone-login"),
                      FakeResponse::json(tokenAnswer("tok-1")));
        scriptSignedInLoad();
        // Must come after scriptSignedInLoad(), which scripts a good answer for this same path. In
        // the other order the good answer would replace the failure.
        m_service->on("GET", failing, FakeResponse::withStatus(500));
        // The spy is created inside a branch, on a page type that differs between the branches,
        // but is waited on after both. The pointer lets it outlive the branch.
        std::unique_ptr<QSignalSpy> done;
        if (byEmail) {
            nav().push(new Host, QStringLiteral("host"));
            auto *page = new EmailLoginPage(*m_app, 2);
            nav().push(page, QStringLiteral("email-login"));
            page->setEmailInput(QStringLiteral("amna@qiro.test"));
            page->setPasswordInput(QStringLiteral("amna12345"));
            done = std::make_unique<QSignalSpy>(page, &EmailLoginPage::flowFinished);
            page->submit();
        } else {
            savePhoneNumber(QStringLiteral("249912345678"));
            auto *page = openPhoneLogin();
            page->setPinInput(QStringLiteral("1234"));
            done = std::make_unique<QSignalSpy>(page, &PhoneLoginPage::flowFinished);
            page->confirm();
        }
        QVERIFY(done->wait(10000));
        // The same failed load is reported with a different text by each page: the e-mail page
        // reuses its wrong-credentials message, and the phone page shows its unknown-error
        // message.
        QCOMPARE(dialogKeys(nav()), QStringList{byEmail ? QStringLiteral("email_login_wrong_auth")
                                                        : QStringLiteral("phone_login_unknown_error")});
        // The token request succeeded, so there was a token to lose. Both the presence check and
        // the read must now report that none is stored.
        QVERIFY(!checkAuthToken());
        QVERIFY(!getAuthToken());
    }

    void successReplacesEveryScreenOnTheTabItCameFrom_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("wallet") << 1;
        QTest::newRow("account") << 2;
    }

    void successReplacesEveryScreenOnTheTabItCameFrom()
    {
        QFETCH(int, tab);
        m_service->on("POST", QStringLiteral("/auth/phone-login"),
                      FakeResponse::json(tokenAnswer("phone-tok")));
        scriptSignedInLoad();
        savePhoneNumber(QStringLiteral("249912345678"));
        auto *page = openPhoneLogin(tab);
        page->setPinInput(QStringLiteral("1234"));
        page->confirm();
        // Sign-in continues over several requests after confirm() returns, so the stack is polled.
        // The host and the login page must both be gone, and page is not used after this point.
        // The route named loading-screen holds the home screen, as the cast below shows.
        QTRY_COMPARE(nav().routeNames(), QStringList{QStringLiteral("loading-screen")});
        auto *home = qobject_cast<NavigationHomeScreen *>(nav().top());
        QVERIFY(home);
        QCOMPARE(home->currentTab(), tab);
        QCOMPARE(home->userRecord().toObject().value(QStringLiteral("code")).toInt(), 200);
        // Written as a plain condition because QCOMPARE would print the token when it fails. The
        // stored token and the one authToken() refers to must agree.
        QVERIFY(getAuthToken() == std::optional<QString>(QStringLiteral("phone-tok")));
        QVERIFY(authToken() == QStringLiteral("phone-tok"));
        const auto user = requestsTo(*m_service, QStringLiteral("/auth/user"));
        // The user is loaded once, and the header checked next shows that the new token was
        // already in use when that request went out.
        QCOMPARE(user.size(), 1);
        QVERIFY(user.first().header("Authorization") == "Bearer phone-tok");
        // The number stays; the token is only in the protected store, never in the settings file.
        QVERIFY(checkPhoneNumber());
        // Pending writes must reach the disk before the file is read. Otherwise the search below
        // could miss the token simply because the file was out of date.
        QVERIFY(SettingsStore::sync());
        QCoro::waitFor(SettingsStore::flushed());
        // This QSettings object serves only to find out where the settings file lies. The test
        // therefore needs a platform whose native settings format is a file that can be opened.
        QFile file(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Qiro"),
                             QStringLiteral("qiro"))
                       .fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("phone-tok"));
        // The counterpart of the check above: the token is absent from the file because it was
        // kept elsewhere, not because it was never saved.
        QVERIFY(MemorySecretBackend::values().values().contains(QStringLiteral("phone-tok")));
    }

    void countdownText_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("text");
        // The countdown runs for 600 seconds. After 541,000 ms there are 59 seconds left, shown as
        // 0:59, and after 591,000 ms there are 9 left, shown as 0:09: seconds are padded to two
        // digits and minutes are not.
        QTest::newRow("start") << qint64(0) << QStringLiteral("10:00");
        QTest::newRow("one second") << qint64(1000) << QStringLiteral("9:59");
        QTest::newRow("59 left") << qint64(541'000) << QStringLiteral("0:59");
        QTest::newRow("9 left") << qint64(591'000) << QStringLiteral("0:09");
        QTest::newRow("end") << qint64(600'000) << QStringLiteral("0:00");
        // Elapsed time beyond the ten minutes must stay at 0:00 and not turn negative.
        QTest::newRow("after the end") << qint64(900'000) << QStringLiteral("0:00");
    }

    void countdownText()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, text);
        // Starting at 5000 and not at zero shows that the page measures the difference from the
        // moment the clock was set, not the clock's absolute value.
        qint64 now = 5000;
        auto *page = openPhoneLogin();
        // The lambda holds a reference to now, so adding to the variable moves the page's time
        // forward without any real waiting.
        page->setClock([&now] { return now; });
        now += elapsedMs;
        QCOMPARE(page->timerString(), text);
        // Step changes do not restart it.
        page->editPhone();
        QCOMPARE(page->timerString(), text);
    }

    // ---- e-mail login ----

    void emailLoginChecksFields_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("emailOk");
        QTest::addColumn<bool>("passwordOk");
        // This row and the next mark the limit: seven characters are refused and eight are
        // accepted. The address is the same in both, so only the password decides.
        QTest::newRow("7 characters") << "amna@qiro.test"
                                      << "1234567" << true << false;
        QTest::newRow("8 characters") << "amna@qiro.test"
                                      << "12345678" << true << true;
        QTest::newRow("both wrong") << "amna@qiro"
                                    << "short" << false << false;
        // Null strings make the test skip the setters. Fields nobody has touched must still be
        // refused on submit.
        QTest::newRow("never typed") << QString() << QString() << false << false;
    }

    void emailLoginChecksFields()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, emailOk);
        QFETCH(bool, passwordOk);
        // An answer with this error code ends in a refusal, so the accepted row finishes on the
        // login page without needing the course and user loads.
        FakeResponse held = FakeResponse::json(QJsonObject{{QStringLiteral("error_code"), 3}});
        held.hold = true;
        m_service->on("POST", QStringLiteral("/auth/email-login"), held);
        nav().push(new Host, QStringLiteral("host"));
        auto *page = new EmailLoginPage(*m_app, 2);
        nav().push(page, QStringLiteral("email-login"));
        // isNull() is true for a default QString but not for an empty text that was set, which
        // keeps untouched fields apart from emptied ones.
        if (!email.isNull())
            page->setEmailInput(email);
        if (!password.isNull())
            page->setPasswordInput(password);
        page->submit();
        QCOMPARE(page->emailAccepted(), emailOk);
        QCOMPARE(page->passwordAccepted(), passwordOk);
        // One refused field is enough to stop the request, so the page may be signing in only when
        // both fields pass.
        QCOMPARE(page->signingIn(), emailOk && passwordOk);
        if (emailOk && passwordOk) {
            QVERIFY(m_service->waitForRequests(1));
            // A second click while signing in sends nothing.
            page->submit();
            QTest::qWait(100);
            QCOMPARE(m_service->requestCount(), 1);
            m_service->releaseHeld();
            QTRY_VERIFY(!page->signingIn());
        } else {
            // Typing in a field removes only that field's error at once.
            page->setPasswordInput(QStringLiteral("x"));
            QVERIFY(page->passwordAccepted());
            QCOMPARE(page->emailAccepted(), emailOk);
            QTest::qWait(50);
            QCOMPARE(m_service->requestCount(), 0);
        }
    }

    void emailLoginRefusals_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("error_code 401")
            << FakeResponse::json(QJsonObject{{QStringLiteral("error_code"), 401}});
        QTest::newRow("error_code 3") << FakeResponse::json(QJsonObject{{QStringLiteral("error_code"), 3}});
        // A token without an error_code must not sign anyone in: this row expects the same refusal
        // as the others, and no token stored.
        QTest::newRow("no error_code")
            << FakeResponse::json(QJsonObject{{QStringLiteral("access_token"), "t"}});
        QTest::newRow("status 422") << FakeResponse::withStatus(422);
        QTest::newRow("not json") << FakeResponse::raw("oops", "text/plain");
        QTest::newRow("no answer") << FakeResponse::dropped();
    }

    void emailLoginRefusals()
    {
        QFETCH(FakeResponse, answer);
        m_service->on("POST", QStringLiteral("/auth/email-login"), answer);
        nav().push(new Host, QStringLiteral("host"));
        auto *page = new EmailLoginPage(*m_app, 2);
        nav().push(page, QStringLiteral("email-login"));
        page->setEmailInput(QStringLiteral("amna@qiro.test"));
        page->setPasswordInput(QStringLiteral("amna12345"));
        QSignalSpy done(page, &EmailLoginPage::flowFinished);
        page->submit();
        QVERIFY(done.wait(10000));
        QVERIFY(!page->signingIn());
        // Whatever the cause, from a rejected login to a dropped connection, the e-mail page shows
        // this one message.
        QCOMPARE(dialogKeys(nav()), QStringList{QStringLiteral("email_login_wrong_auth")});
        QVERIFY(!checkAuthToken());
    }

    void emailLoginSendsPasswordUnchangedAndLandsOnItsTab()
    {
        // Several of these characters have a meaning of their own in a URL: & separates
        // parameters, # starts the fragment, = splits name from value and % starts an escape. Sent
        // unencoded, the password would be cut after its first letter.
        const QString password = QStringLiteral("p&ss#w rd+=?%");
        m_service->on("POST", QStringLiteral("/auth/email-login"),
                      FakeResponse::json(tokenAnswer("mail-tok")));
        scriptSignedInLoad();
        nav().push(new Host, QStringLiteral("host"));
        auto *page = new EmailLoginPage(*m_app, 1);
        nav().push(page, QStringLiteral("email-login"));
        page->setEmailInput(QStringLiteral("amna@qiro.test"));
        page->setPasswordInput(password);
        page->submit();
        QTRY_COMPARE(nav().routeNames(), QStringList{QStringLiteral("loading-screen")});
        QCOMPARE(qobject_cast<NavigationHomeScreen *>(nav().top())->currentTab(), 1);
        const auto login = requestsTo(*m_service, QStringLiteral("/auth/email-login"));
        QCOMPARE(login.size(), 1);
        // Compared without printing: the password is not for test output.
        QVERIFY(login.first().query().queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded) ==
                password);
        // The decoded value alone does not show how it travelled. These two checks look at the raw
        // text, where # and the & before ss must appear only in escaped form.
        QVERIFY(!login.first().rawQuery.contains("#"));
        QVERIFY(!login.first().rawQuery.contains("&ss"));
        QVERIFY(getAuthToken() == std::optional<QString>(QStringLiteral("mail-tok")));
    }

    void emailLoginOpensSignUp()
    {
        nav().push(new Host, QStringLiteral("host"));
        auto *page = new EmailLoginPage(*m_app, 2);
        nav().push(page, QStringLiteral("email-login"));
        page->openSignUp();
        // Sign-up is placed above the login page and does not replace it, so going back returns to
        // the login.
        QCOMPARE(nav().routeNames(), QStringList({"host", "email-login", "email-signup"}));
        QVERIFY(qobject_cast<EmailSignUpPage *>(nav().top()));
    }

    // ---- sign-up ----

    void signUpChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("refused"); // the fields refused, by initial
        QTest::newRow("all good") << "Amna"
                                  << "0912345678"
                                  << "a@b.cd"
                                  << "12345678"
                                  << "12345678"
                                  << "";
        // Three characters are refused, while the four of Amna pass in the other rows, which fixes
        // the shortest accepted name at four.
        QTest::newRow("name of 3") << "Amn"
                                   << "0912345678"
                                   << "a@b.cd"
                                   << "12345678"
                                   << "12345678"
                                   << "n";
        // The passwords differ in the last character only. The confirmation alone is marked,
        // because the password itself is long enough.
        QTest::newRow("confirmation differs") << "Amna"
                                              << "0912345678"
                                              << "a@b.cd"
                                              << "12345678"
                                              << "12345679"
                                              << "c";
        // Two empty passwords are equal, yet the confirmation is refused as well: on this page
        // matching is not enough when there is nothing to match.
        QTest::newRow("both passwords empty") << "Amna"
                                              << "0912345678"
                                              << "a@b.cd"
                                              << ""
                                              << ""
                                              << "pc";
        QTest::newRow("bad phone and e-mail") << "Amna"
                                              << "0812345678"
                                              << "a@b"
                                              << "12345678"
                                              << "12345678"
                                              << "te";
    }

    void signUpChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, refused);
        FakeResponse held = FakeResponse::json(QJsonObject{{QStringLiteral("error_code"), 1}});
        held.hold = true;
        m_service->on("POST", QStringLiteral("/auth/email-signup"), held);
        nav().push(new Host, QStringLiteral("host"));
        auto *page = new EmailSignUpPage(*m_app);
        nav().push(page, QStringLiteral("email-signup"));
        page->setFullNameInput(name);
        page->setPhoneInput(phone);
        page->setEmailInput(email);
        page->setPasswordInput(password);
        page->setConfirmationInput(confirmation);
        page->submit();
        QCOMPARE(page->fullNameAccepted(), !refused.contains(QLatin1Char('n')));
        // The phone is marked with t because p already stands for the password.
        QCOMPARE(page->phoneAccepted(), !refused.contains(QLatin1Char('t')));
        QCOMPARE(page->emailAccepted(), !refused.contains(QLatin1Char('e')));
        QCOMPARE(page->passwordAccepted(), !refused.contains(QLatin1Char('p')));
        QCOMPARE(page->confirmationAccepted(), !refused.contains(QLatin1Char('c')));
        if (refused.isEmpty()) {
            QVERIFY(m_service->waitForRequests(1));
            page->submit();
            QTest::qWait(100);
            QCOMPARE(m_service->requestCount(), 1);
            const RecordedRequest request = m_service->requests().first();
            // A new account has no token yet, so the request must go out without an authorization
            // header.
            QCOMPARE(request.header("Authorization"), QByteArray());
            QCOMPARE(request.query().queryItems().size(), 5);
            QStringList keys;
            for (const auto &item : request.query().queryItems())
                keys << item.first;
            // Checks the names and also their order, and together with the count above it ensures
            // that no extra field is sent. The confirmation field in particular must not be left
            // out.
            QCOMPARE(keys, QStringList({"full_name", "phone", "email", "password", "password_confirmation"}));
            QCOMPARE(request.query().queryItemValue(QStringLiteral("phone")), QStringLiteral("249912345678"));
            m_service->releaseHeld();
            QTRY_VERIFY(!page->signingUp());
        } else {
            // Typing clears only that field's error.
            const bool phoneWasOk = page->phoneAccepted();
            page->setConfirmationInput(QStringLiteral("x"));
            QVERIFY(page->confirmationAccepted());
            QCOMPARE(page->phoneAccepted(), phoneWasOk);
            QTest::qWait(50);
            QCOMPARE(m_service->requestCount(), 0);
        }
    }

    void signUpValidationDialogOrder()
    {
        // The phone breaks two rules and the e-mail one, so three lines are expected from two
        // fields. QJsonObject keeps its keys sorted, so the order written here does not decide the
        // order of the lines.
        const QJsonObject error{{QStringLiteral("email"), QJsonArray{QStringLiteral("validation.unique")}},
                                {QStringLiteral("phone"), QJsonArray{QStringLiteral("validation.required"),
                                                                     QStringLiteral("validation.unique")}}};
        m_service->on(
            "POST", QStringLiteral("/auth/email-signup"),
            FakeResponse::json(
                QJsonObject{{QStringLiteral("message"), "invalid"}, {QStringLiteral("error"), error}}, 422));
        nav().push(new Host, QStringLiteral("host"));
        auto *page = new EmailSignUpPage(*m_app);
        nav().push(page, QStringLiteral("email-signup"));
        page->setFullNameInput(QStringLiteral("Amna Osman"));
        page->setPhoneInput(QStringLiteral("912345678"));
        page->setEmailInput(QStringLiteral("amna@qiro.test"));
        page->setPasswordInput(QStringLiteral("amna12345"));
        page->setConfirmationInput(QStringLiteral("amna12345"));
        QSignalSpy done(page, &EmailSignUpPage::flowFinished);
        page->submit();
        QVERIFY(done.wait());
        // One failed sign-up opens two dialogs: the list of validation lines first, and the
        // general message on top of it.
        QCOMPARE(nav().routeNames(),
                 QStringList({"host", "email-signup", "validation-dialog", "dialog-message"}));
        // Counting from the bottom, 0 is the host and 1 the sign-up page, so 2 is the lower of the
        // two dialogs.
        auto *validation = qobject_cast<DialogMessage *>(nav().at(2));
        QVERIFY(validation->listStyle());
        QCOMPARE(validation->textKeys(), QStringList({"email_signup_signup_email_phone_validate",
                                                      "email_signup_signup_email_phone_already_exist",
                                                      "email_signup_signup_email_address_already_exist"}));
        QCOMPARE(dialogKeys(nav()), QStringList{QStringLiteral("email_login_wrong_auth")});
        QVERIFY(!page->signingUp());
        // Closing the top dialog leaves the validation dialog.
        qobject_cast<DialogMessage *>(nav().top())->ok();
        QCOMPARE(nav().top(), validation);
    }

    void signUpValidationLines_data()
    {
        QTest::addColumn<QJsonObject>("error");
        QTest::addColumn<QStringList>("lines");
        // Builds the JSON array of rule names that a field carries in the service's error object,
        // so the rows below stay readable.
        auto rules = [](std::initializer_list<const char *> list) {
            QJsonArray array;
            for (const char *rule : list)
                array << QString::fromLatin1(rule);
            return array;
        };
        // The rules are given with unique and confirmed ahead of required, yet the result starts
        // with the required lines in form order, then the confirmation line, then the two for
        // values already taken. The order is fixed by validationLines(), not by the input.
        QTest::newRow("every rule")
            << QJsonObject{{"full_name", rules({"validation.required"})},
                           {"phone", rules({"validation.unique", "validation.required"})},
                           {"email", rules({"validation.unique", "validation.required"})},
                           {"password", rules({"validation.confirmed", "validation.required"})}}
            << QStringList{"email_signup_signup_email_full_name_validate",
                           "email_signup_signup_email_phone_validate",
                           "email_signup_signup_email_address_validate",
                           "email_signup_signup_email_password_validate",
                           "email_signup_signup_email_password_again_validate",
                           "email_signup_signup_email_phone_already_exist",
                           "email_signup_signup_email_address_already_exist"};
        // A rule that has no text of its own adds no line, so the result can be empty even though
        // the service reported an error.
        QTest::newRow("other rules only")
            << QJsonObject{{"password", rules({"validation.min.string"})}} << QStringList{};
        // The text names a known rule, but it is a bare string and not an array, so it must be
        // ignored.
        QTest::newRow("not lists") << QJsonObject{{"phone", "validation.required"}} << QStringList{};
    }

    void signUpValidationLines()
    {
        QFETCH(QJsonObject, error);
        QFETCH(QStringList, lines);
        // The function is static and works on the JSON alone, so no page is opened and no request
        // is made.
        QCOMPARE(EmailSignUpPage::validationLines(error), lines);
    }

    void signUpSuccessStoresTokenAndReloadsFromTheFirstScreen()
    {
        scriptHealthyService(*m_service, kAppVersion);
        m_service->on("POST", QStringLiteral("/auth/email-signup"),
                      FakeResponse::json(tokenAnswer("new-tok")));
        auto *loading = new LoadingScreen(*m_app);
        nav().push(loading, QStringLiteral("loading"));
        // The loading screen stays at the bottom and puts the home screen above it. A sign-up made
        // from here has to restart from that bottom screen.
        QTRY_COMPARE(nav().routeNames(), QStringList({"loading", "loading-screen"}));
        // The route names are the same before and after the sign-up. This pointer turns null when
        // the first home screen is destroyed, which is how the test tells a rebuilt screen from
        // the old one.
        QPointer<Screen> firstHome = nav().top();
        // Scripted after the first load has finished, so the signed-in user can only come from the
        // reload that follows the sign-up.
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
        auto *login = new EmailLoginPage(*m_app, 2);
        nav().push(login, QStringLiteral("email-login"));
        login->openSignUp();
        auto *page = qobject_cast<EmailSignUpPage *>(nav().top());
        page->setFullNameInput(QStringLiteral("New Student"));
        page->setPhoneInput(QStringLiteral("0912000001"));
        page->setEmailInput(QStringLiteral("new@qiro.test"));
        page->setPasswordInput(QStringLiteral("new12345"));
        page->setConfirmationInput(QStringLiteral("new12345"));
        page->submit();
        // The stack is four deep at this point. Success means it has shrunk to two, the old home
        // screen is destroyed and a screen is on top. Depth alone would not prove that the home
        // screen was rebuilt.
        QTRY_VERIFY_WITH_TIMEOUT(nav().depth() == 2 && !firstHome && nav().top(), 10000);
        QCOMPARE(nav().routeNames(), QStringList({"loading", "loading-screen"}));
        QVERIFY(getAuthToken() == std::optional<QString>(QStringLiteral("new-tok")));
        auto *home = qobject_cast<NavigationHomeScreen *>(nav().top());
        // The rebuilt home screen must already hold the signed-in user's record, which shows that
        // the reload ran with the new account.
        QCOMPARE(home->userRecord().toObject().value(QStringLiteral("code")).toInt(), 200);
    }

    // ---- change password ----

    void changePasswordChecks_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("refused");
        QTest::newRow("eight each, same") << "12345678"
                                          << "abcdefgh"
                                          << "abcdefgh"
                                          << "";
        // The same letters in another case do not match, so the comparison is case-sensitive.
        QTest::newRow("case differs") << "12345678"
                                      << "abcdefgh"
                                      << "ABCDEFGH"
                                      << "c";
        QTest::newRow("old of 7") << "1234567"
                                  << "abcdefgh"
                                  << "abcdefgh"
                                  << "o";
        // Both new fields are empty here and only the new password is refused. This differs from
        // the sign-up page, where two empty passwords mark the confirmation too.
        QTest::newRow("new never typed") << "12345678" << QString() << QString() << "n";
        // The confirmation equals the new password and so passes, although the password itself is
        // one character too short.
        QTest::newRow("new of 7") << "12345678"
                                  << "abcdefg"
                                  << "abcdefg"
                                  << "n";
    }

    void changePasswordChecks()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, refused);
        // A status of false ends the update as a failure, so the page stays open after the release
        // and can still be asked whether it is updating.
        FakeResponse held = FakeResponse::json(QJsonObject{{QStringLiteral("status"), false}});
        held.hold = true;
        m_service->on("POST", QStringLiteral("/auth/update/user/password"), held);
        nav().push(new Host, QStringLiteral("profile"));
        auto *page = new ChangePasswordScreen;
        nav().push(page, QStringLiteral("change-password"));
        page->setOldPasswordInput(oldPassword);
        if (!newPassword.isNull())
            page->setNewPasswordInput(newPassword);
        if (!confirmation.isNull())
            page->setConfirmationInput(confirmation);
        page->submit();
        QCOMPARE(page->oldAccepted(), !refused.contains(QLatin1Char('o')));
        QCOMPARE(page->newAccepted(), !refused.contains(QLatin1Char('n')));
        QCOMPARE(page->confirmationAccepted(), !refused.contains(QLatin1Char('c')));
        if (refused.isEmpty()) {
            QVERIFY(m_service->waitForRequests(1));
            // The first request is still held, so this second submit must be ignored and the count
            // must remain one.
            page->submit();
            QTest::qWait(100);
            QCOMPARE(m_service->requestCount(), 1);
            m_service->releaseHeld();
            QTRY_VERIFY(!page->updating());
        } else {
            QTest::qWait(50);
            QCOMPARE(m_service->requestCount(), 0);
        }
    }

    void changePasswordAnswers_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("saved");
        QTest::newRow("status true") << FakeResponse::json(QJsonObject{{QStringLiteral("status"), true}})
                                     << true;
        QTest::newRow("status false")
            << FakeResponse::json(QJsonObject{{QStringLiteral("status"), false}}) << false;
        // Only the JSON value true counts as saved. The number 1 is not converted and leads to the
        // failure message.
        QTest::newRow("status 1") << FakeResponse::json(QJsonObject{{QStringLiteral("status"), 1}}) << false;
        QTest::newRow("unauthorised") << FakeResponse::withStatus(401) << false;
    }

    void changePasswordAnswers()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, saved);
        m_service->on("POST", QStringLiteral("/auth/update/user/password"), answer);
        // authToken() gives a reference, so the token can be set directly without going through a
        // sign-in. It must be set before submit(), because the request takes its header from it.
        authToken() = QStringLiteral("tok");
        nav().push(new Host, QStringLiteral("profile"));
        auto *page = new ChangePasswordScreen;
        nav().push(page, QStringLiteral("change-password"));
        // Both passwords contain & and #, which would split or cut the query if they were not
        // escaped. The old one is compared after decoding further down.
        page->setOldPasswordInput(QStringLiteral("old&pass#1"));
        page->setNewPasswordInput(QStringLiteral("new&pass#2"));
        page->setConfirmationInput(QStringLiteral("new&pass#2"));
        QSignalSpy done(page, &ChangePasswordScreen::flowFinished);
        page->submit();
        QVERIFY(done.wait());
        QVERIFY(!page->updating());
        const RecordedRequest request = m_service->requests().first();
        QVERIFY(request.query().queryItemValue(QStringLiteral("old_password"), QUrl::FullyDecoded) ==
                QStringLiteral("old&pass#1"));
        QVERIFY(request.header("Authorization") == "Bearer tok");
        auto *dialog = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(dialog);
        if (saved) {
            QCOMPARE(dialog->textKeys(), QStringList{QStringLiteral("change_password_change_saved")});
            QCOMPARE(dialog->kind(), RouteKind::BackProofDialog);
            // The success dialog must survive the back action, so that the student leaves through
            // ok(), which also closes the page beneath it.
            nav().back();
            QCOMPARE(nav().top(), dialog);
            dialog->ok();
            // Both the dialog and the change-password page go away. The stack is polled because
            // this need not be complete when ok() returns.
            QTRY_COMPARE(nav().routeNames(), QStringList{QStringLiteral("profile")});
        } else {
            QCOMPARE(dialog->textKeys(), QStringList{QStringLiteral("connection_error_msg1")});
            dialog->ok();
            // After a failure ok() closes the dialog alone, and the page stays open for another
            // try.
            QCOMPARE(nav().routeNames(), QStringList({"profile", "change-password"}));
        }
    }

    void closingMidRequestIsSafe()
    {
        // A complete token answer is used on purpose: with a refusal, the missing token at the end
        // would prove nothing about the closed page.
        FakeResponse held = FakeResponse::json(tokenAnswer("late"));
        held.hold = true;
        m_service->on("POST", QStringLiteral("/auth/phone-login"), held);
        savePhoneNumber(QStringLiteral("249912345678"));
        auto *page = openPhoneLogin();
        page->setPinInput(QStringLiteral("1234"));
        page->confirm();
        // The request must be on its way before the page closes, or the test would only cover
        // closing an idle page.
        QVERIFY(m_service->waitForRequests(1));
        page->closeScreen();
        QCOMPARE(nav().routeNames(), QStringList{QStringLiteral("host")});
        m_service->releaseHeld();
        // Gives the late answer time to arrive and be handled. It must not open a screen or a
        // dialog, and its token must not be stored, because the student has already left the
        // login.
        QTest::qWait(200);
        QCOMPARE(nav().routeNames(), QStringList{QStringLiteral("host")});
        QVERIFY(!checkAuthToken());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the code moc generates for it has to be included
// after the class definition.
QIRO_GUI_TEST_MAIN(TestAuth)
#include "tst_auth.moc"
