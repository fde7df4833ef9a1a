/*
 * Walks the subscription screens of each payment channel against a scripted service and saves a
 * picture at each step. A test registers an answer, triggers the request through a page's own
 * method, waits for the resulting screen or dialog, and pictures it; answers marked as held freeze
 * the state in between until releaseHeld. Routes are registered again under the same path to move
 * from one outcome to the next. The helpers waitForTop, shown and shoot rely on a started harness,
 * and shoot also on m_language. Both are set anew by each test, and cleanup fails the row on an
 * unexpected warning.
 */
#include "app/my_app.h"
#include "app/navigator.h"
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

using namespace qiro;
using namespace qiro::test;

namespace {

// The catalogue beneath the dialogs is another view's business; its pictures point at hosts
// these tests do not serve.
bool belongsToCatalogue(const QString &message)
{
    // The first two match by QML file, but the third matches a failed network reply wherever it
    // came from, so such a message is ignored for the payment screens as well.
    return message.contains(QLatin1String("/Qiro/screens/AllCoursePage.qml")) ||
           message.contains(QLatin1String("/Qiro/widgets/CourseListView.qml")) ||
           message.contains(QLatin1String("QNetworkReplyImplPrivate::error"));
}

constexpr int kCourse = 102;

// Builds one entry of the course's payment methods. Duration is in days, status is 1 for each, and
// renewal is off unless asked for.
QJsonObject method(int id, const char *type, int days, int cost, bool renewing = false)
{
    return {{"identifier", id},      {"enrolType", type}, {"enrolmentDuration", days},
            {"enrolmentCost", cost}, {"status", 1},       {"isAutoRenewal", renewing}};
}

QJsonValue courseMethods()
{
    // The order matters, since the chooser test picks by index: 0 is free and 2 is mBok. There are
    // two mBok plans, so that its sheet has a choice to show: 1026 for 30 days at 900, and 1027
    // for 90 days at 2500.
    return QJsonObject{{"data", QJsonArray{method(1021, "free", 3, 0), method(1023, "zain", 30, 1000, true),
                                           method(1026, "mbok", 30, 900), method(1027, "mbok", 90, 2500)}}};
}

// A student with a long four-part name and no e-mail address.
QJsonObject student()
{
    // The balance of 2500 covers the 900 plan. The "no balance" picture therefore comes from the
    // error code the service is told to send, not from this figure.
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
    // Reports success without opening anything, so the MTN flow goes on as if the browser had
    // started.
    bool openUrl(const QUrl &) override { return true; }
};
class QuietWindow final : public WindowControl
{
public:
    void minimise() override {}
    void restoreAndRaise() override {}
};

// The path is fixed to plan 1025, the renewing one that mtnPayment puts first in its sheet.
// mtnRefusals uses plan 1029 and writes its own path.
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
    ViewHarness m_harness{QStringLiteral("views")};
    WarningCollector m_warnings;
    // Prefix for the picture names. Each test sets it before its first shoot(), or pictures would
    // carry the language of the row before.
    QString m_language;

    MyApp &app() { return *m_harness.app(); }
    Navigator &nav() { return *app().navigator(); }

    // Waits for animations and layout to settle, then saves. With "ar" and "chooser" the name
    // becomes "ar-payment-chooser".
    void shoot(const QString &name, int settleMs = 350)
    {
        QTest::qWait(settleMs);
        m_harness.shoot(m_language + QStringLiteral("-payment-") + name);
    }

    // Waits until the top screen is a T and returns it, or null after the default timeout of five
    // seconds. It returns at once if a T is already on top, so an old dialog has to be popped
    // before waiting for the next one of the same type.
    template <typename T> T *waitForTop()
    {
        if (!QTest::qWaitFor([this] { return qobject_cast<T *>(nav().top()) != nullptr; }))
            return nullptr;
        return qobject_cast<T *>(nav().top());
    }

    // Finds an item by object name, counting it only if it is really visible: isVisible() is also
    // false when a parent is hidden. Null therefore means absent or hidden, and the tests use it
    // for both.
    QQuickItem *shown(const QString &objectName)
    {
        return findItemIf(m_harness.window()->contentItem(), [&](QQuickItem *item) {
            return item->objectName() == objectName && item->isVisible();
        });
    }

    // Opens the chooser over a signed-in home screen and waits until it has settled on what to
    // show. It returns null on a timeout because QVERIFY can't be used in a function that returns
    // a value; callers check the result instead.
    SubscriptionPage *openChooser(const QJsonValue &info)
    {
        // Clears the stack, leaving the home screen as the only route under the name
        // "loading-screen". The mBok test expects to end on exactly that.
        nav().pushAndRemoveAll(
            new NavigationHomeScreen(app(), RequestResult::fromJson(courseListAnswer(3)), student(), 0),
            QStringLiteral("loading-screen"));
        // `info` stands for the service's answer about the current subscription: the callers pass
        // the bare number 401 for none, or an object describing one that runs.
        auto *chooser = new SubscriptionPage(app(), kCourse, QStringLiteral("الفيزياء 1 - Physics"),
                                             courseMethods(), info);
        nav().push(chooser, QStringLiteral("subscription"));
        if (!QTest::qWaitFor([chooser] { return chooser->body() != SubscriptionPage::Body::Waiting; }))
            return nullptr;
        return chooser;
    }

private Q_SLOTS:
    void initTestCase()
    {
        ui::loadFonts();
        ui::selectStyle();
        // Installed once for the run; init empties the collected messages for each row.
        m_warnings.install(belongsToCatalogue);
    }

    void init()
    {
        m_warnings.clear();
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->start());
        m_service->installAsApi();
        scriptHealthyService(*m_service, kAppVersion);
        // Comes after the general script so that this student replaces whatever it answers for the
        // same path. The last registration of a path is the one that counts, which the tests below
        // depend on.
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(student()));
    }

    void cleanup()
    {
        // The app is destroyed before the service it talks to, and the warnings are read last so
        // that those from the teardown are included.
        m_harness.reset();
        m_service.reset();
        QCOMPARE(m_warnings.take(), QStringList());
    }

    // Shared by the tests that vary only by language. Qt Test doesn't run it as a test, because
    // its name ends in _data.
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }

    // From the chooser through mBok's plans and summary to each of its answers.
    void chooserAndMbok_data() { languages_data(); }
    void chooserAndMbok()
    {
        QFETCH(QString, language);
        m_language = language;
        m_harness.start(language, QSize(1366, 768));
        // The number 401 in place of a subscription leads to the list of channels.
        SubscriptionPage *chooser = openChooser(401);
        QVERIFY(chooser);
        shoot(QStringLiteral("chooser"));

        chooser->choose(0);
        QVERIFY(waitForTop<FreeEnrolmentDialog>());
        shoot(QStringLiteral("free-enrolment"));
        // Closes the free enrolment dialog so that the chooser is on top again for the next
        // choice.
        nav().pop();

        // Free, Zain, mBok.
        chooser->choose(2);
        auto *sheet = waitForTop<MbokServicePage>();
        QVERIFY(sheet);
        shoot(QStringLiteral("mbok-sheet"));

        // The path names plan 1026, the first mBok plan, which is what sheet->choose(0) selects.
        const QString path = QStringLiteral("/course/%1/Subscription/1026/mbok/subscribe").arg(kCourse);
        FakeResponse held = FakeResponse::json(QJsonObject{{"error_code", 12}});
        // The answer waits at the service, so the "subscribing" picture shows the request in
        // progress. The refusal arrives only after releaseHeld.
        held.hold = true;
        m_service->on("POST", path, held);
        sheet->choose(0);
        auto *payment = waitForTop<MbokPaymentPage>();
        QVERIFY(payment);
        QTRY_COMPARE(payment->status(), LoadStatus::Loaded);
        shoot(QStringLiteral("mbok-summary"));
        payment->subscribe();
        shoot(QStringLiteral("mbok-subscribing"));
        m_service->releaseHeld();
        QVERIFY(waitForTop<DialogMessage>());
        shoot(QStringLiteral("mbok-no-balance"));
        // Without this pop the next waitForTop<DialogMessage> would return this refusal at once,
        // and the "paid" picture would show the wrong dialog.
        nav().pop();

        // The same path now succeeds and isn't held. The payment page is still open, so the
        // student simply subscribes again from it.
        m_service->on("POST", path, FakeResponse::json(QJsonObject{{"error_code", 0}}));
        payment->subscribe();
        QVERIFY(waitForTop<DialogMessage>());
        shoot(QStringLiteral("mbok-paid"));
        // The cast can't be null here: waitForTop has just seen this dialog on top. Accepting it
        // closes the chooser, the sheet and the payment page together, leaving the home screen
        // alone.
        qobject_cast<DialogMessage *>(nav().top())->ok();
        QTRY_COMPARE(nav().routeNames(), QStringList({"loading-screen"}));
    }

    // A subscription runs already; and the way back to the course that failed.
    void alreadySubscribedAndFailedReturn_data() { languages_data(); }
    void alreadySubscribedAndFailedReturn()
    {
        QFETCH(QString, language);
        m_language = language;
        m_harness.start(language, QSize(1366, 768));
        // A subscription with status 1 and an end date. The chooser must show that one is running,
        // even though its channel, MTN, isn't among the methods offered by courseMethods().
        const QJsonObject running{
            {"data",
             QJsonObject{{"status", 1}, {"enrolmentType", "mtn"}, {"enrolEndDate", "2027-01-14 23:59:59"}}}};
        QVERIFY(openChooser(running));
        shoot(QStringLiteral("already-subscribed"));

        auto *progress = new ProgressDialog(RouteKind::BackProofDialog);
        nav().push(progress, QStringLiteral("progress"));
        shoot(QStringLiteral("progress"));
        // Turns the same dialog into its failed form; nothing new is pushed.
        progress->fail();
        shoot(QStringLiteral("progress-failed"));
    }

    // Zain's and Sudani's cards in each step, and what the student is told after each.
    void pinPaymentCards_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("channel");
        // Two languages by two channels make four rows, named like "ar-zain" and "en-spay".
        for (const char *language : {"ar", "en"}) {
            for (const char *channel : {"zain", "spay"})
                QTest::addRow("%s-%s", language, channel)
                    << QString::fromLatin1(language) << QString::fromLatin1(channel);
        }
    }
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
        // The fields run in the order identifier, channel, days, cost, status, renewal, so only
        // Zain's plan renews itself.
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
        QQuickItem *phone = nullptr;
        // The field appears some time after the page is pushed, so the search is repeated until it
        // gives an item. The inner brackets mark the assignment as intended.
        QTRY_VERIFY((phone = shown(QStringLiteral("phoneField"))));
        QCOMPARE(phone->property("locked").toBool(), zain);
        // The field's text and the page's number are set separately: the first for the picture,
        // the second for the request, since writing the property from here isn't the same as
        // typing.
        if (!zain) {
            phone->setProperty("text", QStringLiteral("0123456789"));
            page->setPhoneNumber(QStringLiteral("0123456789"));
        }
        // First step: the number is asked for and can be sent, and neither the PIN field nor the
        // spinner is visible yet.
        QVERIFY(shown(QStringLiteral("phoneTitle")));
        QVERIFY(shown(QStringLiteral("subscribeButton")));
        QVERIFY(!shown(QStringLiteral("pinField")));
        QVERIFY(!shown(QStringLiteral("waveSpinner")));
        shoot(channel + QStringLiteral("-phone"));

        // One channel goes by two names: "spay" in the plan and the pictures, "sudani" in the
        // service's paths.
        const QString base = QStringLiteral("/course/%1/Subscription/%2/").arg(kCourse).arg(plan) +
                             (zain ? QStringLiteral("zain") : QStringLiteral("sudani"));
        // Both answers mean that a PIN was sent, but the operators disagree on the code: Zain says
        // 0 in error_code, Sudani 1 in responseCode. The request id also has a different key in
        // each.
        FakeResponse held =
            FakeResponse::json(zain ? QJsonObject{{"error_code", 0}, {"subscribe_request_id", 7300001}}
                                    : QJsonObject{{"responseCode", 1}, {"requestId", 7300001}});
        held.hold = true;
        m_service->on("POST", base + QStringLiteral("/initpayment"), held);
        page->subscribe();
        QTRY_VERIFY(shown(QStringLiteral("waveSpinner")));
        // The spinner takes the button's place, so the student can't send the number twice.
        QVERIFY(!shown(QStringLiteral("subscribeButton")));
        shoot(channel + QStringLiteral("-sending"));
        m_service->releaseHeld();
        QTRY_VERIFY(shown(QStringLiteral("pinField")));
        QVERIFY(shown(QStringLiteral("smsTitle")));
        QVERIFY(shown(QStringLiteral("confirmButton")));
        // Second step: the PIN field and its title are added and the number stays in view, while
        // the title that asked for it is gone.
        QVERIFY(shown(QStringLiteral("phoneField")));
        QVERIFY(!shown(QStringLiteral("phoneTitle")));
        shoot(channel + QStringLiteral("-pin"));

        // The confirmation answer is wrapped in an object named after the channel. Code 110 from
        // Zain and 105 from Sudani, the latter with status false, are the wrong-PIN refusals.
        FakeResponse refused = FakeResponse::json(
            zain ? QJsonObject{{"zain_data", QJsonObject{{"error_code", 110}}}}
                 : QJsonObject{{"spay_data", QJsonObject{{"status", false}, {"responseCode", 105}}}});
        refused.hold = true;
        m_service->on("POST", base + QStringLiteral("/confirm-payment"), refused);
        page->setPin(QStringLiteral("4321"));
        page->confirm();
        // Waits for the confirming state before the picture. The held answer keeps the page in it
        // until the release below.
        QTRY_VERIFY(page->isConfirming());
        shoot(channel + QStringLiteral("-confirming"));
        m_service->releaseHeld();
        QVERIFY(waitForTop<DialogMessage>());
        shoot(channel + QStringLiteral("-wrong-pin"));
        // Back to the card, which must survive a wrong PIN because confirm() is called on it again
        // below.
        nav().pop();

        // For Sudani, success is 0 with status true, unlike the 1 of its first step. The access
        // token lies beside the channel's object, not inside it.
        m_service->on(
            "POST", base + QStringLiteral("/confirm-payment"),
            FakeResponse::json(
                zain ? QJsonObject{{"zain_data", QJsonObject{{"error_code", 0}}}, {"access_token", "tok"}}
                     : QJsonObject{{"spay_data", QJsonObject{{"status", true}, {"responseCode", 0}}},
                                   {"access_token", "tok"}}));
        page->confirm();
        QVERIFY(waitForTop<DialogMessage>());
        shoot(channel + QStringLiteral("-paid"));
        nav().pop();

        // A number that already holds the subscription: its owner signs in with the PIN.
        m_service->on("POST", base + QStringLiteral("/initpayment"),
                      FakeResponse::json(zain ? QJsonObject{{"error_code", 113}}
                                              : QJsonObject{{"responseCode", 121}, {"requestId", 7300002}}));
        // The old card has to go before the sheet is used again; if it stayed on top,
        // waitForTop<PinPaymentPage> could return it instead of the new one.
        nav().close(page);
        sheet->choose(0);
        page = waitForTop<PinPaymentPage>();
        QVERIFY(page);
        if (!zain)
            page->setPhoneNumber(QStringLiteral("0123456789"));
        page->subscribe();
        QVERIFY(waitForTop<DialogMessage>());
        shoot(channel + QStringLiteral("-sign-in-notice"));
        nav().pop();
        // After the notice is dismissed the card goes on to the PIN step although the first
        // request wasn't a plain success: codes 113 and 121 lead to signing in, not to an end.
        QTRY_VERIFY(shown(QStringLiteral("pinField")));
        shoot(channel + QStringLiteral("-sign-in-pin"));
    }

    // MTN's plans, its card in each step, and each of its results.
    void mtnPayment_data() { languages_data(); }
    void mtnPayment()
    {
        QFETCH(QString, language);
        m_language = language;
        QuietDesktop desktop;
        QuietWindow window;
        DesktopServices::setInstance(&desktop);
        WindowControl::setInstance(&window);
        // Declared after the two fakes, so it runs before they are destroyed, also when a failed
        // check returns early. The global instances therefore never point at dead objects.
        const auto restore = qScopeGuard([] {
            DesktopServices::setInstance(nullptr);
            WindowControl::setInstance(nullptr);
        });
        m_harness.start(language, QSize(1366, 768));
        nav().pushAndRemoveAll(
            new NavigationHomeScreen(app(), RequestResult::fromJson(courseListAnswer(3)), student(), 0),
            QStringLiteral("loading-screen"));
        const EnrolmentListData renewing{1025, QStringLiteral("mtn"), 30, 1000, 1, true};
        const EnrolmentListData once{1029, QStringLiteral("mtn"), 7, 300, 1, false};
        // Two plans make the sheet show both kinds of renewal. The user object with code 401 is a
        // student who isn't signed in, which is why the phone field is expected to be unlocked
        // later.
        PlanSheet *sheet =
            PlanSheet::make(app(), PaymentChannel::Mtn, kCourse, QStringLiteral("الفيزياء 1 - Physics"),
                            {renewing, once}, QJsonObject{{"code", 401}}, false);
        QVERIFY(sheet);
        nav().push(sheet, QStringLiteral("plan-sheet"));
        shoot(QStringLiteral("mtn-sheet"));

        FakeResponse held = FakeResponse::json(
            QJsonObject{{"responseCode", 0}, {"transactionDetails", QJsonObject{{"id", 7300001}}}});
        // Unlike the PIN cards, MTN starts its payment with a GET as soon as the page opens.
        // Holding the answer keeps the "starting" state visible, so it can be checked below
        // without a retry.
        held.hold = true;
        m_service->on("GET", mtnPath("initpayment"), held);
        sheet->choose(0);
        auto *page = waitForTop<MtnPaymentPage>();
        QVERIFY(page);
        QVERIFY(shown(QStringLiteral("mtnStarting")));
        shoot(QStringLiteral("mtn-starting"));
        m_service->releaseHeld();
        // Only a released answer with code 0 makes the card ready for a number.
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
        // Checked without waiting: confirm() has to enter the validating state before it returns.
        QVERIFY(page->isValidating());
        shoot(QStringLiteral("mtn-validating"));
        m_service->releaseHeld();
        QVERIFY(waitForTop<DialogMessage>());
        shoot(QStringLiteral("mtn-wrong-number"));
        nav().pop();

        // A failed request rather than a refusal in the answer; the student must get a dialog for
        // this as well. The number set earlier is still in the page, so confirm() is enough.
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
        // The close button may only appear once the student has been handed over to MTN, so it is
        // checked before and after proceed().
        QVERIFY(!shown(QStringLiteral("mtnContinueClose")));
        shoot(QStringLiteral("mtn-continue"));
        proceed->proceed();
        QVERIFY(shown(QStringLiteral("mtnContinueClose")));
        shoot(QStringLiteral("mtn-handed-over"));
        // Registered before the link arrives, because the return reloads the course list straight
        // away.
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
        // Plays the part of the operating system delivering the link that brings the student back
        // from the browser.
        page->onProtocolUrlReceived(mtn::successLink());
        QVERIFY(waitForTop<ProgressDialog>());
        // A shorter wait than usual: the progress dialog closes when the courses have loaded, and
        // the picture has to be taken before then.
        shoot(QStringLiteral("mtn-returning"), 150);
        QVERIFY(waitForTop<CourseInfoPage>());
    }

    // The card's refusals: a line of another operator, a subscription that runs already, and
    // any other answer; and a signed-in student's own number on a plan that does not renew.
    void mtnRefusals_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("code");
        for (const char *language : {"ar", "en"}) {
            // Code 0 is no refusal; it is the extra case of a signed-in student on a plan that
            // doesn't renew. Four codes in two languages make eight rows.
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
        // The order differs from EnrolmentListData: course, course name, plan, days, cost,
        // renewal, user. This is plan 1029 for 7 days at 300, opened directly without a sheet.
        const ChosenPlan plan{kCourse,  QStringLiteral("الفيزياء 1 - Physics"), 1029, 7, 300, false,
                              student()};
        auto *page = new MtnPaymentPage(app(), plan);
        nav().push(page, QStringLiteral("mtn-payment"));
        // Any answer moves the card out of Pending, whether it is a refusal or not, so one wait
        // serves all four codes.
        QTRY_VERIFY(page->body() != MtnPaymentPage::Body::Pending);
        if (code == 0) {
            QQuickItem *phone = shown(QStringLiteral("phoneField"));
            QVERIFY(phone);
            // The number comes from the student's own record and is locked, in contrast to the
            // empty, editable field of a signed-out student.
            QCOMPARE(phone->property("text").toString(), QStringLiteral("249911111111"));
            QVERIFY(phone->property("locked").toBool());
            QQuickItem *notice = shown(QStringLiteral("termsNotice"));
            QVERIFY(notice);
            QCOMPARE(notice->property("text").toString(), page->notice());
            shoot(QStringLiteral("mtn-signed-in"));
            return;
        }
        QVERIFY(shown(QStringLiteral("mtnRefusal")));
        // A running subscription shows its refusal on the card and a dialog above it; the other
        // codes show the card alone.
        if (code == 111) {
            QVERIFY(waitForTop<DialogMessage>());
            shoot(QStringLiteral("mtn-already-subscribed"));
            return;
        }
        shoot(code == 601 ? QStringLiteral("mtn-wrong-sim") : QStringLiteral("mtn-refused"));
    }

    // The card the operators' payment screens are drawn on, with a signed-in student's number.
    void operatorCard_data() { languages_data(); }
    void operatorCard()
    {
        QFETCH(QString, language);
        m_language = language;
        m_harness.start(language, QSize(1366, 768));
        const ChosenPlan plan{kCourse,  QStringLiteral("الفيزياء 1 - Physics"), 1023, 30, 1000, false,
                              student()};
        const std::optional<payment::CardLines> lines = payment::cardLines(PaymentChannel::Zain, plan);
        // Checked before use, since the result is optional and is dereferenced below.
        QVERIFY(lines);
        QQmlComponent component(m_harness.engine());
        // The source is given inline; the address passed with it only serves as the base for
        // relative names and in error messages. Inside PhoneField the number is read as
        // card.ownNumber, because a bare ownNumber would refer to the field's own property and
        // bind it to itself.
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
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The values are set while the object is being created, so the bindings see them from the
        // start. A user without a number would give an empty ownNumber.
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{"planLength", lines->length},
             {"planPrice", lines->price},
             {"notice", lines->notice},
             {"ownNumber", payment::signedInPhone(plan.userResponse).value_or(QString())}}));
        QVERIFY(object);
        auto *item = qobject_cast<QQuickItem *>(object.get());
        // This sets only the visual parent. The unique_ptr remains the owner and removes the card
        // at the end of the test, while the window still exists.
        item->setParentItem(m_harness.window()->contentItem());
        shoot(QStringLiteral("operator-card"));
        QQuickItem *notice = shown(QStringLiteral("termsNotice"));
        QVERIFY(notice);
        // Proves that the text handed in at creation reaches the item that draws it.
        QCOMPARE(notice->property("text").toString(), lines->notice);
        // The signed-in student's own number, which cannot be changed.
        QQuickItem *phone = shown(QStringLiteral("phoneField"));
        QVERIFY(phone);
        QCOMPARE(phone->property("text").toString(), QStringLiteral("249911111111"));
        QVERIFY(phone->property("locked").toBool());
    }
};

QIRO_GUI_TEST_MAIN(TestPaymentViews)
#include "tst_paymentviews.moc"
