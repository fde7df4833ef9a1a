/*
 * Turns the service's answers into verdicts, sending nothing and keeping no state. A cancellation
 * answer must be a JSON object for a known channel; it is then read by that channel's rules, since
 * each reports success through different members. Whatever matches no rule ends as a failure.
 */
#include "screens/drawer_screens/account_answers.h"

#include "utilities/json_number.h"

#include <QJsonObject>

namespace qiro {

namespace unsubscribe {

namespace {

const QString kSpay = QStringLiteral("spay");
const QString kZain = QStringLiteral("zain");
const QString kMtn = QStringLiteral("mtn");

bool isTrue(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    return value.isBool() && value.toBool();
}

Judgement failed(const QString &type)
{
    // Zain shares spay's error text, as does a type that is not cancellable.
    return {Verdict::Failed,
            type == kMtn ? QStringLiteral("mtn_unknown_error") : QStringLiteral("spay_unknown_error")};
}

} // namespace

bool cancellable(const QString &enrolmentType)
{
    return enrolmentType == kSpay || enrolmentType == kZain || enrolmentType == kMtn;
}

Judgement judge(const QString &enrolmentType, const RequestResult &answer)
{
    if (!cancellable(enrolmentType) || !answer.isJson() || !answer.json().isObject())
        return failed(enrolmentType);
    const QJsonObject body = answer.json().toObject();

    if (enrolmentType == kSpay) {
        const std::optional<int> code = wholeNumber<int>(body.value(QStringLiteral("responseCode")));
        // Either sign is enough: a true status, or one of the two codes even when status is false.
        // A missing code equals neither.
        if (isTrue(body, QStringLiteral("status")) || code == 116 || code == 117)
            return {Verdict::Cancelled, QStringLiteral("spay_un_subscribe_successfully")};
        return failed(enrolmentType);
    }
    if (enrolmentType == kZain) {
        // Zain's "nothing to cancel" (111) ends where a cancellation would, so it counts as done.
        const std::optional<int> code = wholeNumber<int>(body.value(QStringLiteral("error_code")));
        // Code 0 needs success as well, while 111 is enough alone.
        if ((isTrue(body, QStringLiteral("success")) && code == 0) || code == 111)
            return {Verdict::Cancelled, QStringLiteral("spay_un_subscribe_successfully")};
        return failed(enrolmentType);
    }
    // toObject() gives an empty object where a level is missing, so the codes below are then
    // undefined and the answer fails. They are compared as strings: a number 0 does not match.
    const QJsonObject result = body.value(QStringLiteral("SBody"))
                                   .toObject()
                                   .value(QStringLiteral("ns2RemoveUserDistributionListResponse"))
                                   .toObject();
    const QJsonValue resultCode = result.value(QStringLiteral("resultCode"));
    const QJsonValue errorCode = result.value(QStringLiteral("errorCode"));
    if (resultCode == QJsonValue(QStringLiteral("0")))
        return {Verdict::Cancelled, QStringLiteral("mtn_un_subscribe_successfully")};
    if (resultCode == QJsonValue(QStringLiteral("1")) && errorCode == QJsonValue(QStringLiteral("ERR-104")))
        return {Verdict::NoSubscription, QStringLiteral("mtn_un_subscribe_no_subscription")};
    return failed(enrolmentType);
}

} // namespace unsubscribe

bool profileSaved(const RequestResult &answer)
{
    const QJsonValue status =
        answer.isJson() ? answer.json().toObject().value(QStringLiteral("status")) : QJsonValue();
    // A string "1" or a true is refused; a missing status is undefined and also gives false.
    return status.isDouble() && status.toDouble() == 1;
}

} // namespace qiro
