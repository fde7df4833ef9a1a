#include "screens/payment_screens/zain_payment_page.h"

#include "app/navigator.h"
#include "app/view_url.h"
#include "screens/payment_screens/payment_answers.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "services/validation.h"

namespace qiro {

ZainServicePage::ZainServicePage(MyApp &app, int courseId, QString courseName, QList<EnrolmentListData> plans,
                                 QJsonValue userResponse)
    : PlanSheet(app, PaymentChannel::Zain, courseId, std::move(courseName), std::move(plans),
                std::move(userResponse))
{
}

void ZainServicePage::open(const ChosenPlan &plan)
{
    if (Navigator *nav = navigator())
        nav->push(new ZainPaymentPage(m_app, plan), QStringLiteral("zain-payment"));
}

ZainPaymentPage::ZainPaymentPage(MyApp &app, const ChosenPlan &plan)
    : PinPaymentPage(app, PaymentChannel::Zain, QStringLiteral("zain"), plan)
{
}

QUrl ZainPaymentPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/payment_screens/ZainPaymentPage.qml"));
}

QString ZainPaymentPage::signInNumber(const QString &storedNumber)
{
    if (storedNumber.startsWith(QLatin1String("249")))
        return storedNumber;
    return QStringLiteral("249") + storedNumber;
}

bool ZainPaymentPage::isValidNumber(const QString &number) const
{
    return ValidatePhone::isValidZainPhoneNumber(number);
}

QCoro::Task<> ZainPaymentPage::courseInitPayment(int courseId, int enrolmentId, QString phoneNumber)
{
    saveZainPhoneNumber(ValidatePhone::transformZainPhone(phoneNumber).value_or(QString()));
    showSending();
    const QString number = getZainPhoneNumber().value_or(QString());
    const Flow flow = startFlow(InitFlow);
    const std::optional<RequestResult> answer = co_await flow.request([courseId, enrolmentId, &number] {
        return ApiModel().courseZainInitPayment(courseId, enrolmentId, number);
    });
    if (!answer)
        co_return;
    const payment::ZainStart start = payment::ZainStart::read(*answer);
    if (start.kind == payment::ZainStart::PinSent) {
        if (start.requestId)
            saveZainRequestId(*start.requestId);
        showPin(true);
    } else if (start.kind == payment::ZainStart::AlreadySubscribed) {
        // The number already holds the subscription: its PIN signs the student in.
        showPin(false);
        showMessage(QStringLiteral("zain_already_subscribe_msg2"));
    } else if (start.kind == payment::ZainStart::TooManyPins) {
        // Too many PINs asked for: the student may try again later from the phone step.
        showPhone();
        showMessage(QStringLiteral("zain_exceed_max_opt"));
    } else {
        // 500, another code, another status or no answer at all.
        showPhone();
        showMessage(QStringLiteral("zain_unknown_error"));
    }
    Q_EMIT flowFinished();
}

QCoro::Task<> ZainPaymentPage::courseConfirmPayment(int courseId, int enrolmentId)
{
    setConfirming(true);
    const QString requestId = getZainRequestId().value_or(QString());
    const QString number = getZainPhoneNumber().value_or(QString());
    const Flow flow = startFlow(ConfirmFlow);
    if (pinConfirmsPayment())
        co_await confirmPayment(flow, courseId, enrolmentId, number, requestId);
    else
        co_await signIn(flow, signInNumber(number));
}

QCoro::Task<> ZainPaymentPage::confirmPayment(Flow flow, int courseId, int enrolmentId, const QString &number,
                                              const QString &requestId)
{
    const QString otp = pin();
    const std::optional<RequestResult> answer =
        co_await flow.request([courseId, enrolmentId, &number, &requestId, &otp] {
            return ApiModel().courseZainConfirmPayment(courseId, enrolmentId, number, requestId, otp);
        });
    if (!answer)
        co_return;
    setConfirming(false);
    const payment::ZainConfirmation read = payment::ZainConfirmation::read(*answer);
    using Kind = payment::ZainConfirmation::Kind;
    switch (read.kind) {
    case Kind::Paid:
    case Kind::AlreadyPaid:
        if (read.token)
            saveAuthToken(*read.token);
        showResult(read.kind == Kind::Paid ? QStringLiteral("zain_subscribe_successfully_msg")
                                           : QStringLiteral("zain_already_subscribe_successfully_msg"),
                   RouteKind::BackProofDialog, true);
        break;
    case Kind::WrongPin:
        showMessage(QStringLiteral("zain_wrong_pin"));
        break;
    case Kind::WrongPhone:
        showMessage(QStringLiteral("zain_wrong_phone"));
        break;
    case Kind::NoBalance:
        showMessage(QStringLiteral("zain_no_balance"));
        break;
    case Kind::TooManyPins:
        showMessage(QStringLiteral("zain_exceed_max_opt"));
        break;
    case Kind::Failed:
        showMessage(QStringLiteral("zain_unknown_error"));
        break;
    }
    Q_EMIT flowFinished();
}

} // namespace qiro
