/*
 * Checks how the program is tied to qiro: links: the commands that make the system start it for
 * such a link, the picking of a link out of the start arguments, and the handing of a link to an
 * instance that already listens. Registration on Linux is run for real and then confirmed by
 * asking xdg-mime, with the XDG folders pointed at a temporary place. The hand-over uses two
 * LinkStream objects of the same name in one process, so the event loop has to run before the link
 * arrives.
 */
#include "platform/link_stream.h"
#include "platform/url_scheme.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qiro;

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowsCommandQuotesThePath()
    {
        // Path and %1 are each quoted, so the blank in "Program Files" cannot split the command.
        // Outside Windows the separator is a slash, and the replacement turns the expected path to
        // that form.
        QCOMPARE(UrlSchemeRegistration::windowsCommand(QStringLiteral("C:/Program Files/Qiro/qiro.exe")),
                 QStringLiteral("\"C:\\Program Files\\Qiro\\qiro.exe\" \"%1\"")
                     .replace(QLatin1Char('\\'), QDir::separator()));
    }

    void execQuoting_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "/opt/qiro/qiro"
                               << "\"/opt/qiro/qiro\"";
        QTest::newRow("blank") << "/home/a b/qiro"
                               << "\"/home/a b/qiro\"";
        // Inside the quotes a dollar sign, backquote, quotation mark and backslash each gain a
        // backslash, so the single backslash at the end becomes two before the closing quote.
        QTest::newRow("shell characters") << "/x/$HOME`id`\"q\\"
                                          << "\"/x/\\$HOME\\`id\\`\\\"q\\\\\"";
        // A percent sign starts a field code in an Exec line, so a literal one is doubled.
        QTest::newRow("field code") << "/x/100%/qiro"
                                    << "\"/x/100%%/qiro\"";
    }
    void execQuoting()
    {
        QFETCH(QString, argument);
        QFETCH(QString, quoted);
        QCOMPARE(UrlSchemeRegistration::quoteExecArgument(argument), quoted);
    }

    void linuxRegistrationMakesUsTheHandler()
    {
#if !defined(Q_OS_LINUX)
        QSKIP("Linux desktop entries only");
#else
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
            QSKIP("xdg-mime is not installed");
        QTemporaryDir home;
        // Both variables must be set before registering, or the entry would land in the real
        // user's folders. The xdg-mime process started below inherits them.
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        const QString executable = QStringLiteral("/opt/Qiro Client/qiro");
        QVERIFY(UrlSchemeRegistration::registerScheme(executable));

        QFile entry(home.filePath(QStringLiteral("data/applications/qiro-url-handler.desktop")));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        // The path has a blank and needs quotes, while %u stays outside them because a field code
        // is not to stand in a quoted argument.
        QVERIFY(text.contains(QStringLiteral("Exec=\"/opt/Qiro Client/qiro\" %u\n")));
        QVERIFY(text.contains(QStringLiteral("MimeType=x-scheme-handler/qiro;")));

        QProcess query;
        query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                 QStringLiteral("x-scheme-handler/qiro")});
        QVERIFY(query.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(query.readAllStandardOutput()).trimmed(),
                 QStringLiteral("qiro-url-handler.desktop"));

        // A second start from the same place finds everything in place.
        QVERIFY(UrlSchemeRegistration::registerScheme(executable));
#endif
    }

    void linksFromArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("link");
        QTest::newRow("none") << QStringList{"qiro"} << "";
        QTest::newRow("a link") << QStringList{"qiro", "qiro://pay/success?id=7"}
                                << "qiro://pay/success?id=7";
        // The scheme is matched whatever its letter case, and the link comes back exactly as it
        // was given.
        QTest::newRow("upper-case scheme") << QStringList{"qiro", "QIRO:x"} << "QIRO:x";
        QTest::newRow("another scheme") << QStringList{"qiro", "https://evil.example"} << "";
        QTest::newRow("an option") << QStringList{"qiro", "--platform"} << "";
        QTest::newRow("a line break") << QStringList{"qiro", "qiro:a\nb"} << "";
    }
    void linksFromArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, link);
        QCOMPARE(LinkStream::linkFromArguments(arguments), link);
    }

    void aSecondInstanceHandsItsLinkOver()
    {
        // The process id keeps test runs going on at the same time from meeting on one name.
        const QString name = QStringLiteral("qiro-links-test-%1").arg(QCoreApplication::applicationPid());
        LinkStream first(name);
        QVERIFY(first.listen());
        first.addLink(QStringLiteral("qiro://given-at-start"));
        // The spy must exist before setReady, which delivers the held link at once: the count is 1
        // without the event loop having run.
        QSignalSpy received(&first, &LinkStream::linkReceived);
        first.setReady();
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.takeFirst().first().toString(), QStringLiteral("qiro://given-at-start"));

        LinkStream second(name);
        QVERIFY(!second.listen()); // the first keeps the stream
        QVERIFY(second.forwardToRunningInstance(QStringLiteral("qiro://pay/success?tx=42")));
        // Waiting runs the event loop that lets the first stream take in the link. The spy was
        // emptied above, so its first entry is the new one.
        QVERIFY(received.wait());
        QCOMPARE(received.takeFirst().first().toString(), QStringLiteral("qiro://pay/success?tx=42"));
    }

    void nobodyListening()
    {
        LinkStream lonely(
            QStringLiteral("qiro-links-test-nobody-%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(!lonely.forwardToRunningInstance(QStringLiteral("qiro://x"), 200));
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
