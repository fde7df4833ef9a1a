#include "screens/auth_screens/sign_in_completion.h"

#include "app/my_app.h"
#include "screens/navigation_home_screen.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"

#include <QPointer>

namespace qiro {

QCoro::Task<bool> completeSignIn(MyApp &app, Screen *screen, QString token, int tabIndex)
{
    QPointer<Screen> self(screen);
    // A login screen the student has closed meanwhile signs nobody in.
    if (!self || !self->isOnStack())
        co_return false;
    saveAuthToken(token);
    token.clear();
    co_await SettingsStore::flushed();
    if (!self || !self->isOnStack())
        co_return false;

    const ApiModel api;
    RequestResult courses = co_await api.getAllCourse();
    if (!self || !self->isOnStack())
        co_return false;
    if (!courses.isJson() || courses.json().isNull())
        co_return false;

    const RequestResult user = co_await api.auth();
    if (!self || !self->isOnStack())
        co_return false;
    if (!user.isJson() || !user.json().isObject())
        co_return false;

    app.navigator()->pushAndRemoveAll(new NavigationHomeScreen(app, courses, user.json(), tabIndex),
                                      QStringLiteral("loading-screen"));
    co_return true;
}

} // namespace qiro
