#include "screens/payment_screens/spay_payment_page.h"

#include "app/navigator.h"
#include "app/view_url.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "services/validation.h"

#include <QJsonObject>

namespace qiro {

namespace {

std::optional<int> responseCode(const QJsonObject &object)
{
    const QJsonValue code = object.value(QLatin1String("responseCode"));
    if (!code.isDouble())
        return std::nullopt;
    return code.toInt();
}

void saveToken(const QJsonObject &answer)
{
    const QJsonValue token = answer.value(QLatin1String("access_token"));
    if (token.isString())
        saveAuthToken(token.toString());
}

void saveRequestId(const QJsonObject &answer)
{
    if (const std::optional<QString> requestId = requestIdText(answer.value(QLatin1String("requestId"))))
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
    const QJsonObject body = answer->isJson() ? answer->json().toObject() : QJsonObject();
    // Every answer's request identifier is kept, whatever its code.
    saveRequestId(body);
    const std::optional<int> code = answer->isJson() ? responseCode(body) : std::nullopt;
    if (code == 1) {
        showPin(true);
    } else if (code == 111) {
        // The student already holds the subscription and is its owner: back to the course. The
        // spinner stays behind the message; should the way back fail, the phone step returns.
        showResult(QStringLiteral("spay_already_subscribe_msg"), RouteKind::Dialog, false,
                   [this] { showPhone(); });
    } else if (code == 121) {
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
    const QJsonObject body = answer->isJson() ? answer->json().toObject() : QJsonObject();
    const QJsonObject data = body.value(QLatin1String("spay_data")).toObject();
    const QJsonValue status = data.value(QLatin1String("status"));
    // Without a yes or no the outcome is not known: the student may try again.
    if (!status.isBool()) {
        showMessage(QStringLiteral("spay_unknown_error"));
        Q_EMIT flowFinished();
        co_return;
    }
    // A "true" status is a payment made, whatever the code beside it.
    const std::optional<int> result = responseCode(data);
    if (status.toBool()) {
        saveToken(body);
        showResult(QStringLiteral("spay_subscribe_successfully_msg"), RouteKind::BackProofDialog, true);
    } else if (result == 105) {
        showMessage(QStringLiteral("spay_wrong_pin"));
    } else if (result == 111) {
        saveToken(body);
        saveRequestId(body);
        showResult(QStringLiteral("spay_already_subscribe_msg"), RouteKind::Dialog, false);
    } else if (result == 120) {
        // Subscribed, to be paid once there is balance.
        saveToken(body);
        showResult(QStringLiteral("spay_have_no_balance_but_subscribe"), RouteKind::BackProofDialog, true);
    } else {
        showMessage(QStringLiteral("spay_unknown_error"));
    }
    Q_EMIT flowFinished();
}

} // namespace qiro
