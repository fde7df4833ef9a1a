#pragma once

#include "app/screen.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

namespace qiro {

class MyApp;

// "Sign in or create an account": by phone or by e-mail. The login screen opens on top of it,
// so closing the login returns here; a sign-in removes it with everything else.
class SignInChoiceDialog final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SignInChoiceDialogState)
    QML_UNCREATABLE("a screen is opened by the program")
    // The texts' common beginning ("my_account", "mbok"): each place has its own wording.
    Q_PROPERTY(QString keyPrefix READ keyPrefix CONSTANT)

public:
    SignInChoiceDialog(MyApp &app, int tabIndex, QString keyPrefix, QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::Dialog; }
    [[nodiscard]] QString keyPrefix() const { return m_keyPrefix; }
    [[nodiscard]] int tabIndex() const { return m_tabIndex; }

    Q_INVOKABLE void openPhoneLogin();
    Q_INVOKABLE void openEmailLogin();

private:
    MyApp &m_app;
    int m_tabIndex;
    QString m_keyPrefix;
};

// "Do you want to sign out?": no closes it; yes forgets the access token (only that) and starts
// again from a fresh loading screen.
class SignOutDialog final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SignOutDialogState)
    QML_UNCREATABLE("a screen is opened by the program")

public:
    explicit SignOutDialog(MyApp &app, QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::Dialog; }

    Q_INVOKABLE void no();
    Q_INVOKABLE void yes();

private:
    QCoro::Task<> signOut();

    MyApp &m_app;
    bool m_signingOut = false;
};

} // namespace qiro
