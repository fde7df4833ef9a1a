// Signs in by phone through the real sign-in screen against the stand-in service, with the
// machine's real protected store, the way the program's own account tab does it. Used by
// e2e_signin.sh, which then starts the real program to see that the student is still signed in.
// Prints nothing secret: only what it did and whether the settings file stayed clean.
#include "app/my_app.h"
#include "app/navigator.h"
#include "screens/auth_screens/phone_login_page.h"
#include "screens/navigation_home_screen.h"
#include "services/networking.h"
#include "services/settings_store.h"
#include "ui/ui_setup.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <qcoro/qcorotask.h>

using namespace qiro;

namespace {

int failWith(const char *what)
{
    std::fprintf(stderr, "FAIL: %s\n", what);
    return 1;
}

constexpr int kWaitMs = 30'000;
constexpr int kAccountTab = 2;

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Qiro"));
    QCoreApplication::setApplicationName(QStringLiteral("qiro"));
    const QString phone = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("0912345678");

    MyHttpOverrides::install();
    QCoro::waitFor(SettingsStore::open());
    if (checkAuthToken())
        return failWith("already signed in before the run");

    ui::loadFonts();
    ui::selectStyle();
    MyApp root;
    QQmlApplicationEngine engine;
    ui::prepareEngine(engine, root);
    root.start();
    engine.load(QUrl(QString::fromLatin1(ui::appWindowUrl())));
    auto *window =
        engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return failWith("no window");
    window->resize(1366, 768);
    window->show();
    Navigator &nav = *root.navigator();
    if (!QTest::qWaitFor([&] { return qobject_cast<NavigationHomeScreen *>(nav.top()) != nullptr; }, kWaitMs))
        return failWith("the main screen never came");

    auto *page = new PhoneLoginPage(root, kAccountTab);
    nav.push(page, QStringLiteral("phone-login"));
    page->setPhoneInput(phone);
    page->submitPhone();
    if (!QTest::qWaitFor([&] { return page->pinStepShown() && !page->checking(); }, kWaitMs))
        return failWith("the PIN step never came");
    page->setPinInput(QStringLiteral("1234"));
    page->confirm();

    // Success replaces every screen; the loading screen then leads to the main screen on the
    // tab the sign-in came from.
    if (!QTest::qWaitFor(
            [&] {
                auto *home = qobject_cast<NavigationHomeScreen *>(nav.top());
                return home && nav.depth() == 1 && home->currentTab() == kAccountTab;
            },
            kWaitMs))
        return failWith("the main screen on the account tab never came back");
    if (!checkAuthToken())
        return failWith("no token after signing in");
    const QString token = getAuthToken().value_or(QString());
    QCoro::waitFor(SettingsStore::flushed());

    QSettings settings;
    settings.sync();
    QFile file(settings.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return failWith("no settings file");
    const QByteArray written = file.readAll();
    if (token.isEmpty() || written.contains(token.toUtf8()))
        return failWith("the token is in the settings file");
    if (written.contains("authToken") || written.contains("mtnAuthToken"))
        return failWith("a token key is in the settings file");
    if (!written.contains("249"))
        return failWith("the phone number was not kept");
    std::printf("signed in; settings file %s holds no token\n", qPrintable(settings.fileName()));
    return 0;
}
