/*
 * Runs InstallerDownload, and the update popup that starts it, against a fake service, a recording
 * desktop and a scripted installer check. An installer goes from the service, or from an earlier
 * copy of the announced size, into the documents folder, is marked as coming from its address, is
 * checked, and only then reaches the desktop to be opened. The cases compare what stays in that
 * folder, what was opened and how many requests went out. The installer check, the language and
 * the transfer limits are static settings shared by the whole process. The fixture must therefore
 * start before a check is made, and the check must go before the fixture does.
 */
#include "app/my_app.h"
#include "language/translations.h"
#include "platform/desktop_services.h"
#include "platform/installer_signature.h"
#include "services/networking.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/screen_fixture.h"
#include "widgets/popup_update_app.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace qiro;
using namespace qiro::test;

namespace {

// Byte i is i * 31 + 7 cut to eight bits, so the run begins 7, 38, 69. As 31 is odd, the pattern
// repeats only after 256 bytes, and comparing contents reveals a lost or shifted piece unless the
// shift is a multiple of 256. A shorter run is the beginning of a longer one.
QByteArray installerBytes(int size)
{
    // The array starts with undefined contents, which is sound only because the loop writes every
    // index before anything reads it.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + 7);
    return bytes;
}

// The installer check, scripted: what it is asked, in order, and what the student's system had
// been asked to open by then.
class ScriptedSignature final : public InstallerSignature
{
public:
    // The desktop is held by reference and read at each call, so it must outlive this object.
    explicit ScriptedSignature(const RecordingDesktop &desktop) : m_desktop(desktop)
    {
        // Registers itself in place of whichever check was there. The destructor sets the
        // registration to null and does not put the earlier one back. So once a case's own check
        // is gone, m_passingCheck is not registered either, although it still exists until
        // cleanup().
        InstallerSignature::setInstance(this);
    }
    ~ScriptedSignature() override { InstallerSignature::setInstance(nullptr); }

    // Lets start() go on to a download or an earlier copy. Without a scripted check, the package
    // manager case below ends inside start() with no request made.
    [[nodiscard]] bool updatesByInstaller() const override { return true; }
    InstallerVerdict check(const QString &path) override
    {
        // The number of files opened so far is part of the entry, so one string comparison proves
        // the order: "0 opened" means that the check came before the hand-over.
        calls << QStringLiteral("check %1, %2 opened").arg(path).arg(m_desktop.opened.size());
        return verdict;
    }
    bool markFromInternet(const QString &path, const QUrl &source) override
    {
        calls << QStringLiteral("mark %1 from %2, %3 opened")
                     .arg(path, source.toString())
                     .arg(m_desktop.opened.size());
        // The answer is the same for each file, so the cases differ only by the verdict.
        return true;
    }

    // Read anew at each check, so a case can change it between two calls on the same download, as
    // when a refused check later passes.
    InstallerVerdict verdict = InstallerVerdict::Trusted;
    // Nothing clears this list, so the entries of a second pass follow those of the first: one
    // mark and one check make two entries, a repeat makes four.
    QStringList calls;

private:
    const RecordingDesktop &m_desktop;
};

// The loaded texts are shared by the whole process. The cases that compare refusal texts call this
// first, so they do not depend on the language an earlier case chose.
void loadLanguage(const QString &language)
{
    Translations::setAssetRoot(QStringLiteral(QIRO_SOURCE_DIR "/assets"));
    Translations::load(Locale{language, QString()});
}

} // namespace

// Lets a verdict be a column of test data, whose values are stored by metatype. The macro has to
// stand outside any namespace, hence the type's full name.
Q_DECLARE_METATYPE(qiro::InstallerVerdict)

class TestUpdateDownload : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    // Not owned: it points into the fixture, is set anew by each init() and must not be used after
    // cleanup().
    FakeService *m_service = nullptr;
    // The download and hand-over are the Windows build's; here a check that passes stands in for
    // its signature check (which this system's build, updated by its package manager, never
    // passes). A case that scripts the check replaces it.
    std::unique_ptr<ScriptedSignature> m_passingCheck;

    // Hidden files are listed too, so a partial download kept under a dotted name would be
    // noticed. A folder that was never created gives an empty list, so "nothing left" also holds
    // where no download got as far as making the folder.
    QStringList documentsContent() const
    {
        return QDir(m_fixture.desktop().documentsFolder())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void init()
    {
        // Has to come first: the service and the desktop used below are taken from the started
        // fixture. On failure QVERIFY leaves init() before they are touched.
        QVERIFY(m_fixture.start(false));
        m_service = &m_fixture.service();
        // m_passingCheck is empty here because cleanup() reset it. Assigning over a living check
        // would destroy the old one after the new one had registered, and its destructor would
        // clear the registration.
        m_passingCheck = std::make_unique<ScriptedSignature>(m_fixture.desktop());
    }

    void cleanup()
    {
        // The check goes first, since it refers to the desktop that belongs to the fixture.
        m_passingCheck.reset();
        m_fixture.reset();
    }

    // The text is a whole number from 0 to 100 whatever the two counts are, and these rows hold
    // its edges.
    void percent_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("quarter") << qint64(250000) << qint64(1000000) << "25";
        // 999999 of 1000000 is 99.9999 percent. It is cut to 99, so "100" is not shown while a
        // byte is still to come.
        QTest::newRow("never rounded up") << qint64(999999) << qint64(1000000) << "99";
        QTest::newRow("start") << qint64(0) << qint64(1000000) << "0";
        QTest::newRow("all") << qint64(1000000) << qint64(1000000) << "100";
        // A total of zero gives "0" instead of a division by zero.
        QTest::newRow("no size announced") << qint64(10) << qint64(0) << "0";
        // 2400 of 1000 would be 240 percent and is capped at 100.
        QTest::newRow("more than announced") << qint64(2400) << qint64(1000) << "100";
    }
    void percent()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(InstallerDownload::percentText(received, total), text);
    }

    // An empty expected name means that the address is refused. The other rows expect the part
    // after the last slash, unchanged.
    void fileName_data()
    {
        QTest::addColumn<QString>("appPath");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "https://dl.example/win/QiroSetup-39200.exe"
                               << "QiroSetup-39200.exe";
        // The part after the last slash is "setup.exe?v=2". The query is not cut off, and a
        // question mark cannot stand in a Windows file name, so the whole address is refused.
        QTest::newRow("a query makes a name Windows refuses") << "https://dl.example/get/setup.exe?v=2"
                                                              << "";
        QTest::newRow("asterisk") << "https://dl.example/win/setup*.exe"
                                  << "";
        QTest::newRow("less than") << "https://dl.example/win/setup<1>.exe"
                                   << "";
        QTest::newRow("greater than") << "https://dl.example/win/setup>.exe"
                                      << "";
        QTest::newRow("bar") << "https://dl.example/win/setup|x.exe"
                             << "";
        QTest::newRow("double quote") << "https://dl.example/win/\"setup\".exe"
                                      << "";
        // Windows drops dots and blanks at the end of a name, so the file on disk would not have
        // the name that was asked for. This row and the next refuse such names instead of trimming
        // them.
        QTest::newRow("trailing dot") << "https://dl.example/win/setup.exe."
                                      << "";
        QTest::newRow("trailing blank") << "https://dl.example/win/setup.exe "
                                        << "";
        // The hexadecimal escape ends at the dot, which is no hexadecimal digit, so the name holds
        // the single character 0x1b followed by ".exe".
        QTest::newRow("escape character") << QStringLiteral("https://dl.example/win/setup\x1b.exe") << "";
        QTest::newRow("other punctuation stays") << "https://dl.example/win/Qiro_Setup-(39200)+1.exe"
                                                 << "Qiro_Setup-(39200)+1.exe";
        QTest::newRow("not https") << "http://dl.example/QiroSetup.exe"
                                   << "";
        QTest::newRow("file scheme") << "file:///etc/QiroSetup.exe"
                                     << "";
        QTest::newRow("empty name") << "https://dl.example/win/"
                                    << "";
        // A single dot names the folder itself and two dots its parent, so neither can be the name
        // of a file in it.
        QTest::newRow("dot") << "https://dl.example/win/."
                             << "";
        QTest::newRow("dot dot") << "https://dl.example/win/.."
                                 << "";
        // Only forward slashes divide an address, so the whole of "..\..\evil.exe" is its last
        // part. Windows reads the backslashes as separators, and the path would climb out of the
        // documents folder.
        QTest::newRow("backslash") << "https://dl.example/win/..\\..\\evil.exe"
                                   << "";
        // On Windows a colon after a letter names a drive, so "C:evil.exe" would not be a plain
        // name inside the folder.
        QTest::newRow("drive colon") << "https://dl.example/win/C:evil.exe"
                                     << "";
        QTest::newRow("control character") << QStringLiteral("https://dl.example/win/a\tb.exe") << "";
        // Windows reserves device names even with an extension, so "CON.exe" is refused like
        // "CON". The next row shows that case does not matter and that no extension is needed.
        QTest::newRow("device name") << "https://dl.example/win/CON.exe"
                                     << "";
        QTest::newRow("device name, lower case") << "https://dl.example/win/lpt1"
                                                 << "";
        // The whole name before the extension has to be a device name: "CONSOLE" merely begins
        // with "CON" and is kept.
        QTest::newRow("a name like a device") << "https://dl.example/win/CONSOLE.exe"
                                              << "CONSOLE.exe";
    }
    void fileName()
    {
        QFETCH(QString, appPath);
        QFETCH(QString, name);
        QCOMPARE(InstallerDownload::safeFileName(appPath), name);
    }

    void downloadsThenOpens()
    {
        const QByteArray bytes = installerBytes(300'000);
        m_service->on("GET", QStringLiteral("/files/QiroSetup.exe"),
                      FakeResponse::raw(bytes, "application/octet-stream"));
        InstallerDownload download(m_service->url(QStringLiteral("/files/QiroSetup.exe")), bytes.size());
        // Both spies are attached before start(), since a download can end inside that call, as
        // the package manager case shows.
        QSignalSpy finished(&download, &InstallerDownload::finished);
        QSignalSpy changed(&download, &InstallerDownload::changed);
        download.start();
        // wait() counts only signals emitted after it is called. That suits a real download, whose
        // answer needs the event loop, but it would time out for an outcome already reached inside
        // start().
        QVERIFY(finished.wait());
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!download.downloading());
        QCOMPARE(download.progressText(), QStringLiteral("Completed"));
        QVERIFY(changed.count() >= 2);
        // The finished installer is the only file left, with no partial copy beside it under
        // another name.
        QCOMPARE(documentsContent(), QStringList({"QiroSetup.exe"}));
        QFile file(download.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        QCOMPARE(m_fixture.desktop().opened, QList<QUrl>({QUrl::fromLocalFile(download.filePath())}));
        QVERIFY(!m_service->requests().first().hasHeader("Authorization"));
    }

    // This system's own build is updated by its package manager: "update_now" says so at once, and
    // not a byte of the installer is fetched, nor any file left in the documents folder.
    void theSystemsPackageManagerUpdatesWithoutADownload()
    {
        // Destroying the scripted check clears the registration, so the download asks this
        // system's own check.
        m_passingCheck.reset();
        loadLanguage(QStringLiteral("en"));
        const QByteArray bytes = installerBytes(300'000);
        m_service->on("GET", QStringLiteral("/files/QiroSetup.exe"),
                      FakeResponse::raw(bytes, "application/octet-stream"));
        InstallerDownload download(m_service->url(QStringLiteral("/files/QiroSetup.exe")), bytes.size());
        QSignalSpy finished(&download, &InstallerDownload::finished);
        download.start();
        // Counted straight after start(), without waiting: the refusal is reported inside the
        // call.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!download.downloading());
        // A refusal is not a failure. It is told by the verdict and its text, while failed() is
        // kept for downloads that broke off or could not begin.
        QVERIFY(!download.failed());
        QCOMPARE(download.verdict(), std::optional(InstallerVerdict::UpdatedByPackageManager));
        QCOMPARE(download.refusalText(),
                 Translations::text(QStringLiteral("update_through_package_manager")));
        QVERIFY(!download.checkAgainOffered());
        // Gives whatever start() might have queued a turn of the event loop before the checks that
        // nothing was requested, stored or opened.
        QCoreApplication::processEvents();
        QVERIFY(m_service->requests().isEmpty());
        QVERIFY(documentsContent().isEmpty());
        QVERIFY(m_fixture.desktop().opened.isEmpty());
    }

    void aCompleteEarlierDownloadOpensAtOnce()
    {
        QDir().mkpath(m_fixture.desktop().documentsFolder());
        // The 1000 bytes written here equal the size announced below, and that alone makes the
        // download take the file for a complete earlier one. Closing it before start() puts all
        // its bytes on disk, so the size read there is right.
        QFile earlier(m_fixture.desktop().documentsFolder() + QStringLiteral("/QiroSetup.exe"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(installerBytes(1000));
        earlier.close();
        InstallerDownload download(m_service->url(QStringLiteral("/files/QiroSetup.exe")), 1000);
        // With a file of the right size, start() marks, checks and opens it before returning, so
        // the results are compared at once without a spy.
        download.start();
        QCOMPARE(download.progressText(), QStringLiteral("Completed"));
        QVERIFY(!download.downloading());
        QCOMPARE(m_fixture.desktop().opened.size(), 1);
        // A request sent in spite of that would need the event loop to reach the service. The
        // pause gives it time to be counted.
        QTest::qWait(50);
        QCOMPARE(m_service->requestCount(), 0);
    }

    void aFileOfAnotherSizeIsReplaced()
    {
        QDir().mkpath(m_fixture.desktop().documentsFolder());
        QFile stale(m_fixture.desktop().documentsFolder() + QStringLiteral("/QiroSetup.exe"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        // 22 bytes against the 5000 announced: the sizes differ, so the file is fetched again.
        stale.write("an older, shorter file");
        stale.close();
        const QByteArray bytes = installerBytes(5000);
        m_service->on("GET", QStringLiteral("/files/QiroSetup.exe"),
                      FakeResponse::raw(bytes, "application/octet-stream"));
        InstallerDownload download(m_service->url(QStringLiteral("/files/QiroSetup.exe")), bytes.size());
        QSignalSpy finished(&download, &InstallerDownload::finished);
        download.start();
        QVERIFY(finished.wait());
        QFile file(download.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        // The new installer took the old one's place and name; no second copy was stored next to
        // it.
        QCOMPARE(documentsContent(), QStringList({"QiroSetup.exe"}));
    }

    // Each row gives the HTTP status, the number of bytes served, the size the update announced
    // and the percentage left on display when the download ends.
    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("served");
        QTest::addColumn<int>("announced");
        QTest::addColumn<QString>("shown"); // the progress the download ended at
        // The error page is exactly as long as the installer should be, so the length alone would
        // pass. The status has to decide.
        QTest::newRow("not found") << 404 << 100 << 100 << "0";
        // Counting this page as progress would give 240 of 100 bytes. The progress stays at 0,
        // because the body of an error answer is not part of the installer.
        QTest::newRow("not found, a page longer than the installer") << 404 << 240 << 100 << "0";
        QTest::newRow("server error") << 500 << 3000 << 1000 << "0";
        // 900 of 1000 bytes arrive, so the progress stops at 90 and the download fails although
        // the status is 200.
        QTest::newRow("shorter than announced") << 200 << 900 << 1000 << "90";
        // 1100 of 1000 bytes would be capped at 100 by percentText(). The expected 0 holds that an
        // answer that is too long never ends up looking complete.
        QTest::newRow("longer than announced") << 200 << 1100 << 1000 << "0";
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(int, served);
        QFETCH(int, announced);
        QFETCH(QString, shown);
        m_service->on("GET", QStringLiteral("/files/QiroSetup.exe"),
                      FakeResponse::raw(installerBytes(served), "application/octet-stream", status));
        InstallerDownload download(m_service->url(QStringLiteral("/files/QiroSetup.exe")), announced);
        QSignalSpy finished(&download, &InstallerDownload::finished);
        // Every progress the view was given on the way.
        QList<int> progress;
        connect(&download, &InstallerDownload::changed, this, [&] {
            // Only texts shown during the download are collected, as these are numbers. A word
            // such as "Completed" would turn into 0 in toInt().
            if (download.downloading())
                progress << download.progressText().toInt();
        });
        download.start();
        QVERIFY(finished.wait());
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(download.failed());
        // The view shows the failure, not a progress that no longer moves.
        QVERIFY(!download.downloading());
        QCOMPARE(download.progressText(), shown);
        // The fraction and the text must agree: "90" goes with 0.9.
        QCOMPARE(download.progressFraction(), shown.toDouble() / 100);
        // The list may be empty when a download fails before it reports any progress, and the loop
        // then has nothing to check.
        for (int percent : std::as_const(progress))
            QVERIFY2(percent >= 0 && percent <= 100, qPrintable(QString::number(percent)));
        QCOMPARE(documentsContent(), QStringList());
        QVERIFY(m_fixture.desktop().opened.isEmpty());
    }

    void aStalledDownloadLeavesNothing()
    {
        FakeResponse stalled = FakeResponse::raw(installerBytes(10), "application/octet-stream");
        stalled.stall = true;
        m_service->on("GET", QStringLiteral("/files/QiroSetup.exe"), stalled);
        // The timeout is shared by the whole process, so the earlier value is kept here and put
        // back after the wait.
        const int before = MyHttpOverrides::transferTimeout();
        // Set before start(), and far below the five seconds that finished.wait() allows by
        // default, so the download gives up while the spy is still waiting.
        MyHttpOverrides::setTransferTimeout(300);
        InstallerDownload download(m_service->url(QStringLiteral("/files/QiroSetup.exe")), 10);
        QSignalSpy finished(&download, &InstallerDownload::finished);
        download.start();
        QVERIFY(finished.wait());
        MyHttpOverrides::setTransferTimeout(before);
        QVERIFY(download.failed());
        QCOMPARE(documentsContent(), QStringList());
    }

    // Never silent, yet hopelessly slow: the installer is given up, and nothing partial stays.
    void aTricklingDownloadLeavesNothing()
    {
        FakeResponse trickle = FakeResponse::raw(installerBytes(8000), "application/octet-stream");
        // 16 bytes every 40 ms are 400 bytes a second, so all 8000 would take 20 seconds, longer
        // than the spy waits. The gaps are too short to count as silence, so it is the rate that
        // has to end this download.
        trickle.dripBytes = 16;
        trickle.dripIntervalMs = 40;
        m_service->on("GET", QStringLiteral("/files/QiroSetup.exe"), trickle);
        MyHttpOverrides::setRateWindow(250);
        // The guard sets the window to 30'000 on every way out, including the early return of a
        // failed QVERIFY, so later cases do not run with the short one.
        const auto restore = qScopeGuard([] { MyHttpOverrides::setRateWindow(30'000); });
        InstallerDownload download(m_service->url(QStringLiteral("/files/QiroSetup.exe")), 8000);
        QSignalSpy finished(&download, &InstallerDownload::finished);
        download.start();
        QVERIFY(finished.wait());
        QVERIFY(download.failed());
        QCOMPARE(documentsContent(), QStringList());
    }

    void closingMidDownloadLeavesNothing()
    {
        FakeResponse held = FakeResponse::raw(installerBytes(1000), "application/octet-stream");
        held.hold = true;
        m_service->on("GET", QStringLiteral("/files/QiroSetup.exe"), held);
        {
            InstallerDownload download(m_service->url(QStringLiteral("/files/QiroSetup.exe")), 1000);
            download.start();
            // Waits until the service holds the request. Only then does the end of the block
            // destroy the download in the middle of its transfer, not before the request went out.
            QTRY_COMPARE(m_service->heldCount(), 1);
        }
        // The answer is let go after its download is gone. The pause that follows gives a late
        // write or opening time to show itself.
        m_service->releaseHeld();
        QTest::qWait(100);
        QCOMPARE(documentsContent(), QStringList());
        QVERIFY(m_fixture.desktop().opened.isEmpty());
    }

    void anUnsafeNameDownloadsNothing()
    {
        // The last part of the address is a device name, so safeFileName() gives no name to store
        // under. start() then fails inside the call and sends no request.
        InstallerDownload download(m_service->url(QStringLiteral("/files/CON")), 10);
        download.start();
        QVERIFY(download.failed());
        QTest::qWait(50);
        QCOMPARE(m_service->requestCount(), 0);
    }

    // A failed download offers to try again (from the view, or "update_now" again) and a way out.
    void aFailedDownloadIsTriedAgainOrLeft()
    {
        MyApp app;
        const QByteArray bytes = installerBytes(2000);
        m_service->on("GET", QStringLiteral("/files/QiroSetup.exe"), FakeResponse::withStatus(503));
        const QJsonObject update{
            {QStringLiteral("data"),
             QJsonObject{{QStringLiteral("App_Version"), 99999},
                         {QStringLiteral("App_Path"), m_service->url(QStringLiteral("/files/QiroSetup.exe"))},
                         {QStringLiteral("App_Size"), bytes.size()},
                         {QStringLiteral("Version_Description"), QStringLiteral("new")}}}};
        Navigator &nav = *app.navigator();
        auto *popup = new PopupUpdateAppWidget(app, update);
        nav.push(popup, QStringLiteral("update-popup"));
        popup->updateNow();
        InstallerDownload *download = popup->download();
        // The first request gets the 503 registered above. A failure leaves the download view open
        // over the popup, which the route names below confirm.
        QTRY_VERIFY(download->failed());
        QVERIFY(!download->downloading());
        QCOMPARE(nav.routeNames(), QStringList({"update-popup", "update-download"}));

        // "try_again" while the service still fails: asked again, failed again.
        download->retry();
        // retry() puts the state back inside the call: downloading again, no longer failed and the
        // progress at 0, before any new answer arrives.
        QVERIFY(download->downloading());
        QVERIFY(!download->failed());
        QCOMPARE(download->progressText(), QStringLiteral("0"));
        QTRY_VERIFY(download->failed());
        // One request from updateNow() and one from retry(): the download does not repeat itself
        // unasked.
        QCOMPARE(m_service->requestCount(), 2);

        // The way out closes the download view and the popup under it.
        auto *view = qobject_cast<UpdateDownloadView *>(nav.top());
        QVERIFY(view);
        view->closeUpdate();
        QCOMPARE(nav.routeNames(), QStringList());

        // From the popup again: "update_now" after a failure downloads again, the same download.
        auto *again = new PopupUpdateAppWidget(app, update);
        nav.push(again, QStringLiteral("update-popup"));
        again->updateNow();
        // Taken from the new popup. The pointer got from the first popup is not used again once
        // closeUpdate() has closed that popup.
        download = again->download();
        QTRY_VERIFY(download->failed());
        // Closes only the download view. The popup stays and keeps its failed download, so the
        // next updateNow() starts that same object again and shows a new view.
        nav.pop();
        m_service->on("GET", QStringLiteral("/files/QiroSetup.exe"),
                      FakeResponse::raw(bytes, "application/octet-stream"));
        again->updateNow();
        QCOMPARE(again->download(), download);
        QCOMPARE(nav.routeNames(), QStringList({"update-popup", "update-download"}));
        QTRY_COMPARE(download->progressText(), QStringLiteral("Completed"));
        QVERIFY(!download->failed());
        QCOMPARE(documentsContent(), QStringList({"QiroSetup.exe"}));
        // Exactly one opening over all the attempts: the failed ones handed nothing to the system.
        QCOMPARE(m_fixture.desktop().opened, QList<QUrl>({QUrl::fromLocalFile(download->filePath())}));
    }

    // Each refusal of the installer check: the student is told why, in the language of the
    // moment, nothing is handed to the system, and a file refused for what it is does not stay.
    void aRefusedInstallerIsNotOpened_data()
    {
        QTest::addColumn<InstallerVerdict>("verdict");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("reason"); // the text key the student reads
        QTest::addColumn<bool>("fileKept");
        QTest::addColumn<bool>("checkAgain");
        QTest::newRow("unsigned or untrusted, Arabic") << InstallerVerdict::Untrusted << "ar"
                                                       << "update_not_verified" << false << false;
        QTest::newRow("unsigned or untrusted, English") << InstallerVerdict::Untrusted << "en"
                                                        << "update_not_verified" << false << false;
        QTest::newRow("another publisher, Arabic") << InstallerVerdict::PublisherNotPinned << "ar"
                                                   << "update_not_our_publisher" << false << false;
        QTest::newRow("another publisher, English") << InstallerVerdict::PublisherNotPinned << "en"
                                                    << "update_not_our_publisher" << false << false;
        // The refusal comes from the program's setup and not from the file, so the file is kept.
        // Another check would end the same way, so none is offered.
        QTest::newRow("no publisher configured, Arabic") << InstallerVerdict::NoPublisherConfigured << "ar"
                                                         << "update_no_publisher" << true << false;
        QTest::newRow("no publisher configured, English") << InstallerVerdict::NoPublisherConfigured << "en"
                                                          << "update_no_publisher" << true << false;
        QTest::newRow("revoked, Arabic") << InstallerVerdict::Revoked << "ar"
                                         << "update_certificate_revoked" << false << false;
        QTest::newRow("revoked, English") << InstallerVerdict::Revoked << "en"
                                          << "update_certificate_revoked" << false << false;
        // The one verdict for which a second check is offered, since its outcome can change with
        // the connection. The file has to stay for that check to read.
        QTest::newRow("revocation unknown, offline, Arabic") << InstallerVerdict::RevocationUnchecked << "ar"
                                                             << "update_revocation_unchecked" << true << true;
        QTest::newRow("revocation unknown, offline, English")
            << InstallerVerdict::RevocationUnchecked << "en"
            << "update_revocation_unchecked" << true << true;
        // Here the verdict comes from check() after a full download, because the scripted
        // updatesByInstaller() answers true. Without a scripted check the same verdict comes
        // before any request.
        QTest::newRow("updated by the package manager, Arabic")
            << InstallerVerdict::UpdatedByPackageManager << "ar"
            << "update_through_package_manager" << false << false;
        QTest::newRow("updated by the package manager, English")
            << InstallerVerdict::UpdatedByPackageManager << "en"
            << "update_through_package_manager" << false << false;
    }
    void aRefusedInstallerIsNotOpened()
    {
        QFETCH(InstallerVerdict, verdict);
        QFETCH(QString, language);
        QFETCH(QString, reason);
        QFETCH(bool, fileKept);
        QFETCH(bool, checkAgain);
        loadLanguage(language);
        // Takes over from m_passingCheck for this row. It is declared before the download and so
        // is destroyed after it.
        ScriptedSignature signature(m_fixture.desktop());
        signature.verdict = verdict;
        const QByteArray bytes = installerBytes(3000);
        m_service->on("GET", QStringLiteral("/files/QiroSetup.exe"),
                      FakeResponse::raw(bytes, "application/octet-stream"));
        const QString address = m_service->url(QStringLiteral("/files/QiroSetup.exe"));
        InstallerDownload download(address, bytes.size());
        QSignalSpy finished(&download, &InstallerDownload::finished);
        download.start();
        QVERIFY(finished.wait());

        QVERIFY(!download.downloading());
        // The transfer itself succeeded, so a refused installer shows as unverified and not as
        // failed.
        QVERIFY(!download.failed());
        QVERIFY(download.unverified());
        QCOMPARE(download.verdict(), std::optional<InstallerVerdict>(verdict));
        const QString shown = download.refusalText();
        QCOMPARE(shown, Translations::text(reason));
        // The comparison above looks up the same key on both sides and would hold even if the key
        // had no proper text, so the beginning of the text is checked as well.
        QVERIFY2(!shown.startsWith(QStringLiteral("** ")), qPrintable(shown));
        QCOMPARE(download.checkAgainOffered(), checkAgain);
        QVERIFY(m_fixture.desktop().opened.isEmpty());
        // Marked first, then checked, and nothing opened on the way.
        const QString path = download.filePath();
        QCOMPARE(signature.calls, QStringList({QStringLiteral("mark %1 from %2, 0 opened").arg(path, address),
                                               QStringLiteral("check %1, 0 opened").arg(path)}));
        // The path is still known after a refusal, even where the file itself was removed.
        QCOMPARE(QFileInfo::exists(path), fileKept);

        // "install_update" again (the view offers it only where a second check may pass) checks
        // again and still opens nothing.
        download.openInstaller();
        // Two entries from the first pass and two from this one. openInstaller() marks and checks
        // again even in the rows where the first refusal removed the file.
        QCOMPARE(signature.calls.size(), 4);
        QVERIFY(m_fixture.desktop().opened.isEmpty());
        QVERIFY(download.unverified());
    }

    // Every reason reads differently, in both languages, and none is the "downloaded" message.
    void everyRefusalHasItsOwnText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("Arabic") << "ar";
        QTest::newRow("English") << "en";
    }
    void everyRefusalHasItsOwnText()
    {
        QFETCH(QString, language);
        loadLanguage(language);
        ScriptedSignature signature(m_fixture.desktop());
        // Opening a file for writing does not create its folder, and no download has run yet that
        // could have made it.
        QDir().mkpath(m_fixture.desktop().documentsFolder());
        QStringList texts;
        // The verdicts are listed by hand, so a new kind of refusal has to be added here to be
        // covered.
        for (InstallerVerdict verdict :
             {InstallerVerdict::Untrusted, InstallerVerdict::PublisherNotPinned,
              InstallerVerdict::NoPublisherConfigured, InstallerVerdict::Revoked,
              InstallerVerdict::RevocationUnchecked, InstallerVerdict::UpdatedByPackageManager}) {
            // Written anew in each round, because some refusals remove the file. Its 100 bytes
            // match the announced size, so each start() reaches its verdict inside the call and
            // needs no answer from the service.
            QFile earlier(m_fixture.desktop().documentsFolder() + QStringLiteral("/QiroSetup.exe"));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write(installerBytes(100));
            earlier.close();
            signature.verdict = verdict;
            InstallerDownload download(m_service->url(QStringLiteral("/files/QiroSetup.exe")), 100);
            download.start();
            QVERIFY(download.unverified());
            texts << download.refusalText();
        }
        const QString complete = Translations::text(QStringLiteral("download_complete_msg"));
        for (const QString &text : std::as_const(texts)) {
            QVERIFY2(!text.trimmed().isEmpty() && !text.startsWith(QStringLiteral("** ")), qPrintable(text));
            QVERIFY(text != complete);
        }
        // The set drops equal texts, so the sizes agree only if all six differ.
        QCOMPARE(QSet<QString>(texts.cbegin(), texts.cend()).size(), texts.size());
        QVERIFY(m_fixture.desktop().opened.isEmpty());
    }

    // The reason follows a change of language while it is shown.
    void theReasonFollowsTheLanguage()
    {
        loadLanguage(QStringLiteral("ar"));
        ScriptedSignature signature(m_fixture.desktop());
        signature.verdict = InstallerVerdict::Revoked;
        QDir().mkpath(m_fixture.desktop().documentsFolder());
        QFile earlier(m_fixture.desktop().documentsFolder() + QStringLiteral("/QiroSetup.exe"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(installerBytes(100));
        earlier.close();
        InstallerDownload download(m_service->url(QStringLiteral("/files/QiroSetup.exe")), 100);
        download.start();
        const QString arabic = download.refusalText();
        // Attached after start() has ended, so it records only what the change of language causes.
        QSignalSpy changed(&download, &InstallerDownload::changed);
        // Loading the other language must make the download emit changed() by itself, with no new
        // check, so that a view knows to read the text again.
        loadLanguage(QStringLiteral("en"));
        QVERIFY(!changed.isEmpty());
        QCOMPARE(download.refusalText(), Translations::text(QStringLiteral("update_certificate_revoked")));
        QVERIFY(download.refusalText() != arabic);
    }

    // Without a connection, whether the certificate was revoked cannot be learnt: the file waits,
    // and once the check can be made "install_update" opens it, with no second download.
    void aCheckThatCouldNotFinishIsMadeAgain()
    {
        loadLanguage(QStringLiteral("en"));
        ScriptedSignature signature(m_fixture.desktop());
        signature.verdict = InstallerVerdict::RevocationUnchecked;
        const QByteArray bytes = installerBytes(2000);
        m_service->on("GET", QStringLiteral("/files/QiroSetup.exe"),
                      FakeResponse::raw(bytes, "application/octet-stream"));
        InstallerDownload download(m_service->url(QStringLiteral("/files/QiroSetup.exe")), bytes.size());
        QSignalSpy finished(&download, &InstallerDownload::finished);
        download.start();
        QVERIFY(finished.wait());
        QVERIFY(download.unverified());
        QVERIFY(download.checkAgainOffered());
        QVERIFY(m_fixture.desktop().opened.isEmpty());

        // Only the verdict changes; the download object and its stored file stay the same.
        // openInstaller() marks, checks and opens before it returns, so no wait is needed.
        signature.verdict = InstallerVerdict::Trusted;
        download.openInstaller();
        QVERIFY(!download.unverified());
        QVERIFY(!download.checkAgainOffered());
        QCOMPARE(download.refusalText(), QString());
        QCOMPARE(m_fixture.desktop().opened, QList<QUrl>({QUrl::fromLocalFile(download.filePath())}));
        // Still the single request of the first download: the second check used the stored file.
        QCOMPARE(m_service->requestCount(), 1);
    }

    // A file refused for what it is does not block later updates: the next "update_now" downloads
    // afresh instead of taking it for a complete earlier download.
    void aRefusedFileIsDownloadedAfresh()
    {
        ScriptedSignature signature(m_fixture.desktop());
        signature.verdict = InstallerVerdict::Untrusted;
        QDir().mkpath(m_fixture.desktop().documentsFolder());
        QFile tampered(m_fixture.desktop().documentsFolder() + QStringLiteral("/QiroSetup.exe"));
        QVERIFY(tampered.open(QIODevice::WriteOnly));
        // 1000 bytes, just the announced size but not the installer's contents. The size makes the
        // file pass for an earlier download, and only the check turns it away.
        tampered.write(QByteArray(1000, 'x'));
        tampered.close();
        {
            InstallerDownload download(m_service->url(QStringLiteral("/files/QiroSetup.exe")), 1000);
            download.start();
            QVERIFY(download.unverified());
        }
        // The refusal removed the file. Had it stayed, its size would have matched again and the
        // next start() would have fetched nothing.
        QCOMPARE(documentsContent(), QStringList());

        signature.verdict = InstallerVerdict::Trusted;
        const QByteArray bytes = installerBytes(1000);
        m_service->on("GET", QStringLiteral("/files/QiroSetup.exe"),
                      FakeResponse::raw(bytes, "application/octet-stream"));
        InstallerDownload download(m_service->url(QStringLiteral("/files/QiroSetup.exe")), 1000);
        QSignalSpy finished(&download, &InstallerDownload::finished);
        download.start();
        QVERIFY(finished.wait());
        // The one request belongs to the second download, as the first worked on the file already
        // there.
        QCOMPARE(m_service->requestCount(), 1);
        QFile file(download.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        QCOMPARE(m_fixture.desktop().opened.size(), 1);
    }

    // The mark goes on a trusted file too, before the system is asked to open it, and an earlier
    // complete download is marked as well.
    void aTrustedInstallerIsMarkedThenOpened()
    {
        ScriptedSignature signature(m_fixture.desktop());
        QDir().mkpath(m_fixture.desktop().documentsFolder());
        QFile earlier(m_fixture.desktop().documentsFolder() + QStringLiteral("/QiroSetup.exe"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(installerBytes(100));
        earlier.close();
        const QString address = m_service->url(QStringLiteral("/files/QiroSetup.exe"));
        InstallerDownload download(address, 100);
        // The earlier copy has the announced size, so marking, checking and opening are all done
        // when start() returns, and the entries can be compared at once.
        download.start();
        const QString path = download.filePath();
        // Both entries say "0 opened" although the file was opened in the end, which proves that
        // the opening came last.
        QCOMPARE(signature.calls, QStringList({QStringLiteral("mark %1 from %2, 0 opened").arg(path, address),
                                               QStringLiteral("check %1, 0 opened").arg(path)}));
        QCOMPARE(m_fixture.desktop().opened, QList<QUrl>({QUrl::fromLocalFile(path)}));
        QVERIFY(!download.unverified());
    }

    void updateNowOpensTheDownloadView()
    {
        MyApp app;
        const QByteArray bytes = installerBytes(2000);
        m_service->on("GET", QStringLiteral("/files/QiroSetup.exe"),
                      FakeResponse::raw(bytes, "application/octet-stream"));
        const QJsonObject update{
            {QStringLiteral("data"),
             QJsonObject{{QStringLiteral("App_Version"), 99999},
                         {QStringLiteral("App_Path"), m_service->url(QStringLiteral("/files/QiroSetup.exe"))},
                         {QStringLiteral("App_Size"), bytes.size()},
                         {QStringLiteral("Version_Description"), QStringLiteral("new")}}}};
        auto *popup = new PopupUpdateAppWidget(app, update);
        app.navigator()->push(popup, QStringLiteral("update-popup"));
        popup->updateNow();
        // The view is on top as soon as updateNow() returns, before the service has answered.
        QCOMPARE(app.navigator()->routeNames(), QStringList({"update-popup", "update-download"}));
        // The progress is polled because the popup starts the download itself, and it can be under
        // way before a spy could be attached.
        QTRY_COMPARE(popup->download()->progressText(), QStringLiteral("Completed"));
        QCOMPARE(m_fixture.desktop().opened.size(), 1);
    }
};

QIRO_GUI_TEST_MAIN(TestUpdateDownload)
#include "tst_updatedownload.moc"
