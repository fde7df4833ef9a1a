#include "app/my_app.h"
#include "platform/command_line.h"
#include "platform/lean_rendering.h"
#include "platform/link_stream.h"
#include "platform/url_scheme.h"
#include "player/vlc_instance.h"
#include "player/vlc_lesson_player.h"
#include "screens/screen_routes.h"
#include "services/networking.h"
#include "ui/milestones.h"
#include "ui/ui_setup.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <memory>

using namespace qiro;

namespace {

// Centred on its screen, at a size that suits a 1366 x 768 laptop and grows no further than a
// comfortable reading width on large screens.
void placeWindow(QQuickWindow *window)
{
    window->setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                     Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    window->setWindowStates(Qt::WindowNoState);
    const QRect available = window->screen() ? window->screen()->availableGeometry() : QRect(0, 0, 1366, 728);
    const QSize size(std::min(1280, available.width() * 94 / 100),
                     std::min(820, available.height() * 94 / 100));
    window->setMinimumSize(QSize(std::min(640, size.width()), std::min(480, size.height())));
    window->resize(size);
    window->setPosition(available.center() - QPoint(size.width() / 2, size.height() / 2));
}

// The tokens come from the protected store, which answers asynchronously; the first screen
// (the logo) needs none of them and reads them once its first frame is laid out, before any
// screen that uses them (see Splash), so the first picture does not wait for that store.
bool startUp(QQmlApplicationEngine &engine, MyApp &root)
{
    root.start();
    ui::Milestones::mark("root");
    engine.load(QUrl(QString::fromLatin1(ui::appWindowUrl())));
    ui::Milestones::mark("view");
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return false;
    placeWindow(window);
    ui::Milestones::watch(window, root.navigator());
    // The video player's libraries load once the window has its first picture.
    auto started = std::make_shared<QMetaObject::Connection>();
    *started = QObject::connect(window, &QQuickWindow::frameSwapped, window, [started] {
        QObject::disconnect(*started);
        player::VlcInstance::initialiseInBackground();
    });
    window->show();
    window->requestActivate();
    if (root.linkStream())
        root.linkStream()->setReady();
    ui::Milestones::mark("shown");
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    ui::Milestones::startClock();
    ui::Milestones::mark("main");
    chooseLeanRendering();
    // A browser starts the program with a link a web page chose: Qt is given nothing else, so
    // that no link can carry Qt's own options (such as a directory to load plugins from).
    ApplicationArguments arguments(argc, argv);
    QGuiApplication app(arguments.argc(), arguments.argv());
    QCoreApplication::setOrganizationName(QStringLiteral("Qiro"));
    QCoreApplication::setApplicationName(QStringLiteral("qiro"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Qiro"));
    ui::Milestones::mark("application");

    // The program's process-wide values, owned by the root made below.
    auto services = std::make_unique<Services>();

    // A second start with a link hands the link to the running program and ends.
    LinkStream links;
    const QString link = arguments.filtered().link;
    if (!link.isEmpty() && links.forwardToRunningInstance(link))
        return 0;
    links.listen();
    links.addLink(link);
    ui::Milestones::mark("links");

    MyHttpOverrides::install();
    ui::Milestones::mark("http");
    UrlSchemeRegistration::registerScheme(QCoreApplication::applicationFilePath());
    ui::Milestones::mark("scheme");

    ui::loadFonts();
    ui::Milestones::mark("fonts");
    ui::selectStyle();
    ui::Milestones::mark("style");
    MyApp root(std::move(services));
    root.setLinkStream(&links);
    registerScreenRoutes(root.routes());
    root.setLessonPlayers(player::vlcLessonPlayers());
    QQmlApplicationEngine engine;
    ui::prepareEngine(engine, root);
    ui::Milestones::mark("engine");
    QObject::connect(root.navigator(), &Navigator::exitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    if (!startUp(engine, root))
        return 1;
    const int status = QGuiApplication::exec();
    player::VlcInstance::shutdown();
    return status;
}
