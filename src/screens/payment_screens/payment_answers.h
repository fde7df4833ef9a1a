#pragma once

#include "services/request_result.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace qiro {

// A request identifier of the operator's answer, as text: the service sends it as a JSON number,
// whose default text form as a double would lose digits ("7.300001e+06"). Nothing when there is
// none.
[[nodiscard]] std::optional<QString> requestIdText(const QJsonValue &value);

// What the payment screens read of the channels' answers. Each reader takes the request's result
// as it came (JSON, a status code, nothing) and says what the answer means for the flow.
namespace payment {

// mBok's subscription answer, by its "error_code".
enum class MbokOutcome
{
    Subscribed,  // 0
    NoBalance,   // 12: too little in the wallet
    ServerError, // HTTP status 500
    Refused,     // anything else, or an answer that cannot be read
};
[[nodiscard]] MbokOutcome mbokOutcome(const RequestResult &answer);

// The free enrolment's answer, by its "status".
enum class FreeEnrolmentOutcome
{
    TrialUsed, // 0: the free trial was used before
    Enrolled,  // 1
    SignedOut, // HTTP status 401
    Failed,    // anything else
};
[[nodiscard]] FreeEnrolmentOutcome freeEnrolmentOutcome(const RequestResult &answer);

// MTN's start of a payment, by its "responseCode".
struct MtnStart
{
    enum Kind
    {
        Ready,             // 0: the transaction exists; its identifier is below
        WrongSim,          // 601: the number is not MTN's
        AlreadySubscribed, // 111
        Refused,           // anything else
    };
    Kind kind = Refused;
    QString requestId; // "transactionDetails" → "id" of a Ready answer, "" when it has none

    [[nodiscard]] static MtnStart read(const RequestResult &answer);
};

// MTN's validation of a payment, by "mtn_data" → "responseCode".
struct MtnValidation
{
    enum Kind
    {
        Paid,        // 0 with a token that is not empty
        WrongNumber, // 602
        Failed,      // anything else
    };
    Kind kind = Failed;
    QString token; // "access_token" of a Paid answer

    [[nodiscard]] static MtnValidation read(const RequestResult &answer);
};

// Zain's start of a payment, by its "error_code".
struct ZainStart
{
    enum Kind
    {
        PinSent,           // 0
        AlreadySubscribed, // 113: the number's owner signs in with the PIN
        TooManyPins,       // 119
        Failed,            // anything else
    };
    Kind kind = Failed;
    std::optional<QString> requestId; // "subscribe_request_id" of a PinSent answer

    [[nodiscard]] static ZainStart read(const RequestResult &answer);
};

// Zain's confirmation, by "zain_data" → "error_code".
struct ZainConfirmation
{
    enum Kind
    {
        Paid,        // 0
        AlreadyPaid, // 118
        WrongPin,    // 110
        WrongPhone,  // 1001
        NoBalance,   // 117
        TooManyPins, // 119
        Failed,      // anything else
    };
    Kind kind = Failed;
    std::optional<QString> token; // "access_token", when text

    [[nodiscard]] static ZainConfirmation read(const RequestResult &answer);
};

// Sudani's start of a payment, by its "responseCode".
struct SpayStart
{
    enum Kind
    {
        PinSent,           // 1
        AlreadySubscribed, // 111: the student owns the running subscription
        OtherOwner,        // 121: someone's running subscription on this number
        Failed,            // anything else
    };
    Kind kind = Failed;
    std::optional<QString> requestId; // "requestId", whatever the code

    [[nodiscard]] static SpayStart read(const RequestResult &answer);
};

// Sudani's confirmation: "spay_data" → "status" and "responseCode".
struct SpayConfirmation
{
    enum Kind
    {
        Paid,                // status true, whatever the code
        WrongPin,            // 105
        AlreadySubscribed,   // 111
        SubscribedNoBalance, // 120: to be paid once there is balance
        Failed,              // status false with another code
        Unknown,             // no status at all: the outcome is not known
    };
    Kind kind = Unknown;
    std::optional<QString> token;     // "access_token", when text
    std::optional<QString> requestId; // "requestId"

    [[nodiscard]] static SpayConfirmation read(const RequestResult &answer);
};

} // namespace payment

namespace mtn {

// The transaction identifier of a start's answer as the service's other requests take it: its
// digits. The service sends it as a JSON number, whose text form as a double would lose them.
[[nodiscard]] QString requestIdText(const QJsonValue &id);

} // namespace mtn
} // namespace qiro
