#pragma once

#include "app/screen.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qiro {

// Replaces the signed-in student's password: old, new and the new one again.
class ChangePasswordScreen : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ChangePasswordScreenState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(bool oldAccepted READ oldAccepted NOTIFY changed)
    Q_PROPERTY(bool newAccepted READ newAccepted NOTIFY changed)
    Q_PROPERTY(bool confirmationAccepted READ confirmationAccepted NOTIFY changed)
    Q_PROPERTY(bool updating READ updating NOTIFY changed)

public:
    explicit ChangePasswordScreen(QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;

    [[nodiscard]] bool oldAccepted() const { return m_oldAccepted; }
    [[nodiscard]] bool newAccepted() const { return m_newAccepted; }
    [[nodiscard]] bool confirmationAccepted() const { return m_confirmationAccepted; }
    [[nodiscard]] bool updating() const { return m_updating; }

    Q_INVOKABLE void setOldPasswordInput(const QString &text);
    Q_INVOKABLE void setNewPasswordInput(const QString &text);
    Q_INVOKABLE void setConfirmationInput(const QString &text);
    Q_INVOKABLE void submit();
    Q_INVOKABLE void closeScreen();

Q_SIGNALS:
    void changed();
    void flowFinished();

private:
    QCoro::Task<> updateUserPassword();

    std::optional<QString> m_old;
    std::optional<QString> m_new;
    std::optional<QString> m_confirmation;
    bool m_oldAccepted = true;
    bool m_newAccepted = true;
    bool m_confirmationAccepted = true;
    bool m_updating = false;
};

} // namespace qiro
