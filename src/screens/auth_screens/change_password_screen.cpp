#include "screens/auth_screens/change_password_screen.h"

#include "app/navigator.h"
#include "app/view_url.h"
#include "screens/auth_screens/dialog_message.h"
#include "services/qiro_restfulapi.h"

#include <QJsonObject>
#include <QPointer>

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
    QPointer<ChangePasswordScreen> self(this);
    m_updating = true;
    Q_EMIT changed();

    const RequestResult answer =
        co_await ApiModel().updateUserPassword(*m_old, *m_new, m_confirmation.value_or(QString()));
    if (!self)
        co_return;
    const bool saved =
        answer.isJson() && answer.json().toObject().value(QStringLiteral("status")) == QJsonValue(true);
    if (Navigator *nav = navigator()) {
        if (saved) {
            auto *dialog = new DialogMessage({QStringLiteral("change_password_change_saved")},
                                             RouteKind::BackProofDialog);
            QPointer<DialogMessage> dialogGuard(dialog);
            dialog->setOnOk([nav = QPointer<Navigator>(nav), dialogGuard, self] {
                if (!nav)
                    return;
                if (dialogGuard)
                    nav->close(dialogGuard);
                if (self && self->isOnStack())
                    nav->close(self);
            });
            nav->push(dialog, QStringLiteral("dialog-message"));
        } else {
            nav->push(DialogMessage::message(QStringLiteral("connection_error_msg1")),
                      QStringLiteral("dialog-message"));
        }
    }
    m_updating = false;
    Q_EMIT changed();
    Q_EMIT flowFinished();
}

void ChangePasswordScreen::closeScreen()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
