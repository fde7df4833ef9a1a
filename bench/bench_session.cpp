// One scripted session of the real program against the stand-in service, for the network
// figures: start-up and loading run, the catalogue with its pictures, a course, its sections, a
// lesson list, a worksheet list and one worksheet's PDF. The window, the views, the screens, the
// picture loader and the HTTP client are the program's own; the script only does what a click
// would do (the screens' own actions, looked up by name) and waits until the service has been
// quiet for a moment after each step. The connections, handshakes and bytes are counted by the
// service (qiro-devserver --connection-log); this program prints the steps it took.
//
//   bench_session REQUEST_LOG   (QIRO_API_URL and QIRO_EXTRA_CA_CERTS as for the program)
//
// Where a screen the session passes through is not registered in this build, the step sends the
// request that screen would send, through the program's API layer, and says so.
//
// It also counts the pictures the program's manager had under way at once ("pictures side by
// side at most N"): against an HTTP/1.1 service that is as many connections as the pictures need.

#include "app/load_status.h"
#include "app/my_app.h"
#include "app/navigator.h"
#include "app/screen.h"
#include "player/vlc_instance.h"
#include "player/vlc_lesson_player.h"
#include "screens/screen_routes.h"
#include "services/networking.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "ui/ui_setup.h"

#include <QChildEvent>
#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace qiro;

namespace {

constexpr int kQuietMs = 800;
constexpr int kStepTimeoutMs = 20'000;

QString g_requestLog;
QElapsedTimer g_clock;

void say(const QString &line)
{
    std::printf("session %7.0f ms  %s\n", static_cast<double>(g_clock.elapsed()), qPrintable(line));
    std::fflush(stdout);
}

QCoro::Task<> sleep(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await qCoro(timer).waitForTimeout();
}

// Waits until `ready` holds (checked every 50 ms); false after the step's time limit.
QCoro::Task<bool> waitFor(std::function<bool()> ready)
{
    QElapsedTimer waited;
    waited.start();
    while (!ready()) {
        if (waited.elapsed() > kStepTimeoutMs)
            co_return false;
        co_await sleep(50);
    }
    co_return true;
}

// Until the service's request log has not grown for kQuietMs: every request of the step,
// pictures included, has been answered.
QCoro::Task<> waitForQuiet()
{
    QElapsedTimer waited;
    waited.start();
    qint64 size = -1;
    QElapsedTimer still;
    still.start();
    while (waited.elapsed() < kStepTimeoutMs) {
        const qint64 now = QFileInfo(g_requestLog).size();
        if (now != size) {
            size = now;
            still.restart();
        } else if (still.elapsed() >= kQuietMs) {
            co_return;
        }
        co_await sleep(50);
    }
}

// The pictures (anything under /storage/) the manager is fetching at once, and the most there were.
class PictureCounter final : public QObject
{
public:
    explicit PictureCounter(QNetworkAccessManager *manager) : QObject(manager)
    {
        manager->installEventFilter(this);
    }

    int most = 0;
    int fetched = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            // The reply is still being made: it is looked at once the event loop comes round, which
            // is before anything of its answer can have arrived.
            QPointer<QObject> child = static_cast<QChildEvent *>(event)->child();
            QMetaObject::invokeMethod(
                this, [this, child] { look(child); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void look(QObject *child)
    {
        auto *reply = qobject_cast<QNetworkReply *>(child);
        if (!reply || reply->isFinished() || !reply->url().path().startsWith(QLatin1String("/storage/")))
            return;
        ++fetched;
        most = std::max(most, ++m_now);
        connect(reply, &QNetworkReply::finished, this, [this] { --m_now; });
    }

    int m_now = 0;
};

PictureCounter *g_pictures = nullptr;

QString className(const QObject *object)
{
    return object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("none");
}

bool isTop(Navigator *navigator, const char *name)
{
    return navigator->top() && className(navigator->top()) == QLatin1String(name);
}

int intProperty(const QObject *object, const char *name)
{
    return object ? object->property(name).toInt() : -1;
}

// Runs a screen's action the way its view does.
bool act(QObject *screen, const char *action, int argument)
{
    return screen && QMetaObject::invokeMethod(screen, action, Q_ARG(int, argument));
}

// The first record of a list answer ({"data": [...]}), or an empty object.
QJsonObject firstRecord(const RequestResult &result)
{
    if (!result.isJson())
        return {};
    return result.json().toObject().value(QStringLiteral("data")).toArray().first().toObject();
}

QCoro::Task<bool> fetchDocument(const QString &url)
{
    QNetworkRequest request{QUrl(url)};
    request.setSslConfiguration(MyHttpOverrides::sslConfiguration());
    QNetworkReply *reply = MyHttpOverrides::networkAccessManager()->get(request);
    co_await reply;
    const bool ok = reply->error() == QNetworkReply::NoError && reply->readAll().startsWith("%PDF-");
    reply->deleteLater();
    co_return ok;
}

QCoro::Task<int> run(QQmlApplicationEngine &engine, MyApp &root)
{
    co_await SettingsStore::open();
    root.start();
    engine.load(QUrl(QString::fromLatin1(ui::appWindowUrl())));
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        co_return 1;
    window->resize(1280, 721);
    window->show();
    Navigator *navigator = root.navigator();

    // Start-up and the loading run, up to the catalogue with its pictures. The advertisement that
    // greets a start is looked at and closed, as a student does.
    const auto isPopup = [&] {
        return navigator->top() && className(navigator->top()).contains(QLatin1String("Popup"));
    };
    co_await waitFor([&] { return isTop(navigator, "qiro::NavigationHomeScreen") || isPopup(); });
    for (int closed = 0; isPopup() && closed < 3; ++closed) {
        co_await waitForQuiet();
        say(QStringLiteral("closing %1").arg(className(navigator->top())));
        navigator->back();
        co_await waitFor([&] { return isTop(navigator, "qiro::NavigationHomeScreen") || isPopup(); });
    }
    if (!isTop(navigator, "qiro::NavigationHomeScreen")) {
        say(QStringLiteral("FAILED: the main screen never came (top: %1)").arg(className(navigator->top())));
        co_return 1;
    }
    co_await waitForQuiet();
    say(QStringLiteral("main screen with the catalogue and its pictures"));

    // A course.
    auto *catalogue = navigator->top()->property("catalogueTab").value<QObject *>();
    if (!act(catalogue, "openCourse", 0) || !co_await waitFor([&] {
            return isTop(navigator, "qiro::CourseInfoPage") &&
                   intProperty(navigator->top(), "viewState") == LoadStatus::Loaded;
        })) {
        say(QStringLiteral("FAILED: the first course did not open (top: %1)")
                .arg(className(navigator->top())));
        co_return 1;
    }
    QObject *course = navigator->top();
    const int courseId = intProperty(course, "courseId");
    co_await waitForQuiet();
    say(QStringLiteral("course %1 with its pictures").arg(courseId));

    // Its sections, both tabs.
    if (!act(course, "openSections", 0) || !co_await waitFor([&] {
            return isTop(navigator, "qiro::CourseSectionPage") &&
                   intProperty(navigator->top(), "videoState") == LoadStatus::Loaded &&
                   intProperty(navigator->top(), "worksheetState") == LoadStatus::Loaded;
        })) {
        say(QStringLiteral("FAILED: the sections did not load (top: %1)").arg(className(navigator->top())));
        co_return 1;
    }
    QObject *sections = navigator->top();
    co_await waitForQuiet();
    const QVariantList videoSections = sections->property("videoSections").toList();
    const QVariantList worksheetSections = sections->property("worksheetSections").toList();
    say(QStringLiteral("sections: %1 video, %2 worksheet")
            .arg(videoSections.size())
            .arg(worksheetSections.size()));

    // A lesson list.
    const int depth = navigator->depth();
    act(sections, "openVideoSection", 0);
    co_await sleep(300);
    if (navigator->depth() > depth) {
        const QString lessons = className(navigator->top());
        co_await waitForQuiet();
        say(QStringLiteral("lesson list through %1").arg(lessons));
        navigator->back();
        co_await waitFor([&] { return navigator->top() == sections; });
    } else if (!videoSections.isEmpty()) {
        const int sectionId = videoSections.first().toMap().value(QStringLiteral("identifier")).toInt();
        const RequestResult list = co_await ApiModel().getCourseSectionContents(courseId, sectionId);
        co_await waitForQuiet();
        say(QStringLiteral(
                "lesson list of section %1 through the API layer (no lessons screen registered): %2")
                .arg(sectionId)
                .arg(list.isJson() ? QStringLiteral("answered") : QStringLiteral("FAILED")));
    }

    // A worksheet list and one worksheet's document.
    act(sections, "openWorksheetSection", 0);
    co_await sleep(300);
    if (navigator->depth() > depth) {
        QObject *worksheets = navigator->top();
        co_await waitFor([&] {
            return intProperty(worksheets->property("worksheets").value<QObject *>(), "status") ==
                   LoadStatus::Loaded;
        });
        co_await waitForQuiet();
        say(QStringLiteral("worksheet list through %1").arg(className(worksheets)));
        act(worksheets, "openWorksheet", 0);
        co_await sleep(300);
        if (navigator->top() != worksheets) {
            QObject *document = navigator->top();
            co_await waitFor([&] {
                return navigator->top() == document &&
                       intProperty(document, "loadState") != LoadStatus::Waiting;
            });
            co_await waitForQuiet();
            say(QStringLiteral("worksheet document through %1: %2")
                    .arg(className(document), intProperty(document, "loadState") == LoadStatus::Loaded
                                                  ? QStringLiteral("shown")
                                                  : QStringLiteral("FAILED")));
        } else {
            say(QStringLiteral("FAILED: the worksheet document did not open"));
        }
    } else if (!worksheetSections.isEmpty()) {
        const int sectionId = worksheetSections.first().toMap().value(QStringLiteral("identifier")).toInt();
        const RequestResult list = co_await ApiModel().getWorksheetContents(courseId, sectionId);
        const QString file = firstRecord(list).value(QStringLiteral("File")).toString();
        bool fetched = false;
        if (!file.isEmpty())
            fetched = co_await fetchDocument(file);
        co_await waitForQuiet();
        say(QStringLiteral("worksheet list of section %1 and its first document through the API layer (no "
                           "worksheets screen registered): %2")
                .arg(sectionId)
                .arg(fetched ? QStringLiteral("answered") : QStringLiteral("FAILED")));
    }

    say(QStringLiteral("routes at the end: %1").arg(navigator->routeNames().join(QLatin1Char(' '))));
    say(QStringLiteral("pictures side by side at most %1 (%2 fetched)")
            .arg(g_pictures->most)
            .arg(g_pictures->fetched));
    co_return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    g_clock.start();
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Qiro"));
    QCoreApplication::setApplicationName(QStringLiteral("qiro"));
    if (QCoreApplication::arguments().size() != 2) {
        std::fprintf(stderr, "usage: bench_session REQUEST_LOG\n");
        return 2;
    }
    g_requestLog = QCoreApplication::arguments().at(1);

    MyHttpOverrides::install();
    g_pictures = new PictureCounter(MyHttpOverrides::networkAccessManager());
    player::VlcInstance::initialise();
    ui::loadFonts();
    ui::selectStyle();
    int status = 1;
    {
        MyApp root;
        registerScreenRoutes(root.routes());
        root.setLessonPlayers(player::vlcLessonPlayers());
        QQmlApplicationEngine engine;
        ui::prepareEngine(engine, root);
        auto session = [&]() -> QCoro::Task<> {
            status = co_await run(engine, root);
            QCoreApplication::exit(status);
        };
        auto running = session();
        QGuiApplication::exec();
    }
    player::VlcInstance::shutdown();
    return status;
}
