/*
 * Turns the current-user answer into typed members and formats the wallet balance for display.
 * Reading goes down through nested objects without failing, because a value of the wrong type
 * becomes an empty object; balance and enrolments are passed on undecoded for later code to
 * interpret.
 */
#include "model/user_response.h"

#include "utilities/json_number.h"

#include <QJsonObject>
#include <cmath>

using namespace Qt::StringLiterals;

namespace qiro {

namespace {

std::optional<QString> textOf(const QJsonObject &record, QLatin1StringView member)
{
    // An empty text still counts as present; only a value that is not a string gives nothing.
    const QJsonValue value = record.value(member);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<QString> UserResponse::trimmedPhoneNumber() const
{
    if (!phoneNumber)
        return std::nullopt;
    QString trimmed = phoneNumber->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

UserResponse UserResponse::read(const QJsonValue &answer)
{
    const QJsonObject response = answer.toObject();
    UserResponse user;
    user.code = wholeNumber<int>(response.value("code"_L1));
    const QJsonValue data = response.value("userInfo"_L1).toObject().value("data"_L1);
    // Noted before toObject(), which would make a missing record and an empty one look the same.
    user.hasRecord = data.isObject();
    const QJsonObject record = data.toObject();
    user.fullName = textOf(record, "userFullName"_L1);
    user.email = textOf(record, "userEmail"_L1);
    user.phoneNumber = textOf(record, "userPhoneNumber"_L1);
    user.balance = record.value("mBok_balance"_L1);
    user.enrolments = record.value("userEnrolment"_L1);
    return user;
}

QString balanceText(const QJsonValue &balance)
{
    switch (balance.type()) {
    case QJsonValue::String:
        return balance.toString();
    case QJsonValue::Double: {
        const double value = balance.toDouble();
        // Below 1e15 a double holds whole numbers exactly and the cast cannot overflow, so
        // 2500000.0 becomes "2500000".
        if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
            return QString::number(static_cast<qint64>(value));
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads "0.3".
        return QString::number(value, 'g', 15);
    }
    case QJsonValue::Bool:
        return balance.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

} // namespace qiro
