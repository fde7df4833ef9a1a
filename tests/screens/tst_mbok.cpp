/*
 * Walks the mBok payment from the plan sheet through the payment page to the closing dialog,
 * against a fake service, and checks both the screens on the navigator and the requests recorded.
 * Before each test and each data row, init() starts the fixture and registers default answers; a
 * test that needs another answer registers it before the page that asks for it opens. The helpers
 * build on one another: openPayment() uses openSheet() and waits for the user record, and
 * waitForDialog() then waits for the outcome. Both return null on a timeout, so callers check the
 * pointer first.
 */
#include "app/my_app.h"
#include "app/navigator.h"
#include "screens/bottom_nav_screens/sign_in_choice_dialog.h"
#include "screens/introduction_page.h"
#include "screens/navigation_home_screen.h"
#include "screens/payment_screens/mbok_payment_page.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/screen_fixture.h"
#include "widgets/dialog_message.h"

#include <QJsonArray>
#include <QTest>
#include <algorithm>

using namespace qiro;
using namespace qiro::test;

namespace {

// Both ids go into the sheet and into subscribePath(); if they differed, the page would post to a
// path for which no answer is registered.
constexpr int kCourse = 102;
constexpr int kPlan = 1026;

EnrolmentListData plan(int id, int days, int cost)
{
    return EnrolmentListData{id, QStringLiteral("mbok"), days, cost, 1, false};
}

// Gives "/course/102/Subscription/1026/mbok/subscribe". The "/api" prefix is left out, as in the
// paths given to on(), while recorded requests carry it; requestsTo() adds it before comparing.
QString subscribePath()
{
    return QStringLiteral("/course/%1/Subscription/%2/mbok/subscribe").arg(kCourse).arg(kPlan);
}

QJsonObject userWith(const QJsonObject &data)
{
    return {{"code", 200}, {"userInfo", QJsonObject{{"data", data}}}};
}

} // namespace

// Paying from the mBok wallet: who may go on from the plans, what the summary shows, and what
// each answer of the service leaves the student with.
class TestMbok : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    // Both pointers are set by m_fixture.start() in init() and belong to that one run; cleanup()
    // resets the fixture after it.
    FakeService *m_service = nullptr;
    MyApp *m_app = nullptr;

    Navigator &nav() { return *m_app->navigator(); }

    [[nodiscard]] int requestsTo(const QString &apiPath) const
    {
        // Kept in one local list, because cbegin() and cend() must come from the same container.
        const QList<RecordedRequest> requests = m_service->requests();
        return int(std::count_if(requests.cbegin(), requests.cend(), [&](const RecordedRequest &request) {
            return request.path == QStringLiteral("/api") + apiPath;
        }));
    }

    // The screens a student passes on the way to the payment, below the chooser's sheet.
    void openCoursePath(Screen *first)
    {
        // The order matters: this screen gets index 0 and the home screen index 1, which
        // paidReturnsToTheMainScreen() reads back and expects to be all that is left.
        nav().push(first, QStringLiteral("first"));
        nav().push(
            new NavigationHomeScreen(*m_app, RequestResult::fromJson(courseListAnswer(2)), signedInUser(), 0),
            QStringLiteral("loading-screen"));
        nav().push(new PlainScreen, QStringLiteral("course-info"));
        nav().push(new PlainScreen, QStringLiteral("course-sections"));
        nav().push(new PlainScreen, QStringLiteral("course-section-content"));
        nav().push(new PlainScreen, QStringLiteral("subscription"));
    }

    // The user answer is handed in directly, so a test can give the sheet one answer while the
    // service gives the payment page another. Index 0 is kPlan, the plan subscribePath() is built
    // for.
    MbokServicePage *openSheet(const QJsonValue &userResponse)
    {
        auto *sheet = new MbokServicePage(*m_app, kCourse, QStringLiteral("Physics 1"),
                                          {plan(kPlan, 30, 900), plan(1027, 90, 2500)}, userResponse);
        nav().push(sheet, QStringLiteral("plan-sheet"));
        return sheet;
    }

    // The payment screen of the first plan, its user record loaded.
    MbokPaymentPage *openPayment()
    {
        openSheet(signedInUser())->choose(0);
        auto *page = qobject_cast<MbokPaymentPage *>(nav().top());
        // A failed load also ends the wait, so a returned page is not necessarily Loaded. QVERIFY
        // cannot be used in a function that returns a value, hence the null.
        if (!page || !QTest::qWaitFor([page] { return page->status() != LoadStatus::Waiting; }))
            return nullptr;
        return page;
    }

    // The event loop has to run for the service's answer to arrive, so this polls the top screen.
    // A message dialog already on top is returned at once.
    DialogMessage *waitForDialog()
    {
        if (!QTest::qWaitFor([this] { return qobject_cast<DialogMessage *>(nav().top()) != nullptr; }))
            return nullptr;
        return qobject_cast<DialogMessage *>(nav().top());
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_fixture.start(m_service, m_app));
        // Registering the same path again replaces this answer, which is how single tests change
        // the user record.
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
    }
    void cleanup() { m_fixture.reset(); }

    void theSheetListsThePlansInTheServicesOrder()
    {
        MbokServicePage *sheet = openSheet(signedInUser());
        QCOMPARE(sheet->kind(), RouteKind::BottomSheet);
        QCOMPARE(sheet->titleKey(), QStringLiteral("mbok_subscription_plan"));
        QCOMPARE(sheet->dayWordKey(), QStringLiteral("mbok_subscription_day"));
        QCOMPARE(sheet->currencyWordKey(), QStringLiteral("mbok_subscription_currency"));
        const QVariantList rows = sheet->plans();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toMap().value("days").toInt(), 30);
        QCOMPARE(rows.at(0).toMap().value("cost").toInt(), 900);
        QCOMPARE(rows.at(1).toMap().value("days").toInt(), 90);
    }

    // Only a signed-in student has a wallet: anyone else is asked to sign in, and a sign-in
    // from there lands on the wallet tab.
    void aStudentNotSignedInIsAskedToSignIn()
    {
        // The 401 goes to the sheet only; the service would still answer with a signed-in user. No
        // request to /auth/user therefore shows that the sheet decided from what it was given.
        openSheet(QJsonObject{{"code", 401}})->choose(0);
        auto *dialog = qobject_cast<SignInChoiceDialog *>(nav().top());
        QVERIFY(dialog);
        QCOMPARE(dialog->keyPrefix(), QStringLiteral("mbok"));
        QCOMPARE(dialog->tabIndex(), 1);
        QCOMPARE(requestsTo(QStringLiteral("/auth/user")), 0);
    }

    void theSummaryShowsWhatIsPaidFor()
    {
        m_service->on("GET", QStringLiteral("/auth/user"),
                      FakeResponse::json(userWith({{"userFullName", "Amna Osman"},
                                                   {"userPhoneNumber", "249912345678"},
                                                   {"userEmail", QJsonValue::Null}})));
        MbokPaymentPage *page = openPayment();
        QVERIFY(page);
        QCOMPARE(page->kind(), RouteKind::FullScreenDialog);
        QCOMPARE(page->status(), LoadStatus::Loaded);
        // The rows come in a fixed order: name, e-mail, phone, course, days, cost. Other tests
        // rely on it when they read row 2 for the phone and rows 4 and 5 for days and cost.
        QStringList values;
        for (const QVariant &row : page->summary())
            values << row.toMap().value("value").toString();
        // No e-mail address: the row says so (the view shows the placeholder) and paying goes on.
        QCOMPARE(values, QStringList({"Amna Osman", "", "249912345678", "Physics 1", "30", "900"}));
        QCOMPARE(page->summary().at(4).toMap().value("unitKey").toString(),
                 QStringLiteral("mbok_subscription_day"));
    }

    // A plan of no days is still "0 days", not an unknown value.
    void aZeroLengthIsShownAsZero()
    {
        // Built without the sheet, whose plans have fixed lengths and costs; the two zeros at the
        // end are the values rows 4 and 5 must show.
        auto *page = new MbokPaymentPage(*m_app, kCourse, QStringLiteral("Physics 1"), kPlan, 0, 0);
        nav().push(page, QStringLiteral("mbok-payment"));
        QTRY_COMPARE(page->status(), LoadStatus::Loaded);
        QCOMPARE(page->summary().at(4).toMap().value("value").toString(), QStringLiteral("0"));
        QCOMPARE(page->summary().at(5).toMap().value("value").toString(), QStringLiteral("0"));
    }

    void aRecordThatCannotBeLoadedLeavesNothingToPay_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("transport") << FakeResponse::dropped();
        QTest::newRow("status") << FakeResponse::withStatus(502);
        QTest::newRow("no data") << FakeResponse::json(QJsonObject{{"code", 401}});
    }
    void aRecordThatCannotBeLoadedLeavesNothingToPay()
    {
        QFETCH(FakeResponse, answer);
        m_service->on("GET", QStringLiteral("/auth/user"), answer);
        // The sheet still gets a signed-in user and lets the student through, so the failure
        // strikes only in the page's own load.
        openSheet(signedInUser())->choose(0);
        auto *page = qobject_cast<MbokPaymentPage *>(nav().top());
        QVERIFY(page);
        QTRY_COMPARE(page->status(), LoadStatus::Failed);
        page->subscribe();
        // A count of zero taken at once would prove nothing; the wait gives a wrongly sent request
        // time to be recorded.
        QTest::qWait(50);
        QCOMPARE(requestsTo(subscribePath()), 0);
        page->closePage();
        QVERIFY(page->isClosed());
    }

    // Each answer of the service: the dialog the student sees, and a button that works again.
    void eachAnswerHasItsDialog_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("textKey");
        QTest::addColumn<bool>("backProof");
        QTest::newRow("paid") << FakeResponse::json(QJsonObject{{"error_code", 0}})
                              << "mbok_subscribe_successfully_msg" << true;
        QTest::newRow("balance too low")
            << FakeResponse::json(QJsonObject{{"error_code", 12}}) << "mbok_no_balance" << true;
        QTest::newRow("already running")
            << FakeResponse::json(QJsonObject{{"error_code", 13}}) << "mbok_unknown_error" << true;
        // The only row whose dialog is a plain one; the 404 below has the same text but a
        // back-proof dialog.
        QTest::newRow("500") << FakeResponse::withStatus(500) << "mbok_unknown_error" << false;
        QTest::newRow("other status") << FakeResponse::withStatus(404) << "mbok_unknown_error" << true;
        QTest::newRow("transport") << FakeResponse::dropped() << "mbok_unknown_error" << true;
        // A missing key read with toInt() yields 0, the same as the code for paid, so this answer
        // must be told apart from a success.
        QTest::newRow("no error code")
            << FakeResponse::json(QJsonObject{{"status", true}}) << "mbok_unknown_error" << true;
    }
    void eachAnswerHasItsDialog()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, textKey);
        QFETCH(bool, backProof);
        m_service->on("POST", subscribePath(), answer);
        MbokPaymentPage *page = openPayment();
        QVERIFY(page);
        page->subscribe();
        // The flag must be up as soon as subscribe() returns, before the event loop has delivered
        // any answer.
        QVERIFY(page->subscribing());
        DialogMessage *dialog = waitForDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->textKeys(), QStringList({textKey}));
        QCOMPARE(dialog->kind(), backProof ? RouteKind::BackProofDialog : RouteKind::Dialog);
        // The flag is already down while the dialog is open, not only after ok().
        QVERIFY(!page->subscribing());
        // The payment is sent with the account's phone number.
        const QList<RecordedRequest> requests = m_service->requests();
        const auto sent =
            std::find_if(requests.cbegin(), requests.cend(), [](const RecordedRequest &request) {
                return request.path == QStringLiteral("/api") + subscribePath();
            });
        // Checked before use, since an end iterator must not be dereferenced.
        QVERIFY(sent != requests.cend());
        QCOMPARE(sent->query().queryItemValue("phone"), QStringLiteral("249912345678"));
        // The paid row is left out because ok() then leaves the payment page;
        // paidReturnsToTheMainScreen() covers that way.
        if (textKey != QLatin1String("mbok_subscribe_successfully_msg")) {
            // A refusal leaves the screen ready for another try.
            dialog->ok();
            QCOMPARE(nav().top(), page);
        }
    }

    void aDoubleClickPaysOnce()
    {
        m_service->on("POST", subscribePath(), FakeResponse::json(QJsonObject{{"error_code", 12}}));
        MbokPaymentPage *page = openPayment();
        QVERIFY(page);
        page->subscribe();
        // No event runs between the two calls, so the second one meets a payment still under way
        // and must be dropped.
        page->subscribe();
        QVERIFY(waitForDialog());
        QTest::qWait(50);
        QCOMPARE(requestsTo(subscribePath()), 1);
    }

    // The wallet belongs to the account's phone number: without one nothing is sent.
    void noPhoneNumberSendsNothing()
    {
        // The phone key is absent altogether, yet the record still loads; the row is empty and
        // subscribe() answers with a dialog instead of a request.
        m_service->on(
            "GET", QStringLiteral("/auth/user"),
            FakeResponse::json(userWith({{"userFullName", "Noor Alhuda"}, {"userEmail", "noor@qiro.test"}})));
        MbokPaymentPage *page = openPayment();
        QVERIFY(page);
        QCOMPARE(page->summary().at(2).toMap().value("value").toString(), QString());
        page->subscribe();
        DialogMessage *dialog = waitForDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->textKeys(), QStringList({"subscription_phone_needed"}));
        QVERIFY(!page->subscribing());
        QCOMPARE(requestsTo(subscribePath()), 0);
    }

    // After the payment the student is back on the main screen they came from, as it was,
    // whatever the program's first screen is; nothing is loaded again.
    void paidReturnsToTheMainScreen_data()
    {
        QTest::addColumn<bool>("introductionFirst");
        QTest::newRow("loading screen first") << false;
        QTest::newRow("introduction first") << true;
    }
    void paidReturnsToTheMainScreen()
    {
        QFETCH(bool, introductionFirst);
        m_service->on("POST", subscribePath(), FakeResponse::json(QJsonObject{{"error_code", 0}}));
        // The cast gives both branches of the conditional a common type, as the two screen classes
        // do not convert to each other.
        Screen *first =
            introductionFirst ? static_cast<Screen *>(new IntroductionPage(*m_app)) : new PlainScreen;
        openCoursePath(first);
        Screen *home = nav().at(1);
        MbokPaymentPage *page = openPayment();
        QVERIFY(page);
        page->subscribe();
        DialogMessage *success = waitForDialog();
        QVERIFY(success);
        // Loading the user and paying have already been recorded; clearing here makes the final
        // count cover only the way back.
        m_service->clearRequests();
        success->ok();
        // Six screens lay below the sheet, so the return has to take off the four plain ones as
        // well. Comparing pointers afterwards shows that the same two objects remain, not new
        // ones.
        QTRY_COMPARE(nav().depth(), 2);
        QCOMPARE(nav().at(0), first);
        QCOMPARE(nav().top(), home);
        QTest::qWait(50);
        QCOMPARE(m_service->requestCount(), 0);
    }
};

// Q_OBJECT stands in a .cpp file here, so the code moc generates must be included after the class.
QIRO_GUI_TEST_MAIN(TestMbok)
#include "tst_mbok.moc"
