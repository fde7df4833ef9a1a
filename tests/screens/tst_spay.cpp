/*
 * Drives the Sudani payment page through the app's navigator against a fake HTTP service and
 * checks the dialogs, requests, stored token and screen stack that follow each answer. A test
 * picks a plan on the plan sheet, sends a phone number and, where the answer opens the PIN step,
 * confirms a PIN, which goes to the payment's confirm path or, after code 121, to the sign-in
 * path. init() registers healthy answers before every test, and a test replaces those it is about
 * before the request goes out. The page's flowFinished signal marks the end of a step, so a spy on
 * it has to exist before the call that starts the step. Tests that follow the student back to the
 * course build the lower screens with openCoursePath() first.
 */
#include "app/my_app.h"
#include "app/navigator.h"
#include "language/translations.h"
#include "screens/course_info_screen.h"
#include "screens/navigation_home_screen.h"
#include "screens/payment_screens/spay_payment_page.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/screen_fixture.h"
#include "widgets/dialog_message.h"
#include "widgets/progress_dialog.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace qiro;
using namespace qiro::test;

namespace {

// The plan sheet and both payment paths are built from these two ids, so the page's requests meet
// the registered answers only while all of them use the same pair.
constexpr int kCourse = 128;
constexpr int kPlan = 1281;

// Only the renewal flag differs between tests; openPayment() passes kPlan, 30 and 1000 for the
// rest.
EnrolmentListData plan(int id, int days, int cost, bool autoRenewal)
{
    return EnrolmentListData{id, QStringLiteral("spay"), days, cost, 1, autoRenewal};
}

// Gives /course/128/Subscription/1281/sudani/initpayment. The "/api" prefix is left out because
// the service's on() takes paths without it and requestsTo() adds it when comparing.
QString startPath()
{
    return QStringLiteral("/course/%1/Subscription/%2/sudani/initpayment").arg(kCourse).arg(kPlan);
}

QString confirmPath()
{
    return QStringLiteral("/course/%1/Subscription/%2/sudani/confirm-payment").arg(kCourse).arg(kPlan);
}

const QString kSignInPath = QStringLiteral("/auth/phone-login");

// The default identifier matters beyond this answer: the PIN confirmation has to send it back as
// "srid", and the tests expect it stored as the text "7300001".
FakeResponse startAnswer(int code, const QJsonValue &requestId = 7300001)
{
    return FakeResponse::json(QJsonObject{{"responseCode", code}, {"requestId", requestId}});
}

// The status is a QJsonValue so that a row can pass something other than a boolean. The token is
// present even in refusals, so a kept token shows the page's decision and not just the answer's
// content. The identifier 7300009 differs from the start answer's 7300001, which tells the tests
// which of the two ended up stored.
FakeResponse confirmAnswer(const QJsonValue &status, int code)
{
    return FakeResponse::json(
        QJsonObject{{"spay_data", QJsonObject{{"status", status}, {"responseCode", code}}},
                    {"access_token", "spay-tok"},
                    {"requestId", 7300009}});
}

// Sara, signed in, with her Sudani number.
QJsonObject sudaniUser()
{
    return {{"code", 200},
            {"userInfo", QJsonObject{{"data", QJsonObject{{"userPhoneNumber", "249123456789"}}}}}};
}

} // namespace

// Paying from a Sudani account: the number, the PIN by SMS, and every answer of the operator as
// the student meets it.
class TestSpay : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    // Both pointers are set by m_fixture.start() in init(), so nothing here may use them earlier.
    FakeService *m_service = nullptr;
    MyApp *m_app = nullptr;

    Navigator &nav() { return *m_app->navigator(); }

    // Compares the whole path and keeps the service's order, so first() is the earliest request.
    // Parameters are not part of the path and have to be read through query().
    [[nodiscard]] QList<RecordedRequest> requestsTo(const QString &apiPath) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : m_service->requests()) {
            if (request.path == QStringLiteral("/api") + apiPath)
                found << request;
        }
        return found;
    }

    // Leaves six screens, with the main screen at index 1 and the course's page at index 2. The
    // tests rely on these positions when they check which screens survive the way back.
    void openCoursePath()
    {
        nav().push(new PlainScreen, QStringLiteral("first"));
        nav().push(new NavigationHomeScreen(*m_app, RequestResult::fromJson(courseListAnswer(2)),
                                            signedOutUser(), 0),
                   QStringLiteral("loading-screen"));
        nav().push(new CourseInfoPage(*m_app, kCourse, std::nullopt), QStringLiteral("course-info"));
        nav().push(new PlainScreen, QStringLiteral("course-sections"));
        nav().push(new PlainScreen, QStringLiteral("course-section-content"));
        nav().push(new PlainScreen, QStringLiteral("subscription"));
    }

    // Goes through the plan sheet instead of constructing the page, so that channel, plan and user
    // reach it as they do in the app. The result is null when no sheet is made or when choosing
    // the plan does not leave a payment page on top, so callers check it before use.
    SpayPaymentPage *openPayment(const QJsonValue &userResponse, bool autoRenewal = true)
    {
        PlanSheet *sheet =
            PlanSheet::make(*m_app, PaymentChannel::Sudani, kCourse, QStringLiteral("Physics 1"),
                            {plan(kPlan, 30, 1000, autoRenewal)}, userResponse, false);
        if (!sheet)
            return nullptr;
        nav().push(sheet, QStringLiteral("plan-sheet"));
        // Index 0 is the single plan passed above. The page is read from the top of the stack
        // right after this call, so choose() has to open it before returning.
        sheet->choose(0);
        return qobject_cast<SpayPaymentPage *>(nav().top());
    }

    // Polls the top of the stack while the event loop runs, for a test that does not listen for
    // flowFinished. Yields null if no dialog appears within QTest's default timeout.
    DialogMessage *waitForDialog()
    {
        if (!QTest::qWaitFor([this] { return qobject_cast<DialogMessage *>(nav().top()) != nullptr; }))
            return nullptr;
        return qobject_cast<DialogMessage *>(nav().top());
    }

    // Returns true only when the flow ends while wait() runs. A signal emitted inside subscribe()
    // itself would not count, because wait() looks for a new emission, so this helper fits steps
    // that end through the event loop.
    bool start(SpayPaymentPage *page, const QString &number)
    {
        QSignalSpy finished(page, &SpayPaymentPage::flowFinished);
        page->setPhoneNumber(number);
        page->subscribe();
        return finished.wait(5000);
    }

    // Needs the PIN step to be open, so start() comes first. It serves both the payment and the
    // sign-in after 121, since the page itself chooses the request that confirm() sends.
    bool confirmWith(SpayPaymentPage *page, const QString &pin)
    {
        QSignalSpy finished(page, &SpayPaymentPage::flowFinished);
        page->setPin(pin);
        page->confirm();
        return finished.wait(5000);
    }

    // Callers assert the opposite of the result, so a failed sync answers true and makes the test
    // fail instead of letting it judge an outdated file.
    static bool tokenInSettingsFile(const QByteArray &token)
    {
        if (!SettingsStore::sync())
            return true;
        // The file is read only after pending writes are through; earlier, a token about to be
        // written would go unnoticed.
        QCoro::waitFor(SettingsStore::flushed());
        // The QSettings object only supplies the file's name. Searching the raw bytes finds the
        // token under whatever key it might have been written.
        QFile file(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Qiro"),
                             QStringLiteral("qiro"))
                       .fileName());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(token);
    }

private Q_SLOTS:
    // The two GET answers feed the reload on the way back to the course, and the POST lets the
    // phone step succeed. Registering a path again replaces its answer. The confirm and sign-in
    // paths have no default, so a test that gets that far registers its own.
    void init()
    {
        QVERIFY(m_fixture.start(m_service, m_app));
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
        m_service->on("POST", startPath(), startAnswer(1));
    }
    void cleanup() { m_fixture.reset(); }

    void theChooserOffersSudani()
    {
        QVERIFY(PlanSheet::offered(PaymentChannel::Sudani));
        SpayPaymentPage *page = openPayment(signedOutUser());
        QVERIFY(page);
        QCOMPARE(page->kind(), RouteKind::FullScreenDialog);
        QCOMPARE(page->keyPrefix(), QStringLiteral("spay"));
        QVERIFY(page->showPhoneStep());
        QVERIFY(page->ownNumber().isEmpty());
        // Gives a request sent on opening the time to arrive; checked at once, the count could be
        // zero although one was on its way.
        QTest::qWait(50);
        QCOMPARE(requestsTo(startPath()).size(), 0);
    }

    void theNoticeSaysWhetherThePlanRenews_data()
    {
        QTest::addColumn<bool>("autoRenewal");
        QTest::newRow("renews") << true;
        QTest::newRow("once") << false;
    }
    // The two notices exclude each other: a renewing plan's notice ends with the renewal sentence
    // and does not name the course, while a one-time plan's names the course and lacks that
    // ending.
    void theNoticeSaysWhetherThePlanRenews()
    {
        QFETCH(bool, autoRenewal);
        SpayPaymentPage *page = openPayment(signedInUser(), autoRenewal);
        QVERIFY(page);
        const QString renews = Translations::text(QStringLiteral("spay_subscribe_auto"));
        // endsWith() is true for an empty string, so a missing translation would let the renewing
        // row pass without proving anything.
        QVERIFY(!renews.isEmpty());
        QCOMPARE(page->notice().endsWith(renews), autoRenewal);
        QCOMPARE(page->notice().contains(QStringLiteral("Physics 1")), !autoRenewal);
        // The account's number is reported as it is, whatever its operator: its local form,
        // 0912345678, is the one the phone step refuses in the next test.
        QCOMPARE(page->ownNumber(), QStringLiteral("249912345678"));
    }

    // The first number has the accepted ten digits but starts with 09 instead of 01; the second
    // starts with 01 but has eleven digits. Each row thus breaks one condition only.
    void aNumberOfAnotherOperatorSendsNothing_data()
    {
        QTest::addColumn<QString>("number");
        QTest::newRow("Zain") << QStringLiteral("0912345678");
        QTest::newRow("too long") << QStringLiteral("01234567890");
    }
    void aNumberOfAnotherOperatorSendsNothing()
    {
        QFETCH(QString, number);
        SpayPaymentPage *page = openPayment(signedOutUser());
        QVERIFY(page);
        page->setPhoneNumber(number);
        page->subscribe();
        DialogMessage *dialog = waitForDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->textKeys(), QStringList({"spay_error_phone"}));
        QVERIFY(!dialog->hasOkButton());
        // The refusal happens before any request, and the wait gives a request sent in spite of
        // the dialog time to show up.
        QTest::qWait(50);
        QCOMPARE(requestsTo(startPath()).size(), 0);
    }

    // Each answer to the phone step; every JSON answer's request identifier is kept, as its
    // exact digits.
    void theStartAnswers_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("pinStep");
        QTest::addColumn<bool>("confirmsPayment");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("requestId");
        QTest::newRow("sent") << startAnswer(1) << true << true << QString() << "7300001";
        // An empty message means that no dialog opens and the page itself stays on top.
        QTest::newRow("someone else's subscription")
            << startAnswer(121) << true << false << "spay_already_subscribe_msg2"
            << "7300001";
        // Uses an identifier other than the default, which shows that even a refused start stores
        // the one from its own answer.
        QTest::newRow("other code") << startAnswer(3, 7654321) << false << true << "spay_unknown_error"
                                    << "7654321";
        QTest::newRow("no code") << FakeResponse::json(QJsonObject{{"requestId", 7300003}}) << false << true
                                 << "spay_unknown_error"
                                 << "7300003";
        // Without a JSON body there is no identifier to store, so this row and the next two expect
        // none.
        QTest::newRow("500") << FakeResponse::withStatus(500) << false << true << "spay_unknown_error"
                             << QString();
        QTest::newRow("other status")
            << FakeResponse::withStatus(404) << false << true << "spay_unknown_error" << QString();
        QTest::newRow("transport") << FakeResponse::dropped() << false << true << "spay_unknown_error"
                                   << QString();
    }
    void theStartAnswers()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, pinStep);
        QFETCH(bool, confirmsPayment);
        QFETCH(QString, message);
        QFETCH(QString, requestId);
        // Replaces the answer registered in init(), so it has to come before subscribe().
        m_service->on("POST", startPath(), answer);
        SpayPaymentPage *page = openPayment(signedOutUser());
        QVERIFY(page);
        QSignalSpy finished(page, &SpayPaymentPage::flowFinished);
        page->setPhoneNumber(QStringLiteral("0123456789"));
        page->subscribe();
        // Checked before the event loop runs again: subscribe() itself has to show the progress
        // and store the number. The typed 0123456789 loses its leading 0 and gains 249, giving
        // 249123456789.
        QVERIFY(page->showProgress());
        // Sudani takes the international form.
        QCOMPARE(getSpayPhoneNumber(), std::optional(QStringLiteral("249123456789")));
        QVERIFY(finished.wait(5000));
        const QList<RecordedRequest> sent = requestsTo(startPath());
        QVERIFY(!sent.isEmpty());
        // Qt itself sends once more a request whose connection closed without an answer.
        if (QLatin1String(QTest::currentDataTag()) != QLatin1String("transport"))
            QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query().queryItemValue("phone"), QStringLiteral("249123456789"));
        QVERIFY(!page->showProgress());
        QCOMPARE(page->showPinStep(), pinStep);
        QCOMPARE(page->showPhoneStep(), !pinStep);
        QCOMPARE(page->pinConfirmsPayment(), confirmsPayment);
        if (message.isEmpty()) {
            QCOMPARE(nav().top(), page);
        } else {
            auto *dialog = qobject_cast<DialogMessage *>(nav().top());
            QVERIFY(dialog);
            QCOMPARE(dialog->textKeys(), QStringList({message}));
            QCOMPARE(dialog->kind(), RouteKind::Dialog);
            dialog->ok();
            QCOMPARE(nav().top(), page);
        }
        // value_or() turns a missing identifier into an empty string, the form in which the rows
        // without JSON expect it.
        QCOMPARE(getSpayRequestId().value_or(QString()), requestId);
    }

    // The owner of the subscription, signed in: straight back to the course, once; the spinner
    // stays behind the message meanwhile.
    void alreadySubscribedAtTheStartReturnsOnce()
    {
        m_service->on("POST", startPath(), startAnswer(111));
        openCoursePath();
        SpayPaymentPage *page = openPayment(sudaniUser());
        QVERIFY(page);
        // The page already holds the signed-in user's number, so start() only writes the same
        // value back.
        QVERIFY(start(page, page->phoneNumber()));
        QVERIFY(page->showProgress());
        auto *dialog = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(dialog);
        QCOMPARE(dialog->textKeys(), QStringList({"spay_already_subscribe_msg"}));
        QCOMPARE(dialog->kind(), RouteKind::Dialog);
        // Forgets the requests so far, so that the count at the end covers the way back alone.
        m_service->clearRequests();
        // Both clicks come before the reload can be answered, while the dialog is still open.
        // Without a guard against the second, the course list would be requested twice.
        dialog->ok();
        dialog->ok();
        QTRY_VERIFY(qobject_cast<CourseInfoPage *>(nav().top()));
        // Four screens remain: the first one, the old main screen, a new main screen and a new
        // course page. Everything above the old main screen has closed, including the earlier
        // course page.
        QCOMPARE(nav().depth(), 4);
        QCOMPARE(requestsTo(QStringLiteral("/all-courses")).size(), 1);
    }

    // The way back fails: the spinner stops, the phone step returns and the student is told;
    // the result's "ok" tries again.
    void aFailedReturnAtTheStartLetsTryAgain()
    {
        m_service->on("POST", startPath(), startAnswer(111));
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::dropped());
        openCoursePath();
        SpayPaymentPage *page = openPayment(sudaniUser());
        QVERIFY(page);
        QVERIFY(start(page, page->phoneNumber()));
        auto *result = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(result);
        // The flow of the phone step ended inside start(), so this spy sees only the end of the
        // way back.
        QSignalSpy finished(page, &SpayPaymentPage::flowFinished);
        result->ok();
        QVERIFY(finished.wait(5000));
        QVERIFY(!page->showProgress());
        QVERIFY(page->showPhoneStep());
        auto *message = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(message);
        QCOMPARE(message->textKeys(), QStringList({"spay_unknown_error"}));
        message->ok();
        // The failure message lay above the result dialog. Closing it uncovers the same dialog,
        // which has to accept "ok" again although its first attempt has been used.
        QCOMPARE(nav().top(), result);
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
        result->ok();
        QTRY_VERIFY(qobject_cast<CourseInfoPage *>(nav().top()));
    }

    // Each answer to the PIN of a payment. A "true" status is success whatever the code; an
    // answer without a yes or no is not.
    void theConfirmationAnswers_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("tokenKept");
        QTest::addColumn<QString>("requestId");
        const int backProof = int(RouteKind::BackProofDialog);
        const int ordinary = int(RouteKind::Dialog);
        QTest::newRow("paid") << confirmAnswer(true, 0) << "spay_subscribe_successfully_msg" << backProof
                              << true << "7300001";
        // Code 105 counts as a wrong PIN only together with a false status, as in the next row;
        // here the true status decides.
        QTest::newRow("paid, code 105") << confirmAnswer(true, 105) << "spay_subscribe_successfully_msg"
                                        << backProof << true << "7300001";
        QTest::newRow("wrong PIN") << confirmAnswer(false, 105) << "spay_wrong_pin" << ordinary << false
                                   << "7300001";
        // The only row in which the confirmation's own identifier, 7300009, replaces the 7300001
        // kept from the start.
        QTest::newRow("already subscribed")
            << confirmAnswer(false, 111) << "spay_already_subscribe_msg" << ordinary << true << "7300009";
        // Treated like a payment although the status is false: the token is kept and the dialog
        // cannot be left with the back key.
        QTest::newRow("no balance") << confirmAnswer(false, 120) << "spay_have_no_balance_but_subscribe"
                                    << backProof << true << "7300001";
        QTest::newRow("other code") << confirmAnswer(false, 1) << "spay_unknown_error" << ordinary << false
                                    << "7300001";
        // The number 1 is no boolean, so it must not pass for success even with code 0, which the
        // paid row also carries.
        QTest::newRow("status not a boolean")
            << confirmAnswer(1, 0) << "spay_unknown_error" << ordinary << false << "7300001";
        QTest::newRow("no status") << FakeResponse::json(
                                          QJsonObject{{"spay_data", QJsonObject{{"responseCode", 0}}},
                                                      {"access_token", "spay-tok"}})
                                   << "spay_unknown_error" << ordinary << false << "7300001";
        QTest::newRow("500") << FakeResponse::withStatus(500) << "spay_unknown_error" << ordinary << false
                             << "7300001";
        QTest::newRow("other status")
            << FakeResponse::withStatus(404) << "spay_unknown_error" << ordinary << false << "7300001";
        QTest::newRow("transport") << FakeResponse::dropped() << "spay_unknown_error" << ordinary << false
                                   << "7300001";
    }
    void theConfirmationAnswers()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        QFETCH(int, kind);
        QFETCH(bool, tokenKept);
        QFETCH(QString, requestId);
        m_service->on("POST", confirmPath(), answer);
        SpayPaymentPage *page = openPayment(signedOutUser());
        QVERIFY(page);
        QVERIFY(start(page, QStringLiteral("123456789")));
        QVERIFY(page->showPinStep());
        QSignalSpy finished(page, &SpayPaymentPage::flowFinished);
        page->setPin(QStringLiteral("4321"));
        page->confirm();
        // confirm() has to mark itself busy before returning, because the second call below relies
        // on it: two quick clicks may send only one request.
        QVERIFY(page->isConfirming());
        page->confirm();
        QVERIFY(finished.wait(5000));
        QVERIFY(!page->isConfirming());
        const QList<RecordedRequest> sent = requestsTo(confirmPath());
        QVERIFY(!sent.isEmpty());
        // Qt itself sends once more a request whose connection closed without an answer.
        if (QLatin1String(QTest::currentDataTag()) != QLatin1String("transport"))
            QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query().queryItemValue("phone"), QStringLiteral("249123456789"));
        QCOMPARE(sent.first().query().queryItemValue("srid"), QStringLiteral("7300001"));
        QCOMPARE(sent.first().query().queryItemValue("pin_code"), QStringLiteral("4321"));
        auto *dialog = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(dialog);
        QCOMPARE(dialog->textKeys(), QStringList({message}));
        QCOMPARE(int(dialog->kind()), kind);
        // A refusal has to leave the token unset even though the JSON rows' answers carry one.
        QCOMPARE(getAuthToken(), tokenKept ? std::optional(QStringLiteral("spay-tok")) : std::nullopt);
        QCOMPARE(getSpayRequestId().value_or(QString()), requestId);
        // A kept token is available to the running app but must not appear as plain text in the
        // settings file. The test ends here for these rows because "ok" on their dialogs leads
        // back to the course, which theResultsReturnToTheCourse() covers.
        if (tokenKept) {
            QVERIFY(!tokenInSettingsFile("spay-tok"));
            return;
        }
        // After a refusal the student lands on the PIN step with the typed PIN still there, ready
        // to be corrected or sent again.
        dialog->ok();
        QCOMPARE(nav().top(), page);
        QVERIFY(page->showPinStep());
        QCOMPARE(page->pin(), QStringLiteral("4321"));
    }

    // The results that lead back: with a progress dialog after a payment, without after the
    // already-subscribed answer; each "ok" runs the way back once.
    void theResultsReturnToTheCourse_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("withProgress");
        QTest::newRow("paid") << confirmAnswer(true, 0) << true;
        QTest::newRow("no balance") << confirmAnswer(false, 120) << true;
        QTest::newRow("already subscribed") << confirmAnswer(false, 111) << false;
    }
    void theResultsReturnToTheCourse()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, withProgress);
        m_service->on("POST", confirmPath(), answer);
        openCoursePath();
        SpayPaymentPage *page = openPayment(signedOutUser());
        QVERIFY(page);
        QVERIFY(start(page, QStringLiteral("0123456789")));
        QVERIFY(confirmWith(page, QStringLiteral("1234")));
        auto *result = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(result);
        m_service->clearRequests();
        result->ok();
        // The progress dialog has to be on top as soon as ok() returns. The second ok() then goes
        // to the result dialog, which may lie beneath it, and must not start another reload.
        QCOMPARE(qobject_cast<ProgressDialog *>(nav().top()) != nullptr, withProgress);
        result->ok();
        QTRY_VERIFY(qobject_cast<CourseInfoPage *>(nav().top()));
        // The depth is four in every row, so a progress dialog opened on the way has closed too.
        QCOMPARE(nav().depth(), 4);
        QCOMPARE(requestsTo(QStringLiteral("/all-courses")).size(), 1);
    }

    // After 121 the PIN signs the number's owner in with the number as stored, and the student
    // is back on the course's page without a result dialog.
    void theSignInAfter121_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("0-form") << QStringLiteral("0123456789");
        QTest::newRow("1-form") << QStringLiteral("123456789");
        QTest::newRow("249-form") << QStringLiteral("249123456789");
    }
    void theSignInAfter121()
    {
        QFETCH(QString, typed);
        m_service->on("POST", startPath(), startAnswer(121));
        m_service->on("POST", kSignInPath,
                      FakeResponse::json(QJsonObject{{"error_code", 0}, {"access_token", "phone-tok"}}));
        openCoursePath();
        // Remembered so that the page already on the stack can be told from the one opened by the
        // way back.
        Screen *course = nav().at(2);
        SpayPaymentPage *page = openPayment(signedOutUser());
        QVERIFY(page);
        QVERIFY(start(page, typed));
        qobject_cast<DialogMessage *>(nav().top())->ok();
        page->setPin(QStringLiteral("1234"));
        page->confirm();
        page->confirm();
        // The old course page has the same type and stays on the stack, so the type alone would
        // not prove that a new one opened.
        QTRY_VERIFY(qobject_cast<CourseInfoPage *>(nav().top()) && nav().top() != course);
        // After 121 the PIN belongs to the sign-in, so it must not reach the payment's confirm
        // path.
        QCOMPARE(requestsTo(confirmPath()).size(), 0);
        const QList<RecordedRequest> sent = requestsTo(kSignInPath);
        QVERIFY(!sent.isEmpty());
        // Qt itself sends once more a request whose connection closed without an answer.
        if (QLatin1String(QTest::currentDataTag()) != QLatin1String("transport"))
            QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query().queryItemValue("phone"), QStringLiteral("249123456789"));
        QCOMPARE(sent.first().query().queryItemValue("temp_sms_pin_check"), QStringLiteral("1234"));
        QCOMPARE(getAuthToken(), std::optional(QStringLiteral("phone-tok")));
        QVERIFY(!tokenInSettingsFile("phone-tok"));
        // One screen more than after a payment: the old course page stays at index 2, beneath the
        // new main screen and the new course page.
        QCOMPARE(nav().depth(), 5);
        QCOMPARE(nav().at(2), course);
    }

    void theSignInRefused_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong PIN") << FakeResponse::json(QJsonObject{{"error_code", 110}})
                                   << "spay_wrong_pin";
        QTest::newRow("status") << FakeResponse::withStatus(422) << "spay_unknown_error";
        QTest::newRow("transport") << FakeResponse::dropped() << "spay_unknown_error";
    }
    void theSignInRefused()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        // An earlier token is stored first, so that the last check can tell a refused sign-in that
        // leaves it alone from one that clears or replaces it.
        saveAuthToken(QStringLiteral("old-tok"));
        m_service->on("POST", startPath(), startAnswer(121));
        m_service->on("POST", kSignInPath, answer);
        SpayPaymentPage *page = openPayment(signedOutUser());
        QVERIFY(page);
        QVERIFY(start(page, QStringLiteral("0123456789")));
        qobject_cast<DialogMessage *>(nav().top())->ok();
        QVERIFY(confirmWith(page, QStringLiteral("9999")));
        auto *dialog = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(dialog);
        QCOMPARE(dialog->textKeys(), QStringList({message}));
        QVERIFY(!page->isConfirming());
        QCOMPARE(getAuthToken(), std::optional(QStringLiteral("old-tok")));
    }

    // No result dialog follows a sign-in, so there is no "ok" to repeat the way back; the page has
    // to leave its busy state and let confirm() serve as the retry.
    void aFailedReturnAfterSignInCanBeTriedAgain()
    {
        m_service->on("POST", startPath(), startAnswer(121));
        m_service->on("POST", kSignInPath,
                      FakeResponse::json(QJsonObject{{"error_code", 0}, {"access_token", "phone-tok"}}));
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::dropped());
        openCoursePath();
        SpayPaymentPage *page = openPayment(signedOutUser());
        QVERIFY(page);
        QVERIFY(start(page, QStringLiteral("0123456789")));
        qobject_cast<DialogMessage *>(nav().top())->ok();
        QVERIFY(confirmWith(page, QStringLiteral("1234")));
        auto *dialog = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(dialog);
        QCOMPARE(dialog->textKeys(), QStringList({"spay_unknown_error"}));
        QVERIFY(!page->isConfirming());
        dialog->ok();
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
        // Neither number nor PIN is entered again: one more confirm() has to be enough to reach
        // the course.
        page->confirm();
        QTRY_VERIFY(qobject_cast<CourseInfoPage *>(nav().top()));
    }

    void aDoubleClickStartsOnce()
    {
        SpayPaymentPage *page = openPayment(signedOutUser());
        QVERIFY(page);
        QSignalSpy finished(page, &SpayPaymentPage::flowFinished);
        page->setPhoneNumber(QStringLiteral("0123456789"));
        page->subscribe();
        page->subscribe();
        QVERIFY(finished.wait(5000));
        // The first flow has ended, but a second request could still be on its way; the wait lets
        // it arrive before the count.
        QTest::qWait(50);
        QCOMPARE(requestsTo(startPath()).size(), 1);
    }
};

QIRO_GUI_TEST_MAIN(TestSpay)
#include "tst_spay.moc"
