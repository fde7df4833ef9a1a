#pragma once

#include "model/enrolment_method_data.h"
#include "services/networking.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qiro {

// The ways to pay for a course, in the order the chooser lists them.
namespace PaymentChannel {
Q_NAMESPACE
QML_ELEMENT

enum Value
{
    Free = 0,
    Sudani = 1,
    Zain = 2,
    Mtn = 3,
    Mbok = 4
};
Q_ENUM_NS(Value)

} // namespace PaymentChannel

namespace subscription {

// The active methods of a course, by channel, in the service's order.
struct ChannelLists
{
    QList<EnrolmentListData> free;
    QList<EnrolmentListData> sudani;
    QList<EnrolmentListData> zain;
    QList<EnrolmentListData> mtn;
    QList<EnrolmentListData> mbok;

    // Only methods whose status is 1 count; a matching type alone is not enough.
    [[nodiscard]] static ChannelLists of(const QList<EnrolmentListData> &methods);
    [[nodiscard]] const QList<EnrolmentListData> &of(PaymentChannel::Value channel) const;
};

// The mobile operator of a phone number written with the country code 249: "spay", "zain",
// "mtn", or nothing for another network.
[[nodiscard]] std::optional<QString> operatorOfPhone(const QString &phone);

// How the student stands with the course, read from the course details' "userEnrolmentInfo".
enum class Standing
{
    NoEnrolment,        // 401: never enrolled, or not signed in
    NothingRunning,     // 0, or a record whose status is 0: the free trial used, nothing running now
    SubscriptionRunning // a record with any other status
};
// Anything else than 401, 0 or a record with "data" (nothing at all, a string, …) reads as 401:
// the student then sees every way to enrol, and the service decides.
[[nodiscard]] Standing standingOf(const QJsonValue &userEnrolmentInfo);

// The running subscription's record in "userEnrolmentInfo" → "data", as the chooser shows it.
struct RunningEnrolment
{
    QString enrolmentType; // "enrolmentType"; "" when it is not text
    QString endDate;       // "enrolEndDate"; "" when it is not text
};
[[nodiscard]] RunningEnrolment runningEnrolment(const QJsonValue &userEnrolmentInfo);

// The answer of the chooser's user request, as the chooser reads it.
struct UserAnswer
{
    enum Kind
    {
        Failed,       // no answer, or not JSON
        PhoneMissing, // signed in, but the record holds no phone number
        SignedIn,     // "code" 200 with a phone number
        NotSignedIn   // any other "code"
    };
    Kind kind = Failed;
    QString phone;

    [[nodiscard]] static UserAnswer read(const RawResponse &response);
};

// What the chooser's panel shows below its header.
struct ChooserBody
{
    enum Kind
    {
        Waiting,
        Failed,
        PhoneNeeded,
        Methods,
        AlreadySubscribed
    };
    Kind kind = Waiting;
    QList<PaymentChannel::Value> entries; // for Methods
    bool titled = false;                  // "subscription_methods" above the full list

    friend bool operator==(const ChooserBody &, const ChooserBody &) = default;
};

// The body for a student of this standing, this user answer and operator, over these lists.
[[nodiscard]] ChooserBody chooserBody(Standing standing, const UserAnswer &user,
                                      const std::optional<QString> &userOperator, const ChannelLists &lists);

} // namespace subscription
} // namespace qiro
