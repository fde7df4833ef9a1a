/*
 * Checks how a command line is cut down to the program's name and at most one qiro: link. The
 * filtering rows give argument lists to filterCommandLine and compare what is kept, the link and
 * the number ignored. The other two tests build ApplicationArguments from a C argument vector and
 * look at the vector it hands on. Qt's GUI application takes options such as -platform from that
 * vector, so an argument left in it could still take effect.
 */
#include "platform/command_line.h"

#include <QRegularExpression>
#include <QTest>

using namespace qiro;

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filtering_data()
    {
        // Here raw is the whole command line, given is what has to remain of it, and link is empty
        // when none is accepted.
        QTest::addColumn<QStringList>("raw");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QString>("link");
        const QString program = QStringLiteral("/opt/qiro/qiro");
        const QString link = QStringLiteral("qiro://qiro.sd/pay/mtn?status=success&tx=42");

        QTest::newRow("program alone") << QStringList{program} << QStringList{program} << "";
        QTest::newRow("link alone") << QStringList{program, link} << QStringList{program, link} << link;
        // The scheme is matched whatever its case, and the link is passed on as it was written.
        QTest::newRow("upper-case scheme")
            << QStringList{program, "QIRO:x"} << QStringList{program, "QIRO:x"} << "QIRO:x";
        // The option's value goes with the option: of four arguments, the program and the link
        // stay and two are ignored.
        QTest::newRow("link then -platform")
            << QStringList{program, link, "-platform", "offscreen"} << QStringList{program, link} << link;
        QTest::newRow("-platformpluginpath then link")
            << QStringList{program, "-platformpluginpath", "/tmp/x", link} << QStringList{program, link}
            << link;
        QTest::newRow("link then --platform")
            << QStringList{program, link, "--platform", "offscreen"} << QStringList{program, link} << link;
        QTest::newRow("options alone")
            << QStringList{program, "-platform", "offscreen", "-platformpluginpath", "/tmp/x"}
            << QStringList{program} << "";
        // The scheme has to stand at the very start of an argument; qiro: further along does not
        // make it a link.
        QTest::newRow("an option that looks like a link")
            << QStringList{program, "-platformpluginpath=qiro:x"} << QStringList{program} << "";
        // Two links leave none, rather than the first or the last. The next row shows that
        // repeating the same link counts as two as well.
        QTest::newRow("two links") << QStringList{program, link, "qiro://qiro.sd/other"}
                                   << QStringList{program} << "";
        QTest::newRow("the same link twice")
            << QStringList{program, link, link} << QStringList{program} << "";
        // A link whose quoting was broken (by a quote inside it) arrives as several arguments.
        QTest::newRow("quotes broke the link apart")
            << QStringList{program, "qiro:a\"", "-platformpluginpath", "\\\\evil\\share", ""}
            << QStringList{program, "qiro:a\""} << "qiro:a\"";
        // Quotes do not rule a link out and are kept as part of it, unlike the control characters
        // in the next rows.
        QTest::newRow("quotes inside the link")
            << QStringList{program, "qiro:a\"b\"c"} << QStringList{program, "qiro:a\"b\"c"} << "qiro:a\"b\"c";
        // A link with a line break is dropped whole, not cut at the break or cleaned. The carriage
        // return and tab rows hold the same rule.
        QTest::newRow("line break in the link")
            << QStringList{program, "qiro:a\n-platform offscreen"} << QStringList{program} << "";
        QTest::newRow("carriage return in the link")
            << QStringList{program, "qiro:a\r"} << QStringList{program} << "";
        QTest::newRow("tab in the link") << QStringList{program, "qiro:a\tb"} << QStringList{program} << "";
        QTest::newRow("an http URL") << QStringList{program, "http://evil.example/qiro:x"}
                                     << QStringList{program} << "";
        QTest::newRow("the scheme without its colon")
            << QStringList{program, "qiro//x"} << QStringList{program} << "";
        QTest::newRow("an empty argument") << QStringList{program, ""} << QStringList{program} << "";
        QTest::newRow("a link beside an empty argument")
            << QStringList{program, "", link} << QStringList{program, link} << link;
        // An empty list stays empty: no program name is made up, and the ignored count is 0.
        QTest::newRow("no program at all") << QStringList{} << QStringList{} << "";
    }
    void filtering()
    {
        QFETCH(QStringList, raw);
        QFETCH(QStringList, given);
        QFETCH(QString, link);
        const FilteredCommandLine filtered = filterCommandLine(raw);
        QCOMPARE(filtered.arguments, given);
        QCOMPARE(filtered.link, link);
        // Derived from the two lists, so the rows need no column for it: five arguments with two
        // kept means three ignored.
        QCOMPARE(filtered.ignored, raw.size() - given.size());
    }

    // What the application object is made from: a C argument vector that ends in a null pointer.
    void theArgumentVectorHoldsOnlyWhatIsKept()
    {
#ifdef Q_OS_WIN
        QSKIP("On Windows the process's own command line is read, not argv");
#else
        // These arrays own the writable, null-ended texts that raw points into, and they live
        // until the test ends.
        QByteArray program("/opt/qiro/qiro"), link("qiro://qiro.sd/pay/mtn?tx=7"),
            option("-platformpluginpath"), directory("/tmp/x");
        char *raw[] = {program.data(), option.data(), directory.data(), link.data(), nullptr};
        // This has to come before the code that warns, and the test fails if the warning never
        // arrives. The 2 counts the option and its directory.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^2 argument\\(s\\) ignored")));
        // The count is 4 because the closing null pointer is not an argument, just as in main.
        ApplicationArguments arguments(4, raw);
        QCOMPARE(arguments.argc(), 2);
        // Wrapping the pointer in a QByteArray compares the characters; two bare pointers would
        // compare addresses.
        QCOMPARE(QByteArray(arguments.argv()[0]), program);
        QCOMPARE(QByteArray(arguments.argv()[1]), link);
        // C promises that argv[argc] is null, so with two arguments kept the null has to move up
        // to index 2.
        QCOMPARE(arguments.argv()[2], nullptr);
        QCOMPARE(arguments.filtered().link, QString::fromLatin1(link));

#endif
    }

    void theProgramAloneIsGivenUnchanged()
    {
#ifdef Q_OS_WIN
        QSKIP("On Windows the process's own command line is read, not argv");
#else
        QByteArray program("qiro");
        char *raw[] = {program.data(), nullptr};
        ApplicationArguments arguments(1, raw);
        QCOMPARE(arguments.argc(), 1);
        QCOMPARE(QByteArray(arguments.argv()[0]), program);
        QCOMPARE(arguments.argv()[1], nullptr);
        QVERIFY(arguments.filtered().link.isEmpty());
#endif
    }
};

// A core application is enough here, so the test needs no display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
