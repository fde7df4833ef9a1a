#include "app/my_app.h"
#include "platform/desktop_services.h"
#include "services/networking.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/screen_fixture.h"
#include "widgets/popup_update_app.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qiro;
using namespace qiro::test;

namespace {

QByteArray installerBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + 7);
    return bytes;
}

} // namespace

class TestUpdateDownload : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    FakeService *m_service = nullptr;

    QStringList documentsContent() const
    {
        return QDir(m_fixture.desktop().documentsFolder())
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_fixture.start(false));
        m_service = &m_fixture.service();
    }

    void cleanup() { m_fixture.reset(); }

    void percent_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("quarter") << qint64(250000) << qint64(1000000) << "25";
        QTest::newRow("never rounded up") << qint64(999999) << qint64(1000000) << "99";
        QTest::newRow("start") << qint64(0) << qint64(1000000) << "0";
        QTest::newRow("all") << qint64(1000000) << qint64(1000000) << "100";
        QTest::newRow("no size announced") << qint64(10) << qint64(0) << "0";
    }
    void percent()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(InstallerDownload::percentText(received, total), text);
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("appPath");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "https://dl.example/win/QiroSetup-39200.exe"
                               << "QiroSetup-39200.exe";
        QTest::newRow("query is part of the name") << "https://dl.example/get/setup.exe?v=2"
                                                   << "setup.exe?v=2";
        QTest::newRow("not https") << "http://dl.example/QiroSetup.exe"
                                   << "";
        QTest::newRow("file scheme") << "file:///etc/QiroSetup.exe"
                                     << "";
        QTest::newRow("empty name") << "https://dl.example/win/"
                                    << "";
        QTest::newRow("dot") << "https://dl.example/win/."
                             << "";
        QTest::newRow("dot dot") << "https://dl.example/win/.."
                                 << "";
        QTest::newRow("backslash") << "https://dl.example/win/..\\..\\evil.exe"
                                   << "";
        QTest::newRow("drive colon") << "https://dl.example/win/C:evil.exe"
                                     << "";
        QTest::newRow("control character") << QStringLiteral("https://dl.example/win/a\tb.exe") << "";
        QTest::newRow("device name") << "https://dl.example/win/CON.exe"
                                     << "";
        QTest::newRow("device name, lower case") << "https://dl.example/win/lpt1"
                                                 << "";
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
        QSignalSpy finished(&download, &InstallerDownload::finished);
        QSignalSpy changed(&download, &InstallerDownload::changed);
        download.start();
        QVERIFY(finished.wait());
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!download.downloading());
        QCOMPARE(download.progressText(), QStringLiteral("Completed"));
        QVERIFY(changed.count() >= 2);
        QCOMPARE(documentsContent(), QStringList({"QiroSetup.exe"}));
        QFile file(download.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        QCOMPARE(m_fixture.desktop().opened, QList<QUrl>({QUrl::fromLocalFile(download.filePath())}));
        QVERIFY(!m_service->requests().first().hasHeader("Authorization"));
    }

    void aCompleteEarlierDownloadOpensAtOnce()
    {
        QDir().mkpath(m_fixture.desktop().documentsFolder());
        QFile earlier(m_fixture.desktop().documentsFolder() + QStringLiteral("/QiroSetup.exe"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(installerBytes(1000));
        earlier.close();
        InstallerDownload download(m_service->url(QStringLiteral("/files/QiroSetup.exe")), 1000);
        download.start();
        QCOMPARE(download.progressText(), QStringLiteral("Completed"));
        QVERIFY(!download.downloading());
        QCOMPARE(m_fixture.desktop().opened.size(), 1);
        QTest::qWait(50);
        QCOMPARE(m_service->requestCount(), 0);
    }

    void aFileOfAnotherSizeIsReplaced()
    {
        QDir().mkpath(m_fixture.desktop().documentsFolder());
        QFile stale(m_fixture.desktop().documentsFolder() + QStringLiteral("/QiroSetup.exe"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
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
        QCOMPARE(documentsContent(), QStringList({"QiroSetup.exe"}));
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("served");
        QTest::addColumn<int>("announced");
        QTest::newRow("not found") << 404 << 100 << 100;
        QTest::newRow("shorter than announced") << 200 << 900 << 1000;
        QTest::newRow("longer than announced") << 200 << 1100 << 1000;
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(int, served);
        QFETCH(int, announced);
        m_service->on("GET", QStringLiteral("/files/QiroSetup.exe"),
                      FakeResponse::raw(installerBytes(served), "application/octet-stream", status));
        InstallerDownload download(m_service->url(QStringLiteral("/files/QiroSetup.exe")), announced);
        QSignalSpy finished(&download, &InstallerDownload::finished);
        download.start();
        QVERIFY(finished.wait());
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(download.failed());
        QCOMPARE(documentsContent(), QStringList());
        QVERIFY(m_fixture.desktop().opened.isEmpty());
    }

    void aStalledDownloadLeavesNothing()
    {
        FakeResponse stalled = FakeResponse::raw(installerBytes(10), "application/octet-stream");
        stalled.stall = true;
        m_service->on("GET", QStringLiteral("/files/QiroSetup.exe"), stalled);
        const int before = MyHttpOverrides::transferTimeout();
        MyHttpOverrides::setTransferTimeout(300);
        InstallerDownload download(m_service->url(QStringLiteral("/files/QiroSetup.exe")), 10);
        QSignalSpy finished(&download, &InstallerDownload::finished);
        download.start();
        QVERIFY(finished.wait());
        MyHttpOverrides::setTransferTimeout(before);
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
            QTRY_COMPARE(m_service->heldCount(), 1);
        }
        m_service->releaseHeld();
        QTest::qWait(100);
        QCOMPARE(documentsContent(), QStringList());
        QVERIFY(m_fixture.desktop().opened.isEmpty());
    }

    void anUnsafeNameDownloadsNothing()
    {
        InstallerDownload download(m_service->url(QStringLiteral("/files/CON")), 10);
        download.start();
        QVERIFY(download.failed());
        QTest::qWait(50);
        QCOMPARE(m_service->requestCount(), 0);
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
        QCOMPARE(app.navigator()->routeNames(), QStringList({"update-popup", "update-download"}));
        QTRY_COMPARE(popup->download()->progressText(), QStringLiteral("Completed"));
        QCOMPARE(m_fixture.desktop().opened.size(), 1);
    }
};

QIRO_GUI_TEST_MAIN(TestUpdateDownload)
#include "tst_updatedownload.moc"
