/*
 * Checks the sign-up form, sends it and, on success, stores the new token and restarts the program
 * from its loading screen. The setters clear a field's error mark as it is typed into, submit()
 * sets all five marks and starts signup() when they pass. m_signingUp lets one request run at a
 * time; it is cleared on failure and stays set on success, when the screen is about to close.
 * After each wait in signup() the flow or its answer is tested before the screen is used.
 */
#include "screens/auth_screens/email_signup_page.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "screens/auth_screens/auth_answers.h"
#include "screens/loading_screen.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "services/validation.h"
#include "widgets/dialog_message.h"

namespace qiro {

EmailSignUpPage::EmailSignUpPage(MyApp &app, QObject *parent) : Screen(parent), m_app(app) {}

QUrl EmailSignUpPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/auth_screens/EmailSignUpPage.qml"));
}

namespace {
// Sets the flag and marks dirty only if the flag was false, so the caller emits changed() for a
// real change alone.
void accept(bool &flag, bool &dirty)
{
    if (!flag) {
        flag = true;
        dirty = true;
    }
}
} // namespace

// Defines one field's setter: Phone with m_phone and m_phoneAccepted becomes setPhoneInput, which
// stores the text and lifts the error mark.
#define QIRO_FIELD_SETTER(Name, member, flag)                                                                \
    void EmailSignUpPage::set##Name##Input(const QString &text)                                              \
    {                                                                                                        \
        member = text;                                                                                       \
        bool dirty = false;                                                                                  \
        accept(flag, dirty);                                                                                 \
        if (dirty)                                                                                           \
            Q_EMIT changed();                                                                                \
    }
QIRO_FIELD_SETTER(FullName, m_fullName, m_fullNameAccepted)
QIRO_FIELD_SETTER(Phone, m_phone, m_phoneAccepted)
QIRO_FIELD_SETTER(Email, m_email, m_emailAccepted)
QIRO_FIELD_SETTER(Password, m_password, m_passwordAccepted)
QIRO_FIELD_SETTER(Confirmation, m_confirmation, m_confirmationAccepted)
#undef QIRO_FIELD_SETTER

void EmailSignUpPage::submit()
{
    m_fullNameAccepted = m_fullName.size() > 3;
    m_phoneAccepted = ValidateSignUpForm::isValidPhoneNumber(m_phone);
    m_emailAccepted = ValidateSignUpForm::isEmailValid(m_email);
    m_passwordAccepted = m_password.size() > 7;
    // Two empty fields are equal, so emptiness is tested too and an untouched confirmation is
    // marked along with the password.
    m_confirmationAccepted = !m_confirmation.isEmpty() && m_confirmation == m_password;
    Q_EMIT changed();
    if (m_fullNameAccepted && m_phoneAccepted && m_emailAccepted && m_passwordAccepted &&
        m_confirmationAccepted && !m_signingUp)
        signup();
}

QStringList EmailSignUpPage::validationLines(const QJsonObject &error)
{
    return auth::signUpValidationKeys(error);
}

QCoro::Task<> EmailSignUpPage::signup()
{
    Flow flow = startFlow();
    m_signingUp = true;
    Q_EMIT changed();
    // Only the request gets the transformed number; m_phone keeps what the student typed.
    const QString phone = ValidateSignUpForm::transformPhone(m_phone);

    // Capturing phone by reference works because it lives in the coroutine's frame, which lasts
    // through the wait.
    const std::optional<RawResponse> answer = co_await flow.request([this, &phone] {
        return ApiModel().emailSignUp(m_fullName, phone, m_email, m_password, m_confirmation);
    });
    if (!answer)
        co_return;
    const auth::SignUpAnswer read = auth::SignUpAnswer::read(*answer);
    Navigator *nav = navigator();

    // This does not end the flow: an answer without a token goes on to the general error message,
    // pushed after this list.
    if (!read.validationKeys.isEmpty() && nav)
        nav->push(new DialogMessage(read.validationKeys, RouteKind::Dialog, true, DialogMessage::Style::List),
                  QStringLiteral("validation-dialog"));

    if (read.token) {
        saveAuthToken(*read.token);
        // The token is written out before the screens change. The screen may close during this
        // wait, so navigator and flow are checked again; the token stays saved either way.
        co_await SettingsStore::flushed();
        nav = navigator();
        if (!flow || !nav)
            co_return;
        // The first screen loads everything again for the new student. When it is not a loading
        // screen (a main screen opened by an earlier sign-in), a fresh one takes its place. Going
        // back to it closes this screen, so the rest runs on without it.
        MyApp &app = m_app;
        // Must come before popUntilFirst(), which closes this screen. From here on only the locals
        // app and nav are used, no member, and flowFinished is not emitted.
        flow.release();
        nav->popUntilFirst();
        if (!qobject_cast<LoadingScreen *>(nav->at(0)))
            nav->pushAndRemoveAll(new LoadingScreen(app), QStringLiteral("loading"));
        co_return;
    }

    m_signingUp = false;
    Q_EMIT changed();
    if (nav)
        nav->push(DialogMessage::message(QStringLiteral("email_login_wrong_auth")),
                  QStringLiteral("dialog-message"));
    Q_EMIT flowFinished();
}

void EmailSignUpPage::closeScreen()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
