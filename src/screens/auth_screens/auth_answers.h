#pragma once

#include "services/request_result.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// What the sign-in, sign-up and password screens read of the service's answers.
namespace qiro::auth {

// The answer of a sign-in by phone number and PIN.
struct PhoneLoginAnswer
{
    enum Kind
    {
        Token,      // "access_token" is text (the student is signed in with it)
        NoToken,    // an object without a token ("access_token" missing or null): the PIN was refused
        Unreadable, // no JSON object at all, or a token that is not text
    };
    Kind kind = Unreadable;
    QString token; // for Token

    [[nodiscard]] static PhoneLoginAnswer read(const RequestResult &answer);
};

// The token of an e-mail sign-in or sign-up answer: its "error_code" is the number 0 and its
// "access_token" is text that is not empty. Nothing otherwise.
[[nodiscard]] std::optional<QString> emailAccessToken(const QJsonValue &answer);

// The translation keys of the validation errors a refused sign-up names in its "error" object
// ("phone": ["validation.unique"], …), in the order the form's fields come.
[[nodiscard]] QStringList signUpValidationKeys(const QJsonObject &error);

// The answer of the sign-up request.
struct SignUpAnswer
{
    std::optional<QString> token; // the new account's token, when the sign-up went through
    QStringList validationKeys;   // of a 422 answer: what the form got wrong

    [[nodiscard]] static SignUpAnswer read(const RawResponse &response);
};

// Whether the service changed the password: its answer's "status" is true.
[[nodiscard]] bool passwordChanged(const RequestResult &answer);

} // namespace qiro::auth
