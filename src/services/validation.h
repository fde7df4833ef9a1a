#pragma once

#include <QString>
#include <optional>

// Checks on what students type into phone and e-mail fields, and the forms in which each endpoint
// expects a Sudanese mobile number. Numbers are decimal digits without blanks or signs; a national
// number has 9 digits and begins with 1 (Sudani) or 9 (Zain, MTN); with the trunk prefix "0" it has
// 10, with the country code "249" 12. The classes hold no state: every operation is static, and a
// screen may equally call them on an instance.
namespace qiro {

class ValidatePhone
{
public:
    // "0" + national number, the national number alone, or "249" + it; either family.
    [[nodiscard]] static bool isValidLoginPhoneNumber(const QString &text);
    // The 9 family only, in the same three forms.
    [[nodiscard]] static bool isValidZainPhoneNumber(const QString &text);
    // The 1 family only, in the same three forms.
    [[nodiscard]] static bool isValidSudaniPhoneNumber(const QString &text);

    // The transformations are looser than the checks (they take shorter numbers too, since screens
    // check first) and do not look at the family. Each answers nothing when the text has none of
    // its forms.
    // "0…" → "249" + the rest; "1…" or "9…" → "249" + text; "249…" unchanged.
    [[nodiscard]] static std::optional<QString> transformLoginPhone(const QString &text);
    // "0…" → "249" + the rest; "9…" → "249" + text; "2499…" unchanged.
    [[nodiscard]] static std::optional<QString> transformMtnPhone(const QString &text);
    // "0…" → "249" + the rest; "1…" → "249" + text; "2491…" unchanged.
    [[nodiscard]] static std::optional<QString> transformSudaniPhone(const QString &text);
    // Keeps the local form: "0…" → the rest, without a country code; "9…" and "2499…" unchanged.
    [[nodiscard]] static std::optional<QString> transformZainPhone(const QString &text);
};

class ValidateSignUpForm
{
public:
    // The same check as ValidatePhone::isValidLoginPhoneNumber.
    [[nodiscard]] static bool isValidPhoneNumber(const QString &text);
    // Non-blanks, "@", non-blanks, ".", non-blanks, anywhere in the text.
    [[nodiscard]] static bool isEmailValid(const QString &text);
    // "0…" → "249" + the rest; "249…" unchanged; anything else → "249" + text. Always has an answer.
    [[nodiscard]] static QString transformPhone(const QString &text);
};

class ValidateLoginForm
{
public:
    // The same check as ValidateSignUpForm::isEmailValid.
    [[nodiscard]] static bool isEmailValid(const QString &text);
};

} // namespace qiro
