/*
 * Collects the sign-up fields, checks them locally and sends them to the service as one request.
 * Each edit lifts the error mark of its own field, and a submit judges all five again before the
 * coroutine starts. The answer then takes one of two ways: a usable token is stored and the stack
 * goes back to its first screen, while anything else ends in a message and a form that can be sent
 * again. m_signingUp spans the request and keeps a second one from starting.
 */
#include "screens/auth_screens/email_signup_page.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "screens/loading_screen.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "services/validation.h"
#include "widgets/dialog_message.h"

#include <QJsonArray>

namespace qiro {

EmailSignUpPage::EmailSignUpPage(MyApp &app, QObject *parent) : Screen(parent), m_app(app) {}

QUrl EmailSignUpPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/auth_screens/EmailSignUpPage.qml"));
}

namespace {
// Sets dirty only when the flag really changes, so the caller can tell whether the view needs a
// signal.
void accept(bool &flag, bool &dirty)
{
    if (!flag) {
        flag = true;
        dirty = true;
    }
}
} // namespace

// Makes one setter per field. After a failed submit the first edit turns the flag true and emits
// changed; the edits after it only store the text, because the flag is true by then. The new text
// is not judged until the next submit.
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
    // At least four characters, untrimmed: "Anna" passes and "Ann" does not.
    m_fullNameAccepted = m_fullName.size() > 3;
    m_phoneAccepted = ValidateSignUpForm::isValidPhoneNumber(m_phone);
    m_emailAccepted = ValidateSignUpForm::isEmailValid(m_email);
    m_passwordAccepted = m_password.size() > 7;
    // The empty check is needed because two empty fields are equal and would pass as a match.
    m_confirmationAccepted = !m_confirmation.isEmpty() && m_confirmation == m_password;
    Q_EMIT changed();
    // A click during a running sign-up still refreshes the marks above, but sends nothing.
    if (m_fullNameAccepted && m_phoneAccepted && m_emailAccepted && m_passwordAccepted &&
        m_confirmationAccepted && !m_signingUp)
        signup();
}

QStringList EmailSignUpPage::validationLines(const QJsonObject &error)
{
    // A member that is missing or not an array reads as an empty array, so its rules count as
    // kept. The rule name must match exactly.
    auto holds = [&](const char *member, const char *rule) {
        return error.value(QLatin1String(member)).toArray().contains(QJsonValue(QLatin1String(rule)));
    };
    QStringList lines;
    if (holds("full_name", "validation.required"))
        lines << QStringLiteral("email_signup_signup_email_full_name_validate");
    if (holds("phone", "validation.required"))
        lines << QStringLiteral("email_signup_signup_email_phone_validate");
    if (holds("email", "validation.required"))
        lines << QStringLiteral("email_signup_signup_email_address_validate");
    if (holds("password", "validation.required"))
        lines << QStringLiteral("email_signup_signup_email_password_validate");
    // The service reports a mismatch of the two passwords under "password", not under a member for
    // the repeated one.
    if (holds("password", "validation.confirmed"))
        lines << QStringLiteral("email_signup_signup_email_password_again_validate");
    if (holds("phone", "validation.unique"))
        lines << QStringLiteral("email_signup_signup_email_phone_already_exist");
    if (holds("email", "validation.unique"))
        lines << QStringLiteral("email_signup_signup_email_address_already_exist");
    return lines;
}

QCoro::Task<> EmailSignUpPage::signup()
{
    Flow flow = startFlow();
    m_signingUp = true;
    Q_EMIT changed();
    const QString phone = ValidateSignUpForm::transformPhone(m_phone);

    // The lambda may refer to the local phone, since that lives in the coroutine's frame until the
    // coroutine ends.
    const std::optional<RawResponse> answer = co_await flow.request([this, &phone] {
        return ApiModel().emailSignUp(m_fullName, phone, m_email, m_password, m_confirmation);
    });
    if (!answer)
        co_return;
    const QJsonObject body = answer->body.toObject();
    Navigator *nav = navigator();

    // This branch does not return: a 422 also runs through the reset and the general message
    // further down.
    if (answer->status == 422 && nav) {
        const QStringList lines = validationLines(body.value(QStringLiteral("error")).toObject());
        if (!lines.isEmpty())
            nav->push(new DialogMessage(lines, RouteKind::Dialog, true, DialogMessage::Style::List),
                      QStringLiteral("validation-dialog"));
    }

    const QJsonValue code = body.value(QStringLiteral("error_code"));
    const QJsonValue token = body.value(QStringLiteral("access_token"));
    // Every condition must hold: an error_code sent as the text "0" or an empty token is not a
    // success.
    if (!answer->failure && code.isDouble() && code.toDouble() == 0 && token.isString() &&
        !token.toString().isEmpty()) {
        saveAuthToken(token.toString());
        co_await SettingsStore::flushed();
        nav = navigator();
        if (!flow || !nav)
            co_return;
        // The first screen loads everything again for the new student. When it is not a loading
        // screen (a main screen opened by an earlier sign-in), a fresh one takes its place. Going
        // back to it closes this screen, so the rest runs on without it.
        MyApp &app = m_app;
        // From here on only locals are used, which is why the app reference was copied: closing
        // this screen may end the life of m_app.
        flow.release();
        nav->popUntilFirst();
        if (!qobject_cast<LoadingScreen *>(nav->at(0)))
            nav->pushAndRemoveAll(new LoadingScreen(app), QStringLiteral("loading"));
        co_return;
    }

    // Reset before the message is shown, so the form can be sent again once it is closed.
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
