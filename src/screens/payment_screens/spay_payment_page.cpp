#include "screens/payment_screens/spay_payment_page.h"

#include "app/navigator.h"
#include "app/view_url.h"
#include "screens/payment_screens/payment_answers.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "services/validation.h"

namespace qiro {

namespace {

void saveToken(const std::optional<QString> &token)
{
    if (token)
        saveAuthToken(*token);
}

void saveRequestId(const std::optional<QString> &requestId)
{
    if (requestId)
        saveSpayRequestId(*requestId);
}

} // namespace

SpayServicePage::SpayServicePage(MyApp &app, int courseId, QString courseName, QList<EnrolmentListData> plans,
                                 QJsonValue userResponse)
    : PlanSheet(app, PaymentChannel::Sudani, courseId, std::move(courseName), std::move(plans),
                std::move(userResponse))
{
}

void SpayServicePage::open(const ChosenPlan &plan)
{
    if (Navigator *nav = navigator())
        nav->push(new SpayPaymentPage(m_app, plan), QStringLiteral("spay-payment"));
}

SpayPaymentPage::SpayPaymentPage(MyApp &app, const ChosenPlan &plan)
    : PinPaymentPage(app, PaymentChannel::Sudani, QStringLiteral("spay"), plan)
{
}

QUrl SpayPaymentPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/payment_screens/SpayPaymentPage.qml"));
}

bool SpayPaymentPage::isValidNumber(const QString &number) const
{
    return ValidatePhone::isValidSudaniPhoneNumber(number);
}

QCoro::Task<> SpayPaymentPage::courseInitPayment(int courseId, int enrolmentId, QString phoneNumber)
{
    saveSpayPhoneNumber(ValidatePhone::transformSudaniPhone(phoneNumber).value_or(QString()));
    showSending();
    const QString number = getSpayPhoneNumber().value_or(QString());
    const Flow flow = startFlow(InitFlow);
    const std::optional<RequestResult> answer = co_await flow.request([courseId, enrolmentId, &number] {
        return ApiModel().courseSpayInitPayment(courseId, enrolmentId, number);
    });
    if (!answer)
        co_return;
    const payment::SpayStart start = payment::SpayStart::read(*answer);
    // Every answer's request identifier is kept, whatever its code.
    saveRequestId(start.requestId);
    if (start.kind == payment::SpayStart::PinSent) {
        showPin(true);
    } else if (start.kind == payment::SpayStart::AlreadySubscribed) {
        // The student already holds the subscription and is its owner: back to the course. The
        // spinner stays behind the message; should the way back fail, the phone step returns.
        showResult(QStringLiteral("spay_already_subscribe_msg"), RouteKind::Dialog, false,
                   [this] { showPhone(); });
    } else if (start.kind == payment::SpayStart::OtherOwner) {
        // Someone else's running subscription on this number: its owner signs in with the PIN.
        showPin(false);
        showMessage(QStringLiteral("spay_already_subscribe_msg2"));
    } else {
        // 500, another code, another status or no answer at all.
        showPhone();
        showMessage(QStringLiteral("spay_unknown_error"));
    }
    Q_EMIT flowFinished();
}

QCoro::Task<> SpayPaymentPage::courseConfirmPayment(int courseId, int enrolmentId)
{
    setConfirming(true);
    const QString requestId = getSpayRequestId().value_or(QString());
    const QString number = getSpayPhoneNumber().value_or(QString());
    const Flow flow = startFlow(ConfirmFlow);
    if (pinConfirmsPayment())
        co_await confirmPayment(flow, courseId, enrolmentId, number, requestId);
    else
        co_await signIn(flow, number);
}

QCoro::Task<> SpayPaymentPage::confirmPayment(Flow flow, int courseId, int enrolmentId, const QString &number,
                                              const QString &requestId)
{
    const QString code = pin();
    const std::optional<RequestResult> answer =
        co_await flow.request([courseId, enrolmentId, &number, &requestId, &code] {
            return ApiModel().courseSpayConfirmPayment(courseId, enrolmentId, requestId, code, number);
        });
    if (!answer)
        co_return;
    setConfirming(false);
    const payment::SpayConfirmation read = payment::SpayConfirmation::read(*answer);
    using Kind = payment::SpayConfirmation::Kind;
    switch (read.kind) {
    case Kind::Unknown:
        // Without a yes or no the outcome is not known: the student may try again.
    case Kind::Failed:
        showMessage(QStringLiteral("spay_unknown_error"));
        break;
    case Kind::Paid:
        // A "true" status is a payment made, whatever the code beside it.
        saveToken(read.token);
        showResult(QStringLiteral("spay_subscribe_successfully_msg"), RouteKind::BackProofDialog, true);
        break;
    case Kind::WrongPin:
        showMessage(QStringLiteral("spay_wrong_pin"));
        break;
    case Kind::AlreadySubscribed:
        saveToken(read.token);
        saveRequestId(read.requestId);
        showResult(QStringLiteral("spay_already_subscribe_msg"), RouteKind::Dialog, false);
        break;
    case Kind::SubscribedNoBalance:
        // Subscribed, to be paid once there is balance.
        saveToken(read.token);
        showResult(QStringLiteral("spay_have_no_balance_but_subscribe"), RouteKind::BackProofDialog, true);
        break;
    }
    Q_EMIT flowFinished();
}

} // namespace qiro
