/*
 * Checks the functions that choose the API address, the extra roots file and the landing host.
 * Each takes the kind of build and the environment's value as arguments, so one test program
 * covers both kinds without changing its own environment. For the two addresses, a value that is
 * not used gives way to the one built in from deployment.h. The last test asks about the build it
 * is running in.
 */
#include "deployment.h"
#include "utilities/development_overrides.h"

#include <QRegularExpression>
#include <QTest>

using namespace qiro;

// The environment may point a development build at a stand-in service; the shipped build takes
// nothing from it, and no build sends the token anywhere but over https.
class TestDevelopmentOverrides : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theApiUrl_data()
    {
        QTest::addColumn<bool>("development");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("used");
        // True only where a development build refuses a value that was set. An unset value and the
        // shipped build both stay silent.
        QTest::addColumn<bool>("warns");
        const QString builtIn = QString::fromUtf8(deployment::kApiUrl);
        const QString standIn = QStringLiteral("https://127.0.0.1:8443/api");

        QTest::newRow("development, unset") << true << "" << builtIn << false;
        QTest::newRow("development, https") << true << standIn << standIn << false;
        // The scheme is accepted in capitals, and the value comes back exactly as written.
        QTest::newRow("development, https in capitals") << true << "HTTPS://stand-in.test/api"
                                                        << "HTTPS://stand-in.test/api" << false;
        // Plain http is refused even for the machine's own address.
        QTest::newRow("development, http") << true << "http://127.0.0.1:8080/api" << builtIn << true;
        QTest::newRow("development, no scheme") << true << "127.0.0.1:8443/api" << builtIn << true;
        // This parses as a URL with an empty host, so checking the scheme alone would let it
        // through.
        QTest::newRow("development, no host") << true << "https:///api" << builtIn << true;
        QTest::newRow("development, not a URL") << true << "https://a b/api" << builtIn << true;
        QTest::newRow("shipped, https") << false << standIn << builtIn << false;
        // The shipped build does not judge the value, so even one that development would refuse
        // brings no warning.
        QTest::newRow("shipped, http") << false << "http://127.0.0.1:8080/api" << builtIn << false;
    }
    void theApiUrl()
    {
        QFETCH(bool, development);
        QFETCH(QString, value);
        QFETCH(QString, used);
        QFETCH(bool, warns);
        // Both calls have to be made before apiBaseUrl runs. The first fails the test if the
        // warning does not come, and the second if one with any text does, so each row checks the
        // warning both ways.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^QIRO_API_URL ")));
        else
            QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QCOMPARE(apiBaseUrl(development, value), used);
    }

    void theExtraRoots_data()
    {
        QTest::addColumn<bool>("development");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("used");
        QTest::newRow("development") << true << "/tmp/stand-in/ca.pem"
                                     << "/tmp/stand-in/ca.pem";
        // There is no built-in file to fall back to: an empty result means no extra roots, and the
        // shipped row expects the same.
        QTest::newRow("development, unset") << true << ""
                                            << "";
        QTest::newRow("shipped") << false << "/tmp/stand-in/ca.pem"
                                 << "";
    }
    void theExtraRoots()
    {
        QFETCH(bool, development);
        QFETCH(QString, value);
        QFETCH(QString, used);
        QCOMPARE(extraRootsFile(development, value), used);
    }

    void theLandingHost_data()
    {
        QTest::addColumn<bool>("development");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("used");
        QTest::addColumn<bool>("warns");
        const QString builtIn = QString::fromUtf8(deployment::kMtnLandingHost);
        // This value is a host with an optional port and no scheme, unlike the API address, where
        // a missing scheme is refused.
        QTest::newRow("development") << true << "127.0.0.1:8443"
                                     << "127.0.0.1:8443" << false;
        QTest::newRow("development, http") << true << "http://127.0.0.1:8080" << builtIn << true;
        QTest::newRow("shipped") << false << "127.0.0.1:8443" << builtIn << false;
    }
    void theLandingHost()
    {
        QFETCH(bool, development);
        QFETCH(QString, value);
        QFETCH(QString, used);
        QFETCH(bool, warns);
        // The expected warning has to begin with the variable's name, which tells a developer
        // which setting was turned down.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^QIRO_MTN_LANDING_HOST ")));
        QCOMPARE(mtnLandingHost(development, value), used);
    }

    // The tests point the client at stand-ins through the environment: a build without the
    // option fails them in confusing ways, so this says why first.
    void thisBuildTakesTheOverrides()
    {
        // Takes no arguments, unlike the functions above: the answer depends on how this test
        // program itself was configured.
        QVERIFY2(
            developmentOverridesAllowed(),
            "configure the tests' build with QIRO_DEVELOPMENT_OVERRIDES=ON (as the default preset does)");
    }
};

QTEST_GUILESS_MAIN(TestDevelopmentOverrides)
#include "tst_developmentoverrides.moc"
