/*
 * Walks the MTN payment through its screens against a scripted service: plan sheet, payment page,
 * number validation, hand-over to the browser and the link that returns. Before each test init()
 * starts the app, gives it a link stream and a recording window, and scripts answers that succeed;
 * a test replaces an answer before the step that asks for it. The helpers build on each other,
 * openSheet() under openPayment() under validatedPayment(), and give null when their step does not
 * come about, so callers check before going on. Outcomes are read from the navigator's stack, the
 * recorded requests, the stored values and the window's counters.
 */
#include "app/my_app.h"
#include "app/navigator.h"
#include "platform/link_stream.h"
#include "platform/window_control.h"
#include "screens/course_info_screen.h"
#include "screens/navigation_home_screen.h"
#include "screens/payment_screens/mtn_payment_page.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/screen_fixture.h"
#include "utilities/constant.h"
#include "widgets/dialog_message.h"
#include "widgets/progress_dialog.h"

#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <algorithm>
#include <qcoro/qcorotask.h>

using namespace qiro;
using namespace qiro::test;

namespace {

constexpr int kCourse = 102;
// Has to stay the id of the first plan in openSheet(): choose(0) picks that plan, and both
// scripted paths are built from this number. With course 102 the start path reads
// /course/102/Subscription/1025/mtn/initpayment.
constexpr int kPlan = 1025;

// Written without the /api prefix, as the service's on() takes it; requestsTo() puts the prefix
// back before it compares with a recorded path.
QString startPath()
{
    return QStringLiteral("/course/%1/Subscription/%2/mtn/initpayment").arg(kCourse).arg(kPlan);
}

QString validatePath()
{
    return QStringLiteral("/course/%1/Subscription/%2/mtn/validate-payment").arg(kCourse).arg(kPlan);
}

// The id is a JSON value rather than a number because the start may name its transaction by number
// or by text, and eachStartAnswer() feeds both kinds through here.
QJsonObject started(const QJsonValue &id)
{
    return {{"responseCode", 0}, {"transactionDetails", QJsonObject{{"id", id}}}};
}

// The token sits beside mtn_data, not inside it. An empty token leaves the key out altogether,
// which is how a validation with code 0 but without a sign-in is built.
QJsonObject validated(int code, const QString &token = QString())
{
    QJsonObject answer{{"mtn_data", QJsonObject{{"responseCode", code}}}};
    if (!token.isEmpty())
        answer.insert("access_token", token);
    return answer;
}

EnrolmentListData plan(int id, int days, int cost)
{
    return EnrolmentListData{id, QStringLiteral("mtn"), days, cost, 1, true};
}

// What the program asked of its window.
class RecordingWindow final : public WindowControl
{
public:
    // Counting instead of acting lets a test tell one call from two, and no real window has to
    // move while the tests run.
    void minimise() override { ++minimised; }
    void restoreAndRaise() override { ++restored; }
    int minimised = 0;
    int restored = 0;
};

} // namespace

// Paying from MTN credit: the start's answers, the number's validation and the token it hands
// out, the hand-over to the browser, and the link that brings the student back.
class TestMtn : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    // Both pointers are filled by m_fixture.start() in init() and are used only until cleanup()
    // resets the fixture, so a helper may not be called outside a running test.
    FakeService *m_service = nullptr;
    MyApp *m_app = nullptr;
    // The app gets this as a plain pointer, so the stream has to live at least as long as the app
    // does.
    std::unique_ptr<LinkStream> m_links;
    RecordingWindow m_window;

    Navigator &nav() { return *m_app->navigator(); }

    // Matches the whole path and keeps the recorded order, so first() is the earliest request. The
    // query is not part of the compared path, which is why the validation's requests are found
    // here although they carry their values in the query.
    [[nodiscard]] QList<RecordedRequest> requestsTo(const QString &apiPath) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : m_service->requests()) {
            if (request.path == QStringLiteral("/api") + apiPath)
                found << request;
        }
        return found;
    }

    // The screens a student passes on the way to the payment, below the plan sheet.
    void openCoursePath()
    {
        // The route names matter as much as the order. From first, loading-screen, course-info,
        // course-sections, course-section-content, subscription, the tests of the way back expect
        // first, loading-screen, loading-screen, course-info, so a changed name or an added screen
        // here changes what they must compare with.
        nav().push(new PlainScreen, QStringLiteral("first"));
        nav().push(
            new NavigationHomeScreen(*m_app, RequestResult::fromJson(courseListAnswer(2)), signedInUser(), 0),
            QStringLiteral("loading-screen"));
        nav().push(new PlainScreen, QStringLiteral("course-info"));
        nav().push(new PlainScreen, QStringLiteral("course-sections"));
        nav().push(new PlainScreen, QStringLiteral("course-section-content"));
        nav().push(new PlainScreen, QStringLiteral("subscription"));
    }

    PlanSheet *openSheet(const QJsonValue &userResponse)
    {
        // The order of the plans decides what choose() picks: 0 is plan 1025 and 1 is plan 1028.
        // The chosen id then appears in the path of the start.
        PlanSheet *sheet = PlanSheet::make(*m_app, PaymentChannel::Mtn, kCourse, QStringLiteral("Physics 1"),
                                           {plan(kPlan, 30, 1000), plan(1028, 7, 300)}, userResponse, false);
        if (sheet)
            nav().push(sheet, QStringLiteral("plan-sheet"));
        return sheet;
    }

    // The payment of the first plan, its start answered.
    MtnPaymentPage *openPayment(const QJsonValue &userResponse = QJsonObject{{"code", 401}})
    {
        // The default user answer carries code 401 and no account, so the page has no number of
        // its own and setPhoneNumber() takes effect. A test of a signed-in student passes
        // signedInUser() instead.
        PlanSheet *sheet = openSheet(userResponse);
        if (!sheet)
            return nullptr;
        sheet->choose(0);
        auto *page = qobject_cast<MtnPaymentPage *>(nav().top());
        // The page is taken from the stack before this wait, because the start's answer may put a
        // dialog over it, as code 111 does. Leaving Pending is the sign that the answer has been
        // handled, whether it was good or bad.
        if (!page || !QTest::qWaitFor([page] { return page->body() != MtnPaymentPage::Body::Pending; }))
            return nullptr;
        return page;
    }

    template <typename T> T *waitForTop()
    {
        // Answers arrive through the event loop, so the top is polled until it has the wanted type
        // or the wait runs out. If such a screen is already on top, the wait ends at once; a
        // caller after a second dialog of the same type has to wait for something else.
        if (!QTest::qWaitFor([this] { return qobject_cast<T *>(nav().top()) != nullptr; }))
            return nullptr;
        return qobject_cast<T *>(nav().top());
    }

    // Ready, the number validated, the continue dialog on top.
    MtnContinueDialog *validatedPayment()
    {
        // Only the validation is scripted here. The start keeps the answer from init() or the one
        // the test set earlier, which is how theStoredIdentifierIsTheOneOpened() gets its own id
        // as far as the browser.
        m_service->on("POST", validatePath(), FakeResponse::json(validated(0, QStringLiteral("mtn-tok"))));
        MtnPaymentPage *page = openPayment();
        if (!page)
            return nullptr;
        page->setPhoneNumber(QStringLiteral("0922222222"));
        page->confirm();
        return waitForTop<MtnContinueDialog>();
    }

    // Gives the raw bytes on disk, so a test can look for text that should not be there. The store
    // is synced and its flush awaited first, as the file could otherwise still lack the latest
    // values. A failed sync or an unreadable file gives empty bytes.
    [[nodiscard]] static QByteArray settingsFile()
    {
        if (!SettingsStore::sync())
            return {};
        QCoro::waitFor(SettingsStore::flushed());
        // This QSettings serves only to learn the file's name. Its format, scope and two names
        // have to match those the store writes with, or a different file is read.
        QFile file(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Qiro"),
                             QStringLiteral("qiro"))
                       .fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_fixture.start(m_service, m_app));
        m_links = std::make_unique<LinkStream>(QStringLiteral("qiro-tst-mtn-unused"));
        m_links->setReady();
        m_app->setLinkStream(m_links.get());
        // Clears the counts of the test before. The object itself stays in place, so the address
        // registered on the next line is the same for each test.
        m_window = {};
        WindowControl::setInstance(&m_window);
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
        // Covers plan 1025 only. theChooserOffersMtnPlans() picks plan 1028 and looks at the
        // request that goes out, so it needs no answer for it.
        m_service->on("GET", startPath(), FakeResponse::json(started(7300001)));
    }
    void cleanup()
    {
        // The fixture goes first because the app still points at the link stream; freeing the
        // stream before it would leave the app with a dangling pointer. Qt Test runs this after
        // each data row, so the host override of one row does not reach the next.
        m_fixture.reset();
        m_links.reset();
        WindowControl::setInstance(nullptr);
        qunsetenv("QIRO_MTN_LANDING_HOST");
    }

    void theChooserOffersMtnPlans()
    {
        QVERIFY(PlanSheet::offered(PaymentChannel::Mtn));
        PlanSheet *sheet = openSheet(signedInUser());
        QVERIFY(qobject_cast<MtnServicePage *>(sheet));
        QCOMPARE(sheet->titleKey(), QStringLiteral("mtn_subscription_plan"));
        QCOMPARE(sheet->messageKey(), QStringLiteral("MTN_sub_msg"));
        QCOMPARE(sheet->logo(), QStringLiteral("qrc:/assets/payment_image/mtn.png"));
        sheet->choose(1);
        auto *page = qobject_cast<MtnPaymentPage *>(nav().top());
        QVERIFY(page);
        QCOMPARE(page->kind(), RouteKind::FullScreenDialog);
        // Checked before the event loop runs again, so no answer can have come in yet and the page
        // has to be waiting.
        QCOMPARE(page->body(), MtnPaymentPage::Body::Pending);
        // The start goes out as the screen opens, for the plan that was clicked.
        QTRY_COMPARE(requestsTo(QStringLiteral("/course/102/Subscription/1028/mtn/initpayment")).size(), 1);
    }

    // Each answer of the start: what the card shows, the dialog over it, and what was kept.
    void eachStartAnswer_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<MtnPaymentPage::Body>("body");
        QTest::addColumn<QString>("dialogKey");
        // Empty means that no id may have been kept. The getter gives an optional, and the test
        // turns a missing id into empty text before it compares.
        QTest::addColumn<QString>("storedId");
        QTest::newRow("started, seven digits")
            << FakeResponse::json(started(7300001)) << MtnPaymentPage::Body::Ready << QString() << "7300001";
        // 9876543210 does not fit a 32-bit integer, whose largest value is 2147483647, so it is
        // written as a double. It has to be stored as plain digits, neither cut off nor in
        // exponent form.
        QTest::newRow("started, ten digits") << FakeResponse::json(started(9876543210.0))
                                             << MtnPaymentPage::Body::Ready << QString() << "9876543210";
        QTest::newRow("started, id as text") << FakeResponse::json(started(QStringLiteral("TX-77")))
                                             << MtnPaymentPage::Body::Ready << QString() << "TX-77";
        QTest::newRow("wrong sim") << FakeResponse::json(QJsonObject{{"responseCode", 601}})
                                   << MtnPaymentPage::Body::WrongSim << QString() << QString();
        QTest::newRow("already subscribed")
            << FakeResponse::json(QJsonObject{{"responseCode", 111}})
            << MtnPaymentPage::Body::AlreadySubscribed << "mtn_already_subscribe_msg" << QString();
        QTest::newRow("other code") << FakeResponse::json(QJsonObject{{"responseCode", 5}})
                                    << MtnPaymentPage::Body::Refused << QString() << QString();
        // A missing responseCode must not pass for 0: QJsonValue::toInt() gives 0 for an absent
        // value by default, and 0 is the code of a started payment.
        QTest::newRow("no code") << FakeResponse::json(QJsonObject{{"status", true}})
                                 << MtnPaymentPage::Body::Refused << QString() << QString();
        QTest::newRow("500") << FakeResponse::withStatus(500) << MtnPaymentPage::Body::Refused << QString()
                             << QString();
        QTest::newRow("transport") << FakeResponse::dropped() << MtnPaymentPage::Body::Refused << QString()
                                   << QString();
    }
    void eachStartAnswer()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(MtnPaymentPage::Body, body);
        QFETCH(QString, dialogKey);
        QFETCH(QString, storedId);
        // Takes the place of the answer from init(). It has to happen before openPayment(),
        // because the start goes out as soon as the page opens.
        m_service->on("GET", startPath(), answer);
        MtnPaymentPage *page = openPayment();
        QVERIFY(page);
        QCOMPARE(page->body(), body);
        if (dialogKey.isEmpty()) {
            QCOMPARE(nav().top(), page);
        } else {
            auto *dialog = qobject_cast<DialogMessage *>(nav().top());
            QVERIFY(dialog);
            QCOMPARE(dialog->textKeys(), QStringList({dialogKey}));
            QCOMPARE(dialog->kind(), RouteKind::Dialog);
        }
        QCOMPARE(getMtnRequestId().value_or(QString()), storedId);
        // One start (a dropped connection may be tried again by the network layer).
        QVERIFY(!requestsTo(startPath()).isEmpty());
        QVERIFY(requestsTo(startPath()).size() <= 2);
    }

    // The "ok" of a refusal goes back to the chooser, past the plans.
    void aRefusalLeadsBackToTheChooser()
    {
        m_service->on("GET", startPath(), FakeResponse::json(QJsonObject{{"responseCode", 601}}));
        openCoursePath();
        // The top of the course path is the chooser. openPayment() then puts the plan sheet and
        // the payment page over it, so leave() has to take off two screens to get back here.
        Screen *chooser = nav().top();
        MtnPaymentPage *page = openPayment();
        QVERIFY(page);
        page->leave();
        QCOMPARE(nav().top(), chooser);
    }

    // Each answer of the validation: the dialog, what was stored, and a button that works again.
    void eachValidationAnswer_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("dialogKey"); // empty: the continue dialog
        QTest::newRow("validated") << FakeResponse::json(validated(0, QStringLiteral("mtn-tok-4711")))
                                   << QString();
        QTest::newRow("wrong number") << FakeResponse::json(validated(602)) << "mtn_wrong_phone_number";
        QTest::newRow("other code") << FakeResponse::json(validated(7)) << "mtn_something_went_wrong";
        // Code 0 alone is not enough. Without a token there is nothing to sign the student in
        // with, so this counts as a failure and no continue dialog appears.
        QTest::newRow("validated without a token")
            << FakeResponse::json(validated(0)) << "mtn_something_went_wrong";
        QTest::newRow("unknown transaction") << FakeResponse::withStatus(404) << "mtn_something_went_wrong";
        QTest::newRow("500") << FakeResponse::withStatus(500) << "mtn_something_went_wrong";
        QTest::newRow("transport") << FakeResponse::dropped() << "mtn_something_went_wrong";
    }
    void eachValidationAnswer()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, dialogKey);
        m_service->on("POST", validatePath(), answer);
        MtnPaymentPage *page = openPayment();
        QVERIFY(page);
        page->setPhoneNumber(QStringLiteral("0922222222"));
        page->confirm();
        // Already true when confirm() returns, before any answer; the same flag has to be down
        // again once a dialog shows, or the button would stay dead.
        QVERIFY(page->isValidating());
        // Waits for any change of the top screen, not for a certain type, because the row decides
        // which dialog comes. The types are checked further down.
        QVERIFY(QTest::qWaitFor([&] { return nav().top() != page; }));
        QVERIFY(!page->isValidating());
        const QList<RecordedRequest> sent = requestsTo(validatePath());
        QVERIFY(!sent.isEmpty());
        // The typed 0922222222 loses its leading 0 and gets 249 in front, which gives
        // 249922222222. The transaction id beside it is the one the start answered with, 7300001.
        QCOMPARE(sent.first().query().queryItemValue("phone_number"), QStringLiteral("249922222222"));
        QCOMPARE(sent.first().query().queryItemValue("MTN_transaction_id"), QStringLiteral("7300001"));
        if (dialogKey.isEmpty()) {
            auto *dialog = qobject_cast<MtnContinueDialog *>(nav().top());
            QVERIFY(dialog);
            QCOMPARE(dialog->kind(), RouteKind::BackProofDialog);
            // Signed in with the token, which lives in the protected store only.
            QCOMPARE(getMtnAuthToken().value_or(QString()), QStringLiteral("mtn-tok-4711"));
            QCOMPARE(getAuthToken().value_or(QString()), QStringLiteral("mtn-tok-4711"));
            // Two entries hold the token, matching the two getters above: one for the MTN payment
            // and one for the general sign-in.
            QCOMPARE(MemorySecretBackend::values().values().count(QStringLiteral("mtn-tok-4711")), 2);
            const QByteArray file = settingsFile();
            // Finding the transaction id first shows that the right file was read and has content.
            // Without it, the check for the missing token would also pass on empty bytes.
            QVERIFY(file.contains("7300001"));
            QVERIFY(!file.contains("mtn-tok"));
            QCOMPARE(page->requestId(), QStringLiteral("7300001"));
            return;
        }
        auto *dialog = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(dialog);
        QCOMPARE(dialog->textKeys(), QStringList({dialogKey}));
        // A failed validation leaves the student signed out: neither the general token nor the MTN
        // one may be stored.
        QVERIFY(!getAuthToken());
        QVERIFY(!getMtnAuthToken());
        // The student may try again.
        dialog->ok();
        QCOMPARE(nav().top(), page);
        page->confirm();
        // Compared with the earlier count instead of a fixed number, because a dropped connection
        // may already have been sent more than once.
        QTRY_VERIFY(requestsTo(validatePath()).size() > sent.size());
    }

    // A number the service could not take is not sent.
    void anUnusableNumberSendsNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("plus form") << QStringLiteral("+249922222222");
        QTest::newRow("letters") << QStringLiteral("09222abc22");
        // Eleven digits, one more than the accepted 0922222222. In the same way the plus form
        // differs from the accepted 249922222222 only by its sign, so it is the plus that makes it
        // unusable.
        QTest::newRow("too long") << QStringLiteral("09222222221");
    }
    void anUnusableNumberSendsNothing()
    {
        QFETCH(QString, typed);
        MtnPaymentPage *page = openPayment();
        QVERIFY(page);
        page->setPhoneNumber(typed);
        page->confirm();
        auto *dialog = waitForTop<DialogMessage>();
        QVERIFY(dialog);
        QCOMPARE(dialog->textKeys(), QStringList({"mtn_wrong_phone_number"}));
        QVERIFY(!page->isValidating());
        // Gives a request that was sent by mistake time to reach the service; counting straight
        // away would find none in either case.
        QTest::qWait(50);
        QCOMPARE(requestsTo(validatePath()).size(), 0);
    }

    // Each form of a number goes out in its international form.
    void theNumberIsSentInItsInternationalForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("0 form") << QStringLiteral("0922222222");
        QTest::newRow("9 form") << QStringLiteral("922222222");
        QTest::newRow("249 form") << QStringLiteral("249922222222");
    }
    void theNumberIsSentInItsInternationalForm()
    {
        QFETCH(QString, typed);
        // Code 602 ends each row with the wrong-number dialog and stores no token. Only the
        // request that went out is of interest here.
        m_service->on("POST", validatePath(), FakeResponse::json(validated(602)));
        MtnPaymentPage *page = openPayment();
        QVERIFY(page);
        page->setPhoneNumber(typed);
        page->confirm();
        QTRY_COMPARE(requestsTo(validatePath()).size(), 1);
        QCOMPARE(requestsTo(validatePath()).first().query().queryItemValue("phone_number"),
                 QStringLiteral("249922222222"));
    }

    // A signed-in student pays from the account's number, which cannot be changed.
    void aSignedInStudentPaysFromTheAccountsNumber()
    {
        m_service->on("POST", validatePath(), FakeResponse::json(validated(602)));
        MtnPaymentPage *page = openPayment(signedInUser());
        QVERIFY(page);
        QCOMPARE(page->ownNumber(), QStringLiteral("249912345678"));
        // The setter is called on purpose to show that it has no effect: the number stays the
        // account's, and the same number goes out in the request below.
        page->setPhoneNumber(QStringLiteral("0922222222"));
        QCOMPARE(page->phoneNumber(), QStringLiteral("249912345678"));
        page->confirm();
        QTRY_COMPARE(requestsTo(validatePath()).size(), 1);
        QCOMPARE(requestsTo(validatePath()).first().query().queryItemValue("phone_number"),
                 QStringLiteral("249912345678"));
    }

    void aDoubleClickValidatesOnce()
    {
        FakeResponse held = FakeResponse::json(validated(602));
        // The service keeps the answer back until releaseHeld(), so the second confirm() surely
        // falls into the time when the first request is still open.
        held.hold = true;
        m_service->on("POST", validatePath(), held);
        MtnPaymentPage *page = openPayment();
        QVERIFY(page);
        page->setPhoneNumber(QStringLiteral("0922222222"));
        page->confirm();
        page->confirm();
        QTRY_COMPARE(requestsTo(validatePath()).size(), 1);
        m_service->releaseHeld();
        QVERIFY(waitForTop<DialogMessage>());
        // A second request that was merely queued behind the first would go out after the release,
        // so the count is taken again after a short wait.
        QTest::qWait(50);
        QCOMPARE(requestsTo(validatePath()).size(), 1);
    }

    // The token is kept even if the student never goes on to the browser.
    void theTokenIsKeptWithoutContinuing()
    {
        QVERIFY(validatedPayment());
        QCOMPARE(getAuthToken().value_or(QString()), QStringLiteral("mtn-tok"));
        QCOMPARE(m_fixture.desktop().opened.size(), 0);
    }

    // Continue opens MTN's page for the transaction; the window steps aside, the dialog stays
    // and can now be closed.
    void continueHandsOverToTheBrowser()
    {
        MtnContinueDialog *dialog = validatedPayment();
        QVERIFY(dialog);
        dialog->dismiss(); // not before the page is open
        // dismiss() does nothing until the browser has taken the page, so the dialog has to be on
        // top still.
        QCOMPARE(nav().top(), dialog);
        dialog->proceed();
        // The address is compared in full, and the list must hold one entry, so opening the page
        // twice would fail as well. proceed() has done its work when it returns; no wait is
        // needed.
        QCOMPARE(m_fixture.desktop().opened,
                 QList<QUrl>({QUrl(QStringLiteral("https://pay.qiro.sd/LandingPage/?id=7300001"))}));
        QCOMPARE(m_window.minimised, 1);
        QCOMPARE(nav().top(), dialog);
        QVERIFY(dialog->handedOver());
        dialog->dismiss();
        auto *page = qobject_cast<MtnPaymentPage *>(nav().top());
        QVERIFY(page);
        page->closePage();
        QVERIFY(page->isClosed());
    }

    void nothingTakesThePage()
    {
        // The desktop still records the address but reports that nothing took it. That is why one
        // opened address is expected below although the hand-over failed.
        m_fixture.desktop().takesUrls = false;
        MtnContinueDialog *dialog = validatedPayment();
        QVERIFY(dialog);
        dialog->proceed();
        QCOMPARE(m_fixture.desktop().opened.size(), 1);
        // The window steps aside only after a hand-over that worked; minimised without a browser
        // page, it would leave the student with nothing in front of them.
        QCOMPARE(m_window.minimised, 0);
        QVERIFY(!dialog->handedOver());
        dialog->dismiss();
        QCOMPARE(nav().top(), dialog);
    }

    // The landing page's address: the deployment's host (or a development one, https only)
    // and the transaction as a query value.
    void theLandingPageAddress_data()
    {
        QTest::addColumn<QByteArray>("hostOverride");
        QTest::addColumn<QString>("requestId");
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("built-in") << QByteArray() << "7300001"
                                  << QByteArray("https://pay.qiro.sd/LandingPage/?id=7300001");
        // The id has to stay one query value: the space becomes %20, & becomes %26, = becomes %3D
        // and # becomes %23. Left as they are, & would start a second value and # would cut off
        // the rest as a fragment.
        QTest::newRow("encoded") << QByteArray() << "73 00&x=1#"
                                 << QByteArray("https://pay.qiro.sd/LandingPage/?id=73%2000%26x%3D1%23");
        QTest::newRow("stand-in") << QByteArray("127.0.0.1:8443") << "7300001"
                                  << QByteArray("https://127.0.0.1:8443/LandingPage/?id=7300001");
        // The scheme and the closing slash of the override are both accepted, and the result still
        // has a single slash before LandingPage.
        QTest::newRow("stand-in with scheme") << QByteArray("https://localhost:9443/") << "7"
                                              << QByteArray("https://localhost:9443/LandingPage/?id=7");
        // An override that is not accepted does not stop the payment: the address falls back to
        // the built-in host, here and in the row with a path.
        QTest::newRow("plain http refused") << QByteArray("http://127.0.0.1:8080") << "7"
                                            << QByteArray("https://pay.qiro.sd/LandingPage/?id=7");
        QTest::newRow("path refused")
            << QByteArray("evil.test/x?") << "7" << QByteArray("https://pay.qiro.sd/LandingPage/?id=7");
    }
    void theLandingPageAddress()
    {
        QFETCH(QByteArray, hostOverride);
        QFETCH(QString, requestId);
        QFETCH(QByteArray, address);
        // Set before the address is built, as landingPage() has to see it. Rows with an empty
        // override leave the variable unset, which is the normal case.
        if (!hostOverride.isEmpty())
            qputenv("QIRO_MTN_LANDING_HOST", hostOverride);
        QCOMPARE(mtn::landingPage(requestId).toEncoded(), address);
    }

    void theStoredIdentifierIsTheOneOpened()
    {
        // An id with a space and a slash has to survive the whole way from the start's answer to
        // the browser; it arrives as A%20B%2F7, so the slash does not become part of a path.
        m_service->on("GET", startPath(), FakeResponse::json(started(QStringLiteral("A B/7"))));
        MtnContinueDialog *dialog = validatedPayment();
        QVERIFY(dialog);
        dialog->proceed();
        QCOMPARE(m_fixture.desktop().opened.size(), 1);
        QCOMPARE(m_fixture.desktop().opened.first().toEncoded(),
                 QByteArray("https://pay.qiro.sd/LandingPage/?id=A%20B%2F7"));
    }

    // Only the exact success link brings the student back: the window returns and the screens
    // of the subscription give way to a new main screen with the course on top.
    void theSuccessLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("returns");
        QTest::newRow("exact") << "qiro://qiro.sd/mtn-subscription-success" << true;
        QTest::newRow("trailing slash") << "qiro://qiro.sd/mtn-subscription-success/" << false;
        QTest::newRow("query") << "qiro://qiro.sd/mtn-subscription-success?x=1" << false;
        QTest::newRow("other authority") << "qiro://evil.test/mtn-subscription-success" << false;
        QTest::newRow("other path") << "qiro://qiro.sd/mtn-subscription-failed" << false;
        // Host names in URLs ignore case, and QUrl lowers them when it parses. This row therefore
        // holds only if the link is compared as plain text.
        QTest::newRow("upper case") << "qiro://QIRO.SD/mtn-subscription-success" << false;
    }
    void theSuccessLink()
    {
        QFETCH(QString, link);
        QFETCH(bool, returns);
        openCoursePath();
        MtnContinueDialog *dialog = validatedPayment();
        QVERIFY(dialog);
        dialog->proceed();
        // The payment page lies right beneath the continue dialog. A QPointer watches it because
        // the way back may delete the page, and a plain pointer could then not be asked any more.
        QPointer<MtnPaymentPage> page = qobject_cast<MtnPaymentPage *>(nav().at(nav().depth() - 2));
        QVERIFY(page);
        // Forgets the requests of the payment, so what is counted from here on was caused by the
        // link alone. It also makes the first /auth/user below the one of the new main screen.
        m_service->clearRequests();
        m_links->addLink(link);
        if (!returns) {
            QTest::qWait(100);
            QCOMPARE(nav().top(), dialog);
            QCOMPARE(m_window.restored, 0);
            QCOMPARE(m_service->requestCount(), 0);
            return;
        }
        // Read without waiting: the link is handled inside addLink(), so the window is back and
        // the progress dialog is up when the call returns.
        QCOMPARE(m_window.restored, 1);
        QVERIFY(qobject_cast<ProgressDialog *>(nav().top()));
        QCOMPARE(nav().top()->kind(), RouteKind::BackProofDialog);
        QVERIFY(waitForTop<CourseInfoPage>());
        QCOMPARE(nav().routeNames(),
                 QStringList({"first", "loading-screen", "loading-screen", "course-info"}));
        // Either outcome is fine for the old page, already deleted or closed and awaiting
        // deletion; it must not live on as an open screen.
        QVERIFY(page.isNull() || page->isClosed());
        // The new main screen knows the signed-in student.
        QCOMPARE(requestsTo(QStringLiteral("/auth/user")).first().header("Authorization"),
                 QByteArray("Bearer mtn-tok"));
    }

    // A link that comes twice while the way back runs starts it once.
    void aSecondLinkDoesNotRunTwice()
    {
        openCoursePath();
        MtnContinueDialog *dialog = validatedPayment();
        QVERIFY(dialog);
        dialog->proceed();
        FakeResponse held = FakeResponse::json(courseListAnswer(3));
        // With the course list held back, the first way back is still running when the second link
        // comes in.
        held.hold = true;
        m_service->on("GET", QStringLiteral("/all-courses"), held);
        m_service->clearRequests();
        m_links->addLink(mtn::successLink());
        m_links->addLink(mtn::successLink());
        QTRY_COMPARE(requestsTo(QStringLiteral("/all-courses")).size(), 1);
        m_service->releaseHeld();
        QVERIFY(waitForTop<CourseInfoPage>());
        QTest::qWait(50);
        // Counted again after the release, because a second run that had only been waiting would
        // ask for the list now.
        QCOMPARE(requestsTo(QStringLiteral("/all-courses")).size(), 1);
        QCOMPARE(nav().routeNames(),
                 QStringList({"first", "loading-screen", "loading-screen", "course-info"}));
    }

    // The way back fails without an answer: the progress dialog says so, and a later link tries again.
    void aFailedReturnAfterTheLink()
    {
        openCoursePath();
        MtnContinueDialog *dialog = validatedPayment();
        QVERIFY(dialog);
        dialog->proceed();
        // Replaced only now, after the payment, so that nothing but the way back meets the dropped
        // connection.
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::dropped());
        m_links->addLink(mtn::successLink());
        auto *progress = qobject_cast<ProgressDialog *>(nav().top());
        QVERIFY(progress);
        QTRY_VERIFY(progress->failed());
        progress->dismiss();
        // Closing the failed progress dialog uncovers the continue dialog. The payment is still
        // open and listening, which is what lets the second link work.
        QCOMPARE(nav().top(), dialog);
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
        m_links->addLink(mtn::successLink());
        QVERIFY(waitForTop<CourseInfoPage>());
        QCOMPARE(nav().routeNames(),
                 QStringList({"first", "loading-screen", "loading-screen", "course-info"}));
    }

    // Once the payment screen is closed, the link does nothing.
    void aLinkAfterTheScreenClosedIsIgnored()
    {
        MtnContinueDialog *dialog = validatedPayment();
        QVERIFY(dialog);
        dialog->proceed();
        dialog->dismiss();
        qobject_cast<MtnPaymentPage *>(nav().top())->closePage();
        // Taken after the page has closed, so the comparison below shows that the link neither
        // opened nor closed a screen.
        const int depth = nav().depth();
        m_service->clearRequests();
        m_links->addLink(mtn::successLink());
        QTest::qWait(100);
        QCOMPARE(nav().depth(), depth);
        QCOMPARE(m_window.restored, 0);
        QCOMPARE(m_service->requestCount(), 0);
    }

    // Already subscribed: "ok" brings the student back to the course, once however often it is
    // pressed; if the way back fails, the student is told and may press it again.
    void alreadySubscribedReturnsToTheCourse()
    {
        m_service->on("GET", startPath(), FakeResponse::json(QJsonObject{{"responseCode", 111}}));
        FakeResponse dropped = FakeResponse::dropped();
        m_service->on("GET", QStringLiteral("/all-courses"), dropped);
        openCoursePath();
        MtnPaymentPage *page = openPayment();
        QVERIFY(page);
        auto *already = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(already);
        already->ok();
        // Set before ok() returns, which is what makes the second ok() below harmless while the
        // first way back is under way.
        QVERIFY(page->returning());
        already->ok();
        // Waits for whatever covers the dialog first, and the next check wants a message there. A
        // progress dialog on this path would end the wait early and fail that check.
        QVERIFY(QTest::qWaitFor([&] { return nav().top() != already; }));
        auto *failed = qobject_cast<DialogMessage *>(nav().top());
        QVERIFY(failed);
        QCOMPARE(failed->textKeys(), QStringList({"mtn_something_went_wrong"}));
        QVERIFY(!page->returning());
        // Remembered because the number of tries is not fixed. The successful second round is then
        // measured against it and has to add exactly one request.
        const int tried = int(requestsTo(QStringLiteral("/all-courses")).size());
        QVERIFY(tried >= 1 && tried <= 2); // the network layer may try a dropped one again
        failed->ok();
        QCOMPARE(nav().top(), already);

        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
        already->ok();
        QVERIFY(waitForTop<CourseInfoPage>());
        QCOMPARE(nav().routeNames(),
                 QStringList({"first", "loading-screen", "loading-screen", "course-info"}));
        QCOMPARE(requestsTo(QStringLiteral("/all-courses")).size(), tried + 1);
        // No link was involved and the window was never minimised, so there is nothing to restore.
        QCOMPARE(m_window.restored, 0);
    }
};

// The include of the moc output has to follow the class, since a Q_OBJECT class declared in a
// source file gets its meta-object code that way.
QIRO_GUI_TEST_MAIN(TestMtn)
#include "tst_mtn.moc"
