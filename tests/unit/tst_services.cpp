/*
 * Checks that constructing a Services object makes it the current one, and that destroying it
 * makes the one before it current again. The free accessors such as authToken() and the static
 * Translations functions all act on the current object, so values set in an inner block must not
 * show outside it. A MyApp either takes Services of its own or uses the one already current. The
 * objects nest like a stack, so the braces in each test decide when a set of services ends.
 */
#include "app/my_app.h"
#include "language/translations.h"
#include "utilities/constant.h"
#include "utilities/services.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

using namespace qiro;

// What one program (or one test case) keeps process-wide stays with its own services: a newer
// one starts clean, and ending it brings back exactly what the one before had.
class TestServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aNewerOneStartsCleanAndEndingItRestoresTheOneBefore()
    {
        Services outer;
        setQiroRestFulApiURL(QStringLiteral("https://outer.example/api"));
        authToken() = QStringLiteral("outer-token");
        {
            Services inner;
            QCOMPARE(authToken(), QString());
            // The starting URL is not spelled out here; it only has to differ from the one set on
            // outer.
            QVERIFY(kQiroRestFulApiURL() != QStringLiteral("https://outer.example/api"));
            setQiroRestFulApiURL(QStringLiteral("https://inner.example/api"));
            authToken() = QStringLiteral("inner-token");
            QCOMPARE(&Services::current(), &inner);
        }
        QCOMPARE(&Services::current(), &outer);
        QCOMPARE(kQiroRestFulApiURL(), QStringLiteral("https://outer.example/api"));
        QCOMPARE(authToken(), QStringLiteral("outer-token"));
    }

    void aRootOwnsItsServicesAndTheirRoutes()
    {
        Services outer;
        MyApp plain;
        QCOMPARE(&plain.services(), &outer);
        {
            MyApp owner(std::make_unique<Services>());
            QVERIFY(&owner.services() != &outer);
            // The factory may return null because this test looks only at the registration and
            // never makes a screen.
            owner.routes().set<WorksheetsRoute>(
                [](MyApp &, const WorksheetsRoute &) -> Screen * { return nullptr; });
            QVERIFY(owner.routes().has<WorksheetsRoute>());
            QVERIFY(!plain.routes().has<WorksheetsRoute>());
        }
        QCOMPARE(&Services::current(), &outer);
        QVERIFY(!plain.routes().has<WorksheetsRoute>());
    }

    void aRouteWithoutAScreenIsReportedAndOpensNothing()
    {
        Services services;
        MyApp app;
        // This must come before make(): it swallows the critical message and fails the test if
        // none arrives.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("No screen is registered for the route")));
        QCOMPARE(app.routes().make(app, LessonsRoute{}), nullptr);
    }

    void translationsBelongToTheirServices()
    {
        Services outer;
        Translations::setAssetRoot(QStringLiteral(QIRO_SOURCE_DIR "/assets"));
        (void)Translations::load(Locale{QStringLiteral("en"), QString()});
        QVERIFY(Translations::hasTable());
        QCOMPARE(Translations::text(QStringLiteral("try_again")), QStringLiteral("Try again"));
        {
            Services inner;
            // The lookup finds no table because nothing was loaded since inner became current.
            QVERIFY(!Translations::hasTable());
        }
        QCOMPARE(Translations::text(QStringLiteral("try_again")), QStringLiteral("Try again"));
    }
};

QTEST_MAIN(TestServices)
#include "tst_services.moc"
