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
    if (getSeen()) {
        navigator()->pushReplacement(new LoadingScreen(m_app), {}, QStringLiteral("loading"));
        co_return;
    }
    const Flow flow = startFlow();
    saveSeen(true);
    co_await SettingsStore::flushed();
    Navigator *nav = navigator();
    if (!flow || !nav)
        co_return;
    nav->pushReplacement(new IntroductionPage(m_app), {}, QStringLiteral("introduction"));
}

} // namespace qiro
