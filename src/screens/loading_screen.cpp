#include "screens/loading_screen.h"

#include "app/my_app.h"
#include "app/routes.h"
#include "app/view_url.h"
#include "model/ads_list_data.h"
#include "model/filter_list_data.h"
#include "screens/navigation_home_screen.h"
#include "services/downloads.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "utilities/constant.h"
#include "widgets/popup_update_app.h"
#include "widgets/update_answers.h"

#include <QTimer>

namespace qiro {

namespace {
QString operatingSystemName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}
} // namespace

LoadingScreen::LoadingScreen(MyApp &app, QObject *parent) : Screen(parent), m_app(app)
{
    // Both start together and neither waits for the other. They start here, as the screen is
    // made, so that the requests are under way while the navigator builds its view; every
    // answer comes through the event loop, after the screen is on the stack.
    redraw();
    checkData();
}

LoadingScreen::~LoadingScreen() = default;

QUrl LoadingScreen::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/LoadingScreen.qml"));
}

void LoadingScreen::onRevealed()
{
    // The main screen it opened has closed: drawn anew, and everything is loaded again.
    redraw();
    checkData();
}

void LoadingScreen::setRetryState(RetryState::Value state)
{
    if (m_retryState == state)
        return;
    m_retryState = state;
    Q_EMIT retryStateChanged();
}

void LoadingScreen::setConnectionFailed(bool failed)
{
    if (m_connectionFailed == failed)
        return;
    const bool shownBefore = failureShown();
    m_connectionFailed = failed;
    Q_EMIT connectionFailedChanged();
    if (failureShown() != shownBefore)
        Q_EMIT failureShownChanged();
}

void LoadingScreen::setRunState(RunState state)
{
    if (m_runState == state)
        return;
    const bool shownBefore = failureShown();
    m_runState = state;
    if (failureShown() != shownBefore)
        Q_EMIT failureShownChanged();
}

bool LoadingScreen::downloadsOffered() const
{
    return m_app.routes().has<DownloadsRoute>() && !Downloads::instance().items().isEmpty();
}

void LoadingScreen::openDownloads()
{
    if (isClosed() || !downloadsOffered())
        return;
    if (Screen *screen = m_app.routes().make(m_app, DownloadsRoute{}))
        m_app.navigator()->push(screen, QStringLiteral("downloads"));
}

void LoadingScreen::retry()
{
    setRetryState(RetryState::Busy);
    redraw();
    // Every press has its own timer; the first to fire returns the button to idle.
    QTimer::singleShot(m_retryHoldMs, this, [this] {
        setRetryState(RetryState::Idle);
        redraw();
    });
}

void LoadingScreen::redraw()
{
    runConnectivityTest();
}

QCoro::Task<> LoadingScreen::runConnectivityTest()
{
    // A newer test supersedes this one; the loading run is a flow of its own and goes on.
    const Flow flow = startFlow(ReachabilityFlow);
    const std::optional<RawResponse> response =
        co_await flow.request([] { return ApiModel().testConnection(); });
    if (!response)
        co_return;
    const bool answered = !response->failure || response->status != 0;
    // Any answer at all arms the advertisement popup again.
    if (answered)
        savePopupAds(true);
    const bool reachable = answered && response->status == 200;
    setConnectionFailed(!reachable);
    Q_EMIT connectivityTested(reachable);
    // A loading run stopped by a failure would otherwise leave the spinner for ever.
    if (reachable && m_runState == RunState::Stopped)
        checkData();
}

QCoro::Task<> LoadingScreen::checkData()
{
    if (m_runState == RunState::Running)
        co_return;
    setRunState(RunState::Running);
    const Flow flow = startFlow(LoadFlow);
    RecordLists &records = m_app.records();
    auto stop = [this] { setRunState(RunState::Stopped); };

    authToken() = getAuthToken().value_or(QString());

    const std::optional<RequestResult> courses =
        co_await flow.request([] { return ApiModel().getAllCourse(); });
    if (!courses)
        co_return;
    if (courses->isFailure())
        co_return stop();
    m_courseResponse = *courses;

    const std::optional<RequestResult> classes =
        co_await flow.request([] { return ApiModel().getCourseClassFilter(); });
    if (!classes)
        co_return;
    if (classes->isFailure() ||
        !StudyClassFilterListBar::studyClassFilterData(records.studyClassBarList,
                                                       classes->isJson() ? classes->json() : QJsonValue()))
        co_return stop();

    const std::optional<RequestResult> ads = co_await flow.request([] { return ApiModel().getAllAds(); });
    if (!ads)
        co_return;
    if (ads->isFailure() ||
        !AdsListData::adsData(records.adsList, ads->isJson() ? ads->json() : QJsonValue()))
        co_return stop();

    const std::optional<RawResponse> user = co_await flow.request([] { return ApiModel().currentUser(); });
    if (!user)
        co_return;
    if (user->failure)
        co_return stop();
    m_userRecord = user->body;

    if (m_courseResponse.isJson() && m_courseResponse.json().isNull())
        co_return stop();
    Navigator *nav = navigator();
    if (!nav)
        co_return stop();
    auto *home = new NavigationHomeScreen(m_app, m_courseResponse, m_userRecord, 0);
    nav->push(home, QStringLiteral("loading-screen"));
    setRunState(RunState::Finished);

    co_await runUpdateCheck(home);
}

QCoro::Task<> LoadingScreen::runUpdateCheck(QPointer<NavigationHomeScreen> home)
{
    const Flow flow = startFlow(UpdateFlow);
    const std::optional<RequestResult> update =
        co_await flow.request([] { return ApiModel().checkForUpdates(operatingSystemName()); });
    if (!update)
        co_return;
    m_updateResponse = *update;
    if (!update->isJson() || !update::UpdateRecord::read(update->json()).isNewerThan(kAppVersion))
        co_return;
    // Only over the main screen this run opened; a student who has moved on is not interrupted
    // on another screen.
    if (!home || !home->navigator())
        co_return;
    home->navigator()->push(new PopupUpdateAppWidget(m_app, update->json()), QStringLiteral("update-popup"));
}

} // namespace qiro
