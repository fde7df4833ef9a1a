#pragma once

#include "screens/payment_screens/pin_payment_page.h"
#include "screens/payment_screens/plan_sheet.h"

namespace qiro {

// Sudani's plans; a plan opens the Sudani payment.
class SpayServicePage final : public PlanSheet
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SpayServicePageState)
    QML_UNCREATABLE("a screen is opened by the program")

public:
    SpayServicePage(MyApp &app, int courseId, QString courseName, QList<EnrolmentListData> plans,
                    QJsonValue userResponse);

protected:
    void open(const ChosenPlan &plan) override;
};

// A subscription paid from a Sudani account: the number, then the PIN Sudani sends by SMS, whose
// confirmation signs the student in. A number that already holds the subscription either leads
// straight back to the course (its owner is signed in) or signs its owner in by phone and PIN.
class SpayPaymentPage final : public PinPaymentPage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SpayPaymentPageState)
    QML_UNCREATABLE("a screen is opened by the program")

public:
    SpayPaymentPage(MyApp &app, const ChosenPlan &plan);

    [[nodiscard]] QUrl viewUrl() const override;

protected:
    [[nodiscard]] bool isValidNumber(const QString &number) const override;
    QCoro::Task<> courseInitPayment(int courseId, int enrolmentId, QString phoneNumber) override;
    QCoro::Task<> courseConfirmPayment(int courseId, int enrolmentId) override;

private:
    QCoro::Task<> confirmPayment(Flow flow, int courseId, int enrolmentId, const QString &number,
                                 const QString &requestId);
};

} // namespace qiro
