#include "screens/splash.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "screens/introduction_page.h"
#include "screens/loading_screen.h"
#include "services/settings_store.h"

namespace qiro {

Splash::Splash(MyApp &app, QObject *parent) : Screen(parent), m_app(app) {}

QUrl Splash::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/Splash.qml"));
}

void Splash::firstFrameShown()
{
    if (m_decided)
        return;
    m_decided = true;
    decide();
}

QCoro::Task<> Splash::decide()
{
    const Flow flow = startFlow();
    // The tokens come in from the protected store here, after the first frame rather than
    // before the window, and before any screen that reads them: every later screen reads the
    // store from memory. The logo stays until the store has answered (or its read bound ran out).
    co_await SettingsStore::open();
    if (!flow)
        co_return;
    if (getSeen()) {
        navigator()->pushReplacement(new LoadingScreen(m_app), {}, QStringLiteral("loading"));
        co_return;
    }
    saveSeen(true);
    co_await SettingsStore::flushed();
    Navigator *nav = navigator();
    if (!flow || !nav)
        co_return;
    nav->pushReplacement(new IntroductionPage(m_app), {}, QStringLiteral("introduction"));
}

} // namespace qiro
