/*
 * Checks decoded JSON answers and reduces them to a token, a list of text keys or a yes/no. The
 * functions keep no state, and an answer of an unexpected shape gives an empty or negative result
 * instead of an error. SignUpAnswer::read combines two of the others: signUpValidationKeys for the
 * form's mistakes and emailAccessToken for the token, which the e-mail sign-in reads by the same
 * rule.
 */
#include "screens/auth_screens/auth_answers.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace qiro::auth {

PhoneLoginAnswer PhoneLoginAnswer::read(const RequestResult &answer)
{
    PhoneLoginAnswer login;
    if (!answer.isJson() || !answer.json().isObject())
        return login;
    const QJsonValue token = answer.json().toObject().value("access_token"_L1);
    // A token of another type, such as a number, matches neither branch and leaves the default
    // kind, Unreadable.
    if (token.isUndefined() || token.isNull()) {
        login.kind = NoToken;
    } else if (token.isString()) {
        login.kind = Token;
        login.token = token.toString();
    }
    return login;
}

std::optional<QString> emailAccessToken(const QJsonValue &answer)
{
    const QJsonObject body = answer.toObject();
    const QJsonValue code = body.value("error_code"_L1);
    const QJsonValue token = body.value("access_token"_L1);
    if (!code.isDouble() || code.toDouble() != 0 || !token.isString() || token.toString().isEmpty())
        return std::nullopt;
    return token.toString();
}

QStringList signUpValidationKeys(const QJsonObject &error)
{
    auto holds = [&](const char *member, const char *rule) {
        return error.value(QLatin1String(member)).toArray().contains(QJsonValue(QLatin1String(rule)));
    };
    QStringList lines;
    // The order of these checks is the order of the lines: missing fields, then the password
    // mismatch, then values already taken. A taken phone with a missing password gives the
    // password line first.
    if (holds("full_name", "validation.required"))
        lines << QStringLiteral("email_signup_signup_email_full_name_validate");
    if (holds("phone", "validation.required"))
        lines << QStringLiteral("email_signup_signup_email_phone_validate");
    if (holds("email", "validation.required"))
        lines << QStringLiteral("email_signup_signup_email_address_validate");
    if (holds("password", "validation.required"))
        lines << QStringLiteral("email_signup_signup_email_password_validate");
    if (holds("password", "validation.confirmed"))
        lines << QStringLiteral("email_signup_signup_email_password_again_validate");
    if (holds("phone", "validation.unique"))
        lines << QStringLiteral("email_signup_signup_email_phone_already_exist");
    if (holds("email", "validation.unique"))
        lines << QStringLiteral("email_signup_signup_email_address_already_exist");
    return lines;
}

SignUpAnswer SignUpAnswer::read(const RawResponse &response)
{
    SignUpAnswer answer;
    if (response.status == 422)
        answer.validationKeys = signUpValidationKeys(response.body.toObject().value("error"_L1).toObject());
    // A body that came with a failure was not decoded: it holds no token.
    if (!response.failure)
        answer.token = emailAccessToken(response.body);
    return answer;
}

bool passwordChanged(const RequestResult &answer)
{
    // Compared as a JSON value, so the number 1, the text "true" or a missing "status" does not
    // count.
    return answer.isJson() && answer.json().toObject().value("status"_L1) == QJsonValue(true);
}

} // namespace qiro::auth
