/*
 * Holds the state behind the e-mail login view. The view passes in each edit and button press
 * through the invokable methods and reads back whether the fields are accepted and whether a
 * sign-in is running. Those three flags share one changed signal, so whatever alters any of them
 * has to emit it.
 */
#pragma once

#include "app/screen.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qiro {

class MyApp;

// Sign-in with an e-mail address and a password; leads to the sign-up too.
class EmailLoginPage final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(EmailLoginPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(bool emailAccepted READ emailAccepted NOTIFY changed)
    Q_PROPERTY(bool passwordAccepted READ passwordAccepted NOTIFY changed)
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY changed)

public:
    EmailLoginPage(MyApp &app, int tabIndex, QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;

    [[nodiscard]] bool emailAccepted() const { return m_emailAccepted; }
    [[nodiscard]] bool passwordAccepted() const { return m_passwordAccepted; }
    [[nodiscard]] bool signingIn() const { return m_signingIn; }
    [[nodiscard]] int tabIndex() const { return m_tabIndex; }

    Q_INVOKABLE void setEmailInput(const QString &text);
    Q_INVOKABLE void setPasswordInput(const QString &text);
    // The login button: checks both fields, then signs in.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void openSignUp();
    Q_INVOKABLE void closeScreen();

Q_SIGNALS:
    void changed();
    void flowFinished();

private:
    QCoro::Task<> login();

    MyApp &m_app;
    int m_tabIndex;
    // Starts without a value, so a field never edited can be told from one edited back to empty
    // text.
    std::optional<QString> m_emailInput;
    std::optional<QString> m_passwordInput;
    // Starts true, so a fresh form shows no error before anything was checked.
    bool m_emailAccepted = true;
    bool m_passwordAccepted = true;
    bool m_signingIn = false;
};

} // namespace qiro
