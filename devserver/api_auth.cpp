/*
 * Signs people in by phone and PIN or by e-mail and password, creates accounts, and lets a
 * signed-in student read and change the account. The handlers read their input with queryValue and
 * change the account store only after their checks pass. Sign-in and sign-up hand out a token,
 * which later requests bring back as the bearer token that caller turns into an account. The
 * outcome is told by fields of the body, and these differ from route to route: "code",
 * "error_code" or "status".
 */
#include "accounts.h"
#include "api.h"
#include "api_common.h"
#include "catalogue.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace qiro::devserver {
namespace {

bool isEmailValid(const QString &email)
{
    // Static, so the pattern is built on the first call and reused afterwards.
    static const QRegularExpression pattern(QStringLiteral("^\\S+@\\S+\\.\\S+$"));
    return pattern.match(email).hasMatch();
}

} // namespace

// None of these paths has a captured part, so the handlers ignore the list of captures.
void Api::addAuthRoutes()
{
    Router &r = m_secure;
    r.add("GET", QStringLiteral("/api/auth/user"),
          [this](const Request &q, const QStringList &) { return currentUser(q); });
    r.add("POST", QStringLiteral("/api/auth/phone-login"),
          [this](const Request &q, const QStringList &) { return phoneLogin(q); });
    r.add("POST", QStringLiteral("/api/auth/is-phone-exist"),
          [this](const Request &q, const QStringList &) { return isPhoneExist(q); });
    r.add("POST", QStringLiteral("/api/auth/email-login"),
          [this](const Request &q, const QStringList &) { return emailLogin(q); });
    r.add("POST", QStringLiteral("/api/auth/email-signup"),
          [this](const Request &q, const QStringList &) { return emailSignUp(q); });
    r.add("POST", QStringLiteral("/api/auth/update/user/info"),
          [this](const Request &q, const QStringList &) { return updateUserInfo(q); });
    r.add("POST", QStringLiteral("/api/auth/update/user/password"),
          [this](const Request &q, const QStringList &) { return updateUserPassword(q); });
}

// Two identifiers go out: "identifier" is the enrolment itself, while "enrolmentId" is the payment
// method it was made with. A course that the catalogue does not know gives an empty name rather
// than a failure.
QJsonObject Api::enrolmentRecord(const Enrolment &enrolment) const
{
    const Course *course = m_catalogue.course(enrolment.courseId);
    return {{QStringLiteral("identifier"), enrolment.id},
            {QStringLiteral("enrolmentType"), enrolment.type},
            {QStringLiteral("isEnrolled"), enrolment.isEnrolled},
            {QStringLiteral("courseId"), enrolment.courseId},
            {QStringLiteral("enrolmentId"), enrolment.methodId},
            {QStringLiteral("status"), enrolment.status},
            {QStringLiteral("enrolEndDate"), enrolment.endDate.toString(Qt::ISODate)},
            {QStringLiteral("courseName"), course ? m_catalogue.courseName(*course) : QString()}};
}

// Builds the signed-in answer. The lists and the record sit inside "data" objects, a nesting the
// reader of this JSON has to follow. The password and the transactions are left out of the record.
QJsonObject Api::userRecord(const Account &account) const
{
    QJsonArray enrolments;
    for (const Enrolment &enrolment : account.enrolments)
        enrolments.append(enrolmentRecord(enrolment));
    // A default QJsonValue is JSON null, so an account without an e-mail or phone sends null there
    // and not an empty string.
    auto textOrNull = [](const QString &text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); };
    const QJsonObject data{
        {QStringLiteral("identifier"), account.id},
        {QStringLiteral("userFullName"), account.fullName},
        {QStringLiteral("userEmail"), textOrNull(account.email)},
        {QStringLiteral("userPhoneNumber"), textOrNull(account.phone)},
        {QStringLiteral("mBok_balance"), account.balance},
        {QStringLiteral("userEnrolment"), QJsonObject{{QStringLiteral("data"), enrolments}}}};
    return {{QStringLiteral("code"), 200},
            {QStringLiteral("message"), QStringLiteral("Authenticated.")},
            {QStringLiteral("userInfo"), QJsonObject{{QStringLiteral("data"), data}}}};
}

HttpReply Api::currentUser(const Request &request) const
{
    const Account *account = caller(request);
    // The client reads "code" from the body whatever the status, and some of its requests only
    // get a body on 200: a signed-out user is a 200 answer whose "code" is 401.
    if (!account)
        return HttpReply::json(
            {{QStringLiteral("code"), 401}, {QStringLiteral("message"), QStringLiteral("Unauthenticated.")}});
    return HttpReply::json(userRecord(*account));
}

// The number is checked before the PIN, so a malformed number gets the validation answer whatever
// PIN came with it. A missing PIN reads as empty text and fails the comparison like a wrong one.
HttpReply Api::phoneLogin(const Request &request) const
{
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    if (phone.isEmpty())
        return validationFailed({{QStringLiteral("phone"), rules({"validation.regex"})}});
    if (request.queryValue(u"temp_sms_pin_check").value_or(QString()) !=
        QLatin1String(AccountStore::kSmsPin)) {
        return HttpReply::json({{QStringLiteral("error_code"), 110},
                                {QStringLiteral("message"), QStringLiteral("The PIN is not correct.")}});
    }
    // A number signs up by signing in: its first sign-in makes its account.
    Account &account = m_accounts.findOrCreateByPhone(phone);
    // The account is a reference, found or just made, so there is no null case to handle before
    // asking for the token.
    return HttpReply::json({{QStringLiteral("error_code"), 0},
                            {QStringLiteral("message"), QStringLiteral("Signed in.")},
                            {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                            {QStringLiteral("access_token"), m_accounts.issueToken(account.id)}});
}

// Looks the number up without creating anything; the account of a new number is made later, by
// phoneLogin. The message is the same for known and unknown numbers, and "isExist" tells them
// apart.
HttpReply Api::isPhoneExist(const Request &request) const
{
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    if (phone.isEmpty())
        return validationFailed({{QStringLiteral("phone"), rules({"validation.regex"})}});
    return HttpReply::json({{QStringLiteral("status"), true},
                            {QStringLiteral("isExist"), m_accounts.byPhone(phone) != nullptr},
                            {QStringLiteral("message"), QStringLiteral("A PIN was sent by SMS.")}});
}

// Checks for missing fields first and reports both in one answer, then looks up the account, then
// compares the password. The e-mail is trimmed but the password is not, so spaces in a password
// count.
HttpReply Api::emailLogin(const Request &request) const
{
    const QString email = request.queryValue(u"email").value_or(QString()).trimmed();
    const QString password = request.queryValue(u"password").value_or(QString());
    QJsonObject errors;
    if (email.isEmpty())
        errors.insert(QStringLiteral("email"), rules({"validation.required"}));
    if (password.isEmpty())
        errors.insert(QStringLiteral("password"), rules({"validation.required"}));
    if (!errors.isEmpty())
        return validationFailed(errors);
    const Account *account = m_accounts.byEmail(email);
    // An unknown address and a wrong password have separate codes, 3 here and 401 below.
    if (!account) {
        return HttpReply::json(
            {{QStringLiteral("error_code"), 3},
             {QStringLiteral("message"), QStringLiteral("No account uses this e-mail address.")}});
    }
    // An account made by phone sign-in has an empty password, so it cannot be entered by this
    // route whatever is typed.
    if (account->password.isEmpty() || account->password != password) {
        return HttpReply::json({{QStringLiteral("error_code"), 401},
                                {QStringLiteral("message"), QStringLiteral("The password is not correct.")}});
    }
    return HttpReply::json({{QStringLiteral("error_code"), 0},
                            {QStringLiteral("message"), QStringLiteral("Signed in.")},
                            {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                            {QStringLiteral("access_token"), m_accounts.issueToken(account->id)}});
}

// Gathers the errors of all four fields before answering, so that a form can mark them together.
// Within a field the tests go from missing to malformed to already taken, and the first that fails
// decides the rule reported.
HttpReply Api::emailSignUp(const Request &request) const
{
    const QString fullName = request.queryValue(u"full_name").value_or(QString()).trimmed();
    const QString rawPhone = request.queryValue(u"phone").value_or(QString()).trimmed();
    const QString email = request.queryValue(u"email").value_or(QString()).trimmed();
    const QString password = request.queryValue(u"password").value_or(QString());
    const QString confirmation = request.queryValue(u"password_confirmation").value_or(QString());
    // Both forms of the number are kept: the raw text tells a missing number from a malformed one,
    // because the canonical form is empty in both cases.
    const QString phone = AccountStore::canonicalPhone(rawPhone);

    QJsonObject errors;
    if (fullName.isEmpty())
        errors.insert(QStringLiteral("full_name"), rules({"validation.required"}));
    // Uniqueness is looked up by the canonical form, so the same number written in another
    // accepted way still counts as taken.
    if (rawPhone.isEmpty())
        errors.insert(QStringLiteral("phone"), rules({"validation.required"}));
    else if (phone.isEmpty())
        errors.insert(QStringLiteral("phone"), rules({"validation.regex"}));
    else if (m_accounts.byPhone(phone))
        errors.insert(QStringLiteral("phone"), rules({"validation.unique"}));
    if (email.isEmpty())
        errors.insert(QStringLiteral("email"), rules({"validation.required"}));
    else if (!isEmailValid(email))
        errors.insert(QStringLiteral("email"), rules({"validation.email"}));
    else if (m_accounts.byEmail(email))
        errors.insert(QStringLiteral("email"), rules({"validation.unique"}));
    // A short password can break two rules at once: "abc" confirmed by "abd" reports the minimum
    // length and the confirmation, while "abc" confirmed by "abc" reports the length alone. From 8
    // characters on, only the confirmation is left to check.
    if (password.isEmpty())
        errors.insert(QStringLiteral("password"), rules({"validation.required"}));
    else if (password.size() < 8)
        errors.insert(QStringLiteral("password"),
                      password == confirmation ? rules({"validation.min.string"})
                                               : rules({"validation.min.string", "validation.confirmed"}));
    else if (password != confirmation)
        errors.insert(QStringLiteral("password"), rules({"validation.confirmed"}));
    if (!errors.isEmpty())
        return validationFailed(errors);

    // Reached with no errors left, so a refused form leaves no account behind. The canonical phone
    // is stored, which is the form byPhone is asked for.
    Account &account = m_accounts.create(fullName, email, phone, password);
    // A new account is signed in at once, with the same token fields as the sign-in routes.
    return HttpReply::json({{QStringLiteral("error_code"), 0},
                            {QStringLiteral("message"), QStringLiteral("Account created.")},
                            {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                            {QStringLiteral("access_token"), m_accounts.issueToken(account.id)}});
}

// Requires a session, then replaces the name and e-mail together. Both must be sent even when just
// one changes, since an empty value is refused.
HttpReply Api::updateUserInfo(const Request &request) const
{
    Account *account = caller(request);
    if (!account)
        return unauthenticated();
    const QString fullName = request.queryValue(u"full_name").value_or(QString()).trimmed();
    const QString email = request.queryValue(u"email").value_or(QString()).trimmed();
    QJsonObject errors;
    if (fullName.isEmpty())
        errors.insert(QStringLiteral("full_name"), rules({"validation.required"}));
    // The owner's id is compared so that a student can save the form with the e-mail unchanged:
    // the lookup then finds the same account, which is no duplicate.
    if (email.isEmpty())
        errors.insert(QStringLiteral("email"), rules({"validation.required"}));
    else if (!isEmailValid(email))
        errors.insert(QStringLiteral("email"), rules({"validation.email"}));
    else if (const Account *owner = m_accounts.byEmail(email); owner && owner->id != account->id)
        errors.insert(QStringLiteral("email"), rules({"validation.unique"}));
    // This refusal has a form of its own, with "status" 0 and the field errors under "error", so
    // validationFailed is not used.
    if (!errors.isEmpty()) {
        return HttpReply::json({{QStringLiteral("status"), 0},
                                {QStringLiteral("message"), QStringLiteral("The given data was invalid.")},
                                {QStringLiteral("error"), errors}});
    }
    // Both fields are written after both have passed, so a refusal leaves the profile as it was.
    account->fullName = fullName;
    account->email = email;
    return HttpReply::json(
        {{QStringLiteral("status"), 1}, {QStringLiteral("message"), QStringLiteral("Profile saved.")}});
}

// Stops at the first failed test and answers with one message, unlike the sign-up form that lists
// errors by field. Here "status" is a boolean, where updateUserInfo sends 0 or 1.
HttpReply Api::updateUserPassword(const Request &request) const
{
    Account *account = caller(request);
    if (!account)
        return unauthenticated();
    const QString oldPassword = request.queryValue(u"old_password").value_or(QString());
    const QString newPassword = request.queryValue(u"new_password").value_or(QString());
    const QString confirmation = request.queryValue(u"new_password_confirmation").value_or(QString());
    auto refuse = [](const QString &message) {
        return HttpReply::json({{QStringLiteral("status"), false}, {QStringLiteral("message"), message}});
    };
    // Has to come before the comparison below: a missing old password reads as empty text and
    // would equal the empty password of a phone account, which would let the change through.
    if (account->password.isEmpty())
        return refuse(QStringLiteral("This account signs in by phone and has no password."));
    if (oldPassword != account->password)
        return refuse(QStringLiteral("The old password is not correct."));
    // Seven characters are refused and eight accepted, the same limit as at sign-up.
    if (newPassword.size() < 8)
        return refuse(QStringLiteral("The new password must be at least 8 characters."));
    if (newPassword != confirmation)
        return refuse(QStringLiteral("The new password confirmation does not match."));
    account->password = newPassword;
    return HttpReply::json(
        {{QStringLiteral("status"), true}, {QStringLiteral("message"), QStringLiteral("Password changed.")}});
}

} // namespace qiro::devserver
