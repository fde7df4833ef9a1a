#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace qiro::devserver {

struct Enrolment
{
    int id = 0;
    QString type; // the channel: "free", "spay", "zain", "mtn", "mbok"
    int courseId = 0;
    int methodId = 0;
    int status = 1;         // 1 running, 0 ended, 2 cancelled
    bool isEnrolled = true; // false while a renewal is unpaid
    QDate endDate;
};

struct Transaction
{
    int id = 0;
    QString amount;
    QString creationDate;
};

struct Account
{
    int id = 0;
    QString fullName;
    QString email;      // empty when the account has none
    QString phone;      // international form "249…", empty when the account has none
    QString password;   // empty for accounts made by phone or payment
    qint64 balance = 0; // mBok wallet, SDG
    QList<Enrolment> enrolments;
    QList<Transaction> transactions;

    // The running enrolment of a course (status 1), whatever its channel.
    [[nodiscard]] Enrolment *runningEnrolment(int courseId);
    [[nodiscard]] const Enrolment *runningEnrolment(int courseId) const;
    // The most recent enrolment of a course, running or not.
    [[nodiscard]] const Enrolment *latestEnrolment(int courseId) const;
    // Running and paid up: the lessons of the course may be watched.
    [[nodiscard]] bool canWatch(int courseId) const;
    [[nodiscard]] bool hasUsedFreeTrial(int courseId) const;
};

// A payment started on a channel and not yet finished: the MTN transaction, the Zain or Sudani
// request whose PIN was "sent".
struct PendingPayment
{
    qint64 id = 0;
    QString channel; // "mtn", "zain", "spay"
    QString phone;   // international form; empty for an MTN payment until it is validated
    int courseId = 0;
    int methodId = 0;
    int accountId = 0; // 0 until known
    bool completed = false;
};

// The accounts, sessions and payments of one run, all in memory.
class AccountStore
{
public:
    AccountStore();

    // The PIN every SMS of the stand-in "sends": phone sign-in, and the payment PINs and codes
    // that succeed.
    static constexpr char kSmsPin[] = "1234";

    // "249" + 9 digits for a Sudanese mobile number in any of the forms the client sends (with
    // the trunk "0", the national number alone, with the country code); empty otherwise.
    [[nodiscard]] static QString canonicalPhone(const QString &phone);
    // "spay", "zain" or "mtn" for a number in international form; empty for none.
    [[nodiscard]] static QString operatorOf(const QString &canonicalPhone);
    // Numbers ending in "0500" stand for a channel whose service is down.
    [[nodiscard]] static bool isOutagePhone(const QString &canonicalPhone);

    [[nodiscard]] Account *byId(int id);
    [[nodiscard]] Account *byEmail(const QString &email);
    [[nodiscard]] Account *byPhone(const QString &canonicalPhone);
    [[nodiscard]] Account *fromToken(const QString &token);
    [[nodiscard]] const std::vector<std::unique_ptr<Account>> &accounts() const { return m_accounts; }

    // Starts a session: a new random token for the account.
    [[nodiscard]] QString issueToken(int accountId);
    Account &create(const QString &fullName, const QString &email, const QString &canonicalPhone,
                    const QString &password);
    Account &findOrCreateByPhone(const QString &canonicalPhone);
    Enrolment &enrol(Account &account, const QString &type, int courseId, int methodId, int days,
                     bool isEnrolled);

    PendingPayment &startPayment(const QString &channel, const QString &phone, int courseId, int methodId,
                                 int accountId);
    [[nodiscard]] PendingPayment *payment(const QString &channel, qint64 id);

private:
    void addDemoAccounts();

    std::vector<std::unique_ptr<Account>> m_accounts;
    QHash<QString, int> m_sessions;
    QList<PendingPayment> m_payments;
    int m_nextAccountId = 1;
    int m_nextEnrolmentId = 5001;
    qint64 m_nextPaymentId = 7300001;
};

} // namespace qiro::devserver
