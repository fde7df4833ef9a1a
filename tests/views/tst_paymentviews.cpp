/*
 * Drives the subscription and payment screens of a real app window against a scripted fake
 * service, checks what shows and has the keyboard, and saves pictures on the way. init() brings up
 * a fresh service before a test row, the test itself starts the harness in its language, and
 * cleanup() tears both down and then fails the row on leftover QML warnings. A test puts a route
 * on the navigator, scripts the answer before the step that asks for it, acts, and waits for the
 * next route with waitForTop(). Answers marked as held keep a request in flight, so that the busy
 * state can be checked and pictured until releaseHeld(). The language, harness and service are
 * members shared by the helpers, so app(), nav() and shoot() work only after the harness has
 * started.
 */
#include "app/my_app.h"
#include "app/navigator.h"
#include "keyboard.h"
#include "language/translations.h"
#include "platform/desktop_services.h"
#include "platform/window_control.h"
#include "screens/course_info_screen.h"
#include "screens/navigation_home_screen.h"
#include "screens/payment_screens/mbok_payment_page.h"
#include "screens/payment_screens/mtn_payment_page.h"
#include "screens/payment_screens/payment_plan.h"
#include "screens/payment_screens/plan_sheet.h"
#include "screens/payment_screens/spay_payment_page.h"
#include "screens/payment_screens/subscription_page.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/view_harness.h"
#include "ui/ui_setup.h"
#include "utilities/constant.h"
#include "widgets/dialog_message.h"
#include "widgets/progress_dialog.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>

using namespace qiro;
using namespace qiro::test;

namespace {

// The catalogue beneath the dialogs is another view's business; its pictures point at hosts
// these tests do not serve.
bool belongsToCatalogue(const QString &message)
{
    // One match is enough, and the file name may stand anywhere in the message, so the line number
    // and wording around it do not matter.
    return message.contains(QLatin1String("/Qiro/screens/AllCoursePage.qml")) ||
           message.contains(QLatin1String("/Qiro/widgets/CourseListView.qml")) ||
           message.contains(QLatin1String("QNetworkReplyImplPrivate::error"));
}

// Goes both to the pages and into the scripted request paths; were the two to differ, a page would
// ask for a path that has no answer here.
constexpr int kCourse = 102;

// One enrolment method in the JSON shape the service answers with. The status is fixed at 1, and a
// method renews only if the caller says so, as the Zain one does.
QJsonObject method(int id, const char *type, int days, int cost, bool renewing = false)
{
    return {{"identifier", id},      {"enrolType", type}, {"enrolmentDuration", days},
            {"enrolmentCost", cost}, {"status", 1},       {"isAutoRenewal", renewing}};
}

// Tests pick from this by position, so the order is part of their contract. The two mBok entries
// share one row in the chooser: four entries give Free, Zain, mBok, and the mBok sheet then lists
// the 30 and the 90 day plan. Prices and lengths here are repeated in the keyboard tests' expected
// names.
QJsonValue courseMethods()
{
    return QJsonObject{{"data", QJsonArray{method(1021, "free", 3, 0), method(1023, "zain", 30, 1000, true),
                                           method(1026, "mbok", 30, 900), method(1027, "mbok", 90, 2500)}}};
}

// A student with a long four-part name and no e-mail address.
QJsonObject student()
{
    // The tests expect this phone number, unchanged, in the locked field of a signed-in student.
    // The null e-mail address is a value the views have to take without a QML warning, since
    // cleanup() would report one.
    return {{"code", 200},
            {"userInfo",
             QJsonObject{{"data", QJsonObject{{"userFullName", QStringLiteral("خالد أحمد محمد عثمان")},
                                              {"userPhoneNumber", "249911111111"},
                                              {"userEmail", QJsonValue::Null},
                                              {"mBok_balance", 2500}}}}}};
}

// The browser and the taskbar, as far as these pictures go: nothing leaves the test.
class QuietDesktop final : public DesktopServices
{
public:
    // Answers true as if a browser had taken the link, while the URL is dropped.
    bool openUrl(const QUrl &) override { return true; }
};
class QuietWindow final : public WindowControl
{
public:
    void minimise() override {}
    void restoreAndRaise() override {}
};

// Expected texts come from the same table the views read, so one assertion serves both languages
// and a changed translation does not break it.
QString t(const char *key)
{
    return Translations::text(QString::fromLatin1(key));
}

// A plan's row as a screen reader hears it: its length, then its price.
QString planName(const char *channel, int days, int cost)
{
    // The channel picks the words: planName("mbok", 90, 2500) looks up mbok_subscription_day and
    // mbok_subscription_currency, and gives "90", the day word, a comma, "2500" and the currency
    // word.
    return QStringLiteral("%1 %2, %3 %4")
        .arg(days)
        .arg(Translations::text(QLatin1String(channel) + QLatin1String("_subscription_day")))
        .arg(cost)
        .arg(Translations::text(QLatin1String(channel) + QLatin1String("_subscription_currency")));
}

// Holds for the renewing plan 1025 only; a test that uses another MTN plan has to build its own
// path, as mtnRefusals() does for 1029.
QString mtnPath(const char *step)
{
    return QStringLiteral("/course/%1/Subscription/1025/mtn/").arg(kCourse) + QLatin1String(step);
}

} // namespace

// The subscription views in Arabic and English, with no QML warning; each is saved as a
// picture for a person to judge.
class TestPaymentViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_service;
    // Declared after the service, so it is destroyed first; cleanup() keeps the same order by
    // hand.
    ViewHarness m_harness{QStringLiteral("views")};
    WarningCollector m_warnings;
    // The prefix of the picture names. A test sets it before its first shoot(), or its pictures
    // would carry the language of the row before.
    QString m_language;

    // Reaches through the harness, so it is valid only between m_harness.start() in a test and
    // m_harness.reset() in cleanup().
    MyApp &app() { return *m_harness.app(); }
    Navigator &nav() { return *app().navigator(); }

    // Events go on running during the wait, so animations settle, but an answer that is not held
    // may also arrive and change the view. In Arabic, shoot("chooser") saves under
    // "ar-payment-chooser".
    void shoot(const QString &name, int settleMs = 350)
    {
        QTest::qWait(settleMs);
        m_harness.shoot(m_language + QStringLiteral("-payment-") + name);
    }

    // Returns null when no such route comes to the top in time, so callers check it with QVERIFY.
    // It returns at once if a T is on top already: a dialog has to be popped before the next one
    // of its type is awaited, or the old one would satisfy the wait. Subclasses count too, so
    // asking for PlanSheet also finds the mBok sheet.
    template <typename T> T *waitForTop()
    {
        if (!QTest::qWaitFor([this] { return qobject_cast<T *>(nav().top()) != nullptr; }))
            return nullptr;
        return qobject_cast<T *>(nav().top());
    }

    // Looks once and does not wait; null means that nothing visible has the name. Visibility takes
    // in the parents, so an item inside a hidden part of a card counts as not shown. Where the
    // item appears only after an answer or a binding, callers wrap the call in QTRY_VERIFY.
    QQuickItem *shown(const QString &objectName)
    {
        return findItemIf(m_harness.window()->contentItem(), [&](QQuickItem *item) {
            return item->objectName() == objectName && item->isVisible();
        });
    }

    // Puts the chooser over a fresh home screen and returns it once it has left its waiting state,
    // or null if it does not in time. The info value goes to the page as it is: the tests pass the
    // bare number 401, or an object that describes a running subscription.
    SubscriptionPage *openChooser(const QJsonValue &info)
    {
        // Clears earlier routes, so the stack is known: the home screen lies at the bottom under
        // the name "loading-screen", which is the one name left after a completed mBok payment.
        nav().pushAndRemoveAll(
            new NavigationHomeScreen(app(), RequestResult::fromJson(courseListAnswer(3)), student(), 0),
            QStringLiteral("loading-screen"));
        auto *chooser = new SubscriptionPage(app(), kCourse, QStringLiteral("الفيزياء 1 - Physics"),
                                             courseMethods(), info);
        nav().push(chooser, QStringLiteral("subscription"));
        if (!QTest::qWaitFor([chooser] { return chooser->body() != SubscriptionPage::Body::Waiting; }))
            return nullptr;
        return chooser;
    }

private Q_SLOTS:
    // Runs once, ahead of any harness, because Qt Quick Controls takes its style only before the
    // first QML that imports it is loaded. Warnings are collected from here on, after the fonts
    // and the style are in place.
    void initTestCase()
    {
        ui::loadFonts();
        ui::selectStyle();
        m_warnings.install(belongsToCatalogue);
    }

    // Runs before each data row. The service has to be listening before it can be installed as the
    // API. The signed-in student is scripted after the healthy defaults, so that this answer
    // stands for the user request; tests likewise script a path anew to change its answer midway.
    void init()
    {
        m_warnings.clear();
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->start());
        m_service->installAsApi();
        scriptHealthyService(*m_service, kAppVersion);
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(student()));
    }

    // The window goes before the service, so no page is left to send a request to a service that
    // is gone. The warnings are read last, so those raised while the views are torn down count as
    // well. Qt Test calls this even when the test has failed.
    void cleanup()
    {
        m_harness.reset();
        m_service.reset();
        QCOMPARE(m_warnings.take(), QStringList());
    }

    // Qt Test does not run slots whose names end in _data as tests, so this is only a helper that
    // other _data slots call.
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }

    // From the chooser through mBok's plans and summary to each of its answers.
    void chooserAndMbok_data() { languages_data(); }
    // Walks one chooser through three outcomes: the free dialog is opened and dismissed, an mBok
    // payment is refused, and the same payment then succeeds.
    void chooserAndMbok()
    {
        QFETCH(QString, language);
        m_language = language;
        m_harness.start(language, QSize(1366, 768));
        SubscriptionPage *chooser = openChooser(401);
        QVERIFY(chooser);
        shoot(QStringLiteral("chooser"));

        chooser->choose(0);
        QVERIFY(waitForTop<FreeEnrolmentDialog>());
        shoot(QStringLiteral("free-enrolment"));
        // Leaves the chooser on top again, so that the next choice starts from it.
        nav().pop();

        // Free, Zain, mBok.
        chooser->choose(2);
        auto *sheet = waitForTop<MbokServicePage>();
        QVERIFY(sheet);
        shoot(QStringLiteral("mbok-sheet"));

        const QString path = QStringLiteral("/course/%1/Subscription/1026/mbok/subscribe").arg(kCourse);
        // Held, so the request stays unanswered while the "mbok-subscribing" picture is taken.
        // Without that the refusal could arrive during the wait in shoot(), and the picture would
        // show the dialog instead.
        FakeResponse held = FakeResponse::json(QJsonObject{{"error_code", 12}});
        held.hold = true;
        m_service->on("POST", path, held);
        // The first mBok plan is 1026, the one the path above was scripted for.
        sheet->choose(0);
        auto *payment = waitForTop<MbokPaymentPage>();
        QVERIFY(payment);
        // The summary is loaded after the page has opened; the picture and subscribe() both wait
        // for it.
        QTRY_COMPARE(payment->status(), LoadStatus::Loaded);
        shoot(QStringLiteral("mbok-summary"));
        payment->subscribe();
        shoot(QStringLiteral("mbok-subscribing"));
        m_service->releaseHeld();
        QVERIFY(waitForTop<DialogMessage>());
        shoot(QStringLiteral("mbok-no-balance"));
        // The refusal has to go, or the wait for the success dialog below would find this one and
        // pass at once.
        nav().pop();

        m_service->on("POST", path, FakeResponse::json(QJsonObject{{"error_code", 0}}));
        payment->subscribe();
        QVERIFY(waitForTop<DialogMessage>());
        shoot(QStringLiteral("mbok-paid"));
        // The dialog's own ok() is used and not nav().pop(), because confirming it is what leads
        // away from the payment: sheet, chooser and summary all go, and only the home screen
        // stays.
        qobject_cast<DialogMessage *>(nav().top())->ok();
        QTRY_COMPARE(nav().routeNames(), QStringList({"loading-screen"}));
    }

    // A subscription runs already; and the way back to the course that failed.
    void alreadySubscribedAndFailedReturn_data() { languages_data(); }
    // The two views are unrelated; the progress dialog is simply pushed over the chooser, and
    // cleanup() clears whatever is still open.
    void alreadySubscribedAndFailedReturn()
    {
        QFETCH(QString, language);
        m_language = language;
        m_harness.start(language, QSize(1366, 768));
        const QJsonObject running{
            {"data",
             QJsonObject{{"status", 1}, {"enrolmentType", "mtn"}, {"enrolEndDate", "2027-01-14 23:59:59"}}}};
        QVERIFY(openChooser(running));
        shoot(QStringLiteral("already-subscribed"));

        auto *progress = new ProgressDialog(RouteKind::BackProofDialog);
        nav().push(progress, QStringLiteral("progress"));
        shoot(QStringLiteral("progress"));
        // Turns the dialog already on screen into its failed state, so both pictures are of the
        // same route.
        progress->fail();
        shoot(QStringLiteral("progress-failed"));
    }

    // Zain's and Sudani's cards in each step, and what the student is told after each.
    void pinPaymentCards_data()
    {
        // Two languages by two channels give four rows, named "ar-zain", "ar-spay", "en-zain" and
        // "en-spay".
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("channel");
        for (const char *language : {"ar", "en"}) {
            for (const char *channel : {"zain", "spay"})
                QTest::addRow("%s-%s", language, channel)
                    << QString::fromLatin1(language) << QString::fromLatin1(channel);
        }
    }
    // One card is taken through number, sending, PIN, a refused PIN and an accepted one; then a
    // second card is opened for a number that is already subscribed. The channel name and the zain
    // flag pick the student, the plan, the request path and the field names of the answers.
    void pinPaymentCards()
    {
        QFETCH(QString, language);
        QFETCH(QString, channel);
        m_language = language;
        m_harness.start(language, QSize(1366, 768));
        const bool zain = channel == QLatin1String("zain");
        nav().pushAndRemoveAll(
            new NavigationHomeScreen(app(), RequestResult::fromJson(courseListAnswer(3)), student(), 0),
            QStringLiteral("loading-screen"));
        // Zain for the signed-in student, whose own number is locked; Sudani for a student who
        // types one.
        const int plan = zain ? 1023 : 1024;
        // A single plan, so sheet->choose(0) can only mean this one. Only Zain's renews.
        const QList<EnrolmentListData> plans{EnrolmentListData{plan, channel, 30, 1000, 1, zain}};
        PlanSheet *sheet = PlanSheet::make(app(), zain ? PaymentChannel::Zain : PaymentChannel::Sudani,
                                           kCourse, QStringLiteral("الفيزياء 1 - Physics"), plans,
                                           zain ? QJsonValue(student()) : QJsonValue(signedOutUser()), false);
        QVERIFY(sheet);
        nav().push(sheet, QStringLiteral("plan-sheet"));
        shoot(channel + QStringLiteral("-sheet"));
        sheet->choose(0);
        auto *page = waitForTop<PinPaymentPage>();
        QVERIFY(page);
        // Assigned inside the retried condition below, so it holds the item found by the last try;
        // the extra parentheses mark the assignment as intended.
        QQuickItem *phone = nullptr;
        QTRY_VERIFY((phone = shown(QStringLiteral("phoneField"))));
        QCOMPARE(phone->property("locked").toBool(), zain);
        // The number goes to the field for the picture and to the page for the request. Zain needs
        // neither, as the locked field has the student's own number.
        if (!zain) {
            phone->setProperty("text", QStringLiteral("0123456789"));
            page->setPhoneNumber(QStringLiteral("0123456789"));
        }
        QVERIFY(shown(QStringLiteral("phoneTitle")));
        QVERIFY(shown(QStringLiteral("subscribeButton")));
        QVERIFY(!shown(QStringLiteral("pinField")));
        QVERIFY(!shown(QStringLiteral("waveSpinner")));
        shoot(channel + QStringLiteral("-phone"));

        // Sudani's channel is "spay" in the plans, translations and JSON, but "sudani" in the
        // request path.
        const QString base = QStringLiteral("/course/%1/Subscription/%2/").arg(kCourse).arg(plan) +
                             (zain ? QStringLiteral("zain") : QStringLiteral("sudani"));
        // The operators count success differently. Zain starts with error_code 0; Sudani starts
        // with responseCode 1, yet its confirmation further down succeeds with status true and
        // responseCode 0.
        FakeResponse held =
            FakeResponse::json(zain ? QJsonObject{{"error_code", 0}, {"subscribe_request_id", 7300001}}
                                    : QJsonObject{{"responseCode", 1}, {"requestId", 7300001}});
        held.hold = true;
        m_service->on("POST", base + QStringLiteral("/initpayment"), held);
        page->subscribe();
        // The spinner lasts only while the answer is held, so these checks and the picture come
        // before releaseHeld().
        QTRY_VERIFY(shown(QStringLiteral("waveSpinner")));
        QVERIFY(!shown(QStringLiteral("subscribeButton")));
        shoot(channel + QStringLiteral("-sending"));
        m_service->releaseHeld();
        QTRY_VERIFY(shown(QStringLiteral("pinField")));
        QVERIFY(shown(QStringLiteral("smsTitle")));
        QVERIFY(shown(QStringLiteral("confirmButton")));
        // The number stays in view beside the PIN, while its title gives way to the one about the
        // SMS.
        QVERIFY(shown(QStringLiteral("phoneField")));
        QVERIFY(!shown(QStringLiteral("phoneTitle")));
        shoot(channel + QStringLiteral("-pin"));

        FakeResponse refused = FakeResponse::json(
            zain ? QJsonObject{{"zain_data", QJsonObject{{"error_code", 110}}}}
                 : QJsonObject{{"spay_data", QJsonObject{{"status", false}, {"responseCode", 105}}}});
        // Held again, so that isConfirming() can be seen as true before the refusal ends it.
        refused.hold = true;
        m_service->on("POST", base + QStringLiteral("/confirm-payment"), refused);
        page->setPin(QStringLiteral("4321"));
        page->confirm();
        QTRY_VERIFY(page->isConfirming());
        shoot(channel + QStringLiteral("-confirming"));
        m_service->releaseHeld();
        QVERIFY(waitForTop<DialogMessage>());
        shoot(channel + QStringLiteral("-wrong-pin"));
        // Back to the card, which is still in its PIN step and can confirm again.
        nav().pop();

        // Replaces the refusal on the same path. The success also carries an access token, beside
        // the operator's own result.
        m_service->on(
            "POST", base + QStringLiteral("/confirm-payment"),
            FakeResponse::json(
                zain ? QJsonObject{{"zain_data", QJsonObject{{"error_code", 0}}}, {"access_token", "tok"}}
                     : QJsonObject{{"spay_data", QJsonObject{{"status", true}, {"responseCode", 0}}},
                                   {"access_token", "tok"}}));
        // The PIN is not set again: the one given before the refusal is still in the page.
        page->confirm();
        QVERIFY(waitForTop<DialogMessage>());
        shoot(channel + QStringLiteral("-paid"));
        nav().pop();

        // A number that already holds the subscription: its owner signs in with the PIN.
        m_service->on("POST", base + QStringLiteral("/initpayment"),
                      FakeResponse::json(zain ? QJsonObject{{"error_code", 113}}
                                              : QJsonObject{{"responseCode", 121}, {"requestId", 7300002}}));
        // The paid card has to be closed, or waitForTop() below would return it instead of the new
        // one. The old pointer is not to be used after this; page is assigned afresh.
        nav().close(page);
        sheet->choose(0);
        page = waitForTop<PinPaymentPage>();
        QVERIFY(page);
        if (!zain)
            page->setPhoneNumber(QStringLiteral("0123456789"));
        page->subscribe();
        QVERIFY(waitForTop<DialogMessage>());
        shoot(channel + QStringLiteral("-sign-in-notice"));
        // Dismissing the notice is enough to bring up the PIN; the test makes no further call on
        // the page.
        nav().pop();
        QTRY_VERIFY(shown(QStringLiteral("pinField")));
        shoot(channel + QStringLiteral("-sign-in-pin"));
    }

    // MTN's plans, its card in each step, and each of its results.
    void mtnPayment_data() { languages_data(); }
    // Validation is tried three times on one card: a refusal in the answer, a failed request, and
    // a success. The success leads to the continue dialog and, once the link comes back, to the
    // course.
    void mtnPayment()
    {
        QFETCH(QString, language);
        m_language = language;
        QuietDesktop desktop;
        QuietWindow window;
        DesktopServices::setInstance(&desktop);
        WindowControl::setInstance(&window);
        // Declared after the two locals, so it runs before they are destroyed and the global
        // instances never point at dead objects. It also runs when a QVERIFY returns early.
        const auto restore = qScopeGuard([] {
            DesktopServices::setInstance(nullptr);
            WindowControl::setInstance(nullptr);
        });
        m_harness.start(language, QSize(1366, 768));
        nav().pushAndRemoveAll(
            new NavigationHomeScreen(app(), RequestResult::fromJson(courseListAnswer(3)), student(), 0),
            QStringLiteral("loading-screen"));
        // The renewing plan comes first, so sheet->choose(0) takes 1025, the plan that mtnPath()
        // is built for.
        const EnrolmentListData renewing{1025, QStringLiteral("mtn"), 30, 1000, 1, true};
        const EnrolmentListData once{1029, QStringLiteral("mtn"), 7, 300, 1, false};
        // The student is given as a 401 answer, so there is no known number to lock; the check on
        // the phone field below relies on that.
        PlanSheet *sheet =
            PlanSheet::make(app(), PaymentChannel::Mtn, kCourse, QStringLiteral("الفيزياء 1 - Physics"),
                            {renewing, once}, QJsonObject{{"code", 401}}, false);
        QVERIFY(sheet);
        nav().push(sheet, QStringLiteral("plan-sheet"));
        shoot(QStringLiteral("mtn-sheet"));

        // MTN's payment is started by a GET as the card opens, not by a POST when the student
        // subscribes. Holding it keeps the starting state in view.
        FakeResponse held = FakeResponse::json(
            QJsonObject{{"responseCode", 0}, {"transactionDetails", QJsonObject{{"id", 7300001}}}});
        held.hold = true;
        m_service->on("GET", mtnPath("initpayment"), held);
        sheet->choose(0);
        auto *page = waitForTop<MtnPaymentPage>();
        QVERIFY(page);
        QVERIFY(shown(QStringLiteral("mtnStarting")));
        shoot(QStringLiteral("mtn-starting"));
        m_service->releaseHeld();
        QTRY_COMPARE(page->body(), MtnPaymentPage::Body::Ready);
        QQuickItem *phone = shown(QStringLiteral("phoneField"));
        QVERIFY(phone);
        QVERIFY(!phone->property("locked").toBool());
        shoot(QStringLiteral("mtn-ready"));

        FakeResponse wrong =
            FakeResponse::json(QJsonObject{{"mtn_data", QJsonObject{{"responseCode", 602}}}});
        wrong.hold = true;
        m_service->on("POST", mtnPath("validate-payment"), wrong);
        page->setPhoneNumber(QStringLiteral("0921234567"));
        page->confirm();
        QVERIFY(page->isValidating());
        shoot(QStringLiteral("mtn-validating"));
        m_service->releaseHeld();
        QVERIFY(waitForTop<DialogMessage>());
        shoot(QStringLiteral("mtn-wrong-number"));
        nav().pop();

        // Here the request itself fails with an HTTP error; the refusal before it was a code
        // inside a good answer.
        m_service->on("POST", mtnPath("validate-payment"), FakeResponse::withStatus(500));
        page->confirm();
        QVERIFY(waitForTop<DialogMessage>());
        shoot(QStringLiteral("mtn-validation-failed"));
        nav().pop();

        m_service->on("POST", mtnPath("validate-payment"),
                      FakeResponse::json(QJsonObject{{"mtn_data", QJsonObject{{"responseCode", 0}}},
                                                     {"access_token", "view-tok"}}));
        page->confirm();
        auto *proceed = waitForTop<MtnContinueDialog>();
        QVERIFY(proceed);
        // The close button appears only after proceed(), so it is checked on both sides of that
        // call.
        QVERIFY(!shown(QStringLiteral("mtnContinueClose")));
        shoot(QStringLiteral("mtn-continue"));
        proceed->proceed();
        QVERIFY(shown(QStringLiteral("mtnContinueClose")));
        shoot(QStringLiteral("mtn-handed-over"));
        // The list is scripted before the link is handed over, because the link sets off the
        // return to the course straight away.
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
        page->onProtocolUrlReceived(mtn::successLink());
        QVERIFY(waitForTop<ProgressDialog>());
        // A shorter wait than usual, since the progress dialog gives way to the course page by
        // itself.
        shoot(QStringLiteral("mtn-returning"), 150);
        QVERIFY(waitForTop<CourseInfoPage>());
    }

    // The card's refusals: a line of another operator, a subscription that runs already, and
    // any other answer; and a signed-in student's own number on a plan that does not renew.
    void mtnRefusals_data()
    {
        // Four codes in two languages, eight rows. Code 0 is no refusal: it stands for the
        // signed-in student whose payment starts well.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("code");
        for (const char *language : {"ar", "en"}) {
            for (const int code : {601, 111, 5, 0}) {
                QTest::addRow("%s-%d", language, code) << QString::fromLatin1(language) << code;
            }
        }
    }
    void mtnRefusals()
    {
        QFETCH(QString, language);
        QFETCH(int, code);
        m_language = language;
        m_harness.start(language, QSize(1366, 768));
        nav().pushAndRemoveAll(
            new NavigationHomeScreen(app(), RequestResult::fromJson(courseListAnswer(3)), student(), 0),
            QStringLiteral("loading-screen"));
        m_service->on("GET", QStringLiteral("/course/%1/Subscription/1029/mtn/initpayment").arg(kCourse),
                      FakeResponse::json(QJsonObject{{"responseCode", code},
                                                     {"transactionDetails", QJsonObject{{"id", 7300002}}}}));
        // The page is built directly from a plan, without a sheet. The false is the renewal flag,
        // and the student's answer supplies the number expected for code 0.
        const ChosenPlan plan{kCourse,  QStringLiteral("الفيزياء 1 - Physics"), 1029, 7, 300, false,
                              student()};
        auto *page = new MtnPaymentPage(app(), plan);
        nav().push(page, QStringLiteral("mtn-payment"));
        QTRY_VERIFY(page->body() != MtnPaymentPage::Body::Pending);
        if (code == 0) {
            QQuickItem *phone = shown(QStringLiteral("phoneField"));
            QVERIFY(phone);
            QCOMPARE(phone->property("text").toString(), QStringLiteral("249911111111"));
            QVERIFY(phone->property("locked").toBool());
            QQuickItem *notice = shown(QStringLiteral("termsNotice"));
            QVERIFY(notice);
            QCOMPARE(notice->property("text").toString(), page->notice());
            shoot(QStringLiteral("mtn-signed-in"));
            return;
        }
        // The refusal shows on the card for 601, 111 and 5 alike; 111 also raises a dialog over
        // it.
        QVERIFY(shown(QStringLiteral("mtnRefusal")));
        if (code == 111) {
            QVERIFY(waitForTop<DialogMessage>());
            shoot(QStringLiteral("mtn-already-subscribed"));
            return;
        }
        shoot(code == 601 ? QStringLiteral("mtn-wrong-sim") : QStringLiteral("mtn-refused"));
    }

    // The chooser and a plan sheet by keyboard. The first method has the keyboard once the
    // methods show, without a ring (no key was pressed); Tab, Shift+Tab, the arrow keys and End reach a
    // method with a ring, and Enter, Return or Space opens it. The sheet's first plan has the keyboard; the
    // keys reach a plan and open its payment screen. Closing each (Escape, or the free enrolment's "cancel")
    // brings the keyboard back to what opened it.
    void chooserAndPlanByKeyboard_data()
    {
        // methodMoves are pressed in the chooser, planMoves in the sheet, and openKey opens the
        // choice in both. In the first row Down, Down goes from Free past Zain to mBok, and Down
        // in the sheet goes from the 30 to the 90 day plan.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QList<int>>("methodMoves");
        QTest::addColumn<QList<int>>("planMoves");
        QTest::addColumn<int>("openKey");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<int>("days");
        QTest::newRow("ar-down-down-mbok-down")
            << QStringLiteral("ar") << QList<int>{Qt::Key_Down, Qt::Key_Down} << QList<int>{Qt::Key_Down}
            << int(Qt::Key_Return) << QStringLiteral("mbok") << 90;
        QTest::newRow("en-tab-zain") << QStringLiteral("en") << QList<int>{Qt::Key_Tab} << QList<int>{}
                                     << int(Qt::Key_Enter) << QStringLiteral("zain") << 30;
        QTest::newRow("ar-end-back-tab-zain")
            << QStringLiteral("ar") << QList<int>{Qt::Key_End, Qt::Key_Backtab} << QList<int>{}
            << int(Qt::Key_Space) << QStringLiteral("zain") << 30;
        // In the sheet End reaches 90 days, Up goes back to 30 and Down returns to 90, so the plan
        // of 90 days is expected.
        QTest::newRow("en-end-mbok-end-up-down") << QStringLiteral("en") << QList<int>{Qt::Key_End}
                                                 << QList<int>{Qt::Key_End, Qt::Key_Up, Qt::Key_Down}
                                                 << int(Qt::Key_Space) << QStringLiteral("mbok") << 90;
        QTest::newRow("ar-mbok-home")
            << QStringLiteral("ar") << QList<int>{Qt::Key_End} << QList<int>{Qt::Key_Down, Qt::Key_Home}
            << int(Qt::Key_Return) << QStringLiteral("mbok") << 30;
        // Up on the first method has nowhere to go and stays on Free, but it is a key press, so
        // the ring is expected.
        QTest::newRow("en-free") << QStringLiteral("en") << QList<int>{Qt::Key_Up} << QList<int>{}
                                 << int(Qt::Key_Return) << QStringLiteral("free") << 3;
    }
    void chooserAndPlanByKeyboard()
    {
        QFETCH(QString, language);
        QFETCH(QList<int>, methodMoves);
        QFETCH(QList<int>, planMoves);
        QFETCH(int, openKey);
        QFETCH(QString, channel);
        QFETCH(int, days);
        m_language = language;
        m_harness.start(language, QSize(1366, 768));
        QQuickWindow *window = m_harness.window();
        const Keyboard keys(window);
        // Key events and focus need an active window, so this comes before the chooser opens.
        QVERIFY(keys.activate());
        QVERIFY(openChooser(401));
        // Shift+Tab goes through its own helper; the other keys are sent as they are.
        const auto press = [&keys](const QList<int> &moves) {
            for (const int key : moves) {
                if (key == Qt::Key_Backtab)
                    keys.backTab();
                else
                    keys.press(Qt::Key(key));
            }
        };

        // Free, Zain, mBok.
        QTRY_COMPARE(keys.focusedName(), t("free_subscription"));
        QCOMPARE(spokenRole(keys.focused()), QAccessible::ListItem);
        QVERIFY(spokenDescription(keys.focused()).startsWith(t("free_subscription_msg")));
        QVERIFY(!keys.ringShown());
        press(methodMoves);
        // A channel's name is also the translation key of its title; only the free method has a
        // key of its own.
        const QString method =
            channel == QLatin1String("free") ? t("free_subscription") : Translations::text(channel);
        QCOMPARE(keys.focusedName(), method);
        QCOMPARE(keys.ringShown(), !methodMoves.isEmpty());
        shoot(QStringLiteral("keyboard-chooser-") + QLatin1String(QTest::currentDataTag()));
        keys.press(Qt::Key(openKey));

        if (channel == QLatin1String("free")) {
            QVERIFY(waitForTop<FreeEnrolmentDialog>());
            QTRY_COMPARE(keys.focusedName(), t("cancel"));
            // The dialog is found by the role a screen reader gets, and within the top route only;
            // the focused button must lie inside it. Its name carries the 3 days of the free
            // method in courseMethods().
            QQuickItem *dialog = findItemIf(
                topRoute(window), [](QQuickItem *item) { return spokenRole(item) == QAccessible::Dialog; });
            QVERIFY(dialog && dialog->isAncestorOf(keys.focused()));
            QCOMPARE(spokenName(dialog), t("free_subscription_msg") + QStringLiteral(" 3 ") + t("day"));
            // The keyboard is on "cancel", so Return presses it and the chooser is on top again.
            keys.press(Qt::Key_Return);
            QVERIFY(waitForTop<SubscriptionPage>());
            QTRY_COMPARE(keys.focusedName(), method);
            return;
        }

        QVERIFY(waitForTop<PlanSheet>());
        const QByteArray word = channel.toLatin1();
        // Both channels begin with a 30 day plan, but at different prices: 900 for mBok, 1000 for
        // Zain.
        const QString firstPlan =
            channel == QLatin1String("mbok") ? planName(word, 30, 900) : planName(word, 30, 1000);
        QTRY_COMPARE(keys.focusedName(), firstPlan);
        press(planMoves);
        const QString plan = days == 90 ? planName(word, 90, 2500) : firstPlan;
        QCOMPARE(keys.focusedName(), plan);
        // The keyboard is put on the first plan when the sheet opens, so a ring is required only
        // in rows that pressed a key in the sheet.
        if (!planMoves.isEmpty()) {
            QVERIFY(keys.ringShown());
            shoot(QStringLiteral("keyboard-sheet-") + QLatin1String(QTest::currentDataTag()));
        }
        keys.press(Qt::Key(openKey));

        if (channel == QLatin1String("mbok")) {
            auto *payment = waitForTop<MbokPaymentPage>();
            QVERIFY(payment);
            QTRY_COMPARE(payment->status(), LoadStatus::Loaded);
            const QVariantList summary = payment->summary();
            // The summary is a list of label and value pairs; its duration row proves that the
            // plan reached by keyboard is the one that was opened.
            QVERIFY(std::any_of(summary.cbegin(), summary.cend(), [days](const QVariant &row) {
                return row.toMap().value(QStringLiteral("labelKey")) ==
                           QLatin1String("mbok_subscription_Duration") &&
                       row.toMap().value(QStringLiteral("value")).toString() == QString::number(days);
            }));
        } else {
            auto *payment = waitForTop<PinPaymentPage>();
            QVERIFY(payment);
            QVERIFY(payment->planLength().startsWith(QString::number(days)));
            QTRY_COMPARE(keys.focusedName(), t("zain_label_text"));
        }
        // Two Escapes undo the two openings, payment to sheet and sheet to chooser, and the
        // keyboard must land on the plan and then on the method it came from.
        keys.press(Qt::Key_Escape);
        QVERIFY(waitForTop<PlanSheet>());
        QTRY_COMPARE(keys.focusedName(), plan);
        keys.press(Qt::Key_Escape);
        QVERIFY(waitForTop<SubscriptionPage>());
        QTRY_COMPARE(keys.focusedName(), method);
    }

    // An operator's payment by keyboard, from its sheet: Enter on the plan opens the card with the
    // keyboard in the number; Enter there sends it. Zain and Sudani then move the keyboard to the
    // PIN, which Enter confirms; MTN has no PIN, Enter in its number confirms it.
    void paymentByKeyboard_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("channel");
        for (const char *language : {"ar", "en"}) {
            for (const char *channel : {"zain", "spay", "mtn"})
                QTest::addRow("%s-%s", language, channel)
                    << QString::fromLatin1(language) << QString::fromLatin1(channel);
        }
    }
    // The scripted results are refusals on purpose of brevity: a dialog after the last Enter is
    // enough to end the row, and the recorded requests show what the keys sent.
    void paymentByKeyboard()
    {
        QFETCH(QString, language);
        QFETCH(QString, channel);
        m_language = language;
        m_harness.start(language, QSize(1366, 768));
        QQuickWindow *window = m_harness.window();
        const Keyboard keys(window);
        QVERIFY(keys.activate());
        nav().pushAndRemoveAll(
            new NavigationHomeScreen(app(), RequestResult::fromJson(courseListAnswer(3)), student(), 0),
            QStringLiteral("loading-screen"));
        // Zain for the signed-in student, whose own number is locked; the others for a student
        // who types one.
        const bool zain = channel == QLatin1String("zain");
        const bool mtn = channel == QLatin1String("mtn");
        // Zain is 1023, MTN 1025 and Sudani 1024; the number goes both into the plan and into the
        // path.
        const int plan = zain ? 1023 : mtn ? 1025 : 1024;
        const QString base = QStringLiteral("/course/%1/Subscription/%2/").arg(kCourse).arg(plan) +
                             (channel == QLatin1String("spay") ? QStringLiteral("sudani") : channel);
        if (mtn) {
            m_service->on("GET", base + QStringLiteral("/initpayment"),
                          FakeResponse::json(QJsonObject{
                              {"responseCode", 0}, {"transactionDetails", QJsonObject{{"id", 7300001}}}}));
            m_service->on("POST", base + QStringLiteral("/validate-payment"),
                          FakeResponse::json(QJsonObject{{"mtn_data", QJsonObject{{"responseCode", 602}}}}));
        } else {
            m_service->on(
                "POST", base + QStringLiteral("/initpayment"),
                FakeResponse::json(zain ? QJsonObject{{"error_code", 0}, {"subscribe_request_id", 7300001}}
                                        : QJsonObject{{"responseCode", 1}, {"requestId", 7300001}}));
            m_service->on(
                "POST", base + QStringLiteral("/confirm-payment"),
                FakeResponse::json(zain ? QJsonObject{{"zain_data", QJsonObject{{"error_code", 110}}}}
                                        : QJsonObject{{"spay_data", QJsonObject{{"status", false},
                                                                                {"responseCode", 105}}}}));
        }
        const PaymentChannel::Value which = zain  ? PaymentChannel::Zain
                                            : mtn ? PaymentChannel::Mtn
                                                  : PaymentChannel::Sudani;
        PlanSheet *sheet = PlanSheet::make(app(), which, kCourse, QStringLiteral("الفيزياء 1 - Physics"),
                                           {EnrolmentListData{plan, channel, 30, 1000, 1, zain}},
                                           zain ? QJsonValue(student()) : QJsonValue(signedOutUser()), false);
        QVERIFY(sheet);
        nav().push(sheet, QStringLiteral("plan-sheet"));
        const QByteArray word = channel.toLatin1();
        QTRY_COMPARE(keys.focusedName(), planName(word, 30, 1000));
        // Drops what was asked while the app started, so the waits below count only requests that
        // the keys cause.
        m_service->clearRequests();
        keys.press(Qt::Key_Return);

        const QString number = Translations::text(channel + QStringLiteral("_label_text"));
        QTRY_COMPARE(keys.focusedName(), number);
        QCOMPARE(spokenRole(keys.focused()), QAccessible::EditableText);
        // MTN sends its first request as the card opens. It is awaited and dropped here, or
        // requests().first() below would be that one and not the validation.
        if (mtn) {
            QVERIFY(m_service->waitForRequests(1));
            m_service->clearRequests();
        }
        // A Sudani number begins with 1, an MTN one with 9.
        if (!zain)
            keys.type(mtn ? QStringLiteral("0921234567") : QStringLiteral("0123456789"));
        keys.press(Qt::Key_Enter);
        QVERIFY(m_service->waitForRequests(1));
        const RecordedRequest sent = m_service->requests().first();
        if (mtn) {
            // Recorded paths carry the "/api" prefix, which the paths given to on() leave out.
            QCOMPARE(sent.path, QStringLiteral("/api") + base + QStringLiteral("/validate-payment"));
            // The leading 0 is replaced by the country code: 0921234567 is sent as 249921234567.
            QCOMPARE(sent.query().queryItemValue(QStringLiteral("phone_number")),
                     QStringLiteral("249921234567"));
            QVERIFY(waitForTop<DialogMessage>());
            return;
        }
        QCOMPARE(sent.path, QStringLiteral("/api") + base + QStringLiteral("/initpayment"));
        // Only the tail is compared. Zain sends the student's own number, which ends in 911111111;
        // the typed 0123456789 ends in 123456789 once the 0 is left aside.
        QVERIFY(
            sent.query().queryItemValue(QStringLiteral("phone")).endsWith(zain ? "911111111" : "123456789"));

        const QString pin = Translations::text(channel + QStringLiteral("_pin_label_text"));
        QTRY_COMPARE(keys.focusedName(), pin);
        // Round the card to the PIN again: a ring now, for the picture.
        keys.tab();
        // At most 8 Tabs to come round again; the Tab before it has moved off the PIN, so the
        // keyboard has to travel back.
        QVERIFY(keys.tabTo(pin, 8));
        QVERIFY(keys.ringShown());
        shoot(QStringLiteral("keyboard-pin-") + channel);
        // Forgets the first request, so the confirmation is the first one recorded.
        m_service->clearRequests();
        keys.type(QStringLiteral("4321"));
        keys.press(Qt::Key_Return);
        QVERIFY(m_service->waitForRequests(1));
        const RecordedRequest confirmed = m_service->requests().first();
        QCOMPARE(confirmed.path, QStringLiteral("/api") + base + QStringLiteral("/confirm-payment"));
        // The PIN travels under a different parameter name for each operator: otp for Zain,
        // pin_code for Sudani.
        QCOMPARE(confirmed.query().queryItemValue(zain ? QStringLiteral("otp") : QStringLiteral("pin_code")),
                 QStringLiteral("4321"));
        QVERIFY(waitForTop<DialogMessage>());
    }

    // The card the operators' payment screens are drawn on, with a signed-in student's number.
    void operatorCard_data() { languages_data(); }
    // Builds the card from QML given inline, with no payment page or route, so it tests the card
    // and its phone field alone.
    void operatorCard()
    {
        QFETCH(QString, language);
        m_language = language;
        m_harness.start(language, QSize(1366, 768));
        const ChosenPlan plan{kCourse,  QStringLiteral("الفيزياء 1 - Physics"), 1023, 30, 1000, false,
                              student()};
        const std::optional<payment::CardLines> lines = payment::cardLines(PaymentChannel::Zain, plan);
        QVERIFY(lines);
        // Uses the harness's engine, so the Qiro module and the translations are those of the
        // running app.
        QQmlComponent component(m_harness.engine());
        component.setData(R"qml(
            import QtQuick
            import QtQuick.Layouts
            import Qiro
            PaymentCard {
                id: card
                property string ownNumber
                anchors.fill: parent
                header: Ui.t("zain_header")
                logo: "qrc:/assets/payment_image/zain.png"
                PhoneField {
                    objectName: "phoneField"
                    Layout.fillWidth: true
                    label: Ui.t("zain_subscription_plan")
                    ownNumber: card.ownNumber
                }
            })qml",
                          QUrl(QStringLiteral("qrc:/qiro/Qiro/tests/OperatorCard.qml")));
        // On failure the message lists the QML errors, which a null object further down would not
        // tell.
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The values are set before creation completes, so bindings see them from the start. A
        // student without a number would give an empty ownNumber.
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{"planLength", lines->length},
             {"planPrice", lines->price},
             {"notice", lines->notice},
             {"ownNumber", payment::signedInPhone(plan.userResponse).value_or(QString())}}));
        QVERIFY(object);
        auto *item = qobject_cast<QQuickItem *>(object.get());
        // Only the visual parent is set, which puts the card in the window; the unique_ptr still
        // owns it and destroys it when the test returns, before cleanup() resets the harness.
        item->setParentItem(m_harness.window()->contentItem());
        shoot(QStringLiteral("operator-card"));
        QQuickItem *notice = shown(QStringLiteral("termsNotice"));
        QVERIFY(notice);
        QCOMPARE(notice->property("text").toString(), lines->notice);
        // The signed-in student's own number, which cannot be changed.
        QQuickItem *phone = shown(QStringLiteral("phoneField"));
        QVERIFY(phone);
        QCOMPARE(phone->property("text").toString(), QStringLiteral("249911111111"));
        QVERIFY(phone->property("locked").toBool());
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
QIRO_GUI_TEST_MAIN(TestPaymentViews)
#include "tst_paymentviews.moc"
