#include "app/my_app.h"
#include "app/url_guard.h"
#include "language/translations.h"
#include "platform/desktop_services.h"
#include "platform/installer_signature.h"
#include "screens/introduction_page.h"
#include "screens/loading_screen.h"
#include "screens/navigation_home_screen.h"
#include "screens/splash.h"
#include "services/networking.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/installer_updates.h"
#include "support/view_harness.h"
#include "ui/builtin_pictures.h"
#include "ui/network_factory.h"
#include "ui/ui_setup.h"
#include "utilities/constant.h"
#include "utilities/services.h"
#include "widgets/dialog_message.h"
#include "widgets/popup_update_app.h"

#include <QAccessible>
#include <QBuffer>
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace qiro;
using namespace qiro::test;

namespace {

// The wallet and account tabs beside the catalogue are the views of tst_accountviews, whose
// audit judges them; here they only show which tab is selected.
bool auditOfTheOtherTabs(const QString &message)
{
    return message.startsWith(QLatin1String("accessibility: ")) &&
           message.contains(QLatin1String("screens/bottom_nav_screens/"));
}

} // namespace

// Every view loads, in Arabic and in English, with no QML warning; each is saved as a picture
// for a person to look at.
class TestViews : public QObject
{
    Q_OBJECT

    // The update's download runs as it does on Windows (this system's build downloads none).
    test::InstallerUpdates m_installerUpdates;

    std::unique_ptr<FakeService> m_service;
    ViewHarness m_harness{QStringLiteral("views")};
    WarningCollector m_warnings;

    void startWindow(const QString &language) { m_harness.start(language, QSize(1280, 720)); }

    void settle(int ms = 300) { QTest::qWait(ms); }

    // The catalogue under the main screen without pictures to fetch and without its
    // advertisement, so only the views of this test are on screen.
    void serveQuietCatalogue()
    {
        QJsonObject courses = courseListAnswer(3);
        QJsonArray data = courses.value(QStringLiteral("data")).toArray();
        for (qsizetype i = 0; i < data.size(); ++i) {
            QJsonObject course = data.at(i).toObject();
            course.insert(QStringLiteral("courseImage"), QString());
            data.replace(i, course);
        }
        courses.insert(QStringLiteral("data"), data);
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courses));
        m_service->on("GET", QStringLiteral("/ads"), FakeResponse::json(adsAnswer(false)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        ui::loadFonts();
        ui::selectStyle();
        m_warnings.install(auditOfTheOtherTabs);
    }

    // The managers that fetch pictures stop one larger than its cap as soon as it is announced,
    // and take one of exactly the cap.
    void pictureSizeCap_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("taken");
        QTest::newRow("exactly the cap") << network::kMaxPictureBytes << true;
        QTest::newRow("one byte more") << network::kMaxPictureBytes + 1 << false;
    }
    void pictureSizeCap()
    {
        QFETCH(qint64, size);
        QFETCH(bool, taken);
        // A path of its own per size: the manager prefers its disk cache.
        const QString path = QStringLiteral("/picture-%1.png").arg(size);
        m_service->on("GET", path, FakeResponse::raw(QByteArray(size, 'x'), "image/png"));
        ui::NetworkFactory factory;
        std::unique_ptr<QNetworkAccessManager> manager(factory.create(nullptr));
        std::unique_ptr<QNetworkReply> reply(manager->get(QNetworkRequest(QUrl(m_service->url(path)))));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->error() == QNetworkReply::NoError, taken);
        QCOMPARE(network::limitOf(reply.get()) == network::Limit::TooLarge, !taken);
        if (taken)
            QCOMPARE(reply->readAll().size(), size);
    }

    // A picture member names an address from an answer: only the service's kind of address
    // (https) is ever fetched, and a local file only when the program itself allowed it.
    void pictureAddresses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("https") << QStringLiteral("https") << true;
        QTest::newRow("a file on disk") << QStringLiteral("file") << false;
        QTest::newRow("a file through a network share") << QStringLiteral("share") << false;
        QTest::newRow("a file the program allowed") << QStringLiteral("allowed") << true;
        QTest::newRow("plain http") << QStringLiteral("http") << false;
        QTest::newRow("another scheme") << QStringLiteral("ftp") << false;
    }
    void pictureAddresses()
    {
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
        QTemporaryDir folder;
        const QString onDisk = folder.filePath(QStringLiteral("picture.png"));
        {
            QFile file(onDisk);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(png) == png.size());
        }
        const QString path = QStringLiteral("/address-%1.png").arg(kind);
        m_service->on("GET", path, FakeResponse::raw(png, "image/png"));
        const QUrl served(m_service->url(path));
        QUrl plain = served;
        plain.setScheme(QStringLiteral("http"));
        QUrl other = served;
        other.setScheme(QStringLiteral("ftp"));
        const QHash<QString, QString> addresses{
            {QStringLiteral("https"), served.toString()},
            {QStringLiteral("file"), QUrl::fromLocalFile(onDisk).toString()},
            {QStringLiteral("share"), QStringLiteral("file://127.0.0.1") + onDisk},
            {QStringLiteral("allowed"), QUrl::fromLocalFile(onDisk).toString()},
            {QStringLiteral("http"), plain.toString()},
            {QStringLiteral("ftp"), other.toString()},
        };
        if (kind == QLatin1String("allowed"))
            UrlGuard::allowLocalFile(onDisk);
        const auto forget = qScopeGuard([&] { UrlGuard::forgetLocalFile(onDisk); });
        const qsizetype before = m_service->requests().size();

        QQmlEngine engine;
        ui::NetworkFactory::install(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nImage { property string address; source: address }", QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        image->setProperty("address", addresses.value(kind));
        QTRY_VERIFY(image->property("status").toInt() != 2); // Loading
        // The served picture and the one on disk are both 4 x 4; a refused one draws nothing.
        QCOMPARE(image->property("status").toInt(), 1); // Ready: a refusal is not an error
        QCOMPARE(image->property("implicitWidth").toReal() == 4.0, shown);
        // Refused before any request: nothing reached the service (a shown https picture may
        // come from the disk cache of an earlier run).
        if (!shown)
            QCOMPARE(m_service->requests().size(), before);
    }

    // A built-in picture through image://builtin/ is drawn exactly as Qt draws the same file
    // from the resources, at every size and fill mode the views ask for it.
    void builtInPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("sourceSize");
        QTest::addColumn<QString>("fillMode");
        QTest::addColumn<QSize>("shownSize");
        QTest::newRow("the splash's logo, enlarged")
            << QStringLiteral("logo.png") << QSize(640, -1) << QStringLiteral("PreserveAspectFit")
            << QSize(320, 320);
        QTest::newRow("made smaller by its width") << QStringLiteral("logo.png") << QSize(200, -1)
                                                   << QStringLiteral("PreserveAspectFit") << QSize(200, 200);
        QTest::newRow("by its height, cropped") << QStringLiteral("white_logo.png") << QSize(-1, 90)
                                                << QStringLiteral("PreserveAspectCrop") << QSize(160, 90);
        QTest::newRow("inside a box") << QStringLiteral("black_white_logo.png") << QSize(300, 150)
                                      << QStringLiteral("PreserveAspectFit") << QSize(300, 150);
        QTest::newRow("as it is") << QStringLiteral("logo.png") << QSize()
                                  << QStringLiteral("PreserveAspectFit") << QSize(256, 256);
    }
    void builtInPictures()
    {
        QFETCH(QString, name);
        QFETCH(QSize, sourceSize);
        QFETCH(QString, fillMode);
        QFETCH(QSize, shownSize);
        const auto sourceSizeText = [&](const QString &prefix) {
            QString text;
            if (sourceSize.width() > 0)
                text += prefix + QStringLiteral("sourceSize.width: %1; ").arg(sourceSize.width());
            if (sourceSize.height() > 0)
                text += prefix + QStringLiteral("sourceSize.height: %1; ").arg(sourceSize.height());
            return text;
        };
        const QString picture =
            QStringLiteral("Image { width: %1; height: %2; fillMode: Image.%3; %4source: \"%5\" }")
                .arg(shownSize.width())
                .arg(shownSize.height())
                .arg(fillMode, sourceSizeText({}));
        const QString qml =
            QStringLiteral(
                "import QtQuick\nWindow { width: %1; height: %2; visible: true; color: \"#123456\"\n"
                "Row { %3\n%4 } }")
                .arg(shownSize.width() * 2)
                .arg(shownSize.height())
                .arg(picture.arg(QStringLiteral("qrc:/assets/images/") + name),
                     picture.arg(QStringLiteral("image://builtin/") + name));

        QQmlApplicationEngine engine;
        ui::NetworkFactory::install(engine);
        engine.addImageProvider(QString::fromLatin1(ui::BuiltinPictures::kName), new ui::BuiltinPictures);
        engine.loadData(qml.toUtf8());
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        const QList<QQuickItem *> images = findItemsIf(
            window->contentItem(), [](QQuickItem *item) { return item->inherits("QQuickImage"); });
        QCOMPARE(images.size(), 2);
        for (QQuickItem *image : images)
            QTRY_COMPARE(image->property("status").toInt(), 1); // Ready
        QCOMPARE(images.at(1)->property("implicitWidth"), images.at(0)->property("implicitWidth"));
        QCOMPARE(images.at(1)->property("implicitHeight"), images.at(0)->property("implicitHeight"));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QImage drawn = window->grabWindow().convertToFormat(QImage::Format_ARGB32);
        const qreal ratio = drawn.devicePixelRatio();
        const QSize half = (QSizeF(shownSize) * ratio).toSize();
        const QImage byQt = drawn.copy(QRect(QPoint(0, 0), half));
        const QImage byUs = drawn.copy(QRect(QPoint(half.width(), 0), half));
        // The picture is there at all, not only the window's colour.
        const QRgb background = qRgb(0x12, 0x34, 0x56);
        bool drawnSomething = false;
        for (int y = 0; y < byQt.height() && !drawnSomething; ++y) {
            for (int x = 0; x < byQt.width() && !drawnSomething; ++x)
                drawnSomething = byQt.pixel(x, y) != background;
        }
        QVERIFY(drawnSomething);
        QCOMPARE(byUs, byQt);
    }

    // Only pictures of the resources' picture folder are served; any other name draws nothing.
    void builtInPicturesServeNothingElse_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("no such picture") << QStringLiteral("nothere.png");
        QTest::newRow("a view's file") << QStringLiteral("../../qiro/Qiro/app/AppWindow.qml");
        QTest::newRow("up a folder") << QStringLiteral("../images/logo.png");
        QTest::newRow("a language file") << QStringLiteral("../locale/en.json");
        QTest::newRow("another file of the folder") << QStringLiteral("userImage.jpg");
    }
    void builtInPicturesServeNothingElse()
    {
        QFETCH(QString, id);
        QQmlEngine engine;
        ui::NetworkFactory::install(engine);
        engine.addImageProvider(QString::fromLatin1(ui::BuiltinPictures::kName), new ui::BuiltinPictures);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nImage { property string address; source: address }", QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        image->setProperty("address", QStringLiteral("image://builtin/") + id);
        QTRY_VERIFY(image->property("status").toInt() != 2); // Loading
        QCOMPARE(image->property("status").toInt(), 3);      // Error: no picture
        QCOMPARE(image->property("implicitWidth").toReal(), 0.0);
        const QStringList warned = m_warnings.take();
        QCOMPARE(warned.size(), 1);
        QVERIFY2(warned.first().contains(QLatin1String("Failed to get image from provider")),
                 qPrintable(warned.first()));
    }

    // A picture of 4 x 4 pixels.
    static QByteArray smallPng()
    {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return png;
    }

    static int runningReplies(QNetworkAccessManager *manager)
    {
        const QList<QNetworkReply *> replies = manager->findChildren<QNetworkReply *>();
        return int(std::count_if(replies.begin(), replies.end(),
                                 [](const QNetworkReply *reply) { return reply->isRunning(); }));
    }

    // Pictures go on the program's own connections: after a request of the program a picture
    // takes the same connection, and the other way round, so a service behind an HTTP/2 front
    // sees one connection for everything.
    void picturesShareTheProgramsConnection_data()
    {
        QTest::addColumn<bool>("pictureFirst");
        QTest::newRow("a request, then a picture") << false;
        QTest::newRow("a picture, then a request") << true;
    }
    void picturesShareTheProgramsConnection()
    {
        QFETCH(bool, pictureFirst);
        const QString path = QStringLiteral("/shared-%1.png").arg(pictureFirst);
        m_service->on("GET", path, FakeResponse::raw(smallPng(), "image/png"));
        m_service->on("GET", QStringLiteral("/shared"), FakeResponse::json(QJsonObject{{"code", 200}}));
        QQmlEngine engine;
        ui::NetworkFactory::install(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nImage { property string address; source: address }", QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        const auto askTheService = [&] {
            return QCoro::waitFor(NetworkHelper(m_service->url(QStringLiteral("/shared"))).getByToken())
                .isJson();
        };
        const auto showThePicture = [&] {
            image->setProperty("address", m_service->url(path));
            return QTest::qWaitFor([&] { return image->property("status").toInt() != 2; }, 10000) &&
                   image->property("status").toInt() == 1 && image->property("implicitWidth").toReal() == 4.0;
        };
        if (pictureFirst) {
            QVERIFY(showThePicture());
            QVERIFY(askTheService());
        } else {
            QVERIFY(askTheService());
            QVERIFY(showThePicture());
        }
        const QList<RecordedRequest> requests = m_service->requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(pictureFirst ? 0 : 1).path, QStringLiteral("/api") + path);
        QCOMPARE(requests.at(0).connection, requests.at(1).connection);
        QCOMPARE(m_service->connectionCount(), 1);
    }

    // The disk cache answers a picture again without a request, also after a restart (a new
    // process's manager over the same folder); nothing else the program fetches is kept there.
    void onlyPicturesComeFromTheDiskCache_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fromDisk");
        QTest::newRow("a picture of a view") << QStringLiteral("picture") << true;
        QTest::newRow("an API request") << QStringLiteral("api") << false;
        QTest::newRow("a download (worksheet, installer)") << QStringLiteral("download") << false;
    }
    void onlyPicturesComeFromTheDiskCache()
    {
        QFETCH(QString, kind);
        QFETCH(bool, fromDisk);
        const QString path =
            QStringLiteral("/kept-%1-%2.png").arg(kind).arg(QDateTime::currentMSecsSinceEpoch());
        const QByteArray body = kind == QLatin1String("api") ? QByteArray("{\"code\":200}") : smallPng();
        FakeResponse response =
            FakeResponse::raw(body, kind == QLatin1String("api") ? "application/json" : "image/png");
        response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("public, max-age=86400")));
        m_service->on("GET", path, response);
        const QUrl url(m_service->url(path));
        const auto fetch = [&]() -> QByteArray {
            if (kind == QLatin1String("api")) {
                const RequestResult result = QCoro::waitFor(NetworkHelper(url.toString()).getByToken());
                return result.isJson() ? QByteArray("{\"code\":200}") : QByteArray();
            }
            std::unique_ptr<QNetworkAccessManager> pictures;
            QNetworkAccessManager *manager = MyHttpOverrides::networkAccessManager();
            if (kind == QLatin1String("picture")) {
                ui::NetworkFactory factory; // gives the program's manager the pictures' cache
                pictures.reset(factory.create(nullptr));
                manager = pictures.get();
            }
            std::unique_ptr<QNetworkReply> reply(manager->get(QNetworkRequest(url)));
            if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000) ||
                reply->error() != QNetworkReply::NoError)
                return {};
            return reply->readAll();
        };
        QCOMPARE(fetch(), body);
        QCOMPARE(m_service->requestCount(), 1);
        {
            // The program starts again: its services and manager are new, the folder is the same.
            Services restarted;
            m_service->trustInClient();
            ui::NetworkFactory factory;
            QCOMPARE(fetch(), body);
        }
        QCOMPARE(m_service->requestCount(), fromDisk ? 1 : 2);
    }

    // A view that closes, a window whose engine goes and the program's manager going first all
    // end the fetches under way, and nothing is left waiting on the network.
    void closingWhilePicturesLoad_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("the pictures' view closes") << QStringLiteral("view");
        QTest::newRow("the window's engine goes") << QStringLiteral("engine");
        QTest::newRow("the program's manager goes first") << QStringLiteral("manager");
    }
    void closingWhilePicturesLoad()
    {
        QFETCH(QString, what);
        FakeResponse held = FakeResponse::raw(smallPng(), "image/png");
        held.hold = true;
        const QString tag = QString::number(QDateTime::currentMSecsSinceEpoch());
        for (int i = 0; i < 3; ++i)
            m_service->on("GET", QStringLiteral("/held-%1-%2.png").arg(tag).arg(i), held);
        m_service->on("GET", QStringLiteral("/after-%1.png").arg(tag),
                      FakeResponse::raw(smallPng(), "image/png"));
        auto engine = std::make_unique<QQmlApplicationEngine>();
        ui::NetworkFactory::install(*engine);
        engine->setInitialProperties(
            {{QStringLiteral("base"), m_service->url(QStringLiteral("/held-%1-").arg(tag))}});
        engine->loadData("import QtQuick\nItem { required property string base\n"
                         "  Repeater { id: row; model: 3; Image { source: base + index + \".png\" } } }");
        QCOMPARE(engine->rootObjects().size(), 1);
        QObject *root = engine->rootObjects().first();
        QVERIFY(m_service->waitForRequests(3, 10000));
        QNetworkAccessManager *manager = MyHttpOverrides::networkAccessManager();
        QCOMPARE(runningReplies(manager), 3);

        if (what == QLatin1String("view")) {
            // The repeater takes its pictures away, as a list does with tiles scrolled out of view.
            const QList<QQuickItem *> items =
                findItemsIf(qobject_cast<QQuickItem *>(root), [](QQuickItem *) { return true; });
            const auto repeater = std::find_if(items.begin(), items.end(), [](QQuickItem *item) {
                return item->inherits("QQuickRepeater");
            });
            QVERIFY(repeater != items.end());
            (*repeater)->setProperty("model", 0);
            QTRY_COMPARE(runningReplies(manager), 0);
        } else if (what == QLatin1String("engine")) {
            engine.reset();
            QTRY_COMPARE(runningReplies(manager), 0);
        } else {
            const QList<QQuickItem *> images =
                findItemsIf(qobject_cast<QQuickItem *>(root),
                            [](QQuickItem *item) { return item->inherits("QQuickImage"); });
            QCOMPARE(images.size(), 3);
            MyHttpOverrides::shutdown();
            // Each picture ends as one that could not be loaded (Image.Error).
            for (QQuickItem *image : std::as_const(images))
                QTRY_COMPARE(image->property("status").toInt(), 3);
            const QStringList warned = m_warnings.take();
            QCOMPARE(warned.size(), 3);
            for (const QString &warning : warned)
                QVERIFY2(warning.contains(QLatin1String("Operation canceled")), qPrintable(warning));
            // A picture asked for later goes through the manager made after.
            images.first()->setProperty("source", m_service->url(QStringLiteral("/after-%1.png").arg(tag)));
            QTRY_COMPARE(images.first()->property("status").toInt(), 1);
            QCOMPARE(images.first()->property("implicitWidth").toReal(), 4.0);
            QCOMPARE(runningReplies(MyHttpOverrides::networkAccessManager()), 0);
            engine.reset();
        }
        m_service->releaseHeld();
        QTest::qWait(100);
    }

    void init()
    {
        m_warnings.clear();
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->start());
        m_service->installAsApi();
        scriptHealthyService(*m_service, kAppVersion + 1);
        serveQuietCatalogue();
    }

    void cleanup()
    {
        m_harness.reset();
        m_service.reset();
        QCOMPARE(m_warnings.take(), QStringList());
    }

    void views_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }

    void views()
    {
        QFETCH(QString, language);
        startWindow(language);
        MyApp &app = *m_harness.app();
        Navigator &nav = *app.navigator();

        nav.push(new Splash(app), QStringLiteral("splash"));
        // The splash decides at once; its picture is taken before it goes.
        m_harness.shoot(language + QStringLiteral("-splash"));
        settle();

        nav.pushAndRemoveAll(new IntroductionPage(app), QStringLiteral("introduction"));
        settle();
        m_harness.shoot(language + QStringLiteral("-introduction-1"));
        qobject_cast<IntroductionPage *>(nav.top())->setCurrentIndex(2);
        settle(700);
        m_harness.shoot(language + QStringLiteral("-introduction-3"));

        // Unreachable service: the failure view. The run must not get through either (a 503
        // course answer would still open the main screen over the view).
        m_service->on("GET", QStringLiteral("/test"), FakeResponse::withStatus(503));
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::dropped());
        auto *loading = new LoadingScreen(app);
        nav.pushAndRemoveAll(loading, QStringLiteral("loading"));
        QTRY_VERIFY(loading->connectionFailed());
        QTRY_COMPARE(loading->runState(), LoadingScreen::RunState::Stopped);
        settle();
        QCOMPARE(nav.routeNames(), QStringList({"loading"}));
        m_harness.shoot(language + QStringLiteral("-loading-failure"));

        // Healthy service: the main screen, then the update popup over it.
        scriptHealthyService(*m_service, kAppVersion + 1);
        serveQuietCatalogue();
        loading->retry();
        QTRY_COMPARE(nav.routeNames(), QStringList({"loading", "loading-screen", "update-popup"}));
        settle();
        m_harness.shoot(language + QStringLiteral("-update-popup"));
        nav.pop();
        settle();
        m_harness.shoot(language + QStringLiteral("-main-screen"));

        nav.push(new UpdateDownloadView(new InstallerDownload(QString(), 0, &app)),
                 QStringLiteral("update-download"));
        settle();
        m_harness.shoot(language + QStringLiteral("-update-download"));

        // A download that failed (here: there is nothing to download) says so, with its two ways on.
        nav.pop();
        auto *failedDownload = new InstallerDownload(QString(), 0, &app);
        failedDownload->start();
        QVERIFY(failedDownload->failed());
        nav.push(new UpdateDownloadView(failedDownload), QStringLiteral("update-download"));
        settle();
        QQuickItem *root = m_harness.window()->contentItem();
        const auto shownNamed = [root](const QString &name) {
            return findItemIf(root, [&](QQuickItem *item) {
                       return item->objectName() == name && item->isVisible();
                   }) != nullptr;
        };
        QVERIFY(shownNamed(QStringLiteral("downloadFailed")));
        QVERIFY(shownNamed(QStringLiteral("downloadRetry")));
        QVERIFY(shownNamed(QStringLiteral("downloadClose")));
        // No progress is shown for it.
        QVERIFY(!findItemIf(root, [](QQuickItem *item) {
            return item->isVisible() && item->property("text").toString().startsWith(
                                            Translations::text(QStringLiteral("downloading")));
        }));
        m_harness.shoot(language + QStringLiteral("-update-download-failed"));

        // A complete installer the check refused: the reason, and "try_again" only where a second
        // check may pass (no connection to learn whether its certificate was revoked).
        nav.pop();
        struct RefusingSignature final : InstallerSignature
        {
            [[nodiscard]] bool updatesByInstaller() const override { return true; }
            InstallerVerdict check(const QString &) override { return verdict; }
            bool markFromInternet(const QString &, const QUrl &) override { return true; }
            InstallerVerdict verdict = InstallerVerdict::RevocationUnchecked;
        } refusing;
        InstallerSignature::setInstance(&refusing);
        const auto restoreSignature =
            qScopeGuard([this] { InstallerSignature::setInstance(&m_installerUpdates); });
        const QString documents = DesktopServices::instance().documentsFolder();
        QVERIFY(QDir().mkpath(documents));
        for (const InstallerVerdict verdict :
             {InstallerVerdict::RevocationUnchecked, InstallerVerdict::Revoked}) {
            refusing.verdict = verdict;
            QFile installer(documents + QStringLiteral("/QiroSetup.exe"));
            QVERIFY(installer.open(QIODevice::WriteOnly));
            installer.write(QByteArray(64, 'x'));
            installer.close();
            auto *refused =
                new InstallerDownload(QStringLiteral("https://dl.qiro.sd/QiroSetup.exe"), 64, &app);
            refused->start();
            QVERIFY(refused->unverified());
            nav.push(new UpdateDownloadView(refused), QStringLiteral("update-download"));
            settle();
            const bool offline = verdict == InstallerVerdict::RevocationUnchecked;
            const QString reason = Translations::text(offline ? QStringLiteral("update_revocation_unchecked")
                                                              : QStringLiteral("update_certificate_revoked"));
            QQuickItem *outcome = findItem(root, nullptr, QStringLiteral("downloadOutcome"));
            QVERIFY(outcome && outcome->isVisible());
            QCOMPARE(outcome->property("text").toString(), reason);
            QCOMPARE(shownNamed(QStringLiteral("installButton")), offline);
            if (offline) {
                QVERIFY(findItemIf(root, [](QQuickItem *item) {
                    return item->isVisible() && item->property("text").toString() ==
                                                    Translations::text(QStringLiteral("try_again"));
                }));
            }
            m_harness.shoot(language + (offline ? QStringLiteral("-update-refused-offline")
                                                : QStringLiteral("-update-refused-revoked")));
            nav.pop();
        }
    }

    // The service answers the test but fails the loading run: the failure view with its
    // retry, whose click finishes the run once the service has recovered.
    void loadingStoppedRun_data() { views_data(); }
    void loadingStoppedRun()
    {
        QFETCH(QString, language);
        startWindow(language);
        MyApp &app = *m_harness.app();
        Navigator &nav = *app.navigator();
        m_service->on("GET", QStringLiteral("/ads"), FakeResponse::withStatus(500));
        auto *loading = new LoadingScreen(app);
        nav.pushAndRemoveAll(loading, QStringLiteral("loading"));
        QTRY_VERIFY(loading->failureShown());
        QVERIFY(!loading->connectionFailed());
        settle();
        QQuickItem *retry =
            findItem(m_harness.window()->contentItem(), nullptr, QStringLiteral("retryButton"));
        QVERIFY(retry);
        QVERIFY(retry->isVisible());
        m_harness.shoot(language + QStringLiteral("-loading-stopped"));

        scriptHealthyService(*m_service, kAppVersion);
        serveQuietCatalogue();
        const QPointF centre = retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2));
        QTest::mouseClick(m_harness.window(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_COMPARE(nav.routeNames(), QStringList({"loading", "loading-screen"}));
    }

    // The selected tab's line is drawn inside the orange bar, where it shows, in both languages and
    // for every tab.
    void tabHighlightLiesInsideTheBar_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("tab");
        for (const char *language : {"ar", "en"}) {
            for (int tab = 0; tab < 3; ++tab)
                QTest::addRow("%s-tab%d", language, tab) << QString::fromLatin1(language) << tab;
        }
    }
    void tabHighlightLiesInsideTheBar()
    {
        QFETCH(QString, language);
        QFETCH(int, tab);
        startWindow(language);
        MyApp &app = *m_harness.app();
        savePopupAds(false);
        auto *home =
            new NavigationHomeScreen(app, RequestResult::fromJson(courseListAnswer(0)), signedOutUser(), tab);
        app.navigator()->push(home, QStringLiteral("home"));
        settle(600); // the line slides to its tab

        QQuickItem *root = m_harness.window()->contentItem();
        QQuickItem *bar = findItem(root, nullptr, QStringLiteral("appBar"));
        QVERIFY(bar);
        QQuickItem *tabBar =
            findItemIf(root, [](QQuickItem *item) { return item->inherits("QQuickTabBar"); });
        QVERIFY(tabBar);
        auto *list = tabBar->property("contentItem").value<QQuickItem *>();
        QVERIFY(list);
        auto *highlight = list->property("highlightItem").value<QQuickItem *>();
        QVERIFY(highlight);
        // The line is the highlight's one visible child with a colour.
        QQuickItem *line = findItemIf(highlight, [highlight](QQuickItem *item) {
            return item != highlight && item->isVisible() && item->height() > 0 && item->width() > 0 &&
                   item->property("color").isValid();
        });
        QVERIFY(line);

        const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        const QRectF lineRect = line->mapRectToScene(QRectF(0, 0, line->width(), line->height()));
        const QString where = QStringLiteral("line %1,%2 %3x%4 in bar %5,%6 %7x%8")
                                  .arg(lineRect.x())
                                  .arg(lineRect.y())
                                  .arg(lineRect.width())
                                  .arg(lineRect.height())
                                  .arg(barRect.x())
                                  .arg(barRect.y())
                                  .arg(barRect.width())
                                  .arg(barRect.height());
        QVERIFY2(barRect.contains(lineRect), qPrintable(where));

        // Under the selected tab's button, and drawn in white on the bar's orange.
        const QList<QQuickItem *> buttons =
            findItemsIf(tabBar, [](QQuickItem *item) { return item->inherits("QQuickTabButton"); });
        QCOMPARE(buttons.size(), 3);
        QList<QRectF> buttonRects;
        for (QQuickItem *button : buttons)
            buttonRects << button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        // Tabs follow the reading direction: the first is at the right in Arabic.
        std::sort(buttonRects.begin(), buttonRects.end(),
                  [](const QRectF &a, const QRectF &b) { return a.x() < b.x(); });
        const QRectF buttonRect = buttonRects.at(language == QLatin1String("ar") ? 2 - tab : tab);
        QCOMPARE(qRound(lineRect.center().x()), qRound(buttonRect.center().x()));

        const QImage picture = m_harness.window()->grabWindow();
        const qreal ratio = picture.devicePixelRatio();
        const QPoint onLine = (lineRect.center() * ratio).toPoint();
        QCOMPARE(picture.pixelColor(onLine).name(), QStringLiteral("#ffffff"));
        m_harness.shoot(language + QStringLiteral("-tab-%1").arg(tab));
    }

    // The introduction by keyboard: the keyboard starts on "next_fb", whose Enter, Return or Space
    // turn the slide; on the last slide it moves to "get_started_now", which opens the loading
    // screen. Skip (Shift+Tab from "next_fb") jumps to the last slide.
    void theIntroductionByKeyboard_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("press");
        QTest::newRow("ar, return") << QStringLiteral("ar") << int(Qt::Key_Return);
        QTest::newRow("en, space") << QStringLiteral("en") << int(Qt::Key_Space);
        QTest::newRow("ar, enter") << QStringLiteral("ar") << int(Qt::Key_Enter);
    }
    void theIntroductionByKeyboard()
    {
        QFETCH(QString, language);
        QFETCH(int, press);
        startWindow(language);
        QAccessible::setActive(true);
        MyApp &app = *m_harness.app();
        Navigator &nav = *app.navigator();
        auto *intro = new IntroductionPage(app);
        nav.push(intro, QStringLiteral("introduction"));
        QQuickWindow *window = m_harness.window();
        const QString next = Translations::text(QStringLiteral("next_fb"));
        const QString start = Translations::text(QStringLiteral("get_started_now"));
        QTRY_COMPARE(accessibleName(window->activeFocusItem()), next);
        QTest::keyClick(window, Qt::Key(press));
        QCOMPARE(intro->currentIndex(), 1);
        QCOMPARE(accessibleName(window->activeFocusItem()), next);
        QVERIFY(focusRingShown(window));
        QCOMPARE(pressAndHear(window, Qt::Key_Backtab, 1),
                 QStringList{Translations::text(QStringLiteral("previous_fb"))});
        QTest::keyClick(window, Qt::Key(press));
        QCOMPARE(intro->currentIndex(), 2);
        QTRY_COMPARE(accessibleName(window->activeFocusItem()), start);
        QTest::qWait(700);
        QVERIFY(focusRingShown(window));
        m_harness.shoot(language + QStringLiteral("-focus-get-started"));
        QTest::keyClick(window, Qt::Key(press));
        QCOMPARE(nav.routeNames(), QStringList({"introduction", "loading"}));
    }

    // The loading screen's failure view gives its retry button the keyboard; Enter, Return or Space
    // press it as a click does, and the message is heard as an alert.
    void theLoadingFailureByKeyboard_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("press");
        QTest::newRow("ar, space") << QStringLiteral("ar") << int(Qt::Key_Space);
        QTest::newRow("en, return") << QStringLiteral("en") << int(Qt::Key_Return);
    }
    void theLoadingFailureByKeyboard()
    {
        QFETCH(QString, language);
        QFETCH(int, press);
        startWindow(language);
        QAccessible::setActive(true);
        MyApp &app = *m_harness.app();
        m_service->on("GET", QStringLiteral("/test"), FakeResponse::withStatus(503));
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::dropped());
        const AlertListener alerts;
        auto *loading = new LoadingScreen(app);
        app.navigator()->push(loading, QStringLiteral("loading"));
        QTRY_VERIFY(loading->connectionFailed());
        QQuickWindow *window = m_harness.window();
        QTRY_COMPARE(accessibleName(window->activeFocusItem()),
                     Translations::text(QStringLiteral("try_again")));
        QQuickItem *alert = findItemIf(window->contentItem(), [](QQuickItem *item) {
            QAccessibleInterface *node =
                item->isVisible() ? QAccessible::queryAccessibleInterface(item) : nullptr;
            return node && node->role() == QAccessible::AlertMessage;
        });
        QVERIFY(alert);
        QCOMPARE(accessibleName(alert), Translations::text(QStringLiteral("connection_error_msg1")));
        QCOMPARE(alerts.heard, QStringList{Translations::text(QStringLiteral("connection_error_msg1"))});
        QCOMPARE(loading->retryState(), RetryState::Idle);
        QTest::keyClick(window, Qt::Key(press));
        QCOMPARE(loading->retryState(), RetryState::Busy);
    }

    // The main screen's tabs: the arrow keys choose the neighbouring tab as the bar is drawn (the
    // first tab is at the right in Arabic), a screen reader's press on a tab chooses it, and the
    // chosen tab is heard as selected.
    void theMainScreensTabsByKeyboard_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("tab");
        QTest::newRow("en, right") << QStringLiteral("en") << QList<int>{Qt::Key_Right} << 1;
        QTest::newRow("ar, left") << QStringLiteral("ar") << QList<int>{Qt::Key_Left} << 1;
        QTest::newRow("ar, right at the first tab") << QStringLiteral("ar") << QList<int>{Qt::Key_Right} << 0;
        QTest::newRow("en, right, right")
            << QStringLiteral("en") << QList<int>{Qt::Key_Right, Qt::Key_Right} << 2;
        QTest::newRow("ar, left, left, right")
            << QStringLiteral("ar") << QList<int>{Qt::Key_Left, Qt::Key_Left, Qt::Key_Right} << 1;
    }
    void theMainScreensTabsByKeyboard()
    {
        QFETCH(QString, language);
        QFETCH(QList<int>, keys);
        QFETCH(int, tab);
        startWindow(language);
        QAccessible::setActive(true);
        MyApp &app = *m_harness.app();
        savePopupAds(false);
        auto *home =
            new NavigationHomeScreen(app, RequestResult::fromJson(courseListAnswer(0)), signedOutUser(), 0);
        app.navigator()->push(home, QStringLiteral("home"));
        QQuickWindow *window = m_harness.window();
        const QStringList names{Translations::text(QStringLiteral("courses")),
                                Translations::text(QStringLiteral("bottom_navigation_wallet")),
                                Translations::text(QStringLiteral("bottom_navigation_my_account"))};
        QTRY_COMPARE(accessibleName(window->activeFocusItem()), names.at(0));
        for (const int key : keys)
            QTest::keyClick(window, Qt::Key(key));
        QTRY_COMPARE(home->currentTab(), tab);
        QCOMPARE(accessibleName(window->activeFocusItem()), names.at(tab));
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(window->activeFocusItem());
        QVERIFY(node && node->state().selected);

        // The reader's press on the first tab takes the student back to it.
        QQuickItem *first = findItemIf(window->contentItem(), [&](QQuickItem *item) {
            return item->inherits("QQuickTabButton") && accessibleName(item) == names.at(0);
        });
        QVERIFY(first);
        QAccessibleInterface *firstNode = QAccessible::queryAccessibleInterface(first);
        QVERIFY(firstNode && firstNode->actionInterface());
        firstNode->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(home->currentTab(), 0);
        QVERIFY(firstNode->state().selected);
    }

    // A screen reader reaches the screen under a dialog; pressing its items there does nothing
    // (a click cannot reach them either), and works again once the dialog is closed.
    void readerPressUnderADialogDoesNothing_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
    }
    void readerPressUnderADialogDoesNothing()
    {
        QFETCH(QString, language);
        startWindow(language);
        QAccessible::setActive(true);
        MyApp &app = *m_harness.app();
        savePopupAds(false);
        auto *home =
            new NavigationHomeScreen(app, RequestResult::fromJson(courseListAnswer(0)), signedOutUser(), 0);
        app.navigator()->push(home, QStringLiteral("home"));
        QQuickWindow *window = m_harness.window();
        const QString walletName = Translations::text(QStringLiteral("bottom_navigation_wallet"));
        QQuickItem *wallet = nullptr;
        QTRY_VERIFY((wallet = findItemIf(window->contentItem(), [&](QQuickItem *item) {
                         return item->inherits("QQuickTabButton") && accessibleName(item) == walletName;
                     })));
        auto *dialog = DialogMessage::message(QStringLiteral("exit_the_app"));
        app.navigator()->push(dialog, QStringLiteral("dialog"));
        QTRY_VERIFY(app.navigator()->top() == dialog);

        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(wallet);
        QVERIFY(node && node->actionInterface());
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
        QCOMPARE(home->currentTab(), 0);
        QCOMPARE(app.navigator()->top(), dialog);

        dialog->ok();
        QTRY_VERIFY(app.navigator()->top() == home);
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(home->currentTab(), 1);
    }

    // The back action on the main screen shows "exit_the_app"; a screen reader hears it as an alert,
    // read out as it shows.
    void theExitMessageIsAnAlert_data() { views_data(); }
    void theExitMessageIsAnAlert()
    {
        QFETCH(QString, language);
        startWindow(language);
        QAccessible::setActive(true);
        MyApp &app = *m_harness.app();
        savePopupAds(false);
        app.navigator()->push(
            new NavigationHomeScreen(app, RequestResult::fromJson(courseListAnswer(0)), signedOutUser(), 0),
            QStringLiteral("home"));
        QQuickWindow *window = m_harness.window();
        QTRY_VERIFY(window->activeFocusItem() && window->activeFocusItem()->inherits("QQuickTabButton"));
        const AlertListener alerts;
        QTest::keyClick(window, Qt::Key_Escape);
        const QString exit = Translations::text(QStringLiteral("exit_the_app"));
        // Read out at once, wherever the focus is.
        QCOMPARE(alerts.heard, QStringList{exit});
        QTRY_VERIFY(findItemIf(window->contentItem(), [&](QQuickItem *item) {
            QAccessibleInterface *node =
                item->isVisible() ? QAccessible::queryAccessibleInterface(item) : nullptr;
            return node && node->role() == QAccessible::AlertMessage && node->text(QAccessible::Name) == exit;
        }));
        QCOMPARE(app.navigator()->routeNames(), QStringList({"home"}));
    }

    // The account's round picture is the same built-in picture the course list shows for a
    // teacher without one. Once the list's Image has put it in a texture, its decoded pixels are
    // let go of: the round picture, which draws from pixels, must still have them.
    void roundPictureAfterTheSamePictureIsOnScreen()
    {
        startWindow(QStringLiteral("en"));
        QQmlComponent component(m_harness.engine());
        component.setData(R"qml(
            import QtQuick
            import Qiro
            Rectangle {
                z: 1000; width: 300; height: 150; color: "#123456"
                property alias showRound: round.active
                property alias plainStatus: plain.status
                Image {
                    id: plain
                    width: 150; height: 150
                    source: "qrc:/assets/images/userImage.jpg"
                }
                Loader {
                    id: round
                    x: 150; width: 150; height: 150
                    active: false
                    sourceComponent: CircleImage { source: "qrc:/assets/images/userImage.jpg" }
                }
            })qml",
                          QUrl(QStringLiteral("qrc:/qiro/Qiro/tests/RoundPicture.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY(object);
        auto *item = qobject_cast<QQuickItem *>(object.get());
        item->setParentItem(m_harness.window()->contentItem());
        QTRY_COMPARE(item->property("plainStatus").toInt(), 1); // Ready
        const QRgb background = qRgb(0x12, 0x34, 0x56);
        const auto pixelAt = [this](QPoint point) {
            const QImage drawn = m_harness.window()->grabWindow();
            return drawn.pixel((QPointF(point) * drawn.devicePixelRatio()).toPoint()) & 0xffffffu;
        };
        // The Image is drawn: its picture is in a texture now.
        QTRY_VERIFY(pixelAt(QPoint(75, 75)) != (background & 0xffffffu));
        item->setProperty("showRound", true);
        // The middle of the circle shows the picture; its corner, outside the circle, does not.
        QTRY_VERIFY(pixelAt(QPoint(225, 75)) != (background & 0xffffffu));
        QCOMPARE(pixelAt(QPoint(152, 2)), background & 0xffffffu);
    }

    void sharedWidgets_data() { views_data(); }
    void sharedWidgets()
    {
        QFETCH(QString, language);
        startWindow(language);
        // The two shared views, as a list screen and the course details would place them; the
        // second error view has empty texts and must still show both icons.
        QQmlComponent component(m_harness.engine());
        component.setData(R"qml(
            import QtQuick
            import Qiro
            Rectangle {
                anchors.fill: parent
                color: Ui.pageBackground
                Row {
                    anchors.fill: parent
                    ConnectionError {
                        width: parent.width / 3; height: parent.height
                        firstMessage: Ui.t("connection_error_msg1")
                        secondMessage: Ui.t("connection_error_msg2")
                    }
                    ConnectionError { width: parent.width / 3; height: parent.height }
                    Column {
                        spacing: 16; topPadding: 30
                        InfoBox { value: "12"; label: Ui.t("lesson"); icon: "" }
                        InfoBox { value: "A long teacher name that wraps"; label: Ui.t("teacher"); icon: "" }
                    }
                }
            })qml",
                          QUrl(QStringLiteral("qrc:/qiro/Qiro/tests/SharedWidgets.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY(object);
        auto *item = qobject_cast<QQuickItem *>(object.get());
        item->setParentItem(m_harness.window()->contentItem());
        settle();
        m_harness.shoot(language + QStringLiteral("-shared-widgets"));
    }
};

QIRO_GUI_TEST_MAIN(TestViews)
#include "tst_views.moc"
