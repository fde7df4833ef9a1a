#pragma once

#include "screens/payment_screens/pin_payment_page.h"
#include "screens/payment_screens/plan_sheet.h"

namespace qiro {

// Zain's plans; a plan opens the Zain payment.
class ZainServicePage final : public PlanSheet
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ZainServicePageState)
    QML_UNCREATABLE("a screen is opened by the program")

public:
    ZainServicePage(MyApp &app, int courseId, QString courseName, QList<EnrolmentListData> plans,
                    QJsonValue userResponse);

protected:
    void open(const ChosenPlan &plan) override;
};

// A subscription paid from a Zain account: the number, then the one-time PIN Zain sends by SMS,
// whose confirmation signs the student in. A number that already holds the subscription signs
// its owner in by phone and PIN instead.
class ZainPaymentPage final : public PinPaymentPage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ZainPaymentPageState)
    QML_UNCREATABLE("a screen is opened by the program")

public:
    ZainPaymentPage(MyApp &app, const ChosenPlan &plan);

    [[nodiscard]] QUrl viewUrl() const override;

    // The number the sign-in of an existing subscriber is sent with: Zain's stored number keeps
    // its local form, but one given with the country code already has it.
    [[nodiscard]] static QString signInNumber(const QString &storedNumber);

protected:
    [[nodiscard]] bool isValidNumber(const QString &number) const override;
    QCoro::Task<> courseInitPayment(int courseId, int enrolmentId, QString phoneNumber) override;
    QCoro::Task<> courseConfirmPayment(int courseId, int enrolmentId) override;

private:
    QCoro::Task<> confirmPayment(Flow flow, int courseId, int enrolmentId, const QString &number,
                                 const QString &requestId);
};

} // namespace qiro
