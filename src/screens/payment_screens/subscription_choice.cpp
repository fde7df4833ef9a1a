#include "screens/payment_screens/subscription_choice.h"

#include "model/user_response.h"

#include <QJsonObject>

namespace qiro::subscription {

ChannelLists ChannelLists::of(const QList<EnrolmentListData> &methods)
{
    ChannelLists lists;
    for (const EnrolmentListData &method : methods) {
        if (method.status != 1 || !method.enrolType)
            continue;
        const QString &type = *method.enrolType;
        if (type == QLatin1String("free"))
            lists.free.append(method);
        else if (type == QLatin1String("spay"))
            lists.sudani.append(method);
        else if (type == QLatin1String("zain"))
            lists.zain.append(method);
        else if (type == QLatin1String("mtn"))
            lists.mtn.append(method);
        else if (type == QLatin1String("mbok"))
            lists.mbok.append(method);
    }
    return lists;
}

const QList<EnrolmentListData> &ChannelLists::of(PaymentChannel::Value channel) const
{
    switch (channel) {
    case PaymentChannel::Free:
        return free;
    case PaymentChannel::Sudani:
        return sudani;
    case PaymentChannel::Zain:
        return zain;
    case PaymentChannel::Mtn:
        return mtn;
    case PaymentChannel::Mbok:
        break;
    }
    return mbok;
}

std::optional<QString> operatorOfPhone(const QString &phone)
{
    if (phone.startsWith(QLatin1String("2491")))
        return QStringLiteral("spay");
    const QStringView prefix = QStringView(phone).left(5);
    for (const char *zain : {"24990", "24991", "24996"}) {
        if (prefix == QLatin1String(zain))
            return QStringLiteral("zain");
    }
    for (const char *mtn : {"24992", "24993", "24999"}) {
        if (prefix == QLatin1String(mtn))
            return QStringLiteral("mtn");
    }
    return std::nullopt;
}

Standing standingOf(const QJsonValue &userEnrolmentInfo)
{
    if (userEnrolmentInfo.isDouble()) {
        const double number = userEnrolmentInfo.toDouble();
        if (number == 0)
            return Standing::NothingRunning;
        return Standing::NoEnrolment;
    }
    const QJsonValue data = userEnrolmentInfo.toObject().value(QLatin1String("data"));
    if (!data.isObject())
        return Standing::NoEnrolment;
    const QJsonValue status = data.toObject().value(QLatin1String("status"));
    return status.isDouble() && status.toDouble() == 0 ? Standing::NothingRunning
                                                       : Standing::SubscriptionRunning;
}

RunningEnrolment runningEnrolment(const QJsonValue &userEnrolmentInfo)
{
    const QJsonObject record = userEnrolmentInfo.toObject().value(QLatin1String("data")).toObject();
    RunningEnrolment running;
    running.enrolmentType = record.value(QLatin1String("enrolmentType")).toString();
    running.endDate = record.value(QLatin1String("enrolEndDate")).toString();
    return running;
}

UserAnswer UserAnswer::read(const RawResponse &response)
{
    UserAnswer answer;
    if (response.failure || !response.body.isObject())
        return answer;
    const UserResponse user = UserResponse::read(response.body);
    if (!user.signedIn()) {
        answer.kind = NotSignedIn;
        return answer;
    }
    if (!user.hasRecord)
        return answer;
    if (!user.trimmedPhoneNumber()) {
        answer.kind = PhoneMissing;
        return answer;
    }
    answer.phone = *user.phoneNumber;
    // A number too short to tell its network by is taken as a failed answer, not as another
    // network: the student sees the error view, not a list without their operator's entry.
    if (answer.phone.size() < 5 && !answer.phone.startsWith(QLatin1String("2491")))
        return UserAnswer{};
    answer.kind = SignedIn;
    return answer;
}

ChooserBody chooserBody(Standing standing, const UserAnswer &user, const std::optional<QString> &userOperator,
                        const ChannelLists &lists)
{
    ChooserBody body;
    switch (user.kind) {
    case UserAnswer::Failed:
        body.kind = ChooserBody::Failed;
        return body;
    case UserAnswer::PhoneMissing:
        body.kind = ChooserBody::PhoneNeeded;
        return body;
    case UserAnswer::SignedIn:
    case UserAnswer::NotSignedIn:
        break;
    }
    // A signed-in student with nothing running is offered what their own network bills, and mBok;
    // everyone else without a running subscription (never enrolled, or no longer signed in as far
    // as the service is concerned) every method.
    const bool fullList = standing == Standing::NoEnrolment ||
                          (standing == Standing::NothingRunning && user.kind == UserAnswer::NotSignedIn);
    if (!fullList && standing == Standing::SubscriptionRunning) {
        body.kind = ChooserBody::AlreadySubscribed;
        return body;
    }
    body.kind = ChooserBody::Methods;
    body.titled = fullList;
    const auto offer = [&](PaymentChannel::Value channel, bool allowed) {
        if (allowed && !lists.of(channel).isEmpty())
            body.entries.append(channel);
    };
    offer(PaymentChannel::Free, fullList);
    offer(PaymentChannel::Sudani, fullList || userOperator == QLatin1String("spay"));
    offer(PaymentChannel::Zain, fullList || userOperator == QLatin1String("zain"));
    offer(PaymentChannel::Mtn, fullList || userOperator == QLatin1String("mtn"));
    offer(PaymentChannel::Mbok, true);
    return body;
}

} // namespace qiro::subscription
