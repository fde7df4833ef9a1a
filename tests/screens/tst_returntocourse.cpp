#include "app/my_app.h"
#include "app/navigator.h"
#include "screens/course_info_screen.h"
#include "screens/navigation_home_screen.h"
#include "screens/payment_screens/return_to_course.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/screen_fixture.h"
#include "widgets/dialog_message.h"
#include "widgets/progress_dialog.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <algorithm>

using namespace qiro;
using namespace qiro::test;
using return_to_course::Down;
using return_to_course::Outcome;

namespace {

class PlainDialog final : public Screen
{
public:
    [[nodiscard]] QUrl viewUrl() const override { return {}; }
    [[nodiscard]] RouteKind kind() const override { return RouteKind::Dialog; }
};

constexpr int kCourse = 5;

} // namespace

// The way back to a course once a subscription exists: which screens close, which open, and what
// a dismissed dialog or a failed reload changes.
class TestReturnToCourse : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    FakeService *m_service = nullptr;
    MyApp *m_app = nullptr;

    Navigator &nav() { return *m_app->navigator(); }

    // The first screen of the program, the main screen and the course's page, as a student
    // reaches a course from the catalogue.
    void openCourse()
    {
        nav().push(new PlainScreen, QStringLiteral("loading"));
        nav().push(
            new NavigationHomeScreen(*m_app, RequestResult::fromJson(courseListAnswer(2)), signedInUser(), 0),
            QStringLiteral("loading-screen"));
        nav().push(new CourseInfoPage(*m_app, kCourse, std::nullopt), QStringLiteral("course-info"));
    }

    // Opens the routes named, a name ending in '?' as a dialog; yields the one named `runner`.
    Screen *openAbove(const QStringList &names, const QString &runner)
    {
        Screen *found = nullptr;
        for (const QString &name : names) {
            Screen *screen = nullptr;
            if (name == QLatin1String("progress"))
                screen = new ProgressDialog(RouteKind::Dialog);
            else if (name.endsWith(u'?'))
                screen = new PlainDialog;
            else
                screen = new PlainScreen;
            nav().push(screen, name);
            if (name == runner)
                found = screen;
        }
        return found;
    }

    [[nodiscard]] bool requested(const QString &apiPath) const
    {
        const QList<RecordedRequest> requests = m_service->requests();
        return std::any_of(requests.cbegin(), requests.cend(), [&](const RecordedRequest &request) {
            return request.path == QStringLiteral("/api") + apiPath;
        });
    }

    void answerHealthily()
    {
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
    }

    static std::optional<Outcome> runAndWait(MyApp &app, Screen *runner, Down down)
    {
        std::optional<Outcome> outcome;
        [](MyApp &app, Flow flow, Down down, std::optional<Outcome> &outcome) -> QCoro::Task<> {
            const Outcome result = co_await return_to_course::run(app, flow, kCourse, down);
            outcome = result;
        }(app, runner->startFlow(7), down, outcome);
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }))
            return std::nullopt;
        return outcome;
    }

private Q_SLOTS:
    void init() { QVERIFY(m_fixture.start(m_service, m_app)); }
    void cleanup() { m_fixture.reset(); }

    // The usual paths of every use: with 7 and 8 everything above the main screen closes; with 5
    // and 6 the course's page stays beneath the new main screen and the new course page.
    void usualPaths_data()
    {
        QTest::addColumn<QStringList>("above"); // opened above the course's page, bottom first
        QTest::addColumn<QString>("runner");    // the screen whose flow runs the sequence
        QTest::addColumn<int>("down");
        QTest::addColumn<QStringList>("expected");

        const QStringList toMain{"loading", "loading-screen", "loading-screen", "course-info"};
        const QStringList toCourse{"loading", "loading-screen", "course-info", "loading-screen",
                                   "course-info"};
        QTest::newRow("payment, result and progress (8)")
            << QStringList{"sections", "contents", "chooser?", "sheet?", "payment", "result?", "progress"}
            << "payment" << int(Down::ToMainScreen) << toMain;
        QTest::newRow("payment and result (7)")
            << QStringList{"sections", "contents", "chooser?", "sheet?", "payment", "result?"} << "payment"
            << int(Down::ToMainScreen) << toMain;
        QTest::newRow("free enrolment (6)")
            << QStringList{"sections", "contents", "chooser?", "free?", "result?", "progress"} << "chooser?"
            << int(Down::ToCourseScreen) << toCourse;
        QTest::newRow("sign-in by PIN (5)")
            << QStringList{"sections", "contents", "chooser?", "sheet?", "payment"} << "payment"
            << int(Down::ToCourseScreen) << toCourse;
    }

    void usualPaths()
    {
        QFETCH(QStringList, above);
        QFETCH(QString, runner);
        QFETCH(int, down);
        QFETCH(QStringList, expected);
        answerHealthily();
        openCourse();
        Screen *home = nav().at(1);
        Screen *course = nav().at(2);
        Screen *running = openAbove(above, runner);
        QPointer<Screen> runnerAlive = running;

        QCOMPARE(runAndWait(*m_app, running, Down(down)), std::optional(Outcome::Done));
        QCOMPARE(nav().routeNames(), expected);
        QCOMPARE(nav().at(1), home);
        if (Down(down) == Down::ToCourseScreen)
            QCOMPARE(nav().at(2), course);
        auto *newHome = qobject_cast<NavigationHomeScreen *>(nav().at(nav().depth() - 2));
        QVERIFY(newHome && newHome != home);
        QCOMPARE(newHome->startTab(), 0);
        auto *newCourse = qobject_cast<CourseInfoPage *>(nav().top());
        QVERIFY(newCourse && newCourse != course);
        QCOMPARE(newCourse->courseId(), kCourse);
        QTRY_VERIFY(runnerAlive.isNull());
    }

    // A progress dialog the student dismissed on the way closes nothing more: the main screen
    // stays, and no second main screen appears over the course.
    void aDismissedProgressDialogClosesNothingMore()
    {
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
        FakeResponse held = FakeResponse::json(signedInUser());
        held.hold = true;
        m_service->on("GET", QStringLiteral("/auth/user"), held);
        openCourse();
        Screen *payment = openAbove(
            {"sections", "contents", "chooser?", "sheet?", "payment", "result?", "progress"}, "payment");
        std::optional<Outcome> outcome;
        [](MyApp &app, Flow flow, std::optional<Outcome> &outcome) -> QCoro::Task<> {
            const Outcome result = co_await return_to_course::run(app, flow, kCourse, Down::ToMainScreen);
            outcome = result;
        }(*m_app, payment->startFlow(7), outcome);
        QTRY_VERIFY(requested(QStringLiteral("/auth/user")));
        nav().scrimClicked(nav().top()); // an ordinary progress dialog, dismissed
        m_service->releaseHeld();
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(*outcome, Outcome::Done);
        QCOMPARE(nav().routeNames(),
                 QStringList({"loading", "loading-screen", "loading-screen", "course-info"}));
    }

    // A reload that gets no answer closes nothing; the caller shows the failure.
    void aFailedReloadClosesNothing_data()
    {
        QTest::addColumn<QString>("dropped");
        QTest::newRow("course list") << "/all-courses";
        QTest::newRow("user") << "/auth/user";
    }

    void aFailedReloadClosesNothing()
    {
        QFETCH(QString, dropped);
        answerHealthily();
        m_service->on("GET", dropped, FakeResponse::dropped());
        openCourse();
        Screen *payment =
            openAbove({"sections", "contents", "chooser?", "sheet?", "payment", "result?"}, "payment");
        const QStringList before = nav().routeNames();
        QCOMPARE(runAndWait(*m_app, payment, Down::ToMainScreen), std::optional(Outcome::Failed));
        QCOMPARE(nav().routeNames(), before);
    }

    // An answer with a status code instead of JSON does not stop the way back: the main screen
    // gets the code, as the loading screen would hand it on.
    void aStatusCodeAnswerGoesOn()
    {
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::withStatus(500));
        openCourse();
        Screen *payment =
            openAbove({"sections", "contents", "chooser?", "sheet?", "payment", "result?"}, "payment");
        QCOMPARE(runAndWait(*m_app, payment, Down::ToMainScreen), std::optional(Outcome::Done));
        QCOMPARE(nav().routeNames(),
                 QStringList({"loading", "loading-screen", "loading-screen", "course-info"}));
    }

    // With no main screen or course page on the stack, the closing stops above the first screen.
    void neverBelowTheFirstScreen()
    {
        nav().push(new PlainScreen, QStringLiteral("introduction"));
        openAbove({"payment", "result?"}, "payment");
        QCOMPARE(return_to_course::stopAt(nav(), Down::ToMainScreen, kCourse), nav().at(0));
        QCOMPARE(return_to_course::stopAt(nav(), Down::ToCourseScreen, kCourse), nav().at(0));
    }

    // The screen whose flow runs it closed before the answers: nothing is closed or opened.
    void aClosedRunnerLeavesEverythingAsItIs()
    {
        answerHealthily();
        FakeResponse held = FakeResponse::json(courseListAnswer(3));
        held.hold = true;
        m_service->on("GET", QStringLiteral("/all-courses"), held);
        openCourse();
        Screen *payment = openAbove({"sections", "contents", "chooser?", "sheet?", "payment"}, "payment");
        std::optional<Outcome> outcome;
        [](MyApp &app, Flow flow, std::optional<Outcome> &outcome) -> QCoro::Task<> {
            const Outcome result = co_await return_to_course::run(app, flow, kCourse, Down::ToMainScreen);
            outcome = result;
        }(*m_app, payment->startFlow(7), outcome);
        QTRY_VERIFY(requested(QStringLiteral("/all-courses")));
        nav().pop();
        QTRY_COMPARE(outcome, std::optional(Outcome::Abandoned));
        QCOMPARE(nav().routeNames(), QStringList({"loading", "loading-screen", "course-info", "sections",
                                                  "contents", "chooser?", "sheet?"}));
    }
};

QIRO_GUI_TEST_MAIN(TestReturnToCourse)
#include "tst_returntocourse.moc"
