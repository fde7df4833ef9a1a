#include "screens/auth_screens/email_login_page.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "screens/auth_screens/auth_answers.h"
#include "screens/auth_screens/email_signup_page.h"
#include "screens/auth_screens/sign_in_completion.h"
#include "services/qiro_restfulapi.h"
#include "services/validation.h"
#include "widgets/dialog_message.h"

namespace qiro {

EmailLoginPage::EmailLoginPage(MyApp &app, int tabIndex, QObject *parent)
    : Screen(parent), m_app(app), m_tabIndex(tabIndex)
{
}

QUrl EmailLoginPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/auth_screens/EmailLoginPage.qml"));
}

void EmailLoginPage::setEmailInput(const QString &text)
{
    m_emailInput = text;
    if (!m_emailAccepted) {
        m_emailAccepted = true;
        Q_EMIT changed();
    }
}

void EmailLoginPage::setPasswordInput(const QString &text)
{
    m_passwordInput = text;
    if (!m_passwordAccepted) {
        m_passwordAccepted = true;
        Q_EMIT changed();
    }
}

void EmailLoginPage::submit()
{
    m_emailAccepted = ValidateLoginForm::isEmailValid(m_emailInput.value_or(QString()));
    m_passwordAccepted = m_passwordInput.has_value() && m_passwordInput->size() > 7;
    Q_EMIT changed();
    if (m_emailAccepted && m_passwordAccepted && !m_signingIn)
        login();
}

QCoro::Task<> EmailLoginPage::login()
{
    const Flow flow = startFlow();
    m_signingIn = true;
    Q_EMIT changed();
    auto fail = [&] {
        m_signingIn = false;
        Q_EMIT changed();
        if (Navigator *nav = navigator())
            nav->push(DialogMessage::message(QStringLiteral("email_login_wrong_auth")),
                      QStringLiteral("dialog-message"));
        Q_EMIT flowFinished();
    };

    const std::optional<RequestResult> answer =
        co_await flow.request([this] { return ApiModel().emailLogin(*m_emailInput, *m_passwordInput); });
    if (!answer)
        co_return;
    // A refusal, a failed request and an answer of another shape all end the same way: this
    // screen has one error text.
    const std::optional<QString> token =
        answer->isJson() ? auth::emailAccessToken(answer->json()) : std::nullopt;
    if (!token)
        co_return fail();

    const bool done = co_await completeSignIn(m_app, flow, *token, m_tabIndex);
    // Signed in (the main screen has taken the place of this one) or closed meanwhile: nothing is
    // left to do here.
    if (!flow)
        co_return;
    if (!done)
        co_return fail();
    Q_EMIT flowFinished();
}

void EmailLoginPage::openSignUp()
{
    if (Navigator *nav = navigator())
        nav->push(new EmailSignUpPage(m_app), QStringLiteral("email-signup"));
}

void EmailLoginPage::closeScreen()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
