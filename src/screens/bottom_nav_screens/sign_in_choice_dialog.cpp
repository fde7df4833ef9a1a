/*
 * Two dialogs that start and end a session. The choice dialog pushes a login screen and passes on
 * the tab to open after sign-in. The sign-out dialog waits for the settings store to finish, then
 * replaces the whole stack with a loading screen.
 */
#include "screens/bottom_nav_screens/sign_in_choice_dialog.h"

#include "app/my_app.h"
#include "app/navigator.h"
#include "app/view_url.h"
#include "language/translations.h"
#include "screens/auth_screens/email_login_page.h"
#include "screens/auth_screens/phone_login_page.h"
#include "screens/loading_screen.h"
#include "services/settings_store.h"

namespace qiro {

SignInChoiceDialog::SignInChoiceDialog(MyApp &app, int tabIndex, QString keyPrefix, QObject *parent)
    : Screen(parent), m_app(app), m_tabIndex(tabIndex), m_keyPrefix(std::move(keyPrefix))
{
}

QUrl SignInChoiceDialog::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/bottom_nav_screens/SignInChoiceDialog.qml"));
}

void SignInChoiceDialog::openPhoneLogin()
{
    if (Navigator *nav = navigator())
        nav->push(new PhoneLoginPage(m_app, m_tabIndex), QStringLiteral("phone-login"));
}

void SignInChoiceDialog::openEmailLogin()
{
    if (Navigator *nav = navigator())
        nav->push(new EmailLoginPage(m_app, m_tabIndex), QStringLiteral("email-login"));
}

SignOutDialog::SignOutDialog(MyApp &app, QObject *parent) : Screen(parent), m_app(app) {}

QUrl SignOutDialog::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/bottom_nav_screens/SignOutDialog.qml"));
}

void SignOutDialog::no()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

void SignOutDialog::yes()
{
    // The flag is never reset: once sign-out has begun, a second click must not start another, and
    // the dialog goes away with the stack.
    if (m_signingOut)
        return;
    signOut();
}

QCoro::Task<> SignOutDialog::signOut()
{
    const Flow flow = startFlow();
    m_signingOut = true;
    const bool removed = co_await SettingsStore::signOut();
    // Fetched after the wait, because the dialog may have been closed during it. The local copy
    // then serves for the message below, when this dialog has already been taken off the stack.
    Navigator *nav = navigator();
    if (!flow || !nav)
        co_return;
    nav->pushAndRemoveAll(new LoadingScreen(m_app), QStringLiteral("loading"));
    // Signed out for this run either way; the student is told that the computer still holds the
    // sign-in until the next start removes it.
    if (!removed)
        nav->showMessage(Translations::text(QStringLiteral("my_account_sign_out_incomplete")));
}

} // namespace qiro
