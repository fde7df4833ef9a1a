#pragma once

#include "app/screen.h"

#include <QCoroTask>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace qiro {

class MyApp;

// Sign-in by mobile phone number and the PIN the service sends by SMS. Both steps share one
// screen: the phone step (number, submit), a short check, then the PIN step (PIN, confirm).
// A number found in the settings store skips the phone step.
class PhoneLoginPage final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PhoneLoginPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(bool phoneStepShown READ phoneStepShown NOTIFY changed)
    Q_PROPERTY(bool pinStepShown READ pinStepShown NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY changed)
    Q_PROPERTY(bool pinAccepted READ pinAccepted NOTIFY changed)
    // The number the phone field starts with (the stored one), or empty.
    Q_PROPERTY(QString storedNumber READ storedNumber CONSTANT)
    Q_PROPERTY(QString timerString READ timerString NOTIFY tick)

public:
    static constexpr qint64 kCountdownMs = 600'000;

    PhoneLoginPage(MyApp &app, int tabIndex, QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;

    [[nodiscard]] bool phoneStepShown() const { return m_phoneStepShown; }
    [[nodiscard]] bool pinStepShown() const { return m_pinStepShown; }
    [[nodiscard]] bool checking() const { return m_checking; }
    [[nodiscard]] bool signingIn() const { return m_signingIn; }
    [[nodiscard]] bool pinAccepted() const { return m_pinAccepted; }
    [[nodiscard]] QString storedNumber() const { return m_storedNumber; }
    [[nodiscard]] int tabIndex() const { return m_tabIndex; }
    [[nodiscard]] QString phoneInput() const { return m_phoneInput; }

    // Minutes, ":" and two-digit seconds of what is left of the 10-minute countdown.
    [[nodiscard]] QString timerString() const;
    [[nodiscard]] static QString formatRemaining(qint64 remainingMs);

    // The fields' edits (by the student, not the text the screen filled in).
    Q_INVOKABLE void setPhoneInput(const QString &text);
    Q_INVOKABLE void setPinInput(const QString &text);
    // The phone step's submit button.
    Q_INVOKABLE void submitPhone();
    // "Edit": forget the stored number and go back to the phone step, where the number the
    // phone field shows is the one a submit sends.
    Q_INVOKABLE void editPhone();
    // The PIN step's confirm button.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void closeScreen();

    // The countdown's clock in milliseconds; tests drive their own.
    void setClock(std::function<qint64()> clock);

Q_SIGNALS:
    void changed();
    void tick();
    // A flow of this screen has ended (for tests).
    void flowFinished();

private:
    // The number check and the sign-in are flows of their own.
    enum Flows
    {
        CheckFlow,
        SignInFlow
    };

    void initPhoneData();
    void countDown();
    QCoro::Task<> initLogin(QString phone);
    QCoro::Task<> confirmLogin();
    void showDialog(const QString &key);

    MyApp &m_app;
    int m_tabIndex;
    QString m_phoneInput;
    std::optional<QString> m_pinInput;
    bool m_pinAccepted = true;
    bool m_phoneStepShown = true;
    bool m_pinStepShown = false;
    bool m_checking = false;
    bool m_signingIn = false;
    QString m_storedNumber;
    // What the phone field shows: the stored number it was filled with, then every edit.
    QString m_phoneFieldText;
    std::function<qint64()> m_clock;
    qint64 m_countdownStart = 0;
    QTimer m_ticker;
};

} // namespace qiro
