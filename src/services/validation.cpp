/*
 * Decides whether typed phone numbers and e-mail addresses are acceptable, and rewrites phone
 * numbers into the form an endpoint takes. The public methods are built from small pieces: one
 * helper compiles a pattern that must cover the whole text, another applies it, and a set of
 * shared expressions each recognise one way of writing a number. The checks demand exact lengths
 * while the transformations also accept shorter input, so a transformed result does not prove that
 * the number was valid.
 */
#include "services/validation.h"

#include <QRegularExpression>

namespace qiro {

namespace {

// The patterns are written as the service's rules state them, with "^" and "$". Wrapping them in
// anchoredPattern() makes "$" mean the very end of the text, as it does in the rules' own regular
// expression dialect; on its own, PCRE's "$" would also accept a trailing newline.
QRegularExpression whole(const char *pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1StringView(pattern)));
}

bool matches(const QRegularExpression &expression, const QString &text)
{
    return !text.isEmpty() && expression.match(text).hasMatch();
}

// Expects the number without its trunk zero: "912345678" gives "249912345678". The 3 reserved is
// the length of "249", so both appends fit in one allocation.
QString withCountryCode(QStringView national)
{
    QString number;
    number.reserve(3 + national.size());
    number.append(QLatin1StringView("249"));
    number.append(national);
    return number;
}

bool isEmail(const QString &text)
{
    // Searched, not anchored. Unicode properties make \S refuse every kind of blank, not only ASCII's.
    static const QRegularExpression email(QStringLiteral("\\S+@\\S+\\.\\S+"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return matches(email, text);
}

// One to ten digits beginning with 0. The second digit is not examined, so "05" fits as well as
// "0912345678".
const QRegularExpression &trunkForm()
{
    static const QRegularExpression expression = whole("^0[0-9]{0,9}$");
    return expression;
}

const QRegularExpression &sudaniNationalForm()
{
    static const QRegularExpression expression = whole("^1[0-9]{0,8}$");
    return expression;
}

const QRegularExpression &zainNationalForm()
{
    static const QRegularExpression expression = whole("^9[0-9]{0,8}$");
    return expression;
}

const QRegularExpression &internationalForm()
{
    // Takes "249" alone up to 12 digits, whatever digit follows the country code; a 13th digit
    // makes the match fail.
    static const QRegularExpression expression = whole("^249[0-9]{0,9}$");
    return expression;
}

const QRegularExpression &zainInternationalForm()
{
    static const QRegularExpression expression = whole("^2499[0-9]{0,8}$");
    return expression;
}

const QRegularExpression &sudaniInternationalForm()
{
    static const QRegularExpression expression = whole("^2491[0-9]{0,8}$");
    return expression;
}

} // namespace

bool ValidatePhone::isValidLoginPhoneNumber(const QString &text)
{
    // Every branch fixes its length: 10 digits with the trunk zero, 9 without, 12 with "249". So
    // "0912345678" passes and "091234567" fails. [0-9] admits ASCII digits only.
    static const QRegularExpression expression = whole(
        "^(((01)[0-9]{8})|((09)[0-9]{8})|((1)[0-9]{8})|((9)[0-9]{8})|((2491)[0-9]{8})|((2499)[0-9]{8}))$");
    return matches(expression, text);
}

bool ValidatePhone::isValidZainPhoneNumber(const QString &text)
{
    static const QRegularExpression expression = whole("^(((09)[0-9]{8})|((9)[0-9]{8})|((2499)[0-9]{8}))$");
    return matches(expression, text);
}

bool ValidatePhone::isValidSudaniPhoneNumber(const QString &text)
{
    static const QRegularExpression expression = whole("^(((01)[0-9]{8})|((1)[0-9]{8})|((2491)[0-9]{8}))$");
    return matches(expression, text);
}

std::optional<QString> ValidatePhone::transformLoginPhone(const QString &text)
{
    // The four forms begin with 0, 1, 9 and 2, so at most one can match and the order of the tests
    // does not affect the result.
    if (matches(trunkForm(), text))
        return withCountryCode(QStringView(text).mid(1));
    if (matches(sudaniNationalForm(), text))
        return withCountryCode(text);
    if (matches(zainNationalForm(), text))
        return withCountryCode(text);
    if (matches(internationalForm(), text))
        return text;
    return std::nullopt;
}

std::optional<QString> ValidatePhone::transformMtnPhone(const QString &text)
{
    // The trunk form ignores the family, so "0112345678" becomes "249112345678" although a bare
    // "112345678" gets no answer here.
    if (matches(trunkForm(), text))
        return withCountryCode(QStringView(text).mid(1));
    if (matches(zainNationalForm(), text))
        return withCountryCode(text);
    if (matches(zainInternationalForm(), text))
        return text;
    return std::nullopt;
}

std::optional<QString> ValidatePhone::transformSudaniPhone(const QString &text)
{
    if (matches(trunkForm(), text))
        return withCountryCode(QStringView(text).mid(1));
    if (matches(sudaniNationalForm(), text))
        return withCountryCode(text);
    if (matches(sudaniInternationalForm(), text))
        return text;
    return std::nullopt;
}

std::optional<QString> ValidatePhone::transformZainPhone(const QString &text)
{
    // "0912345678" becomes "912345678". A lone "0" yields an empty string inside a filled
    // optional, which is not the same as std::nullopt.
    if (matches(trunkForm(), text))
        return text.mid(1);
    if (matches(zainNationalForm(), text))
        return text;
    if (matches(zainInternationalForm(), text))
        return text;
    return std::nullopt;
}

bool ValidateSignUpForm::isValidPhoneNumber(const QString &text)
{
    return ValidatePhone::isValidLoginPhoneNumber(text);
}

bool ValidateSignUpForm::isEmailValid(const QString &text)
{
    return isEmail(text);
}

QString ValidateSignUpForm::transformPhone(const QString &text)
{
    if (matches(trunkForm(), text))
        return withCountryCode(QStringView(text).mid(1));
    if (matches(internationalForm(), text))
        return text;
    // Nothing is refused at this point: an empty text comes back as "249".
    return withCountryCode(text);
}

bool ValidateLoginForm::isEmailValid(const QString &text)
{
    return isEmail(text);
}

} // namespace qiro
