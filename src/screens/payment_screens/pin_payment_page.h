#pragma once

#include "app/screen.h"
#include "screens/payment_screens/payment_plan.h"
#include "screens/payment_screens/return_to_course.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

namespace qiro {

class DialogMessage;
class MyApp;

// What Zain and Sudani have in common: the student gives the operator's phone number, the
// operator sends a PIN by SMS, and the PIN either confirms the payment or, for a number that
// already holds the subscription, signs its owner in. One card shows either step; the texts come
// from the channel's keys ("<prefix>_title", "<prefix>_subscribe", …).
class PinPaymentPage : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PinPaymentPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(QString keyPrefix READ keyPrefix CONSTANT)
    Q_PROPERTY(QString logo READ logo CONSTANT)
    Q_PROPERTY(QString planLength READ planLength CONSTANT)
    Q_PROPERTY(QString planPrice READ planPrice CONSTANT)
    Q_PROPERTY(QString notice READ notice CONSTANT)
    // The signed-in student's own number, which the field shows and does not let change; "" otherwise.
    Q_PROPERTY(QString ownNumber READ ownNumber CONSTANT)
    Q_PROPERTY(QString phoneNumber READ phoneNumber WRITE setPhoneNumber NOTIFY phoneNumberChanged)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY pinChanged)
    Q_PROPERTY(bool showPhoneStep READ showPhoneStep NOTIFY stepChanged)
    Q_PROPERTY(bool showPinStep READ showPinStep NOTIFY stepChanged)
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY stepChanged)
    Q_PROPERTY(bool isConfirming READ isConfirming NOTIFY stepChanged)
    Q_PROPERTY(bool pinConfirmsPayment READ pinConfirmsPayment NOTIFY stepChanged)

public:
    [[nodiscard]] QUrl viewUrl() const override = 0;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::FullScreenDialog; }

    [[nodiscard]] QString keyPrefix() const { return m_keyPrefix; }
    [[nodiscard]] QString logo() const;
    [[nodiscard]] QString planLength() const { return m_lines.length; }
    [[nodiscard]] QString planPrice() const { return m_lines.price; }
    [[nodiscard]] QString notice() const { return m_lines.notice; }
    [[nodiscard]] QString ownNumber() const { return m_ownNumber; }
    [[nodiscard]] QString phoneNumber() const { return m_phoneNumber; }
    [[nodiscard]] QString pin() const { return m_pin.value_or(QString()); }
    [[nodiscard]] bool showPhoneStep() const { return m_showPhoneStep; }
    [[nodiscard]] bool showPinStep() const { return m_showPinStep; }
    [[nodiscard]] bool showProgress() const { return m_showProgress; }
    [[nodiscard]] bool isConfirming() const { return m_isConfirming; }
    [[nodiscard]] bool pinConfirmsPayment() const { return m_pinConfirmsPayment; }
    [[nodiscard]] const ChosenPlan &plan() const { return m_plan; }

    void setPhoneNumber(const QString &number);
    void setPin(const QString &pin);

    // The subscribe button of the phone step.
    Q_INVOKABLE void subscribe();
    // The confirm button of the PIN step.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void closePage();

Q_SIGNALS:
    void phoneNumberChanged();
    void pinChanged();
    void stepChanged();
    // A flow of this screen has finished its step (for tests).
    void flowFinished();

protected:
    PinPaymentPage(MyApp &app, PaymentChannel::Value channel, QString keyPrefix, const ChosenPlan &plan);

    [[nodiscard]] virtual bool isValidNumber(const QString &number) const = 0;
    // The step runs: the phone step's request, and the PIN step's confirmation or sign-in.
    virtual QCoro::Task<> courseInitPayment(int courseId, int enrolmentId, QString phoneNumber) = 0;
    virtual QCoro::Task<> courseConfirmPayment(int courseId, int enrolmentId) = 0;

    enum Flows
    {
        InitFlow = 1,
        ConfirmFlow,
        ReturnFlow
    };

    // The three steps of the card; exactly one of them shows.
    void showPhone();
    void showSending();
    void showPin(bool confirmsPayment);
    void setConfirming(bool confirming);

    // The channel's "<prefix>_<name>" key.
    [[nodiscard]] QString key(const char *name) const;
    // An ordinary message whose "ok" closes it.
    void showMessage(const QString &textKey);

    // A result that leads back to the course: its dialog stays until the screens close, its "ok"
    // runs the return once (another press while it runs does nothing), with a progress dialog
    // or not. Should the return fail without a progress dialog, `onFailed` puts the card right
    // and the channel's unknown-error message shows over the result, whose "ok" tries again.
    void showResult(const QString &textKey, RouteKind kind, bool withProgress,
                    std::function<void()> onFailed = {});
    enum class Return
    {
        Closing,      // the screens are closing (or this one closed first): touch nothing of it
        Busy,         // a return was already under way: nothing was done
        FailureShown, // the progress dialog shows the failure
        Failed,       // nothing shows the failure yet
    };
    // Returns to the course, with a progress dialog or not (the sign-in of an existing
    // subscriber has no result dialog either).
    QCoro::Task<Return> returnToCourse(bool withProgress, return_to_course::Down down);
    // The owner of a number that already holds the subscription signs in with `phone` and the PIN
    // sent to it, then goes back to the course, which stays beneath the new screens.
    QCoro::Task<> signIn(Flow flow, const QString &phone);

    MyApp &m_app;

private:
    QCoro::Task<> runResult(bool withProgress, std::function<void()> onFailed);

    PaymentChannel::Value m_channel;
    QString m_keyPrefix;
    ChosenPlan m_plan;
    payment::CardLines m_lines;
    QString m_ownNumber;
    QString m_phoneNumber;
    std::optional<QString> m_pin;
    bool m_showPhoneStep = true;
    bool m_showPinStep = false;
    bool m_showProgress = false;
    bool m_isConfirming = false;
    bool m_pinConfirmsPayment = true;
    // A return to the course is under way: a second "ok" does nothing.
    bool m_returning = false;
};

} // namespace qiro
