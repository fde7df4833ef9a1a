#include "screens/payment_screens/payment_answers.h"

#include "utilities/json_number.h"

#include <QJsonObject>
#include <cmath>

using namespace Qt::StringLiterals;

namespace qiro {

std::optional<QString> requestIdText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    return std::nullopt;
}

namespace payment {

namespace {

QJsonObject objectOf(const RequestResult &answer)
{
    return answer.isJson() ? answer.json().toObject() : QJsonObject();
}

// An operator's result code. Only a whole number is a code: 0.5 is not 0, and must never read
// as a payment made.
std::optional<int> codeOf(const QJsonObject &object, QLatin1StringView member)
{
    return wholeNumber<int>(object.value(member));
}

std::optional<QString> textOf(const QJsonObject &object, QLatin1StringView member)
{
    const QJsonValue value = object.value(member);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

MbokOutcome mbokOutcome(const RequestResult &answer)
{
    const QJsonValue errorCode =
        answer.isJson() ? answer.json().toObject().value("error_code"_L1) : QJsonValue();
    if (errorCode == QJsonValue(0))
        return MbokOutcome::Subscribed;
    if (answer.isStatus() && answer.status() == 500)
        return MbokOutcome::ServerError;
    return errorCode == QJsonValue(12) ? MbokOutcome::NoBalance : MbokOutcome::Refused;
}

FreeEnrolmentOutcome freeEnrolmentOutcome(const RequestResult &answer)
{
    const QJsonValue status = answer.isJson() ? answer.json().toObject().value("status"_L1) : QJsonValue();
    if (status == QJsonValue(0))
        return FreeEnrolmentOutcome::TrialUsed;
    if (status == QJsonValue(1))
        return FreeEnrolmentOutcome::Enrolled;
    if (answer.isStatus() && answer.status() == 401)
        return FreeEnrolmentOutcome::SignedOut;
    return FreeEnrolmentOutcome::Failed;
}

MtnStart MtnStart::read(const RequestResult &answer)
{
    const QJsonObject object = objectOf(answer);
    const QJsonValue code = object.value("responseCode"_L1);
    MtnStart start;
    if (code == QJsonValue(0)) {
        start.kind = Ready;
        start.requestId = mtn::requestIdText(object.value("transactionDetails"_L1).toObject().value("id"_L1));
    } else if (code == QJsonValue(601)) {
        start.kind = WrongSim;
    } else if (code == QJsonValue(111)) {
        start.kind = AlreadySubscribed;
    }
    return start;
}

MtnValidation MtnValidation::read(const RequestResult &answer)
{
    const QJsonObject object = objectOf(answer);
    const QJsonValue code = object.value("mtn_data"_L1).toObject().value("responseCode"_L1);
    const QJsonValue token = object.value("access_token"_L1);
    MtnValidation validation;
    if (code == QJsonValue(0) && token.isString() && !token.toString().isEmpty()) {
        validation.kind = Paid;
        validation.token = token.toString();
    } else if (code == QJsonValue(602)) {
        validation.kind = WrongNumber;
    }
    return validation;
}

ZainStart ZainStart::read(const RequestResult &answer)
{
    const QJsonObject object = objectOf(answer);
    ZainStart start;
    switch (codeOf(object, "error_code"_L1).value_or(-1)) {
    case 0:
        start.kind = PinSent;
        start.requestId = requestIdText(object.value("subscribe_request_id"_L1));
        break;
    case 113:
        start.kind = AlreadySubscribed;
        break;
    case 119:
        start.kind = TooManyPins;
        break;
    default:
        break;
    }
    return start;
}

ZainConfirmation ZainConfirmation::read(const RequestResult &answer)
{
    const QJsonObject object = objectOf(answer);
    ZainConfirmation confirmation;
    switch (codeOf(object.value("zain_data"_L1).toObject(), "error_code"_L1).value_or(-1)) {
    case 0:
        confirmation.kind = Paid;
        break;
    case 118:
        confirmation.kind = AlreadyPaid;
        break;
    case 110:
        confirmation.kind = WrongPin;
        break;
    case 1001:
        confirmation.kind = WrongPhone;
        break;
    case 117:
        confirmation.kind = NoBalance;
        break;
    case 119:
        confirmation.kind = TooManyPins;
        break;
    default:
        break;
    }
    confirmation.token = textOf(object, "access_token"_L1);
    return confirmation;
}

SpayStart SpayStart::read(const RequestResult &answer)
{
    const QJsonObject object = objectOf(answer);
    SpayStart start;
    start.requestId = requestIdText(object.value("requestId"_L1));
    switch (codeOf(object, "responseCode"_L1).value_or(-1)) {
    case 1:
        start.kind = PinSent;
        break;
    case 111:
        start.kind = AlreadySubscribed;
        break;
    case 121:
        start.kind = OtherOwner;
        break;
    default:
        break;
    }
    return start;
}

SpayConfirmation SpayConfirmation::read(const RequestResult &answer)
{
    const QJsonObject object = objectOf(answer);
    const QJsonObject data = object.value("spay_data"_L1).toObject();
    const QJsonValue status = data.value("status"_L1);
    SpayConfirmation confirmation;
    confirmation.token = textOf(object, "access_token"_L1);
    confirmation.requestId = requestIdText(object.value("requestId"_L1));
    if (!status.isBool())
        return confirmation;
    if (status.toBool()) {
        confirmation.kind = Paid;
        return confirmation;
    }
    switch (codeOf(data, "responseCode"_L1).value_or(-1)) {
    case 105:
        confirmation.kind = WrongPin;
        break;
    case 111:
        confirmation.kind = AlreadySubscribed;
        break;
    case 120:
        confirmation.kind = SubscribedNoBalance;
        break;
    default:
        confirmation.kind = Failed;
        break;
    }
    return confirmation;
}

} // namespace payment

namespace mtn {

QString requestIdText(const QJsonValue &id)
{
    if (id.isString())
        return id.toString();
    if (id.isDouble()) {
        const double value = id.toDouble();
        // Whole numbers only: a transaction is counted, never measured.
        if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 9.0e15)
            return QString::number(static_cast<qint64>(value));
    }
    return {};
}

} // namespace mtn
} // namespace qiro
