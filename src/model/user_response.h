#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

namespace qiro {

// The answer of the current-user request ("/auth/user") as the screens read it. Every member is
// read here once, by type: a member of another type reads as missing, and the screens decide
// what a missing member means for them.
struct UserResponse
{
    std::optional<int> code;            // "code" when a whole number: 200 signed in, 401 not
    bool hasRecord = false;             // "userInfo" → "data" is an object
    std::optional<QString> fullName;    // "userFullName", when text
    std::optional<QString> email;       // "userEmail", when text
    std::optional<QString> phoneNumber; // "userPhoneNumber", when text (untrimmed)
    QJsonValue balance;                 // "mBok_balance" as sent; Undefined when missing
    QJsonValue enrolments;              // "userEnrolment" as sent, for UserEnrolmentListData

    [[nodiscard]] bool signedIn() const { return code == 200; }
    // The phone number when it holds more than blanks, trimmed.
    [[nodiscard]] std::optional<QString> trimmedPhoneNumber() const;

    // Any value at all: a status code, an array or text reads as an answer with no member.
    [[nodiscard]] static UserResponse read(const QJsonValue &answer);
};

// The mBok balance as the wallet writes it: text as sent, a whole number without a fraction or
// an exponent, any other number in full; nothing for anything else.
[[nodiscard]] QString balanceText(const QJsonValue &balance);

} // namespace qiro
