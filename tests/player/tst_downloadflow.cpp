// Kept lessons and worksheets in the real window against the stand-in service: the downloads
// screen while one download runs, and with the service stopped, a kept worksheet opened from the
// loading screen's failure view, from the disk. Screenshots in Arabic and English.
#include "app/my_app.h"
#include "app/navigator.h"
#include "devserver.h"
#include "media.h"
#include "screens/downloads/downloads_page.h"
#include "screens/loading_screen.h"
#include "screens/screen_routes.h"
#include "screens/worksheet_pdf_view_screen.h"
#include "services/downloads.h"
#include "services/networking.h"
#include "support/app_fixture.h"
#include "support/view_harness.h"
#include "ui/ui_setup.h"
#include "utilities/constant.h"
#include "utilities/services.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSslCertificate>
#include <QTest>

using namespace qiro;
using namespace qiro::test;

namespace {

bool pdfNoise(const QString &message)
{
    return message.contains(QLatin1String("postEvent: Unexpected null receiver"));
}

const QString kSheet = QStringLiteral("/storage/worksheets/10151001.pdf");
const QString kOtherSheet = QStringLiteral("/storage/worksheets/10151002.pdf");

} // namespace

class TestDownloadFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<devserver::DevServer> m_server;
    // Each case's own, so that its downloads object is made afresh over the folder.
    std::unique_ptr<Services> m_services;
    ViewHarness m_harness{QStringLiteral("player")};
    WarningCollector m_warnings;
    QString m_site;

    bool startServer(quint16 port, int latencyMs)
    {
        m_server.reset();
        // Connections kept open to a service that has gone would fail the first request.
        MyHttpOverrides::shutdown();
        devserver::DevServerOptions options;
        options.port = port;
        options.videos = false;
        options.latencyMs = latencyMs;
        m_server = std::make_unique<devserver::DevServer>(options);
        QString error;
        if (!m_server->start(&error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        MyHttpOverrides::addTrustedRoots(QSslCertificate::fromData(m_server->caCertificatePem(), QSsl::Pem));
        setQiroRestFulApiURL(m_server->apiUrl().toString());
        m_site = m_server->siteUrl().toString();
        return true;
    }

    QUrl url(const QString &path) const { return QUrl(m_site + path); }

    void settle()
    {
        QTest::qWait(0);
        QVERIFY(QTest::qWaitForWindowExposed(m_harness.window()));
        m_harness.window()->requestUpdate();
        QTest::qWait(50);
    }

    // One worksheet kept whole, and one half-fetched (its link broke after 8000 bytes).
    void keepOneAndBreakAnother()
    {
        Downloads kept(Downloads::defaultFolder());
        kept.setRetryBaseMs(3'600'000);
        QCOMPARE(kept.add(Downloads::Kind::Worksheet, url(kSheet),
                          m_server->media().studentFile(kSheet).data.size(), QStringLiteral("Worksheet 1"),
                          QStringLiteral("Mathematics")),
                 Downloads::Refusal::None);
        QTRY_VERIFY_WITH_TIMEOUT(kept.items().first().state == Downloads::State::Done, 30'000);
        m_server->setDropAfterBytes(8'000);
        QCOMPARE(kept.add(Downloads::Kind::Worksheet, url(kOtherSheet),
                          m_server->media().studentFile(kOtherSheet).data.size(),
                          QStringLiteral("Worksheet 2"), QStringLiteral("Mathematics")),
                 Downloads::Refusal::None);
        QTRY_VERIFY_WITH_TIMEOUT(kept.items().last().state == Downloads::State::Retrying, 30'000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        ui::loadFonts();
        ui::selectStyle();
        m_warnings.install(pdfNoise);
    }

    void init()
    {
        QDir(Downloads::defaultFolder()).removeRecursively();
        m_services = std::make_unique<Services>();
        resetSettings();
    }

    void cleanup()
    {
        m_harness.reset();
        m_server.reset();
        m_services.reset();
        QCOMPARE(m_warnings.take(), QStringList());
    }

    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }

    void downloadsScreenWhileOneRuns_data() { languages_data(); }
    void downloadsScreenWhileOneRuns()
    {
        QFETCH(QString, language);
        QVERIFY(startServer(0, 0));
        keepOneAndBreakAnother();
        // The same service again on the same port, now answering so slowly that the rest of the
        // second worksheet is still coming while the screen is looked at.
        const quint16 port = quint16(m_server->siteUrl().port());
        QVERIFY(startServer(port, 600'000));

        if (!m_harness.start(language, QSize(1366, 768)))
            return;
        MyApp &app = *m_harness.app();
        registerScreenRoutes(app.routes());
        Screen *screen = app.routes().make(app, DownloadsRoute{});
        auto *page = qobject_cast<DownloadsPage *>(screen);
        QVERIFY(page);
        app.navigator()->push(page, QStringLiteral("downloads"));
        QTRY_VERIFY(Downloads::instance().items().size() == 2 &&
                    Downloads::instance().items().last().state == Downloads::State::Running);
        const DownloadListModel *rows = page->items();
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->index(0).data(DownloadListModel::StateRole).toString(), QStringLiteral("done"));
        QCOMPARE(rows->index(1).data(DownloadListModel::StateRole).toString(), QStringLiteral("running"));
        const double progress = rows->index(1).data(DownloadListModel::ProgressRole).toDouble();
        QVERIFY2(progress > 0.0 && progress < 1.0, qPrintable(QString::number(progress)));
        // Sizes in megabytes, and the room taken of the room given.
        const QString size = rows->index(0).data(DownloadListModel::SizeTextRole).toString();
        QVERIFY2(
            size.contains(DownloadListModel::megabytes(m_server->media().studentFile(kSheet).data.size())),
            qPrintable(size));
        QVERIFY(page->usedText().contains(QString::number(Downloads::kDefaultCapMb)));
        settle();
        m_harness.shoot(language + QStringLiteral("-downloads-running"));

        // The student gives downloads less room; it is kept.
        page->setCapMb(500);
        QCOMPARE(Downloads::instance().capMb(), 500);
        QVERIFY(page->usedText().contains(QStringLiteral("500")));

        // Deleting the whole one frees its room at once.
        const QString path = Downloads::instance().completedFile(url(kSheet));
        QVERIFY(QFile::exists(path));
        page->removeItem(rows->index(0).data(DownloadListModel::IdRole).toString());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(rows->rowCount(), 1);
    }

    void offlineOpenFromTheLoadingFailure_data() { languages_data(); }
    void offlineOpenFromTheLoadingFailure()
    {
        QFETCH(QString, language);
        QVERIFY(startServer(0, 0));
        keepOneAndBreakAnother();
        // No service at all from here on.
        m_server.reset();

        if (!m_harness.start(language, QSize(1366, 768)))
            return;
        MyApp &app = *m_harness.app();
        registerScreenRoutes(app.routes());
        Navigator &nav = *app.navigator();
        auto *loading = new LoadingScreen(app);
        nav.pushAndRemoveAll(loading, QStringLiteral("loading"));
        QTRY_VERIFY_WITH_TIMEOUT(loading->failureShown(), 30'000);
        QVERIFY(loading->downloadsOffered());
        settle();
        m_harness.shoot(language + QStringLiteral("-loading-failure-downloads"));

        // The failure view's button leads to the downloads.
        QQuickItem *button = findItemIf(m_harness.window()->contentItem(), [](QQuickItem *item) {
            return item->objectName() == QLatin1String("downloadsButton") && item->isVisible();
        });
        QVERIFY(button);
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        auto *page = qobject_cast<DownloadsPage *>(nav.top());
        QVERIFY(page);
        settle();
        m_harness.shoot(language + QStringLiteral("-downloads-offline"));

        // The kept worksheet opens on the same PDF screen, from the disk.
        page->openItem(page->items()->index(0).data(DownloadListModel::IdRole).toString());
        auto *pdf = qobject_cast<WorksheetPdfViewPage *>(nav.top());
        QVERIFY(pdf);
        QTRY_COMPARE(pdf->loadState(), LoadStatus::Loaded);
        QCOMPARE(pdf->documentBytes(), [&] {
            QFile file(Downloads::instance().completedFile(url(kSheet)));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }());
        settle();
        m_harness.shoot(language + QStringLiteral("-downloaded-worksheet"));

        // The half-fetched one has nothing to open.
        const QString halfId = page->items()->index(1).data(DownloadListModel::IdRole).toString();
        nav.pop();
        page->openItem(halfId);
        QCOMPARE(nav.top(), page);
    }
};

QIRO_GUI_TEST_MAIN(TestDownloadFlow)
#include "tst_downloadflow.moc"
