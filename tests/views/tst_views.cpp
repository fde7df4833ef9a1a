#include "app/my_app.h"
#include "screens/introduction_page.h"
#include "screens/loading_screen.h"
#include "screens/navigation_home_screen.h"
#include "screens/splash.h"
#include "services/settings_store.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "ui/ui_setup.h"
#include "utilities/constant.h"
#include "widgets/popup_update_app.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace qiro;
using namespace qiro::test;

namespace {

QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
    if (g_previous)
        g_previous(type, context, message);
}

QString artefactDir()
{
    const QString dir = QStringLiteral(QIRO_ARTEFACT_DIR "/views");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// Every view loads, in Arabic and in English, with no QML warning; each is saved as a picture
// for a person to look at.
class TestViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<MyApp> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    void startWindow(const QString &language)
    {
        resetSettings();
        saveLang(language);
        saveSeen(true);
        m_app = std::make_unique<MyApp>();
        m_app->initLanguageTranslation();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        ui::prepareEngine(*m_engine, *m_app);
        m_engine->load(QUrl(QString::fromLatin1(ui::appWindowUrl())));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        m_window->resize(1280, 720);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void settle(int ms = 300)
    {
        QTest::qWait(ms);
    }

    void shoot(const QString &name)
    {
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        image.save(artefactDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        ui::loadFonts();
        ui::selectStyle();
        g_previous = qInstallMessageHandler(collectWarnings);
    }

    void init()
    {
        g_warnings.clear();
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->start());
        m_service->installAsApi();
        scriptHealthyService(*m_service, kAppVersion + 1);
        serveQuietCatalogue();
    }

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

    void cleanup()
    {
        m_engine.reset();
        m_app.reset();
        m_service.reset();
        QCOMPARE(g_warnings, QStringList());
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
        Navigator &nav = *m_app->navigator();

        nav.push(new Splash(*m_app), QStringLiteral("splash"));
        // The splash decides at once; its picture is taken before it goes.
        shoot(language + QStringLiteral("-splash"));
        settle();

        nav.pushAndRemoveAll(new IntroductionPage(*m_app), QStringLiteral("introduction"));
        settle();
        shoot(language + QStringLiteral("-introduction-1"));
        qobject_cast<IntroductionPage *>(nav.top())->setCurrentIndex(2);
        settle(700);
        shoot(language + QStringLiteral("-introduction-3"));

        // Unreachable service: the failure view.
        m_service->on("GET", QStringLiteral("/test"), FakeResponse::withStatus(503));
        m_service->on("GET", QStringLiteral("/all-courses"), FakeResponse::withStatus(503));
        auto *loading = new LoadingScreen(*m_app);
        nav.pushAndRemoveAll(loading, QStringLiteral("loading"));
        QTRY_VERIFY(loading->connectionFailed());
        settle();
        shoot(language + QStringLiteral("-loading-failure"));

        // Healthy service: the main screen, then the update popup over it.
        scriptHealthyService(*m_service, kAppVersion + 1);
        serveQuietCatalogue();
        loading->retry();
        QTRY_COMPARE(nav.routeNames(), QStringList({"loading", "loading-screen", "update-popup"}));
        settle();
        shoot(language + QStringLiteral("-update-popup"));
        nav.pop();
        settle();
        shoot(language + QStringLiteral("-main-screen"));

        nav.push(new UpdateDownloadView(new InstallerDownload(QString(), 0, m_app.get())),
                 QStringLiteral("update-download"));
        settle();
        shoot(language + QStringLiteral("-update-download"));
    }

    void sharedWidgets_data() { views_data(); }
    void sharedWidgets()
    {
        QFETCH(QString, language);
        startWindow(language);
        // The two shared views, as a list screen and the course details would place them; the
        // second error view has empty texts and must still show both icons.
        QQmlComponent component(m_engine.get());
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
        item->setParentItem(m_window->contentItem());
        settle();
        shoot(language + QStringLiteral("-shared-widgets"));
    }
};

QIRO_GUI_TEST_MAIN(TestViews)
#include "tst_views.moc"
