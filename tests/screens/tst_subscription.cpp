#include "app/my_app.h"
#include "app/navigator.h"
#include "screens/course_info_screen.h"
#include "screens/navigation_home_screen.h"
#include "screens/payment_screens/mbok_payment_page.h"
#include "screens/payment_screens/subscription_page.h"
#include "screens/screen_routes.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/screen_fixture.h"
#include "widgets/dialog_message.h"
#include "widgets/progress_dialog.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace qiro;
using namespace qiro::test;

namespace {

constexpr int kCourse = 5;
constexpr int kFreeMethod = 51;

QJsonObject method(int id, const char *type, int days, int status = 1)
{
    return {{"identifier", id},   {"enrolType", type}, {"enrolmentDuration", days},
            {"enrolmentCost", 0}, {"status", status},  {"isAutoRenewal", false}};
}

QJsonValue courseMethods()
{
    return QJsonObject{{"data", QJsonArray{method(kFreeMethod, "free", 3), method(52, "zain", 30),
                                           method(56, "mbok", 30), method(57, "mbok", 90)}}};
}

QString freePath()
{
    return QStringLiteral("/course/%1/method/%2/enrol-user/free").arg(kCourse).arg(kFreeMethod);
}

} // namespace

// The subscription chooser with a student who may enrol free: what each answer of the service
// leaves on the screen, and the way back to the course.
class TestSubscription : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    FakeService *m_service = nullptr;
    MyApp *m_app = nullptr;

    Navigator &nav() { return *m_app->navigator(); }

    [[nodiscard]] int requestsTo(const QString &apiPath) const
    {
        const QList<RecordedRequest> requests = m_service->requests();
        return int(std::count_if(requests.cbegin(), requests.cend(), [&](const RecordedRequest &request) {
            return request.path == QStringLiteral("/api") + apiPath;
        }));
    }

    // The student's way to a locked lesson, and the chooser it opens.
    SubscriptionPage *openChooser(const QJsonValue &info = 401)
    {
        nav().push(new PlainScreen, QStringLiteral("loading"));
        nav().push(
            new NavigationHomeScreen(*m_app, RequestResult::fromJson(courseListAnswer(2)), signedInUser(), 0),
            QStringLiteral("loading-screen"));
        nav().push(new CourseInfoPage(*m_app, kCourse, std::nullopt), QStringLiteral("course-info"));
        nav().push(new PlainScreen, QStringLiteral("course-sections"));
        nav().push(new PlainScreen, QStringLiteral("course-section-content"));
        auto *chooser =
            new SubscriptionPage(*m_app, kCourse, QStringLiteral("Physics"), courseMethods(), info);
        nav().push(chooser, QStringLiteral("subscription"));
        if (!QTest::qWaitFor([&] { return chooser->body() != SubscriptionPage::Body::Waiting; }))
            return nullptr;
        return chooser;
    }

    // Chooses the free entry and confirms it.
    FreeEnrolmentDialog *confirmFree(SubscriptionPage &chooser)
    {
        chooser.choose(0);
        auto *dialog = qobject_cast<FreeEnrolmentDialog *>(nav().top());
        if (dialog)
            dialog->confirm();
        return dialog;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_fixture.start(m_service, m_app));
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
    }
    void cleanup() { m_fixture.reset(); }

    void theFreeEntryComesFirst()
    {
        SubscriptionPage *chooser = openChooser();
        QVERIFY(chooser);
        QCOMPARE(chooser->body(), SubscriptionPage::Body::Methods);
        QVERIFY(chooser->titled());
        // Free first, then the channels in the order the service listed them.
        QCOMPARE(chooser->entries().size(), 3);
        QCOMPARE(chooser->entries().at(1).toMap().value("channel").toInt(), int(PaymentChannel::Zain));
        QCOMPARE(chooser->entries().last().toMap().value("channel").toInt(), int(PaymentChannel::Mbok));
        const QVariantMap free = chooser->entries().first().toMap();
        QCOMPARE(free.value("titleKey").toString(), QStringLiteral("free_subscription"));
        QCOMPARE(free.value("days").toInt(), 3);
        // The process-wide list holds the course's methods, as the service listed them.
        QCOMPARE(m_app->records().enrolmentMethodData.size(), 4);
    }

    // The mBok entry opens mBok's plans, the course's two active ones, for the signed-in
    // student the chooser loaded.
    void theMbokEntryOpensItsPlans()
    {
        SubscriptionPage *chooser = openChooser();
        QVERIFY(chooser);
        chooser->choose(2);
        auto *sheet = qobject_cast<MbokServicePage *>(nav().top());
        QVERIFY(sheet);
        QCOMPARE(sheet->plans().size(), 2);
        QCOMPARE(sheet->plans().at(1).toMap().value("days").toInt(), 90);
        sheet->choose(0);
        QVERIFY(qobject_cast<MbokPaymentPage *>(nav().top()));
    }

    // A locked lesson opens this chooser: the program's route table makes it.
    void theProgramRoutesALockedLessonHere()
    {
        registerScreenRoutes(m_app->routes());
        const Course course =
            CourseContext::make(kCourse, QStringLiteral("Physics"), false, courseMethods(), QJsonValue(401));
        std::unique_ptr<Screen> screen(m_app->routes().make(*m_app, SubscriptionRoute{course}));
        auto *chooser = qobject_cast<SubscriptionPage *>(screen.get());
        QVERIFY(chooser);
        QCOMPARE(chooser->courseId(), kCourse);
        QCOMPARE(chooser->kind(), RouteKind::Dialog);
    }

    // Accepted: the success message, and on its "ok" the student is back on the course, now
    // enrolled: the course's page stays beneath a new main screen and a new course page.
    void anAcceptedEnrolmentReturnsToTheCourse()
    {
        m_service->on("GET", freePath(), FakeResponse::json(QJsonObject{{"status", 1}}));
        SubscriptionPage *chooser = openChooser();
        QVERIFY(chooser);
        Screen *home = nav().at(1);
        Screen *course = nav().at(2);
        QVERIFY(confirmFree(*chooser));
        QTRY_VERIFY(qobject_cast<DialogMessage *>(nav().top()));
        auto *success = qobject_cast<DialogMessage *>(nav().top());
        QCOMPARE(success->textKeys(), QStringList({"subscribed_successfully_msg"}));
        QCOMPARE(success->kind(), RouteKind::BackProofDialog);
        QVERIFY(!chooser->isEnrolling());
        success->ok();
        QCOMPARE(nav().top()->kind(), RouteKind::BackProofDialog);
        QVERIFY(qobject_cast<ProgressDialog *>(nav().top()));
        QTRY_COMPARE(nav().routeNames(), QStringList({"loading", "loading-screen", "course-info",
                                                      "loading-screen", "course-info"}));
        QCOMPARE(nav().at(1), home);
        QCOMPARE(nav().at(2), course);
        QCOMPARE(qobject_cast<CourseInfoPage *>(nav().top())->courseId(), kCourse);
        QCOMPARE(requestsTo(freePath()), 1);
    }

    // The free trial was used: the red message; its "ok" closes it and the confirmation, and
    // the chooser stays.
    void aUsedTrialLeavesTheChooser()
    {
        m_service->on("GET", freePath(), FakeResponse::json(QJsonObject{{"status", 0}}));
        SubscriptionPage *chooser = openChooser();
        QVERIFY(chooser);
        QVERIFY(confirmFree(*chooser));
        QTRY_VERIFY(qobject_cast<DialogMessage *>(nav().top()));
        auto *message = qobject_cast<DialogMessage *>(nav().top());
        QCOMPARE(message->textKeys(), QStringList({"alert_free_subscription_used"}));
        QVERIFY(message->alertStyle());
        message->ok();
        QTRY_COMPARE(nav().top(), chooser);
        QVERIFY(!chooser->isEnrolling());
    }

    // Anything but an answer of 0 or 1: the progress stops and the student is told; a student
    // the service does not know as signed in is asked to sign in.
    void otherAnswersAreShown_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("not signed in") << FakeResponse::withStatus(401) << "subscription_sign_in_first";
        QTest::newRow("no answer") << FakeResponse::dropped() << "connection_error_msg1";
        QTest::newRow("server error") << FakeResponse::withStatus(500) << "connection_error_msg1";
        QTest::newRow("status 2") << FakeResponse::json(QJsonObject{{"status", 2}})
                                  << "connection_error_msg1";
    }

    void otherAnswersAreShown()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        m_service->on("GET", freePath(), answer);
        SubscriptionPage *chooser = openChooser();
        QVERIFY(chooser);
        FreeEnrolmentDialog *dialog = confirmFree(*chooser);
        QVERIFY(dialog);
        QTRY_VERIFY(qobject_cast<DialogMessage *>(nav().top()));
        QCOMPARE(qobject_cast<DialogMessage *>(nav().top())->textKeys(), QStringList({message}));
        QVERIFY(!dialog->enrolling());
        // The confirmation can be tried again.
        nav().pop();
        QCOMPARE(nav().top(), dialog);
        dialog->confirm();
        QTRY_COMPARE(requestsTo(freePath()), 2);
    }

    void aDoubleClickSendsOnce()
    {
        FakeResponse held = FakeResponse::json(QJsonObject{{"status", 1}});
        held.hold = true;
        m_service->on("GET", freePath(), held);
        SubscriptionPage *chooser = openChooser();
        QVERIFY(chooser);
        FreeEnrolmentDialog *dialog = confirmFree(*chooser);
        QVERIFY(dialog);
        dialog->confirm();
        QTRY_COMPARE(requestsTo(freePath()), 1);
        QVERIFY(dialog->enrolling());
        m_service->releaseHeld();
        QTRY_VERIFY(qobject_cast<DialogMessage *>(nav().top()));
        QCOMPARE(requestsTo(freePath()), 1);
    }

    // The reload fails without an answer: nothing is closed, the progress dialog shows the
    // failure, closing it uncovers the success message, and its "ok" tries again.
    void aFailedReturnCanBeTriedAgain()
    {
        m_service->on("GET", freePath(), FakeResponse::json(QJsonObject{{"status", 1}}));
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::dropped());
        SubscriptionPage *chooser = openChooser();
        QVERIFY(chooser);
        QVERIFY(confirmFree(*chooser));
        QTRY_VERIFY(qobject_cast<DialogMessage *>(nav().top()));
        auto *success = qobject_cast<DialogMessage *>(nav().top());
        const QStringList before = nav().routeNames();
        success->ok();
        auto *progress = qobject_cast<ProgressDialog *>(nav().top());
        QVERIFY(progress);
        QTRY_VERIFY(progress->failed());
        QCOMPARE(nav().routeNames(), before + QStringList{"progress"});
        progress->dismiss();
        QCOMPARE(nav().top(), success);

        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
        success->ok();
        QTRY_COMPARE(nav().routeNames(), QStringList({"loading", "loading-screen", "course-info",
                                                      "loading-screen", "course-info"}));
    }

    // One run per result: "ok" pressed again while the way back runs starts nothing.
    void aSecondOkStartsNothing()
    {
        m_service->on("GET", freePath(), FakeResponse::json(QJsonObject{{"status", 1}}));
        FakeResponse held = FakeResponse::json(courseListAnswer(3));
        held.hold = true;
        m_service->on("GET", QStringLiteral("/all-courses"), held);
        SubscriptionPage *chooser = openChooser();
        QVERIFY(chooser);
        QVERIFY(confirmFree(*chooser));
        QTRY_VERIFY(qobject_cast<DialogMessage *>(nav().top()));
        auto *success = qobject_cast<DialogMessage *>(nav().top());
        success->ok();
        success->ok();
        QTRY_COMPARE(requestsTo(QStringLiteral("/all-courses")), 1);
        QCOMPARE(nav().routeNames().count(QStringLiteral("progress")), 1);
        m_service->releaseHeld();
        QTRY_COMPARE(nav().routeNames(), QStringList({"loading", "loading-screen", "course-info",
                                                      "loading-screen", "course-info"}));
        QCOMPARE(requestsTo(QStringLiteral("/all-courses")), 1);
    }

    // Closing the chooser while its user request is held leaves nothing behind.
    void closingWhileLoadingLeavesNothing()
    {
        FakeResponse held = FakeResponse::json(signedInUser());
        held.hold = true;
        m_service->on("GET", QStringLiteral("/auth/user"), held);
        nav().push(new PlainScreen, QStringLiteral("contents"));
        QPointer<SubscriptionPage> chooser =
            new SubscriptionPage(*m_app, kCourse, QStringLiteral("Physics"), courseMethods(), 401);
        nav().push(chooser, QStringLiteral("subscription"));
        QTRY_COMPARE(requestsTo(QStringLiteral("/auth/user")), 1);
        chooser->closePanel();
        m_service->releaseHeld();
        QTRY_VERIFY(chooser.isNull());
        QCOMPARE(nav().routeNames(), QStringList({"contents"}));
    }
};

QIRO_GUI_TEST_MAIN(TestSubscription)
#include "tst_subscription.moc"
