#include "accounts.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace qiro::devserver {

// Gives the first enrolment of the course with status 1; the end date is not consulted. The
// pointer leads into the list, so do not keep it across an append, which may move the elements.
Enrolment *Account::runningEnrolment(int courseId)
{
    for (Enrolment &enrolment : enrolments) {
        if (enrolment.courseId == courseId && enrolment.status == 1)
            return &enrolment;
    }
    return nullptr;
}

const Enrolment *Account::runningEnrolment(int courseId) const
{
    // Casting const away is sound here because the other overload only reads. It keeps the search
    // in one place.
    return const_cast<Account *>(this)->runningEnrolment(courseId);
}

// Latest means last added, whatever its status or end date: enrol appends, so the loop runs to the
// end and keeps the final match.
const Enrolment *Account::latestEnrolment(int courseId) const
{
    const Enrolment *latest = nullptr;
    for (const Enrolment &enrolment : enrolments) {
        if (enrolment.courseId == courseId)
            latest = &enrolment;
    }
    return latest;
}

// Running is not enough. An enrolment with status 1 and isEnrolled false, as a demo account has
// for an unpaid renewal, gives false here.
bool Account::canWatch(int courseId) const
{
    const Enrolment *running = runningEnrolment(courseId);
    return running && running->isEnrolled;
}

// Status is ignored on purpose of the rule: a trial that has ended still counts as used.
bool Account::hasUsedFreeTrial(int courseId) const
{
    for (const Enrolment &enrolment : enrolments) {
        if (enrolment.courseId == courseId && enrolment.type == QLatin1String("free"))
            return true;
    }
    return false;
}

AccountStore::AccountStore()
{
    addDemoAccounts();
}

// Turns the accepted spellings into 249 plus nine digits. 0900000000, 900000000 and 249900000000
// all become 249900000000. Anything else gives an empty string, which byPhone treats as no match.
QString AccountStore::canonicalPhone(const QString &phone)
{
    static const QRegularExpression national(QStringLiteral("^[19][0-9]{8}$"));
    QString digits = phone.trimmed();
    // The length is tested with the prefix, so only a complete number is shortened. A number left
    // whole here still has to pass the pattern below.
    if (digits.startsWith(QLatin1String("249")) && digits.size() == 12)
        digits = digits.mid(3);
    else if (digits.startsWith(u'0') && digits.size() == 10)
        digits = digits.mid(1);
    // The nine digits must begin with 1 or 9. Only outer spaces were trimmed, so a plus sign or a
    // space inside the number is refused.
    if (!national.match(digits).hasMatch())
        return {};
    return QStringLiteral("249") + digits;
}

// Expects the canonical form. A national part beginning with 1 decides at once; otherwise the
// first five characters do, so 249912345678 is judged by 24991. Prefixes not listed, such as
// 24995, give an empty string.
QString AccountStore::operatorOf(const QString &canonicalPhone)
{
    if (canonicalPhone.startsWith(QLatin1String("2491")))
        return QStringLiteral("spay");
    const QString prefix = canonicalPhone.left(5);
    if (prefix == QLatin1String("24990") || prefix == QLatin1String("24991") ||
        prefix == QLatin1String("24996"))
        return QStringLiteral("zain");
    if (prefix == QLatin1String("24992") || prefix == QLatin1String("24993") ||
        prefix == QLatin1String("24999"))
        return QStringLiteral("mtn");
    return {};
}

// Goes by the last four digits, so a tester can pick a failing number under any operator prefix.
bool AccountStore::isOutagePhone(const QString &canonicalPhone)
{
    return canonicalPhone.endsWith(QLatin1String("0500"));
}

// The pointer is to a separately allocated account, so it stays valid when more accounts are
// added.
Account *AccountStore::byId(int id)
{
    for (const auto &account : m_accounts) {
        if (account->id == id)
            return account.get();
    }
    return nullptr;
}

Account *AccountStore::byEmail(const QString &email)
{
    const QString wanted = email.trimmed();
    // Accounts created from a phone number have an empty email. Without this check a blank input
    // would match the first of them.
    if (wanted.isEmpty())
        return nullptr;
    for (const auto &account : m_accounts) {
        if (account->email.compare(wanted, Qt::CaseInsensitive) == 0)
            return account.get();
    }
    return nullptr;
}

Account *AccountStore::byPhone(const QString &canonicalPhone)
{
    // An account may have no phone number, and an empty search must not find it.
    if (canonicalPhone.isEmpty())
        return nullptr;
    for (const auto &account : m_accounts) {
        if (account->phone == canonicalPhone)
            return account.get();
    }
    return nullptr;
}

// An empty or unknown token gives null, as does one whose id matches no account.
Account *AccountStore::fromToken(const QString &token)
{
    if (token.isEmpty())
        return nullptr;
    const auto it = m_sessions.constFind(token);
    return it == m_sessions.cend() ? nullptr : byId(*it);
}

// Adds a session without touching the account's earlier ones, so several tokens can lead to the
// same account.
QString AccountStore::issueToken(int accountId)
{
    QByteArray bytes(32, Qt::Uninitialized);
    // The 32 bytes are filled as eight 32-bit values, so the size must stay a multiple of four. In
    // URL-safe base64 without padding they make a token of 43 characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    const QString token =
        QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    m_sessions.insert(token, accountId);
    return token;
}

// Does not look for duplicates. Lookups return the first match, so a second account with the same
// phone would not be found by it; check before calling, as findOrCreateByPhone does.
Account &AccountStore::create(const QString &fullName, const QString &email, const QString &canonicalPhone,
                              const QString &password)
{
    auto account = std::make_unique<Account>();
    account->id = m_nextAccountId++;
    account->fullName = fullName;
    account->email = email;
    account->phone = canonicalPhone;
    account->password = password;
    m_accounts.push_back(std::move(account));
    // The reference survives later calls, because the list holds owning pointers and only those
    // move when it grows.
    return *m_accounts.back();
}

// Pass a canonical number. An empty one matches nobody and would create a new account on each
// call. A new account has only its phone and id; name, email and password stay empty.
Account &AccountStore::findOrCreateByPhone(const QString &canonicalPhone)
{
    if (Account *existing = byPhone(canonicalPhone))
        return *existing;
    return create(QString(), QString(), canonicalPhone, QString());
}

// Starts with status 1 and ends the given number of days from today. An existing enrolment for the
// course is left as it is. The reference is into the account's list, so use it before enrolling
// that account again.
Enrolment &AccountStore::enrol(Account &account, const QString &type, int courseId, int methodId, int days,
                               bool isEnrolled)
{
    Enrolment enrolment;
    enrolment.id = m_nextEnrolmentId++;
    enrolment.type = type;
    enrolment.courseId = courseId;
    enrolment.methodId = methodId;
    enrolment.status = 1;
    enrolment.isEnrolled = isEnrolled;
    enrolment.endDate = QDate::currentDate().addDays(days);
    account.enrolments.append(enrolment);
    return account.enrolments.last();
}

// The reference is into the payment list and may not survive the next startPayment. Keep the id
// and use payment() to find it later.
PendingPayment &AccountStore::startPayment(const QString &channel, const QString &phone, int courseId,
                                           int methodId, int accountId)
{
    PendingPayment payment;
    payment.id = m_nextPaymentId++;
    payment.channel = channel;
    payment.phone = phone;
    payment.courseId = courseId;
    payment.methodId = methodId;
    payment.accountId = accountId;
    m_payments.append(payment);
    return m_payments.last();
}

PendingPayment *AccountStore::payment(const QString &channel, qint64 id)
{
    for (PendingPayment &payment : m_payments) {
        // Both must match, so an id issued for one channel is not found through another.
        if (payment.id == id && payment.channel == channel)
            return &payment;
    }
    return nullptr;
}

void AccountStore::addDemoAccounts()
{
    auto deposits = [](Account &account, const QList<std::pair<const char *, const char *>> &rows) {
        // Deposit ids are built from the account id: account 3 gets 301, 302 and so on. They stay
        // distinct between accounts up to 99 rows each.
        int id = account.id * 100;
        for (const auto &[amount, date] : rows)
            account.transactions.append({++id, QString::fromLatin1(amount), QString::fromLatin1(date)});
    };
    // Rewrites an enrolment just made, since enrol always starts it with status 1.
    auto past = [](Enrolment &enrolment, int status, bool isEnrolled, int daysFromToday) {
        enrolment.status = status;
        enrolment.isEnrolled = isEnrolled;
        enrolment.endDate = QDate::currentDate().addDays(daysFromToday);
    };

    // The subscribed student: one running subscription on every channel, and two that no longer run.
    Account &amna = create(QStringLiteral("آمنة عثمان"), QStringLiteral("amna@qiro.test"),
                           QStringLiteral("249912345678"), QStringLiteral("amna12345"));
    // Balances are set by hand and not worked out from the deposits: those below add up to 4,800.
    amna.balance = 2500;
    // End dates count from today, so these subscriptions are current whenever the service is
    // started.
    enrol(amna, QStringLiteral("zain"), 135, 1353, 25, true);
    enrol(amna, QStringLiteral("mtn"), 134, 1345, 18, true);
    enrol(amna, QStringLiteral("spay"), 136, 1362, 12, true);
    enrol(amna, QStringLiteral("mbok"), 137, 1376, 40, true);
    // The "free" type also makes hasUsedFreeTrial true for this course.
    enrol(amna, QStringLiteral("free"), 101, 1011, 3, true);
    // Status 0 and an end date 20 days back: latestEnrolment finds it, runningEnrolment does not.
    past(enrol(amna, QStringLiteral("zain"), 140, 1403, 0, false), 0, false, -20);
    past(enrol(amna, QStringLiteral("zain"), 139, 1393, 0, false), 1, false, 2); // renewal unpaid
    deposits(amna, {{"1000", "2024-11-03 14:20:11"},
                    {"500", "2024-11-19 09:02:45"},
                    {"250", "2024-12-01 18:40:00"},
                    {"2000", "2025-01-07 11:15:32"},
                    {"750", "2025-02-14 20:05:09"},
                    {"300", "2025-03-02 07:55:41"}});

    // The unsubscribed student with an empty wallet.
    Account &khalid = create(QStringLiteral("خالد أحمد"), QStringLiteral("khalid@qiro.test"),
                             QStringLiteral("249911111111"), QStringLiteral("khalid12345"));
    khalid.balance = 0;

    // An MTN customer with a little money and no subscription.
    Account &omer = create(QStringLiteral("عمر الفاروق"), QStringLiteral("omer@qiro.test"),
                           QStringLiteral("249922222222"), QStringLiteral("omer12345"));
    omer.balance = 150;
    deposits(omer, {{"150", "2025-02-20 16:30:00"}});

    // A Sudani customer who already holds a Sudani subscription.
    Account &sara = create(QStringLiteral("سارة إبراهيم"), QStringLiteral("sara@qiro.test"),
                           QStringLiteral("249123456789"), QStringLiteral("sara12345"));
    sara.balance = 5000;
    enrol(sara, QStringLiteral("spay"), 128, 1282, 20, true);
    deposits(sara, {{"3000", "2025-01-10 10:00:00"}, {"2000", "2025-03-01 12:30:00"}});

    // Every channel is down for this number: payments answer 500 and cancellations fail.
    Account &hassan = create(QStringLiteral("حسن الطاهر"), QStringLiteral("hassan@qiro.test"),
                             QStringLiteral("249900000500"), QStringLiteral("hassan12345"));
    hassan.balance = 10000;
    // The number ends in 0500, so isOutagePhone holds. The three running enrolments give each of
    // these channels something to cancel.
    enrol(hassan, QStringLiteral("zain"), 141, 1413, 30, true);
    enrol(hassan, QStringLiteral("spay"), 142, 1422, 30, true);
    enrol(hassan, QStringLiteral("mtn"), 143, 1435, 30, true);
    deposits(hassan, {{"10000", "2025-01-02 08:00:00"}});

    // An account without a phone number.
    create(QStringLiteral("نور الهدى"), QStringLiteral("noor@qiro.test"), QString(),
           QStringLiteral("noor12345"));
}

} // namespace qiro::devserver
