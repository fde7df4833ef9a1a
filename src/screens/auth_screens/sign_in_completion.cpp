#include "screens/auth_screens/sign_in_completion.h"

#include "app/my_app.h"
#include "app/screen.h"
#include "screens/navigation_home_screen.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"

#include <QScopeGuard>

namespace qiro {

QCoro::Task<bool> completeSignIn(MyApp &app, Flow flow, QString token, int tabIndex)
{
    // A login screen the student has closed meanwhile signs nobody in.
    if (!flow)
        co_return false;
    saveAuthToken(token);
    token.clear();
    // Unless the main screen opens, the student is told the sign-in failed: the token goes again,
    // so that the message is true and the next start does not sign the student in unasked.
    bool opened = false;
    const auto forget = qScopeGuard([&opened] {
        if (!opened)
            removeAuthToken();
    });
    co_await SettingsStore::flushed();
    if (!flow)
        co_return false;

    const std::optional<RequestResult> courses =
        co_await flow.request([] { return ApiModel().getAllCourse(); });
    if (!courses || !courses->isJson() || courses->json().isNull())
        co_return false;

    const std::optional<RequestResult> user = co_await flow.request([] { return ApiModel().auth(); });
    if (!user || !user->isJson() || !user->json().isObject())
        co_return false;

    opened = true;

    app.navigator()->pushAndRemoveAll(new NavigationHomeScreen(app, *courses, user->json(), tabIndex),
                                      QStringLiteral("loading-screen"));
    co_return true;
}

} // namespace qiro
