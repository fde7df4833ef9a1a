/*
 * Backs the profile form: it fills the fields from the current user, takes edits into members and
 * sends them back on confirm. The constructor reads the stored language and data saver, then
 * queues the load for the event loop. Setters change only the members and signal the view, except
 * the data saver, which is stored at once. Loading and updating run as separate coroutine flows,
 * and each resumes on this object to write the same fields.
 */
#include "screens/drawer_screens/profile_screen.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "model/user_response.h"
#include "screens/auth_screens/change_password_screen.h"
#include "screens/drawer_screens/account_answers.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "services/validation.h"
#include "utilities/constant.h"
#include "widgets/dialog_message.h"

#include <QTimer>

namespace qiro {

ProfileScreen::ProfileScreen(MyApp &app, QObject *parent) : Screen(parent), m_app(app)
{
    initLanguage();
    m_dataSaver = getDataSaverMode();
    // Once the navigator has the screen (and a test its spies).
    QTimer::singleShot(0, this, [this] { getUserInfo(); });
}

QUrl ProfileScreen::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/drawer_screens/ProfileScreen.qml"));
}

void ProfileScreen::initLanguage()
{
    m_language = getLang().value_or(QString());
}

void ProfileScreen::setLanguage(const QString &code)
{
    // The same code again is ignored too, so changed() fires only for a real switch between listed
    // languages.
    if (code == m_language || !languages().contains(code))
        return;
    m_language = code;
    Q_EMIT changed();
}

void ProfileScreen::setDataSaver(bool on)
{
    if (on == m_dataSaver || isClosed())
        return;
    m_dataSaver = on;
    (void)saveDataSaverMode(on);
    Q_EMIT dataSaverChanged();
}

bool ProfileScreen::setFullNameInput(const QString &text)
{
    // With the limit at 18, a loaded name of 25 characters may become 24 or another 25, but 26 is
    // refused; from 18, 19 is refused.
    if (text.size() > kMaxNameLength && text.size() > m_fullName.size())
        return false;
    m_fullName = text;
    // An edit clears the mark of a failed check; the name is judged again only at the next
    // confirm.
    m_nameAccepted = true;
    Q_EMIT changed();
    return true;
}

void ProfileScreen::setEmailInput(const QString &text)
{
    m_email = text;
    m_emailAccepted = true;
    Q_EMIT changed();
}

QCoro::Task<> ProfileScreen::getUserInfo()
{
    const Flow flow = startFlow(LoadFlow);
    authToken() = getAuthToken().value_or(QString());
    const std::optional<RawResponse> answer = co_await flow.request([] { return ApiModel().currentUser(); });
    // Once a load has succeeded, a later answer is dropped, so it cannot overwrite what the
    // student has typed.
    if (!answer || m_loaded)
        co_return;
    // An answer whose body is not a JSON object counts as a failed load, even if the request
    // itself went through.
    if (answer->failure || !answer->body.isObject()) {
        m_loadState = LoadStatus::Failed;
        Q_EMIT changed();
        Q_EMIT flowFinished();
        co_return;
    }
    const UserResponse user = UserResponse::read(answer->body);
    if (user.signedIn()) {
        // Whole, however long: the limit is for typing, and confirm sends the name back.
        m_fullName = user.fullName.value_or(QString());
        m_phoneNumber = user.phoneNumber.value_or(QString());
        m_email = user.email.value_or(QString());
    }
    m_loaded = true;
    m_loadState = LoadStatus::Loaded;
    Q_EMIT changed();
    Q_EMIT flowFinished();
}

void ProfileScreen::confirm()
{
    // Saved and applied before the checks, so the language changes even when the name or e-mail is
    // refused.
    saveLang(m_language);
    m_app.initLanguageTranslation();
    // At least four characters: "Omar" passes, "Ali" does not.
    m_nameAccepted = m_fullName.size() > 3;
    m_emailAccepted = ValidateSignUpForm::isEmailValid(m_email);
    Q_EMIT changed();
    // While an update is pending, another confirm still stores the language but sends no second
    // request.
    if (m_nameAccepted && m_emailAccepted && !m_updating)
        updateUserInfo();
}

QCoro::Task<> ProfileScreen::updateUserInfo()
{
    const Flow flow = startFlow(UpdateFlow);
    m_updating = true;
    Q_EMIT changed();
    const std::optional<RequestResult> answer =
        co_await flow.request([this] { return ApiModel().updateUserInfo(m_fullName, m_email); });
    if (!answer)
        co_return;
    const bool saved = profileSaved(*answer);
    if (Navigator *nav = navigator())
        nav->push(DialogMessage::message(saved ? QStringLiteral("profile_change_saved")
                                               : QStringLiteral("connection_error_msg1")),
                  QStringLiteral("dialog-message"));
    m_updating = false;
    Q_EMIT changed();
    Q_EMIT flowFinished();
}

void ProfileScreen::openChangePassword()
{
    if (Navigator *nav = navigator())
        nav->push(new ChangePasswordScreen(), QStringLiteral("change-password"));
}

void ProfileScreen::closeScreen()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
