#include "accounts.h"
#include "api.h"
#include "api_common.h"
#include "catalogue.h"
#include "pages.h"

#include <QJsonArray>
#include <variant>

namespace qiro::devserver {
namespace {

// The plan of a payment path, or the answer that refuses the request.
std::variant<const EnrolmentMethod *, HttpReply> planOf(const Catalogue &catalogue, int courseId,
                                                        int methodId, QLatin1String channel)
{
    const EnrolmentMethod *method = catalogue.method(courseId, methodId);
    if (!method || method->enrolType != channel)
        return HttpReply::error(404, QStringLiteral("This course has no such %1 plan.").arg(channel));
    if (method->status != 1)
        return HttpReply::error(422, QStringLiteral("This plan is no longer offered."));
    return method;
}

void cancel(Enrolment *enrolment)
{
    enrolment->status = 2;
    enrolment->isEnrolled = false;
}

// The running enrolment of the course that a channel's cancellation ends.
Enrolment *runningOnChannel(Account *account, int courseId, const QString &channel)
{
    if (!account)
        return nullptr;
    Enrolment *running = account->runningEnrolment(courseId);
    return running && running->type == channel ? running : nullptr;
}

} // namespace

void Api::addPaymentRoutes()
{
    const QString id = idPattern();
    const QString course = coursePattern();
    const QString subscription = course + QStringLiteral("/Subscription/") + id;

    // A route on "/api/course/<c>/Subscription/<e>/…": the handler gets the two identifiers.
    using PaymentHandler = HttpReply (Api::*)(const Request &, int, int) const;
    auto payment = [this](PaymentHandler handler) {
        return [this, handler](const Request &request, const QStringList &captures) {
            return (this->*handler)(request, captures.at(0).toInt(), captures.at(1).toInt());
        };
    };

    Router &r = m_secure;
    r.add("GET", course + QStringLiteral("/method/") + id + QStringLiteral("/enrol-user/free"),
          payment(&Api::freeEnrolment));
    r.add("POST", subscription + QStringLiteral("/mbok/subscribe"), payment(&Api::mbokSubscribe));
    r.add("GET", QStringLiteral("/api/mbok/user/transactions"),
          [this](const Request &q, const QStringList &) { return mbokTransactions(q); });
    r.add("GET", subscription + QStringLiteral("/mtn/initpayment"), payment(&Api::mtnInitPayment));
    r.add("POST", subscription + QStringLiteral("/mtn/validate-payment"), payment(&Api::mtnValidatePayment));
    r.add("POST", subscription + QStringLiteral("/mtn/un-subscribe"), payment(&Api::mtnUnsubscribe));
    r.add("POST", subscription + QStringLiteral("/zain/initpayment"), payment(&Api::zainInitPayment));
    r.add("POST", subscription + QStringLiteral("/zain/confirm-payment"), payment(&Api::zainConfirmPayment));
    r.add("POST", subscription + QStringLiteral("/zain/un-subscribe"), payment(&Api::zainUnsubscribe));
    r.add("POST", subscription + QStringLiteral("/sudani/initpayment"), payment(&Api::spayInitPayment));
    r.add("POST", subscription + QStringLiteral("/sudani/confirm-payment"),
          payment(&Api::spayConfirmPayment));
    r.add("POST", subscription + QStringLiteral("/sudani/un-subscribe"), payment(&Api::spayUnsubscribe));

    r.add("GET", QStringLiteral("/api/course/Subscription/mbok/subscription/video/guide"),
          [this](const Request &, const QStringList &) {
              return HttpReply::html(
                  pages::mbokGuide(m_settings.mediaUrl + QStringLiteral("/video/720p.mp4")));
          });
    r.add("GET", QStringLiteral("/LandingPage/?"),
          [this](const Request &q, const QStringList &) { return mtnLandingPage(q); });

    // The plain listener shows the landing page too, for browsers that do not trust the
    // development authority.
    m_media.add("GET", QStringLiteral("/LandingPage/?"),
                [this](const Request &q, const QStringList &) { return mtnLandingPage(q); });
}

HttpReply Api::freeEnrolment(const Request &request, int courseId, int methodId) const
{
    Account *account = caller(request);
    if (!account)
        return unauthenticated();
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("free"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    const EnrolmentMethod *method = std::get<const EnrolmentMethod *>(plan);
    if (account->hasUsedFreeTrial(courseId) || account->runningEnrolment(courseId)) {
        return HttpReply::json(
            {{QStringLiteral("status"), 0},
             {QStringLiteral("message"), QStringLiteral("The free trial of this course was used.")}});
    }
    m_accounts.enrol(*account, QStringLiteral("free"), courseId, methodId, method->duration, true);
    return HttpReply::json(
        {{QStringLiteral("status"), 1}, {QStringLiteral("message"), QStringLiteral("Enrolled for free.")}});
}

HttpReply Api::mbokSubscribe(const Request &request, int courseId, int methodId) const
{
    Account *account = caller(request);
    if (!account)
        return unauthenticated();
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("mbok"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    const EnrolmentMethod *method = std::get<const EnrolmentMethod *>(plan);
    auto answer = [](int code, const QString &message) {
        return HttpReply::json({{QStringLiteral("error_code"), code}, {QStringLiteral("message"), message}});
    };
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    if (account->phone.isEmpty() || phone.isEmpty())
        return answer(14, QStringLiteral("mBok needs the account's phone number."));
    if (phone != account->phone)
        return answer(15, QStringLiteral("The phone number is not the account's."));
    if (AccountStore::isOutagePhone(account->phone))
        return HttpReply::error(500, QStringLiteral("Server Error"));
    if (account->runningEnrolment(courseId))
        return answer(13, QStringLiteral("Already subscribed to this course."));
    if (account->balance < method->cost)
        return answer(12, QStringLiteral("Not enough balance in the mBok wallet."));
    account->balance -= method->cost;
    m_accounts.enrol(*account, QStringLiteral("mbok"), courseId, methodId, method->duration, true);
    return HttpReply::json({{QStringLiteral("error_code"), 0},
                            {QStringLiteral("message"), QStringLiteral("Subscribed.")},
                            {QStringLiteral("balance"), account->balance}});
}

HttpReply Api::mbokTransactions(const Request &request) const
{
    const Account *account = caller(request);
    if (!account)
        return unauthenticated();
    QJsonArray data;
    // Most recent first, as a statement is read.
    for (auto it = account->transactions.crbegin(); it != account->transactions.crend(); ++it) {
        data.append(QJsonObject{{QStringLiteral("identifier"), it->id},
                                {QStringLiteral("type"), QStringLiteral("deposit")},
                                {QStringLiteral("Amount"), it->amount},
                                {QStringLiteral("creationDate"), it->creationDate}});
    }
    return HttpReply::json({{QStringLiteral("data"), data}});
}

HttpReply Api::mtnInitPayment(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("mtn"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    const EnrolmentMethod *method = std::get<const EnrolmentMethod *>(plan);
    // The operator decides from the network the phone is on, which nothing typed can show; a
    // setting of the server stands for it.
    if (m_settings.mtnStartCode != 0) {
        return HttpReply::json(
            {{QStringLiteral("responseCode"), m_settings.mtnStartCode},
             {QStringLiteral("message"), QStringLiteral("The MTN service refused to start the payment.")}});
    }
    // MTN payments also serve students who are not signed in: the validation signs them in.
    const Account *account = caller(request);
    if (account && account->runningEnrolment(courseId)) {
        return HttpReply::json(
            {{QStringLiteral("responseCode"), 111},
             {QStringLiteral("message"), QStringLiteral("Already subscribed to this course.")}});
    }
    if (account && !account->phone.isEmpty() &&
        AccountStore::operatorOf(account->phone) != QLatin1String("mtn")) {
        return HttpReply::json(
            {{QStringLiteral("responseCode"), 601},
             {QStringLiteral("message"), QStringLiteral("The account's number is not an MTN number.")}});
    }
    const PendingPayment &payment =
        m_accounts.startPayment(QStringLiteral("mtn"), account ? account->phone : QString(), courseId,
                                methodId, account ? account->id : 0);
    return HttpReply::json({{QStringLiteral("responseCode"), 0},
                            {QStringLiteral("message"), QStringLiteral("Transaction created.")},
                            {QStringLiteral("transactionDetails"),
                             QJsonObject{{QStringLiteral("id"), payment.id},
                                         {QStringLiteral("amount"), method->cost},
                                         {QStringLiteral("currency"), QStringLiteral("SDG")},
                                         {QStringLiteral("status"), QStringLiteral("PENDING")}}}});
}

HttpReply Api::mtnValidatePayment(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("mtn"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    const EnrolmentMethod *method = std::get<const EnrolmentMethod *>(plan);
    auto answer = [](int code, const QString &message) {
        return HttpReply::json(
            {{QStringLiteral("mtn_data"),
              QJsonObject{{QStringLiteral("responseCode"), code}, {QStringLiteral("message"), message}}}});
    };
    bool ok = false;
    const qint64 transactionId =
        request.queryValue(u"MTN_transaction_id").value_or(QString()).toLongLong(&ok);
    PendingPayment *payment = ok ? m_accounts.payment(QStringLiteral("mtn"), transactionId) : nullptr;
    if (!payment || payment->courseId != courseId || payment->methodId != methodId)
        return answer(404, QStringLiteral("Unknown transaction."));
    const QString phone =
        AccountStore::canonicalPhone(request.queryValue(u"phone_number").value_or(QString()));
    if (phone.isEmpty() || AccountStore::operatorOf(phone) != QLatin1String("mtn"))
        return answer(602, QStringLiteral("This is not an MTN number."));
    if (AccountStore::isOutagePhone(phone))
        return HttpReply::error(500, QStringLiteral("Server Error"));
    Account &account = m_accounts.findOrCreateByPhone(phone);
    if (!account.runningEnrolment(courseId))
        m_accounts.enrol(account, QStringLiteral("mtn"), courseId, methodId, method->duration, true);
    payment->phone = phone;
    payment->accountId = account.id;
    payment->completed = true;
    return HttpReply::json({{QStringLiteral("mtn_data"),
                             QJsonObject{{QStringLiteral("responseCode"), 0},
                                         {QStringLiteral("message"), QStringLiteral("Payment approved.")}}},
                            {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                            {QStringLiteral("access_token"), m_accounts.issueToken(account.id)}});
}

HttpReply Api::mtnUnsubscribe(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("mtn"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    auto answer = [](const char *resultCode, const char *errorCode) {
        return HttpReply::json(
            {{QStringLiteral("SBody"),
              QJsonObject{{QStringLiteral("ns2RemoveUserDistributionListResponse"),
                           QJsonObject{{QStringLiteral("resultCode"), QString::fromLatin1(resultCode)},
                                       {QStringLiteral("errorCode"), QString::fromLatin1(errorCode)}}}}}});
    };
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    if (AccountStore::isOutagePhone(phone))
        return answer("1", "ERR-500");
    Enrolment *running = runningOnChannel(m_accounts.byPhone(phone), courseId, QStringLiteral("mtn"));
    if (!running)
        return answer("1", "ERR-104");
    cancel(running);
    return answer("0", "");
}

HttpReply Api::zainInitPayment(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("zain"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    auto answer = [](int code, const QString &message) {
        return HttpReply::json({{QStringLiteral("error_code"), code}, {QStringLiteral("message"), message}});
    };
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    if (phone.isEmpty())
        return answer(2, QStringLiteral("The phone number is not valid."));
    if (AccountStore::operatorOf(phone) != QLatin1String("zain"))
        return answer(3, QStringLiteral("This is not a Zain number."));
    if (AccountStore::isOutagePhone(phone))
        return HttpReply::error(500, QStringLiteral("Server Error"));
    if (phone.endsWith(QLatin1String("0119")))
        return answer(119, QStringLiteral("Too many PIN requests; try again later."));
    if (runningOnChannel(m_accounts.byPhone(phone), courseId, QStringLiteral("zain"))) {
        return answer(
            113,
            QStringLiteral("This number already holds the subscription; sign in with the PIN sent by SMS."));
    }
    const Account *account = caller(request);
    const PendingPayment &payment =
        m_accounts.startPayment(QStringLiteral("zain"), phone, courseId, methodId, account ? account->id : 0);
    return HttpReply::json({{QStringLiteral("error_code"), 0},
                            {QStringLiteral("message"), QStringLiteral("A PIN was sent by SMS.")},
                            {QStringLiteral("subscribe_request_id"), payment.id}});
}

HttpReply Api::zainConfirmPayment(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("zain"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    const EnrolmentMethod *method = std::get<const EnrolmentMethod *>(plan);
    auto answer = [](int code, const QString &message, const QString &token = QString()) {
        QJsonObject body{{QStringLiteral("zain_data"), QJsonObject{{QStringLiteral("error_code"), code},
                                                                   {QStringLiteral("message"), message}}}};
        if (!token.isEmpty()) {
            body.insert(QStringLiteral("token_type"), QStringLiteral("Bearer"));
            body.insert(QStringLiteral("access_token"), token);
        }
        return HttpReply::json(body);
    };
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    bool ok = false;
    const qint64 requestId = request.queryValue(u"zain_srid").value_or(QString()).toLongLong(&ok);
    PendingPayment *payment = ok ? m_accounts.payment(QStringLiteral("zain"), requestId) : nullptr;
    if (!payment || payment->phone != phone || payment->courseId != courseId || payment->methodId != methodId)
        return answer(1001, QStringLiteral("The phone number does not match the request."));

    const QString otp = request.queryValue(u"otp").value_or(QString());
    if (otp == QLatin1String("5000"))
        return HttpReply::error(500, QStringLiteral("Server Error"));
    if (otp == QLatin1String("1170"))
        return answer(117, QStringLiteral("Not enough balance on the Zain account."));
    if (otp == QLatin1String("1190"))
        return answer(119, QStringLiteral("Too many PIN attempts; try again later."));
    if (otp == QLatin1String("0000"))
        return answer(1, QStringLiteral("The Zain service could not complete the payment."));
    const bool alreadyPaid = payment->completed || otp == QLatin1String("1180");
    if (otp != QLatin1String(AccountStore::kSmsPin) && otp != QLatin1String("1180"))
        return answer(110, QStringLiteral("The PIN is not correct."));

    Account &account = m_accounts.findOrCreateByPhone(phone);
    if (!runningOnChannel(&account, courseId, QStringLiteral("zain")))
        m_accounts.enrol(account, QStringLiteral("zain"), courseId, methodId, method->duration, true);
    payment->accountId = account.id;
    payment->completed = true;
    const QString token = m_accounts.issueToken(account.id);
    if (alreadyPaid)
        return answer(118, QStringLiteral("This number already holds the subscription."), token);
    return answer(0, QStringLiteral("Subscribed."), token);
}

HttpReply Api::zainUnsubscribe(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("zain"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    auto answer = [](bool success, int code, const QString &message) {
        return HttpReply::json({{QStringLiteral("success"), success},
                                {QStringLiteral("error_code"), code},
                                {QStringLiteral("message"), message}});
    };
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    if (AccountStore::isOutagePhone(phone))
        return answer(true, 5, QStringLiteral("The Zain service could not cancel the subscription."));
    Enrolment *running = runningOnChannel(m_accounts.byPhone(phone), courseId, QStringLiteral("zain"));
    if (!running)
        return answer(false, 111, QStringLiteral("This number holds no such subscription."));
    cancel(running);
    return answer(true, 0, QStringLiteral("Unsubscribed."));
}

HttpReply Api::spayInitPayment(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("spay"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    auto answer = [](int code, qint64 requestId, const QString &message) {
        return HttpReply::json({{QStringLiteral("responseCode"), code},
                                {QStringLiteral("requestId"), requestId},
                                {QStringLiteral("message"), message}});
    };
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    if (phone.isEmpty())
        return answer(2, 0, QStringLiteral("The phone number is not valid."));
    if (AccountStore::operatorOf(phone) != QLatin1String("spay"))
        return answer(3, 0, QStringLiteral("This is not a Sudani number."));
    if (AccountStore::isOutagePhone(phone))
        return HttpReply::error(500, QStringLiteral("Server Error"));
    const Account *account = caller(request);
    const PendingPayment &payment =
        m_accounts.startPayment(QStringLiteral("spay"), phone, courseId, methodId, account ? account->id : 0);
    // Numbers ending in 0111 and 0121 give these answers whoever holds what.
    if (phone.endsWith(QLatin1String("0111")))
        return answer(111, payment.id, QStringLiteral("Already subscribed."));
    if (phone.endsWith(QLatin1String("0121")))
        return answer(
            121, payment.id,
            QStringLiteral("This number already holds the subscription; sign in with the PIN sent by SMS."));
    Account *owner = m_accounts.byPhone(phone);
    if (runningOnChannel(owner, courseId, QStringLiteral("spay"))) {
        // Signed in as the number's owner: nothing to do. Anyone else signs in with the PIN.
        if (account && account == owner)
            return answer(111, payment.id, QStringLiteral("Already subscribed."));
        return answer(
            121, payment.id,
            QStringLiteral("This number already holds the subscription; sign in with the PIN sent by SMS."));
    }
    return answer(1, payment.id, QStringLiteral("A PIN was sent by SMS."));
}

HttpReply Api::spayConfirmPayment(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("spay"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    const EnrolmentMethod *method = std::get<const EnrolmentMethod *>(plan);
    bool ok = false;
    const qint64 requestId = request.queryValue(u"srid").value_or(QString()).toLongLong(&ok);
    auto answer = [requestId](bool status, int code, const QString &message,
                              const QString &token = QString()) {
        QJsonObject body{{QStringLiteral("spay_data"), QJsonObject{{QStringLiteral("status"), status},
                                                                   {QStringLiteral("responseCode"), code},
                                                                   {QStringLiteral("message"), message}}},
                         {QStringLiteral("requestId"), requestId}};
        if (!token.isEmpty()) {
            body.insert(QStringLiteral("token_type"), QStringLiteral("Bearer"));
            body.insert(QStringLiteral("access_token"), token);
        }
        return HttpReply::json(body);
    };
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    PendingPayment *payment = ok ? m_accounts.payment(QStringLiteral("spay"), requestId) : nullptr;
    if (!payment || payment->phone != phone || payment->courseId != courseId || payment->methodId != methodId)
        return answer(false, 404, QStringLiteral("Unknown request."));

    const QString pin = request.queryValue(u"pin_code").value_or(QString());
    if (pin == QLatin1String("5000"))
        return HttpReply::error(500, QStringLiteral("Server Error"));
    if (pin == QLatin1String("0000"))
        return answer(false, 1, QStringLiteral("The Sudani service could not complete the payment."));
    const bool success = pin == QLatin1String(AccountStore::kSmsPin) || pin == QLatin1String("1051");
    const bool already = pin == QLatin1String("1110");
    const bool noBalance = pin == QLatin1String("1200");
    if (!success && !already && !noBalance)
        return answer(false, 105, QStringLiteral("The PIN is not correct."));

    Account &account = m_accounts.findOrCreateByPhone(phone);
    if (!runningOnChannel(&account, courseId, QStringLiteral("spay")))
        m_accounts.enrol(account, QStringLiteral("spay"), courseId, methodId, method->duration, !noBalance);
    payment->accountId = account.id;
    payment->completed = true;
    const QString token = m_accounts.issueToken(account.id);
    if (already)
        return answer(false, 111, QStringLiteral("This number already holds the subscription."), token);
    if (noBalance)
        return answer(false, 120, QStringLiteral("Subscribed; the first charge waits for credit."), token);
    // "1051" is the operator's odd success: status true with the wrong-PIN code.
    return answer(true, pin == QLatin1String("1051") ? 105 : 0, QStringLiteral("Subscribed."), token);
}

HttpReply Api::spayUnsubscribe(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("spay"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    auto answer = [](bool status, int code, const QString &message) {
        return HttpReply::json({{QStringLiteral("status"), status},
                                {QStringLiteral("responseCode"), code},
                                {QStringLiteral("message"), message}});
    };
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    if (AccountStore::isOutagePhone(phone))
        return answer(false, 500, QStringLiteral("The Sudani service could not cancel the subscription."));
    Enrolment *running = runningOnChannel(m_accounts.byPhone(phone), courseId, QStringLiteral("spay"));
    if (!running)
        return answer(false, 117, QStringLiteral("This number holds no such subscription."));
    cancel(running);
    return answer(true, 0, QStringLiteral("Unsubscribed."));
}

HttpReply Api::mtnLandingPage(const Request &request) const
{
    pages::LandingDetails details;
    details.transactionId = request.queryValue(u"id").value_or(QString());
    details.successLink = successLink();
    bool ok = false;
    const qint64 id = details.transactionId.toLongLong(&ok);
    const PendingPayment *payment = ok ? m_accounts.payment(QStringLiteral("mtn"), id) : nullptr;
    if (!payment)
        return HttpReply::html(pages::mtnLanding(details), 404);
    details.found = true;
    details.validated = payment->completed;
    details.phone = payment->phone;
    if (const Course *course = m_catalogue.course(payment->courseId))
        details.courseName = m_catalogue.courseName(*course);
    return HttpReply::html(pages::mtnLanding(details));
}

} // namespace qiro::devserver
