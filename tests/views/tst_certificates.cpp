#include "screens/worksheet_pdf_view_screen.h"
#include "services/networking.h"
#include "services/video_source.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/installer_updates.h"
#include "support/screen_fixture.h"
#include "ui/network_factory.h"
#include "widgets/popup_update_app.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <future>
#include <memory>

using namespace qiro;
using namespace qiro::test;

// Every kind of fetch the program makes (the service's API, pictures, worksheets, the installer,
// lesson videos) refuses a server whose certificate does not hold, before a single request
// reaches it: a student on a hostile network gives away neither the token nor what they are
// looking at.
class TestCertificates : public QObject
{
    Q_OBJECT

    // The update's download runs as it does on Windows (this system's build downloads none).
    test::InstallerUpdates m_installerUpdates;

    enum class Fetch
    {
        Api,
        Picture,
        Worksheet,
        Installer,
        Video
    };

    // True when the fetch went through; false when it failed.
    bool fetch(Fetch kind, FakeService &service)
    {
        switch (kind) {
        case Fetch::Api: {
            const RequestResult result = QCoro::waitFor(
                NetworkHelper(service.url(QStringLiteral("/auth/user")), QStringLiteral("tok")).getByToken());
            return result.isJson();
        }
        case Fetch::Picture: {
            ui::NetworkFactory factory;
            std::unique_ptr<QNetworkAccessManager> manager(factory.create(nullptr));
            // A fresh address per service: the disk cache must not answer in its place.
            QNetworkRequest request(QUrl(service.url(QStringLiteral("/picture.png"))));
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
            std::unique_ptr<QNetworkReply> reply(manager->get(request));
            if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 20000))
                return false;
            return reply->error() == QNetworkReply::NoError;
        }
        case Fetch::Worksheet: {
            WorksheetPdfViewPage page(QStringLiteral("c"), QStringLiteral("w"),
                                      service.url(QStringLiteral("/worksheet.pdf")));
            if (!QTest::qWaitFor([&] { return page.loadState() != LoadStatus::Waiting; }, 20000))
                return false;
            return page.loadState() == LoadStatus::Loaded;
        }
        case Fetch::Video: {
            // libVLC's thread opens it; this thread's event loop fetches.
            auto source = VideoSource::fromUrl(QUrl(service.url(QStringLiteral("/lesson.mp4"))));
            auto opened = std::async(std::launch::async, [&] { return source->open() != nullptr; });
            if (!QTest::qWaitFor(
                    [&] { return opened.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                    20000)) {
                source->cancel();
                return false;
            }
            return opened.get();
        }
        case Fetch::Installer: {
            InstallerDownload download(service.url(QStringLiteral("/QiroSetup.exe")), m_installer.size());
            QSignalSpy finished(&download, &InstallerDownload::finished);
            download.start();
            if (!finished.wait(20000))
                return false;
            return finished.first().first().toBool();
        }
        }
        return false;
    }

    void serveEverything(FakeService &service)
    {
        service.on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
        service.on("GET", QStringLiteral("/picture.png"),
                   FakeResponse::raw(QByteArray(64, 'p'), "image/png"));
        service.on("GET", QStringLiteral("/worksheet.pdf"),
                   FakeResponse::raw(QByteArrayLiteral("%PDF-1.4\n%%EOF\n"), "application/pdf"));
        service.on("GET", QStringLiteral("/lesson.mp4"),
                   FakeResponse::raw(QByteArray(4096, 'v'), "video/mp4"));
        service.on("GET", QStringLiteral("/QiroSetup.exe"),
                   FakeResponse::raw(m_installer, "application/octet-stream"));
    }

    QByteArray m_installer = QByteArray(2048, 'i');

    // A documents folder of each case's own, so no installer of an earlier case is reused.
    std::unique_ptr<RecordingDesktop> m_desktop;

private Q_SLOTS:
    void init()
    {
        resetSettings();
        m_desktop = std::make_unique<RecordingDesktop>();
        DesktopServices::setInstance(m_desktop.get());
    }

    void cleanup()
    {
        DesktopServices::setInstance(nullptr);
        m_desktop.reset();
    }

    void certificates_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<FakeService::Identity>("identity");
        QTest::addColumn<bool>("authorityTrusted");

        const QList<std::pair<const char *, Fetch>> fetches{{"api", Fetch::Api},
                                                            {"picture", Fetch::Picture},
                                                            {"worksheet", Fetch::Worksheet},
                                                            {"installer", Fetch::Installer},
                                                            {"video", Fetch::Video}};
        // Each fault alone: the authority is trusted wherever the fault is in the certificate
        // itself, so nothing else could be the reason for the refusal.
        const QList<std::tuple<const char *, FakeService::Identity, bool>> faults{
            {"wrong host", FakeService::Identity::WrongHostName, true},
            {"expired", FakeService::Identity::Expired, true},
            {"not yet valid", FakeService::Identity::NotYetValid, true},
            {"self-signed", FakeService::Identity::SelfSigned, true},
            {"unknown authority", FakeService::Identity::Loopback, false},
        };
        for (const auto &[fetchName, fetch] : fetches) {
            for (const auto &[faultName, identity, trusted] : faults)
                QTest::addRow("%s, %s", fetchName, faultName) << int(fetch) << identity << trusted;
            // The same fetch from a sound server goes through: the refusals above are the
            // certificate's doing, not the fixture's.
            QTest::addRow("%s, sound", fetchName) << int(fetch) << FakeService::Identity::Loopback << true;
        }
    }

    void certificates()
    {
        QFETCH(int, kind);
        QFETCH(FakeService::Identity, identity);
        QFETCH(bool, authorityTrusted);
        FakeService service(identity);
        QVERIFY(service.start());
        if (authorityTrusted)
            service.trustInClient();
        serveEverything(service);

        const bool sound = identity == FakeService::Identity::Loopback && authorityTrusted;
        QCOMPARE(fetch(Fetch(kind), service), sound);
        if (!sound) {
            QCOMPARE(service.requestCount(), 0);
            // Nothing fetched is handed to the system either.
            QCOMPARE(m_desktop->opened, QList<QUrl>());
        }
    }
};

QIRO_GUI_TEST_MAIN(TestCertificates)
#include "tst_certificates.moc"
