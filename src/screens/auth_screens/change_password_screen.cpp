#include "screens/auth_screens/change_password_screen.h"

#include "app/navigator.h"
#include "app/view_url.h"
#include "screens/auth_screens/auth_answers.h"
#include "services/qiro_restfulapi.h"
#include "widgets/dialog_message.h"

namespace qiro {

ChangePasswordScreen::ChangePasswordScreen(QObject *parent) : Screen(parent) {}

QUrl ChangePasswordScreen::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/auth_screens/ChangePasswordScreen.qml"));
}

void ChangePasswordScreen::setOldPasswordInput(const QString &text)
{
    m_old = text;
    m_oldAccepted = true;
    Q_EMIT changed();
}

void ChangePasswordScreen::setNewPasswordInput(const QString &text)
{
    m_new = text;
    m_newAccepted = true;
    Q_EMIT changed();
}

void ChangePasswordScreen::setConfirmationInput(const QString &text)
{
    m_confirmation = text;
    m_confirmationAccepted = true;
    Q_EMIT changed();
}

void ChangePasswordScreen::submit()
{
    m_oldAccepted = m_old.has_value() && m_old->size() > 7;
    m_newAccepted = m_new.has_value() && m_new->size() > 7;
    // Two fields never typed into count as equal.
    m_confirmationAccepted = m_confirmation == m_new;
    Q_EMIT changed();
    if (m_oldAccepted && m_newAccepted && m_confirmationAccepted && !m_updating)
        updateUserPassword();
}

QCoro::Task<> ChangePasswordScreen::updateUserPassword()
{
    const Flow flow = startFlow();
    m_updating = true;
    Q_EMIT changed();

    const std::optional<RequestResult> answer = co_await flow.request(
        [this] { return ApiModel().updateUserPassword(*m_old, *m_new, m_confirmation.value_or(QString())); });
    if (!answer)
        co_return;
    const bool saved = auth::passwordChanged(*answer);
    Navigator *nav = navigator();
    if (!saved || !nav) {
        if (nav)
            nav->push(DialogMessage::message(QStringLiteral("connection_error_msg1")),
                      QStringLiteral("dialog-message"));
        m_updating = false;
        Q_EMIT changed();
        Q_EMIT flowFinished();
        co_return;
    }
    // The message is back-proof: only its "ok" closes it, and that ends this screen's work too.
    const QCoro::Task<QVariant> confirmation = nav->pushForResult(
        new DialogMessage({QStringLiteral("change_password_change_saved")}, RouteKind::BackProofDialog),
        QStringLiteral("dialog-message"));
    m_updating = false;
    Q_EMIT changed();
    Q_EMIT flowFinished();
    const QVariant outcome = co_await confirmation;
    if (!flow || !DialogMessage::isOk(outcome))
        co_return;
    if (Navigator *current = navigator())
        current->close(this);
}

void ChangePasswordScreen::closeScreen()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
