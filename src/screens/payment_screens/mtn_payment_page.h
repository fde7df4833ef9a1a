#pragma once

#include "app/screen.h"
#include "screens/payment_screens/payment_answers.h"
#include "screens/payment_screens/plan_sheet.h"
#include "services/networking.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

namespace qiro {

class MyApp;
class MtnContinueDialog;

namespace mtn {

// Asks the service to start an MTN payment for the plan and keeps the transaction it hands out
// for the validation (the whole answer is handed back). Nothing when `flow` ended first.
[[nodiscard]] QCoro::Task<std::optional<RequestResult>> courseInitPayment(Flow flow, int courseId,
                                                                          int enrolmentId);

// The MTN page in the browser where the student finishes paying for transaction `requestId`.
[[nodiscard]] QUrl landingPage(const QString &requestId);

// The link the landing page hands back once the payment went through.
[[nodiscard]] QString successLink();

} // namespace mtn

// MTN's plans; a click on one opens the MTN payment.
class MtnServicePage final : public PlanSheet
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MtnServicePageState)
    QML_UNCREATABLE("a screen is opened by the program")

public:
    MtnServicePage(MyApp &app, int courseId, QString courseName, QList<EnrolmentListData> plans,
                   QJsonValue userResponse);

protected:
    void open(const ChosenPlan &plan) override;
};

// Paying from MTN credit. The service starts a transaction, the student confirms the number it
// is paid from, and MTN's own page in the browser finishes the payment; the program waits in the
// taskbar meanwhile and comes back when that page hands back the success link.
class MtnPaymentPage final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MtnPaymentPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(qiro::MtnPaymentPage::Body body READ body NOTIFY bodyChanged)
    Q_PROPERTY(QString phoneNumber READ phoneNumber WRITE setPhoneNumber NOTIFY phoneNumberChanged)
    // The signed-in student's own number, which cannot be changed ("" for anyone else).
    Q_PROPERTY(QString ownNumber READ ownNumber CONSTANT)
    Q_PROPERTY(bool isValidating READ isValidating NOTIFY isValidatingChanged)
    // A way back to the course is under way.
    Q_PROPERTY(bool returning READ returning NOTIFY returningChanged)
    Q_PROPERTY(QString planLength READ planLength CONSTANT)
    Q_PROPERTY(QString planPrice READ planPrice CONSTANT)
    Q_PROPERTY(QString notice READ notice CONSTANT)

public:
    // What the card shows, after the start's answer.
    enum class Body
    {
        Pending,           // the start has not answered yet
        Ready,             // the phone number and the confirm button
        WrongSim,          // 601: the account's line is not MTN
        AlreadySubscribed, // 111: a subscription runs already
        Refused,           // any other answer, or none
    };
    Q_ENUM(Body)

    MtnPaymentPage(MyApp &app, const ChosenPlan &plan);
    ~MtnPaymentPage() override;

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::FullScreenDialog; }

    [[nodiscard]] Body body() const { return m_body; }
    [[nodiscard]] QString phoneNumber() const { return m_phoneNumber; }
    void setPhoneNumber(const QString &phone);
    [[nodiscard]] QString ownNumber() const { return m_ownNumber; }
    [[nodiscard]] bool isValidating() const { return m_isValidating; }
    [[nodiscard]] bool returning() const { return m_returning; }
    [[nodiscard]] QString planLength() const;
    [[nodiscard]] QString planPrice() const;
    [[nodiscard]] QString notice() const;
    // The transaction being paid, as validated ("" before).
    [[nodiscard]] QString requestId() const { return m_requestId; }

    // The confirm button.
    Q_INVOKABLE void confirm();
    // The "ok" of the refusal panels: back to the chooser.
    Q_INVOKABLE void leave();
    // The card's close icon.
    Q_INVOKABLE void closePage();

    QCoro::Task<> courseValidatePayment(int courseId, int enrolmentId);
    // The continue button of the dialog after the validation.
    void openLandingPage();
    // A "qiro:" link reached the program.
    void onProtocolUrlReceived(const QString &url);

Q_SIGNALS:
    void bodyChanged();
    void phoneNumberChanged();
    void isValidatingChanged();
    void returningChanged();
    // A flow of this screen has finished its step (for tests).
    void flowFinished();

private:
    enum Flows
    {
        StartFlow = 1,
        ValidateFlow,
        ReturnFlow
    };

    QCoro::Task<> start();
    // Back to the course once the subscription exists: after the success link with a progress
    // dialog, after "already subscribed" without one.
    QCoro::Task<> returnToCourse(bool withProgress);
    void setBody(Body body);
    void setValidating(bool validating);
    void setReturning(bool returning);
    void listenForLinks();
    void stopListening();

    MyApp &m_app;
    ChosenPlan m_plan;
    QString m_ownNumber;
    QString m_phoneNumber;
    QString m_requestId;
    Body m_body = Body::Pending;
    bool m_isValidating = false;
    bool m_returning = false;
    QPointer<MtnContinueDialog> m_continueDialog;
    QMetaObject::Connection m_links;
};

// After a validated number: what happens next, and the button that opens MTN's page. Nothing
// but its own buttons closes it; once the page is open it also offers a way out, for a student
// who gives up in the browser and comes back.
class MtnContinueDialog final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MtnContinueDialogState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(bool handedOver READ handedOver NOTIFY handedOverChanged)

public:
    explicit MtnContinueDialog(MtnPaymentPage &page);

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::BackProofDialog; }

    [[nodiscard]] bool handedOver() const { return m_handedOver; }
    void setHandedOver();

    // The continue button.
    Q_INVOKABLE void proceed();
    // The close button, there once the page was opened.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void handedOverChanged();

private:
    QPointer<MtnPaymentPage> m_page;
    bool m_handedOver = false;
};

} // namespace qiro
