/*
 * Checks how the program ties itself to qiro: links: registering as their handler, finding a link
 * among the command-line arguments, and handing a link from one instance to another over a local
 * socket. Qt Test runs the private slots one after another and repeats a slot for each row of its
 * namesake ending in _data. The desktop-entry and socket-folder cases first point environment
 * variables at temporary folders, because the code under test finds its folders through them. The
 * socket cases keep both ends in this one process: a LinkStream that listens is told it is ready
 * once a spy is attached, and another of the same name forwards a link to it.
 */
#include "platform/link_stream.h"
#include "platform/url_scheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qiro;

class TestPlatform : public QObject
{
    Q_OBJECT

    // Puts an environment variable back as it was, set or not, when it goes out of scope.
    struct RestoredEnvironment
    {
        // Reads the variable at once, so the object has to be created before the test's first
        // qputenv or qunsetenv of that name.
        explicit RestoredEnvironment(const char *name)
            : name(name), wasSet(qEnvironmentVariableIsSet(name)), value(qgetenv(name))
        {
        }
        ~RestoredEnvironment()
        {
            // A variable that was absent is removed again rather than set to an empty value, since
            // programs may treat the two differently.
            if (wasSet)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
        // Only the pointer is kept, so the text has to outlive the object; the callers here pass
        // string literals.
        const char *name;
        // Tells a variable that was set to nothing from one that was not set, which the saved
        // value alone does not make plain.
        bool wasSet;
        QByteArray value;
    };

    // Mask for checking that only the owner has access: the permissions ANDed with it must come
    // out empty. A folder with mode 0700 leaves nothing, while 0750 leaves ReadGroup and ExeGroup
    // and fails the comparison.
    static QFileDevice::Permissions othersBits()
    {
        return QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
               QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    }

private Q_SLOTS:
    void windowsCommandQuotesThePath()
    {
        // The quotes keep the blank in "Program Files" from splitting the path, and %1 is where
        // Windows puts the link. Outside Windows QDir::separator() is a slash, so the expected
        // path turns into C:/Program Files/Qiro/qiro.exe and the same check holds on each
        // platform.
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
        // Without the C++ escapes the argument ends in a double quote, the letter q and one
        // backslash. The dollar sign, both backquotes, the double quote and the backslash each
        // gain a backslash in front, so the trailing one becomes two and cannot swallow the
        // closing quote.
        QTest::newRow("shell characters") << "/x/$HOME`id`\"q\\"
                                          << "\"/x/\\$HOME\\`id\\`\\\"q\\\\\"";
        // A percent sign starts a field code such as %u in an Exec line, so a literal one has to
        // be doubled.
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
        // Registration is checked through xdg-mime below, so without that tool the case is skipped
        // rather than failed.
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
            QSKIP("xdg-mime is not installed");
        QTemporaryDir home;
        // Desktop entries of a user lie in applications under XDG_DATA_HOME, and the default
        // handlers in mimeapps.list under XDG_CONFIG_HOME. Both move into the temporary folder, so
        // the developer's own are not touched.
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        // The blank in the path makes the Exec line below depend on the quoting that execQuoting
        // checks on its own.
        const QString executable = QStringLiteral("/opt/Qiro Client/qiro");
        QVERIFY(UrlSchemeRegistration::registerScheme(executable));

        QFile entry(home.filePath(QStringLiteral("data/applications/qiro-url-handler.desktop")));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY(text.contains(QStringLiteral("Exec=\"/opt/Qiro Client/qiro\" %u\n")));
        QVERIFY(text.contains(QStringLiteral("MimeType=x-scheme-handler/qiro;")));

        // Asks the desktop's own tool which entry handles the scheme instead of reading the
        // configuration file. The child process inherits the two variables set above and so looks
        // in the temporary folders.
        QProcess query;
        query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                 QStringLiteral("x-scheme-handler/qiro")});
        QVERIFY(query.waitForFinished(10000));
        // xdg-mime ends its answer with a line break, which trimmed() takes off before the
        // comparison.
        QCOMPARE(QString::fromUtf8(query.readAllStandardOutput()).trimmed(),
                 QStringLiteral("qiro-url-handler.desktop"));

        // A second start from the same place finds everything in place.
        QVERIFY(UrlSchemeRegistration::registerScheme(executable));
#endif
    }

    // Installed from the package, whose entry in a system folder handles qiro: links, the
    // program leaves the user's folder and default handler alone; any other entry of that name
    // does not count.
    void packagedEntryTakesThePlaceOfOurs_data()
    {
        QTest::addColumn<QByteArray>("systemEntry"); // empty: no entry in the system folder
        QTest::addColumn<bool>("ownEntryWritten");
        const QByteArray handler = "[Desktop Entry]\nType=Application\nName=Qiro\nExec=qiro %u\n"
                                   "MimeType=x-scheme-handler/qiro;\n";
        QTest::newRow("the package's entry") << handler << false;
        // The type is the last in its list, with no closing semicolon and a carriage return before
        // the line break; it still has to be recognised.
        QTest::newRow("the handler among other types")
            << QByteArray("[Desktop Entry]\nExec=qiro %u\nMimeType=text/plain;x-scheme-handler/qiro\r\n")
            << false;
        // The wanted type is a prefix of this one, so a plain substring search would take the
        // entry for a handler of qiro: links. Types have to be compared whole.
        QTest::newRow("an entry of that name for another type")
            << QByteArray("[Desktop Entry]\nExec=qiro %u\nMimeType=x-scheme-handler/qiro-other;\n") << true;
        QTest::newRow("no entry") << QByteArray() << true;
    }
    void packagedEntryTakesThePlaceOfOurs()
    {
#if !defined(Q_OS_LINUX)
        QSKIP("Linux desktop entries only");
#else
        QFETCH(QByteArray, systemEntry);
        QFETCH(bool, ownEntryWritten);
        // Only the rows that expect an entry of our own need xdg-mime. The others expect
        // registration to leave the default handler alone and run without the tool.
        if (ownEntryWritten && QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
            QSKIP("xdg-mime is not installed");
        // Declared before the first qputenv, so these put the three variables back when the test
        // returns, also after a failed check.
        const RestoredEnvironment dataHome("XDG_DATA_HOME"), configHome("XDG_CONFIG_HOME"),
            dataDirs("XDG_DATA_DIRS");
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        // The temporary folder replaces the system's data folders, so a package really installed
        // on this machine cannot decide the result.
        qputenv("XDG_DATA_DIRS", home.filePath(QStringLiteral("system")).toUtf8());
        if (!systemEntry.isEmpty()) {
            QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("system/applications"))));
            QFile entry(home.filePath(QStringLiteral("system/applications/")) +
                        UrlSchemeRegistration::packagedDesktopFileName());
            QVERIFY(entry.open(QIODevice::WriteOnly));
            entry.write(systemEntry);
        }
        // A system folder's entry of the name our own entry has is no package's.
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("data/applications"))));
        {
            // The packaged name with a matching handler, but in the user's data folder. In the "no
            // entry" row this is the sole file of that name and our own entry is still expected,
            // so a match found here must not count. The inner block closes the file, which flushes
            // it before registration reads the folders.
            QFile ownFolderEntry(home.filePath(QStringLiteral("data/applications/")) +
                                 UrlSchemeRegistration::packagedDesktopFileName());
            QVERIFY(ownFolderEntry.open(QIODevice::WriteOnly));
            ownFolderEntry.write("[Desktop Entry]\nExec=qiro %u\nMimeType=x-scheme-handler/qiro;\n");
        }

        QVERIFY(UrlSchemeRegistration::registerScheme(QStringLiteral("/usr/bin/qiro")));
        QCOMPARE(QFileInfo::exists(home.filePath(QStringLiteral("data/applications/")) +
                                   UrlSchemeRegistration::desktopFileName()),
                 ownEntryWritten);
        // The default handler is recorded in mimeapps.list, so the file's absence shows that
        // registration did not touch the default.
        QCOMPARE(QFileInfo::exists(home.filePath(QStringLiteral("config/mimeapps.list"))), ownEntryWritten);
#endif
    }

    void linksFromArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("link");
        // The first string stands for the program's own name, as in argv; an empty result means
        // that no link was given.
        QTest::newRow("none") << QStringList{"qiro"} << "";
        QTest::newRow("a link") << QStringList{"qiro", "qiro://pay/success?id=7"}
                                << "qiro://pay/success?id=7";
        // The scheme is matched without regard to case, and the link comes back just as it was
        // typed.
        QTest::newRow("upper-case scheme") << QStringList{"qiro", "QIRO:x"} << "QIRO:x";
        QTest::newRow("another scheme") << QStringList{"qiro", "https://evil.example"} << "";
        QTest::newRow("an option") << QStringList{"qiro", "--platform"} << "";
        // A link with a line break inside is refused as a whole, not cut at the break.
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
        // The process id in the name keeps test runs side by side from meeting on one socket.
        const QString name = QStringLiteral("qiro-links-test-%1").arg(QCoreApplication::applicationPid());
        LinkStream first(name);
        QVERIFY(first.listen());
        // A link added before setReady() is held back. The spy has to be attached first, because
        // the held link is emitted during that call: the count is already 1 with no event loop in
        // between.
        first.addLink(QStringLiteral("qiro://given-at-start"));
        QSignalSpy received(&first, &LinkStream::linkReceived);
        first.setReady();
        QCOMPARE(received.count(), 1);
        // takeFirst() also empties the spy, so the next takeFirst() can only return the link that
        // was forwarded.
        QCOMPARE(received.takeFirst().first().toString(), QStringLiteral("qiro://given-at-start"));

        LinkStream second(name);
        QVERIFY(!second.listen()); // the first keeps the stream
        QVERIFY(second.forwardToRunningInstance(QStringLiteral("qiro://pay/success?tx=42")));
        // Runs the event loop, which the first stream needs to receive anything in this same
        // thread. The wait counts only signals emitted after it begins, so it relies on the link
        // not having been announced while forwardToRunningInstance() ran.
        QVERIFY(received.wait());
        QCOMPARE(received.takeFirst().first().toString(), QStringLiteral("qiro://pay/success?tx=42"));
    }

    // Each session's runtime folder holds its own socket: two folders, two servers, and a link
    // handed to one never reaches the other.
    void theLinkSocketLiesInTheRuntimeFolder()
    {
#if defined(Q_OS_WIN)
        QSKIP("the pipe is named after the user's SID on Windows");
#else
        const RestoredEnvironment runtime("XDG_RUNTIME_DIR");
        QTemporaryDir first;
        QTemporaryDir second;
        QVERIFY(first.isValid() && second.isValid());

        qputenv("XDG_RUNTIME_DIR", first.path().toUtf8());
        // The name follows the variable's value at the moment of the call, so it is taken before
        // the variable changes for the second session.
        const QString firstName = LinkStream::defaultServerName();
        QCOMPARE(QFileInfo(firstName).absolutePath(), first.path());
        LinkStream firstStream(firstName);
        QVERIFY(firstStream.listen());

        qputenv("XDG_RUNTIME_DIR", second.path().toUtf8());
        const QString secondName = LinkStream::defaultServerName();
        QCOMPARE(QFileInfo(secondName).absolutePath(), second.path());
        LinkStream secondStream(secondName);
        // The first session's instance does not keep the second's from listening.
        QVERIFY(secondStream.listen());

        // Only the user may connect to either socket.
        for (const QString &socket : {firstName, secondName}) {
            // On Unix a local socket is a file in the file system, so its place and permissions
            // can be checked like those of other files.
            QVERIFY2(QFileInfo::exists(socket), qPrintable(socket));
            QCOMPARE(QFile::permissions(socket) & othersBits(), QFileDevice::Permissions());
        }

        QSignalSpy toFirst(&firstStream, &LinkStream::linkReceived);
        QSignalSpy toSecond(&secondStream, &LinkStream::linkReceived);
        firstStream.setReady();
        secondStream.setReady();
        // A temporary LinkStream that never listens acts as the sender. It is gone at the end of
        // the statement, and the link still has to arrive.
        QVERIFY(LinkStream(secondName).forwardToRunningInstance(QStringLiteral("qiro://second")));
        QVERIFY(toSecond.wait());
        QVERIFY(LinkStream(firstName).forwardToRunningInstance(QStringLiteral("qiro://first")));
        QVERIFY(toFirst.wait());
        // Both counts are taken after both links have arrived; a link that also reached the wrong
        // stream by then would make one of them 2.
        QCOMPARE(toFirst.size(), 1);
        QCOMPARE(toFirst.first().first().toString(), QStringLiteral("qiro://first"));
        QCOMPARE(toSecond.size(), 1);
        QCOMPARE(toSecond.first().first().toString(), QStringLiteral("qiro://second"));
#endif
    }

    // Wherever the session gives no usable runtime folder, the socket still lies in a folder only
    // the user can enter, never in the shared temporary folder, and links still pass.
    void theLinkSocketFallsBackToAPrivateFolder_data()
    {
        QTest::addColumn<QString>("runtime");      // "unset", "open to all", or "private"
        QTest::addColumn<bool>("qtRuntimeUsable"); // whether Qt's own fallback folder can be made
        QTest::newRow("no runtime folder") << "unset" << true;
        QTest::newRow("no runtime folder, none can be made") << "unset" << false;
        QTest::newRow("a runtime folder anyone may enter") << "open to all" << true;
        // "a file" matches neither name tested for in the test body, so it takes the last branch,
        // where a plain file stands at the path.
        QTest::newRow("a runtime folder that is a file") << "a file" << false;
    }
    void theLinkSocketFallsBackToAPrivateFolder()
    {
#if defined(Q_OS_WIN)
        QSKIP("the pipe is named after the user's SID on Windows");
#else
        QFETCH(QString, runtime);
        QFETCH(bool, qtRuntimeUsable);
        const RestoredEnvironment runtimeBefore("XDG_RUNTIME_DIR");
        const RestoredEnvironment tmpBefore("TMPDIR");
        const RestoredEnvironment dataBefore("XDG_DATA_HOME");
        QTemporaryDir shared; // the shared temporary folder, as this case sees it
        QTemporaryDir data;
        QVERIFY(shared.isValid() && data.isValid());
        // In Qt's flags each hex digit is one class of user, so 0x7777 gives everybody full
        // access, as on a temporary folder open to all.
        QVERIFY(QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7777)));
        // QDir::tempPath() follows TMPDIR on Unix, so whatever goes to the temporary folder ends
        // up here, where it can be checked.
        qputenv("TMPDIR", shared.path().toUtf8());
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        if (!qtRuntimeUsable) {
            // Where Qt would make a runtime folder of its own, something else stands.
            QFile marker(shared.filePath(QStringLiteral("marker")));
            QVERIFY(marker.open(QIODevice::WriteOnly));
            marker.close();
            // With no usable XDG_RUNTIME_DIR, Qt makes a folder named runtime- plus the user's
            // name in the temporary folder. The marker's owner supplies that name, and a plain
            // file in its place stops the folder from being made. The file stays after the block
            // closes it.
            QFile squatter(shared.filePath(QStringLiteral("runtime-") + QFileInfo(marker).owner()));
            QVERIFY(squatter.open(QIODevice::WriteOnly));
        }
        const QString given = shared.filePath(QStringLiteral("given"));
        if (runtime == QStringLiteral("unset")) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else if (runtime == QStringLiteral("open to all")) {
            QVERIFY(QDir().mkpath(given));
            QVERIFY(QFile::setPermissions(given, QFileDevice::Permissions(0x7777)));
            qputenv("XDG_RUNTIME_DIR", given.toUtf8());
        } else {
            QFile file(given);
            QVERIFY(file.open(QIODevice::WriteOnly));
            qputenv("XDG_RUNTIME_DIR", given.toUtf8());
        }

        const QString name = LinkStream::defaultServerName();
        QVERIFY2(name.startsWith(QLatin1Char('/')), qPrintable(name));
        const QFileInfo folder(QFileInfo(name).absolutePath());
        // A socket directly in the shared folder would lie where others can enter; a private
        // folder below it is allowed.
        QVERIFY2(folder.absoluteFilePath() != shared.path(), qPrintable(name));
        QVERIFY(folder.isDir());
        // The data folder was just made by this process, so its owner is the current user and
        // serves as the reference.
        QCOMPARE(folder.ownerId(), QFileInfo(data.path()).ownerId());
        QCOMPARE(folder.permissions() & othersBits(), QFileDevice::Permissions());

        LinkStream stream(name);
        QVERIFY(stream.listen());
        QSignalSpy received(&stream, &LinkStream::linkReceived);
        stream.setReady();
        // Sends a link through the fallback socket, so the case proves the folder usable as well
        // as private.
        QVERIFY(LinkStream(name).forwardToRunningInstance(QStringLiteral("qiro://pay/success?tx=7")));
        QVERIFY(received.wait());
        QCOMPARE(received.first().first().toString(), QStringLiteral("qiro://pay/success?tx=7"));
#endif
    }

    void nobodyListening()
    {
        LinkStream lonely(
            QStringLiteral("qiro-links-test-nobody-%1").arg(QCoreApplication::applicationPid()));
        // Nothing listens under this name, so the call has to report failure instead of pretending
        // that the link was taken.
        QVERIFY(!lonely.forwardToRunningInstance(QStringLiteral("qiro://x"), 200));
    }
};

// Makes a QCoreApplication without a GUI, so the tests need no display but still have the event
// loop that sockets and spies rely on.
QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
