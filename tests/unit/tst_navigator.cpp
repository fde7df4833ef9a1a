/*
 * Drives a Navigator purely through its public calls: each test builds its own one, pushes
 * TestScreen objects under short names, performs one kind of move such as a pop, a replacement, a
 * back action or a scrim click, and compares the route names or the depth that remain. A
 * QAbstractItemModelTester is attached before the first push, so every row change is also checked
 * for consistent model signals. No state passes from one test to the next, and the tests run
 * without a GUI application.
 */
#include "app/navigator.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotask.h>

using namespace qiro;

namespace {

// A screen whose kind and answer to a back request are fixed at construction, and which counts how
// often it is told that it was revealed.
class TestScreen : public Screen
{
public:
    explicit TestScreen(RouteKind kind = RouteKind::Page, bool refuseBack = false)
        : m_kind(kind), m_refuseBack(refuseBack)
    {
    }
    QUrl viewUrl() const override { return QUrl(QStringLiteral("qrc:/test.qml")); }
    RouteKind kind() const override { return m_kind; }
    // True means the screen has dealt with the request itself, so the navigator leaves it open.
    // With m_refuseBack set, the base class is not even asked.
    bool onBackRequested() override { return m_refuseBack || Screen::onBackRequested(); }
    void onRevealed() override { ++revealed; }
    int revealed = 0;

private:
    RouteKind m_kind;
    bool m_refuseBack;
};

// The returned pointer is borrowed: the navigator deletes a screen some time after its route
// closes, so use it only while the route is still open.
TestScreen *page(Navigator &nav, const QString &name, RouteKind kind = RouteKind::Page)
{
    auto *screen = new TestScreen(kind);
    nav.push(screen, name);
    return screen;
}

} // namespace

class TestNavigator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pushAndPopKeepOrderAndDeleteClosedScreens()
    {
        Navigator nav;
        QAbstractItemModelTester tester(&nav, QAbstractItemModelTester::FailureReportingMode::QtTest);
        page(nav, QStringLiteral("a"));
        // A QPointer turns null when its object is deleted, so the deletion can be observed
        // without touching freed memory.
        QPointer<Screen> b = page(nav, QStringLiteral("b"));
        QSignalSpy closed(b.data(), &Screen::closed);
        QCOMPARE(nav.routeNames(), QStringList({"a", "b"}));

        nav.pop(QStringLiteral("done"));
        QCOMPARE(nav.routeNames(), QStringList({"a"}));
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed.first().first().toString(), QStringLiteral("done"));
        QVERIFY(b); // deleted later, after the view had its chance to go
        // The deletion needs the event loop, which QTRY_VERIFY keeps running while it waits.
        QTRY_VERIFY(!b);
    }

    void replacementAndRemoveAll()
    {
        Navigator nav;
        QAbstractItemModelTester tester(&nav, QAbstractItemModelTester::FailureReportingMode::QtTest);
        page(nav, QStringLiteral("splash"));
        nav.pushReplacement(new TestScreen, {}, QStringLiteral("loading"));
        QCOMPARE(nav.routeNames(), QStringList({"loading"}));
        page(nav, QStringLiteral("home"));
        page(nav, QStringLiteral("dialog"), RouteKind::Dialog);
        nav.pushAndRemoveAll(new TestScreen, QStringLiteral("fresh"));
        QCOMPARE(nav.routeNames(), QStringList({"fresh"}));
    }

    void popCountAndUntilFirst()
    {
        Navigator nav;
        QAbstractItemModelTester tester(&nav, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const char *name : {"a", "b", "c", "d", "e"})
            page(nav, QString::fromLatin1(name));
        // Counts from the top: of a, b, c, d, e the last two go and the order of the rest is kept.
        nav.popCount(2);
        QCOMPARE(nav.routeNames(), QStringList({"a", "b", "c"}));
        nav.popCount(10); // more than there are: everything goes
        QCOMPARE(nav.depth(), 0);
        // Refilling the same object also shows that an emptied navigator accepts new routes.
        for (const char *name : {"a", "b", "c"})
            page(nav, QString::fromLatin1(name));
        nav.popUntilFirst();
        QCOMPARE(nav.routeNames(), QStringList({"a"}));
    }

    void revealedOnlyWhenTopChanges()
    {
        Navigator nav;
        QAbstractItemModelTester tester(&nav, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto *first = page(nav, QStringLiteral("a"));
        page(nav, QStringLiteral("b"));
        nav.pop();
        // Exactly one: being pushed does not count as being revealed, only coming back to the top
        // when "b" goes.
        QCOMPARE(first->revealed, 1);
        // Replaces the only route, so the depth stays 1 and "a" gives way to "c".
        nav.pushReplacement(new TestScreen, {}, QStringLiteral("c"));
        QCOMPARE(nav.depth(), 1);
    }

    void backAction_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<int>("depthAfter");
        // Each row starts from two routes, "home" and "top": a depth of 1 afterwards means the top
        // one closed, 2 means it stayed.
        QTest::newRow("page closes") << int(RouteKind::Page) << false << 1;
        QTest::newRow("dialog closes") << int(RouteKind::Dialog) << false << 1;
        QTest::newRow("sheet closes") << int(RouteKind::BottomSheet) << false << 1;
        QTest::newRow("back-proof dialog stays") << int(RouteKind::BackProofDialog) << false << 2;
        QTest::newRow("screen refuses") << int(RouteKind::Page) << true << 2;
    }
    void backAction()
    {
        QFETCH(int, kind);
        QFETCH(bool, refuse);
        QFETCH(int, depthAfter);
        Navigator nav;
        QAbstractItemModelTester tester(&nav, QAbstractItemModelTester::FailureReportingMode::QtTest);
        page(nav, QStringLiteral("home"));
        nav.push(new TestScreen(RouteKind(kind), refuse), QStringLiteral("top"));
        nav.back();
        QCOMPARE(nav.depth(), depthAfter);
    }

    void backNeverClosesTheLastRoute()
    {
        Navigator nav;
        QAbstractItemModelTester tester(&nav, QAbstractItemModelTester::FailureReportingMode::QtTest);
        page(nav, QStringLiteral("only"));
        nav.back();
        QCOMPARE(nav.depth(), 1);
    }

    void scrimClosesOnlyOrdinaryModalsOnTop()
    {
        Navigator nav;
        QAbstractItemModelTester tester(&nav, QAbstractItemModelTester::FailureReportingMode::QtTest);
        page(nav, QStringLiteral("home"));
        auto *proof = page(nav, QStringLiteral("proof"), RouteKind::BackProofDialog);
        // The back-proof dialog is on top here, so it is its kind that makes the click
        // ineffective, not its position.
        nav.scrimClicked(proof);
        QCOMPARE(nav.depth(), 2);
        auto *dialog = page(nav, QStringLiteral("dialog"), RouteKind::Dialog);
        nav.scrimClicked(proof); // not on top: ignored
        QCOMPARE(nav.depth(), 3);
        nav.scrimClicked(dialog);
        QCOMPARE(nav.routeNames(), QStringList({"home", "proof"}));
    }

    void coveredRole()
    {
        Navigator nav;
        QAbstractItemModelTester tester(&nav, QAbstractItemModelTester::FailureReportingMode::QtTest);
        page(nav, QStringLiteral("a"));
        page(nav, QStringLiteral("b"));
        page(nav, QStringLiteral("dialog"), RouteKind::Dialog);
        // Rows run from the bottom of the stack upwards: 0 is "a", 1 is "b" and 2 is the dialog.
        auto covered = [&](int row) { return nav.data(nav.index(row), Navigator::CoveredRole).toBool(); };
        QVERIFY(covered(0));  // a page stands above it
        QVERIFY(!covered(1)); // only a dialog above: still seen through the scrim
        QVERIFY(!covered(2));
        QVERIFY(nav.data(nav.index(2), Navigator::IsTopRole).toBool());
    }

    void pushForResultCompletesWithTheCloseValue()
    {
        Navigator nav;
        QAbstractItemModelTester tester(&nav, QAbstractItemModelTester::FailureReportingMode::QtTest);
        page(nav, QStringLiteral("home"));
        auto *dialog = new TestScreen(RouteKind::Dialog);
        QVariant got;
        bool finished = false;
        // The coroutine uses the captures of this lambda after it resumes, so the lambda must stay
        // alive until the task has finished; a named local does that, a temporary would not.
        auto flow = [&]() -> QCoro::Task<> {
            got = co_await nav.pushForResult(dialog, QStringLiteral("filters"));
            finished = true;
        };
        // The task starts running at once and stops at the co_await, so the dialog is already
        // pushed when the next line looks.
        auto task = flow();
        QCOMPARE(nav.depth(), 2);
        QVERIFY(!finished);
        // Closes from the event loop, while the coroutine is suspended, and the value 42 becomes
        // the result of its co_await.
        QTimer::singleShot(0, &nav, [&] { nav.close(dialog, 42); });
        QTRY_VERIFY(finished);
        QCOMPARE(got.toInt(), 42);
    }

    void closingAMiddleRoute()
    {
        Navigator nav;
        QAbstractItemModelTester tester(&nav, QAbstractItemModelTester::FailureReportingMode::QtTest);
        page(nav, QStringLiteral("a"));
        auto *b = page(nav, QStringLiteral("b"), RouteKind::Dialog);
        page(nav, QStringLiteral("c"), RouteKind::Dialog);
        // Only the named route goes; the dialog above it stays open and moves down one row.
        nav.close(b);
        QCOMPARE(nav.routeNames(), QStringList({"a", "c"}));
    }
};

QTEST_GUILESS_MAIN(TestNavigator)
#include "tst_navigator.moc"
