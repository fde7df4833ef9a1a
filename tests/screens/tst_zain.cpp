/*
 * Drives the payment page against a fake service and checks what is on screen, what was sent and
 * what was stored. openPayment() reaches the page through a plan sheet; start() and confirmWith()
 * then run the phone step and the PIN step and wait for flowFinished, after which a test looks at
 * the navigator's top screen. The PIN has two uses: after a started payment it goes to the confirm
 * path, after error code 113 it goes to the sign-in path. An answer has to be registered before
 * the step that asks for it; init() registers defaults, and a test registers the same path again
 * to replace one.
 */
#include "app/my_app.h"
#include "app/navigator.h"
#include "language/translations.h"
#include "screens/course_info_screen.h"
#include "screens/navigation_home_screen.h"
#include "screens/payment_screens/zain_payment_page.h"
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
#include <algorithm>
#include <qcoro/qcorotask.h>

using namespace qiro;
using namespace qiro::test;

namespace {

// Both ids end up in the payment paths, as in /course/135/Subscription/1351/zain/initpayment. The
// page meets the registered answers only if it builds its requests from the course and plan it was
// opened with.
constexpr int kCourse = 135;
constexpr int kPlan = 1351;

// Plans made here share the channel name and the fifth value, so they differ just in id, length,
// price and renewal.
EnrolmentListData plan(int id, int days, int cost, bool autoRenewal)
{
    return EnrolmentListData{id, QStringLiteral("zain"), days, cost, 1, autoRenewal};
}

// Written without the "/api" prefix, which is the form on() takes. requestsTo() puts the prefix in
// front before it compares with a recorded path.
QString startPath()
{
    return QStringLiteral("/course/%1/Subscription/%2/zain/initpayment").arg(kCourse).arg(kPlan);
}

// Differs from startPath() in the last segment alone, so the two steps of one payment can be
// answered and counted separately.
QString confirmPath()
{
    return QStringLiteral("/course/%1/Subscription/%2/zain/confirm-payment").arg(kCourse).arg(kPlan);
}

// Where the PIN goes instead of confirmPath() once the start has answered 113.
const QString kSignInPath = QStringLiteral("/auth/phone-login");

// The id is a JSON number here but is stored and sent as text. Seven digits are enough to expose a
// careless conversion: with six significant digits 7300001 would become 7.3e+06, and the
// comparisons with "7300001" would fail.
FakeResponse started()
{
    return FakeResponse::json(QJsonObject{{"error_code", 0}, {"subscribe_request_id", 7300001}});
}

// The token is part of the answer whatever the code is. A refused row therefore shows that the
// page goes by the code inside zain_data, and not by whether a token came along.
FakeResponse confirmed(int code)
{
    return FakeResponse::json(
        QJsonObject{{"zain_data", QJsonObject{{"error_code", code}}}, {"access_token", "zain-tok"}});
}

} // namespace

// Paying from a Zain account: the number, the PIN by SMS, and every answer of the operator as
// the student meets it.
class TestZain : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    // Both pointers are set by m_fixture.start() in init(), anew for the test that follows.
    // Nothing in this class deletes them.
    FakeService *m_service = nullptr;
    MyApp *m_app = nullptr;

    Navigator &nav() { return *m_app->navigator(); }

    // Keeps the order in which the service recorded the requests, so first() is the earliest one.
    // The path is compared without the query, which the tests read through query().
    [[nodiscard]] QList<RecordedRequest> requestsTo(const QString &apiPath) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : m_service->requests()) {
            if (request.path == QStringLiteral("/api") + apiPath)
                found << request;
        }
        return found;
    }

    // The screens a student passes on the way to the payment, below the plan sheet; the
    // course's page is the real one, which a sign-in by PIN returns to.
    void openCoursePath()
    {
        // The order matters: the sign-in test reads the course's page at index 2, above the plain
        // first screen and the main screen.
        nav().push(new PlainScreen, QStringLiteral("first"));
        nav().push(new NavigationHomeScreen(*m_app, RequestResult::fromJson(courseListAnswer(2)),
                                            signedOutUser(), 0),
                   QStringLiteral("loading-screen"));
        nav().push(new CourseInfoPage(*m_app, kCourse, std::nullopt), QStringLiteral("course-info"));
        nav().push(new PlainScreen, QStringLiteral("course-sections"));
        nav().push(new PlainScreen, QStringLiteral("course-section-content"));
        nav().push(new PlainScreen, QStringLiteral("subscription"));
    }

    // Takes the student's way in: pushes the sheet, chooses a plan and returns the page the sheet
    // has put on top. The result is null when no sheet could be made or when another screen is on
    // top, so callers check it before use. Plan 1352 is there as a decoy: its 7 days and its price
    // of 250 would show if the page took its data from the wrong row.
    ZainPaymentPage *openPayment(const QJsonValue &userResponse, bool autoRenewal = true)
    {
        PlanSheet *sheet = PlanSheet::make(*m_app, PaymentChannel::Zain, kCourse, QStringLiteral("Physics 1"),
                                           {plan(kPlan, 30, 1000, autoRenewal), plan(1352, 7, 250, true)},
                                           userResponse, false);
        if (!sheet)
            return nullptr;
        nav().push(sheet, QStringLiteral("plan-sheet"));
        // Index 0 is the plan with kPlan. Nothing is waited for afterwards, so the payment page
        // has to be on top when choose() returns.
        sheet->choose(0);
        return qobject_cast<ZainPaymentPage *>(nav().top());
    }

    // For messages that come without a flowFinished to wait for. It polls until qWaitFor's default
    // limit of five seconds and casts again afterwards, because the condition yields just a yes or
    // no. Null means that no dialog came.
    DialogMessage *waitForDialog()
    {
        if (!QTest::qWaitFor([this] { return qobject_cast<DialogMessage *>(nav().top()) != nullptr; }))
            return nullptr;
        return qobject_cast<DialogMessage *>(nav().top());
    }

    // The phone step sent with `number`; true once its answer is handled.
    bool start(ZainPaymentPage *page, const QString &number)
    {
        // wait() looks for an emission that comes after it is called, so this relies on the answer
        // being handled later from the event loop and not inside subscribe(). The spy has to exist
        // before the step is sent.
        QSignalSpy finished(page, &ZainPaymentPage::flowFinished);
        page->setPhoneNumber(number);
        page->subscribe();
        return finished.wait(5000);
    }

    // The PIN step sent with `pin`; true once its answer is handled.
    bool confirmWith(ZainPaymentPage *page, const QString &pin)
    {
        // Serves the payment PIN and the sign-in PIN alike, as long as the page stays. Where a
        // sign-in is expected to succeed, the tests call confirm() themselves and wait for the
        // course's page instead.
        QSignalSpy finished(page, &ZainPaymentPage::flowFinished);
        page->setPin(pin);
        page->confirm();
        return finished.wait(5000);
    }

    // A failed sync counts as "found". The callers assert the opposite, so they fail in that case
    // rather than pass without having looked.
    static bool tokenInSettingsFile(const QByteArray &token)
    {
        if (!SettingsStore::sync())
            return true;
        // The file is read straight from disk below, so writes still on their way have to be
        // finished first.
        QCoro::waitFor(SettingsStore::flushed());
        // This QSettings object is built just to learn the file's name. The search runs over the
        // raw bytes, so it finds the token under whatever key it was written.
        QFile file(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Qiro"),
                             QStringLiteral("qiro"))
                       .fileName());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(token);
    }

private Q_SLOTS:
    void init()
    {
        // On failure QVERIFY leaves init() here, before m_service is used, and Qt Test then does
        // not run the test itself.
        QVERIFY(m_fixture.start(m_service, m_app));
        // Defaults for the way back to the course's page and for a payment that starts. No answer
        // is set for the confirm path or the sign-in path, so a test that gets that far registers
        // its own.
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
        m_service->on("POST", startPath(), started());
    }
    void cleanup() { m_fixture.reset(); }

    void theChooserOffersZain()
    {
        QVERIFY(PlanSheet::offered(PaymentChannel::Zain));
        ZainPaymentPage *page = openPayment(signedOutUser());
        QVERIFY(page);
        QCOMPARE(page->kind(), RouteKind::FullScreenDialog);
        QCOMPARE(page->keyPrefix(), QStringLiteral("zain"));
        QVERIFY(page->showPhoneStep());
        QVERIFY(!page->showPinStep());
        QVERIFY(!page->showProgress());
        // Nothing is sent until the student acts.
        QTest::qWait(50);
        QCOMPARE(requestsTo(startPath()).size(), 0);
    }

    // The signed-in student pays with the account's number; anyone else types one.
    void thePhoneFieldIsTheAccountsNumber_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("signed out") << false;
    }
    void thePhoneFieldIsTheAccountsNumber()
    {
        QFETCH(bool, signedIn);
        ZainPaymentPage *page = openPayment(signedIn ? signedInUser() : signedOutUser());
        QVERIFY(page);
        // A signed-out user has no number of their own, and the field then starts out empty as
        // well.
        QCOMPARE(page->ownNumber(), signedIn ? QStringLiteral("249912345678") : QString());
        QCOMPARE(page->phoneNumber(), page->ownNumber());
        // Typing counts just when the page has no number of its own. Signed in, the field still
        // reads 249912345678 after this call; signed out, it takes 0961234567.
        page->setPhoneNumber(QStringLiteral("0961234567"));
        QCOMPARE(page->phoneNumber(),
                 signedIn ? QStringLiteral("249912345678") : QStringLiteral("0961234567"));
    }

    void theNoticeSaysWhetherThePlanRenews_data()
    {
        QTest::addColumn<bool>("autoRenewal");
        QTest::newRow("renews") << true;
        QTest::newRow("once") << false;
    }
    void theNoticeSaysWhetherThePlanRenews()
    {
        QFETCH(bool, autoRenewal);
        ZainPaymentPage *page = openPayment(signedOutUser(), autoRenewal);
        QVERIFY(page);
        const QString renews = Translations::text(QStringLiteral("zain_subscribe_auto"));
        // An empty text would make endsWith() true for whatever the notice says, and the
        // comparison below would prove nothing.
        QVERIFY(!renews.isEmpty());
        // The two notices exclude each other: the one for a renewing plan ends with this text and
        // leaves the course's name out, the other one names the course.
        QCOMPARE(page->notice().endsWith(renews), autoRenewal);
        QCOMPARE(page->notice().contains(QStringLiteral("Physics 1")), !autoRenewal);
        // The number comes from the chosen plan and the unit from the translations. A 7 here, or a
        // 250 in the price, would belong to the sheet's second plan.
        QCOMPARE(page->planLength(),
                 QStringLiteral("30 ") + Translations::text(QStringLiteral("zain_subscription_day")));
        QCOMPARE(page->planPrice(),
                 QStringLiteral("1000 ") + Translations::text(QStringLiteral("zain_subscription_currency")));
    }

    void aNumberOfAnotherOperatorSendsNothing_data()
    {
        // Three ways to miss the number rule: ten digits with the wrong beginning, nine digits
        // where 0912345678 has ten, and nothing at all.
        QTest::addColumn<QString>("number");
        QTest::newRow("Sudani") << QStringLiteral("0123456789");
        QTest::newRow("too short") << QStringLiteral("091234567");
        QTest::newRow("empty") << QString();
    }
    void aNumberOfAnotherOperatorSendsNothing()
    {
        QFETCH(QString, number);
        ZainPaymentPage *page = openPayment(signedOutUser());
        QVERIFY(page);
        page->setPhoneNumber(number);
        page->subscribe();
        // The number is refused before anything is sent, so the test waits for the dialog itself
        // and not for flowFinished.
        DialogMessage *dialog = waitForDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->textKeys(), QStringList({"zain_error_phone"}));
        QVERIFY(!dialog->hasOkButton());
        QCOMPARE(dialog->kind(), RouteKind::Dialog);
        QVERIFY(page->showPhoneStep());
        // A request sent by mistake would arrive a little later. The pause gives it time to be
        // recorded, so that the zero below means something.
        QTest::qWait(50);
        QCOMPARE(requestsTo(startPath()).size(), 0);
    }

    // Each answer to the phone step: the step the card shows after it, the message, and what
    // is kept. The wave never goes on turning.
    void theStartAnswers_data()
    {
        // pinStep says which of the two steps is shown after the answer, and confirmsPayment what
        // a PIN would then be used for. An empty message stands for no dialog, an empty requestId
        // for no stored identifier.
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("pinStep");
        QTest::addColumn<bool>("confirmsPayment");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("requestId");
        QTest::newRow("sent") << started() << true << true << QString() << "7300001";
        // The same field as a string instead of a number. The digits have to be stored in the same
        // way.
        QTest::newRow("id as text") << FakeResponse::json(QJsonObject{{"error_code", 0},
                                                                      {"subscribe_request_id", "7300002"}})
                                    << true << true << QString() << "7300002";
        // The one row that brings the PIN step and a message together. The PIN asked for here does
        // not confirm a payment; it signs the number's owner in.
        QTest::newRow("already subscribed") << FakeResponse::json(QJsonObject{{"error_code", 113}}) << true
                                            << false << "zain_already_subscribe_msg2" << QString();
        QTest::newRow("too many PINs") << FakeResponse::json(QJsonObject{{"error_code", 119}}) << false
                                       << true << "zain_exceed_max_opt" << QString();
        QTest::newRow("other code") << FakeResponse::json(QJsonObject{{"error_code", 3}}) << false << true
                                    << "zain_unknown_error" << QString();
        // A missing number reads as 0 through QJsonValue::toInt(), and 0 is the code of success.
        // The page has to tell the two apart.
        QTest::newRow("no code") << FakeResponse::json(QJsonObject{{"message", "x"}}) << false << true
                                 << "zain_unknown_error" << QString();
        QTest::newRow("500") << FakeResponse::withStatus(500) << false << true << "zain_unknown_error"
                             << QString();
        QTest::newRow("other status")
            << FakeResponse::withStatus(502) << false << true << "zain_unknown_error" << QString();
        QTest::newRow("transport") << FakeResponse::dropped() << false << true << "zain_unknown_error"
                                   << QString();
    }
    void theStartAnswers()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, pinStep);
        QFETCH(bool, confirmsPayment);
        QFETCH(QString, message);
        QFETCH(QString, requestId);
        // Takes the place of the started() answer from init(), and has to be there before
        // subscribe() sends the request.
        m_service->on("POST", startPath(), answer);
        ZainPaymentPage *page = openPayment(signedOutUser());
        QVERIFY(page);
        // start() is not used here, because the state between sending and answering is checked
        // too.
        QSignalSpy finished(page, &ZainPaymentPage::flowFinished);
        page->setPhoneNumber(QStringLiteral("0961234567"));
        page->subscribe();
        // The number is stored in Zain's local form before it is sent.
        QVERIFY(page->showProgress());
        QVERIFY(!page->showPhoneStep());
        // The leading 0 is dropped: 0961234567 is stored, and later sent, as 961234567.
        QCOMPARE(getZainPhoneNumber(), std::optional(QStringLiteral("961234567")));
        QVERIFY(finished.wait(5000));
        const QList<RecordedRequest> sent = requestsTo(startPath());
        QVERIFY(!sent.isEmpty());
        // Qt itself sends once more a request whose connection closed without an answer.
        if (QLatin1String(QTest::currentDataTag()) != QLatin1String("transport"))
            QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query().queryItemValue("phone"), QStringLiteral("961234567"));
        QVERIFY(!page->showProgress());
        QCOMPARE(page->showPinStep(), pinStep);
        QCOMPARE(page->showPhoneStep(), !pinStep);
        QCOMPARE(page->pinConfirmsPayment(), confirmsPayment);
        // The field keeps the number as typed. The shortened form is for storing and sending.
        QCOMPARE(page->phoneNumber(), QStringLiteral("0961234567"));
        if (message.isEmpty()) {
            QCOMPARE(nav().top(), page);
        } else {
            auto *dialog = qobject_cast<DialogMessage *>(nav().top());
            QVERIFY(dialog);
            QCOMPARE(dialog->textKeys(), QStringList({message}));
            QCOMPARE(dialog->kind(), RouteKind::Dialog);
            // Closing the message has to uncover the same page, so that the student goes on from
            // the step checked above.
            dialog->ok();
            QCOMPARE(nav().top(), page);
        }
        QCOMPARE(getZainRequestId().value_or(QString()), requestId);
    }

    // Each answer to the PIN of a payment: the message, the token kept or not, and a PIN step
    // that works again after a refusal.
    void theConfirmationAnswers_data()
    {
        // "paid" decides the rest of the row: the kind of dialog, whether the token is kept, and
        // whether the PIN can be sent again. Code 118 counts as paid just as 0 does.
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("paid");
        QTest::newRow("paid") << confirmed(0) << "zain_subscribe_successfully_msg" << true;
        QTest::newRow("already paid") << confirmed(118) << "zain_already_subscribe_successfully_msg" << true;
        QTest::newRow("wrong PIN") << confirmed(110) << "zain_wrong_pin" << false;
        QTest::newRow("wrong phone") << confirmed(1001) << "zain_wrong_phone" << false;
        QTest::newRow("no balance") << confirmed(117) << "zain_no_balance" << false;
        QTest::newRow("too many PINs") << confirmed(119) << "zain_exceed_max_opt" << false;
        QTest::newRow("other code") << confirmed(1) << "zain_unknown_error" << false;
        // Code 0 and a token are both there, but the code is not inside zain_data, so the answer
        // must not pass for a success.
        QTest::newRow("code outside zain_data")
            << FakeResponse::json(QJsonObject{{"error_code", 0}, {"access_token", "zain-tok"}})
            << "zain_unknown_error" << false;
        QTest::newRow("500") << FakeResponse::withStatus(500) << "zain_unknown_error" << false;
        QTest::newRow("other status") << FakeResponse::withStatus(404) << "zain_unknown_error" << false;
        QTest::newRow("transport") << FakeResponse::dropped() << "zain_unknown_error" << false;
    }
    void theConfirmationAnswers()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        QFETCH(bool, paid);
        m_service->on("POST", confirmPath(), answer);
        ZainPaymentPage *page = openPayment(signedInUser());
        QVERIFY(page);
        QVERIFY(start(page, page->phoneNumber()));
        QVERIFY(page->showPinStep());
        // The spy is set up by hand rather than through confirmWith(), because the test presses
        // confirm() a second time before the answer arrives.
        QSignalSpy finished(page, &ZainPaymentPage::flowFinished);
        page->setPin(QStringLiteral("4321"));
        page->confirm();
        QVERIFY(page->isConfirming());
        // The confirm button spins: another press sends nothing.
        page->confirm();
        QVERIFY(finished.wait(5000));
        QVERIFY(!page->isConfirming());
        const QList<RecordedRequest> sent = requestsTo(confirmPath());
        QVERIFY(!sent.isEmpty());
        // Qt itself sends once more a request whose connection closed without an answer.
        if (QLatin1String(QTest::currentDataTag()) != QLatin1String("transport"))
            QCOMPARE(sent.size(), 1);
        // The signed-in student's number, as stored, and the request identifier's exact digits.
        QCOMPARE(sent.first().query().queryItemValue("phone"), QStringLiteral("249912345678"));
        QCOMPARE(sent.first().query().queryItemValue("zain_srid"), QStringLiteral("7300001"));
        QCOMPARE(sent.first().query().queryItemValue("otp"), QStringLiteral("4321"));
        auto *dialog = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(dialog);
        QCOMPARE(dialog->textKeys(), QStringList({message}));
        QCOMPARE(dialog->kind(), paid ? RouteKind::BackProofDialog : RouteKind::Dialog);
        QCOMPARE(getAuthToken(), paid ? std::optional(QStringLiteral("zain-tok")) : std::nullopt);
        if (paid) {
            // getAuthToken() does not tell where the token is kept. These two checks do: it has to
            // be in the secret store and must not appear in the settings file.
            QVERIFY(MemorySecretBackend::values().values().contains(QStringLiteral("zain-tok")));
            QVERIFY(!tokenInSettingsFile("zain-tok"));
            return;
        }
        // The same PIN stays, and the student may send it again.
        dialog->ok();
        QCOMPARE(nav().top(), page);
        QVERIFY(page->showPinStep());
        QCOMPARE(page->pin(), QStringLiteral("4321"));
        // Compared with the count from before, not with a fixed 2, since the transport row may
        // record more than one request for a single press.
        const qsizetype before = requestsTo(confirmPath()).size();
        QVERIFY(confirmWith(page, QStringLiteral("4321")));
        QVERIFY(requestsTo(confirmPath()).size() > before);
    }

    // The success's "ok" brings the student back to the course's page on a new main screen,
    // once, however often it is pressed.
    void aPaymentReturnsToTheCourseOnce()
    {
        m_service->on("POST", confirmPath(), confirmed(0));
        openCoursePath();
        ZainPaymentPage *page = openPayment(signedOutUser());
        QVERIFY(page);
        QVERIFY(start(page, QStringLiteral("0961234567")));
        QVERIFY(confirmWith(page, QStringLiteral("1234")));
        auto *success = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(success);
        // Drops the start and the confirmation from the record, so that the counts below cover the
        // way back alone.
        m_service->clearRequests();
        success->ok();
        QVERIFY(qobject_cast<ProgressDialog *>(nav().top()));
        // The success dialog is covered by the progress dialog at this point. A second press on it
        // must not begin another return; the request counts below would show 2 if it did.
        success->ok();
        QTRY_VERIFY(qobject_cast<CourseInfoPage *>(nav().top()));
        QCOMPARE(qobject_cast<CourseInfoPage *>(nav().top())->courseId(), kCourse);
        QVERIFY(qobject_cast<NavigationHomeScreen *>(nav().at(nav().depth() - 2)));
        // The course's page and the main screen under it take the two top places, which leaves
        // room for just two of the earlier screens.
        QCOMPARE(nav().depth(), 4);
        QCOMPARE(requestsTo(QStringLiteral("/all-courses")).size(), 1);
        QCOMPARE(requestsTo(QStringLiteral("/auth/user")).size(), 1);
        QCOMPARE(requestsTo(confirmPath()).size(), 0);
    }

    // The way back fails: the progress dialog says so; closing it uncovers the success, whose
    // "ok" tries again.
    void aFailedReturnAfterPayingCanBeTriedAgain()
    {
        m_service->on("POST", confirmPath(), confirmed(0));
        // The payment itself works in this test; the failure comes from the course list, which the
        // way back asks for.
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::dropped());
        openCoursePath();
        ZainPaymentPage *page = openPayment(signedOutUser());
        QVERIFY(page);
        QVERIFY(start(page, QStringLiteral("0961234567")));
        QVERIFY(confirmWith(page, QStringLiteral("1234")));
        auto *success = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(success);
        success->ok();
        auto *progress = qobject_cast<ProgressDialog *>(nav().top());
        QVERIFY(progress);
        QTRY_VERIFY(progress->failed());
        progress->dismiss();
        // It has to be the very dialog from before, not a new one, for the second press to start
        // from the same point.
        QCOMPARE(nav().top(), success);
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
        success->ok();
        QTRY_VERIFY(qobject_cast<CourseInfoPage *>(nav().top()));
        QCOMPARE(nav().depth(), 4);
    }

    // After 113 the PIN signs the number's owner in, with the number in its international form
    // however it was typed, and the student is back on the course's page without a success
    // dialog.
    void theSignInAfter113_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QString>("typed");
        // This row and the next two spell one number in three ways, and each has to reach the
        // sign-in as 249912345678: the 0 gives way to 249, the bare 9-form gets 249 in front, and
        // the full form stays as it is.
        QTest::newRow("0-form") << signedOutUser() << QStringLiteral("0912345678");
        QTest::newRow("9-form") << signedOutUser() << QStringLiteral("912345678");
        QTest::newRow("249-form") << signedOutUser() << QStringLiteral("249912345678");
        QTest::newRow("signed in") << signedInUser() << QString();
    }
    void theSignInAfter113()
    {
        QFETCH(QJsonObject, user);
        QFETCH(QString, typed);
        m_service->on("POST", startPath(), FakeResponse::json(QJsonObject{{"error_code", 113}}));
        m_service->on("POST", kSignInPath,
                      FakeResponse::json(QJsonObject{{"error_code", 0}, {"access_token", "phone-tok"}}));
        openCoursePath();
        // Remembered because the page opened after the sign-in has the same type. The wait below
        // is over just when a different object is on top.
        Screen *course = nav().at(2);
        ZainPaymentPage *page = openPayment(user);
        QVERIFY(page);
        QVERIFY(start(page, typed.isEmpty() ? page->phoneNumber() : typed));
        QVERIFY(!page->pinConfirmsPayment());
        auto *notice = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(notice);
        notice->ok();
        page->setPin(QStringLiteral("1234"));
        page->confirm();
        QTRY_VERIFY(qobject_cast<CourseInfoPage *>(nav().top()) && nav().top() != course);
        // The PIN went to the sign-in path, so no payment may have been confirmed.
        QCOMPARE(requestsTo(confirmPath()).size(), 0);
        const QList<RecordedRequest> sent = requestsTo(kSignInPath);
        QVERIFY(!sent.isEmpty());
        // Qt itself sends once more a request whose connection closed without an answer.
        if (QLatin1String(QTest::currentDataTag()) != QLatin1String("transport"))
            QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query().queryItemValue("phone"), QStringLiteral("249912345678"));
        QCOMPARE(sent.first().query().queryItemValue("temp_sms_pin_check"), QStringLiteral("1234"));
        QCOMPARE(getAuthToken(), std::optional(QStringLiteral("phone-tok")));
        QVERIFY(!tokenInSettingsFile("phone-tok"));
        // The course's page the student came from stays below the new screens.
        QCOMPARE(nav().depth(), 5);
        // With a depth of 5 and the old page at index 2, two screens lie above it, the upper one
        // being the new course's page.
        QCOMPARE(nav().at(2), course);
    }

    void theSignInRefused_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong PIN") << FakeResponse::json(QJsonObject{{"error_code", 110}})
                                   << "zain_wrong_pin";
        QTest::newRow("status") << FakeResponse::withStatus(422) << "zain_unknown_error";
        QTest::newRow("transport") << FakeResponse::dropped() << "zain_unknown_error";
    }
    void theSignInRefused()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        // A token from an earlier sign-in shows that a refusal leaves it alone: it is neither
        // replaced nor cleared.
        saveAuthToken(QStringLiteral("old-tok"));
        m_service->on("POST", startPath(), FakeResponse::json(QJsonObject{{"error_code", 113}}));
        m_service->on("POST", kSignInPath, answer);
        ZainPaymentPage *page = openPayment(signedOutUser());
        QVERIFY(page);
        QVERIFY(start(page, QStringLiteral("0912345678")));
        // Closes the notice that came with 113, so that the dialog found after the PIN step is the
        // one for the refusal.
        qobject_cast<DialogMessage *>(nav().top())->ok();
        QVERIFY(confirmWith(page, QStringLiteral("9999")));
        auto *dialog = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(dialog);
        QCOMPARE(dialog->textKeys(), QStringList({message}));
        QVERIFY(!page->isConfirming());
        QVERIFY(page->showPinStep());
        QCOMPARE(getAuthToken(), std::optional(QStringLiteral("old-tok")));
    }

    // The sign-in went through but the way back fails: the button is usable again and the
    // student is told; another press signs in again and returns.
    void aFailedReturnAfterSignInCanBeTriedAgain()
    {
        m_service->on("POST", startPath(), FakeResponse::json(QJsonObject{{"error_code", 113}}));
        m_service->on("POST", kSignInPath,
                      FakeResponse::json(QJsonObject{{"error_code", 0}, {"access_token", "phone-tok"}}));
        // The sign-in answers with a token, but the user's record, which the way back needs,
        // cannot be fetched.
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::dropped());
        openCoursePath();
        ZainPaymentPage *page = openPayment(signedOutUser());
        QVERIFY(page);
        QVERIFY(start(page, QStringLiteral("0912345678")));
        qobject_cast<DialogMessage *>(nav().top())->ok();
        QVERIFY(confirmWith(page, QStringLiteral("1234")));
        auto *dialog = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(dialog);
        QCOMPARE(dialog->textKeys(), QStringList({"zain_unknown_error"}));
        QVERIFY(!page->isConfirming());
        dialog->ok();
        QCOMPARE(nav().top(), page);
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
        // No PIN is set again: the field still holds 1234, and confirm() alone sends it once more.
        page->confirm();
        QTRY_VERIFY(qobject_cast<CourseInfoPage *>(nav().top()));
        QCOMPARE(nav().depth(), 5);
    }

    // Two clicks on the subscribe button start one payment.
    void aDoubleClickStartsOnce()
    {
        ZainPaymentPage *page = openPayment(signedOutUser());
        QVERIFY(page);
        QSignalSpy finished(page, &ZainPaymentPage::flowFinished);
        page->setPhoneNumber(QStringLiteral("0961234567"));
        page->subscribe();
        // This second call comes while the first request is still unanswered, because the event
        // loop has not run in between.
        page->subscribe();
        QVERIFY(finished.wait(5000));
        // Time for a second request, had one been sent, to be recorded before the count.
        QTest::qWait(50);
        QCOMPARE(requestsTo(startPath()).size(), 1);
    }
};

QIRO_GUI_TEST_MAIN(TestZain)
#include "tst_zain.moc"
