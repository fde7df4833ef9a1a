#pragma once

#include "app/screen.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace qiro {

class MyApp;

// Creates an account from a full name, a phone number, an e-mail address and a password typed
// twice; on success the new student is signed in and everything is loaded again.
class EmailSignUpPage final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(EmailSignUpPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(bool fullNameAccepted READ fullNameAccepted NOTIFY changed)
    Q_PROPERTY(bool phoneAccepted READ phoneAccepted NOTIFY changed)
    Q_PROPERTY(bool emailAccepted READ emailAccepted NOTIFY changed)
    Q_PROPERTY(bool passwordAccepted READ passwordAccepted NOTIFY changed)
    Q_PROPERTY(bool confirmationAccepted READ confirmationAccepted NOTIFY changed)
    Q_PROPERTY(bool signingUp READ signingUp NOTIFY changed)

public:
    explicit EmailSignUpPage(MyApp &app, QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;

    [[nodiscard]] bool fullNameAccepted() const { return m_fullNameAccepted; }
    [[nodiscard]] bool phoneAccepted() const { return m_phoneAccepted; }
    [[nodiscard]] bool emailAccepted() const { return m_emailAccepted; }
    [[nodiscard]] bool passwordAccepted() const { return m_passwordAccepted; }
    [[nodiscard]] bool confirmationAccepted() const { return m_confirmationAccepted; }
    [[nodiscard]] bool signingUp() const { return m_signingUp; }

    Q_INVOKABLE void setFullNameInput(const QString &text);
    Q_INVOKABLE void setPhoneInput(const QString &text);
    Q_INVOKABLE void setEmailInput(const QString &text);
    Q_INVOKABLE void setPasswordInput(const QString &text);
    Q_INVOKABLE void setConfirmationInput(const QString &text);
    // The sign-up button: checks the five fields, then sends the sign-up.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void closeScreen();

    // The validation dialog's lines (text keys), in their fixed order, for a 422 answer's "error".
    [[nodiscard]] static QStringList validationLines(const QJsonObject &error);

Q_SIGNALS:
    void changed();
    void flowFinished();

private:
    QCoro::Task<> signup();

    MyApp &m_app;
    QString m_fullName;
    QString m_phone;
    QString m_email;
    QString m_password;
    QString m_confirmation;
    bool m_fullNameAccepted = true;
    bool m_phoneAccepted = true;
    bool m_emailAccepted = true;
    bool m_passwordAccepted = true;
    bool m_confirmationAccepted = true;
    bool m_signingUp = false;
};

} // namespace qiro
