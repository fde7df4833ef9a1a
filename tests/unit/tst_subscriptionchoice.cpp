/*
 * Checks which payment entries the subscription panel offers for a given enrolment record, user
 * answer and set of active methods. Small helpers build the JSON and method lists, and both
 * combined tests send them down the same chain: the response is read into a UserAnswer, its phone
 * gives an operator, the record gives a Standing, the methods give ChannelLists, and chooserBody
 * turns these four into a ChooserBody. The first two tests cover the operator and standing steps
 * alone, so a failure there explains later ones. Rows share no state, so their order does not
 * matter.
 */
#include "screens/payment_screens/subscription_choice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Lets RawResponse be the type of a test-data column, which Qt Test stores and fetches through the
// meta-type system. The macro has to stand at global scope, so it precedes the namespaces.
Q_DECLARE_METATYPE(qiro::RawResponse)

using namespace qiro;
using namespace qiro::subscription;

namespace {

// Methods of every channel, each active, plus an inactive one of each that must never count.
QList<EnrolmentListData> methods(const QString &channels)
{
    // Ids run from 1 in list order, and an inactive method comes before its active twin. For "SM"
    // the list holds seven methods: five with status 0, and two with status 1 whose ids are 3 and
    // 7.
    QList<EnrolmentListData> list;
    int id = 1;
    const auto add = [&](const char *type, int status) {
        EnrolmentListData method;
        method.enrolmentId = id++;
        method.enrolType = QString::fromLatin1(type);
        method.enrolmentDuration = 30;
        method.enrolmentCost = 100;
        method.status = status;
        list.append(method);
    };
    const std::pair<QChar, const char *> types[] = {
        {u'F', "free"}, {u'S', "spay"}, {u'Z', "zain"}, {u'T', "mtn"}, {u'M', "mbok"}};
    // The list follows the order of this table, not the order of letters in the argument, and a
    // letter outside the table adds nothing.
    for (const auto &[letter, type] : types) {
        add(type, 0);
        if (channels.contains(letter))
            add(type, 1);
    }
    return list;
}

// The entries as letters: F(ree), S(udani), Z(ain), T (MTN), M(bok).
QString letters(const QList<PaymentChannel::Value> &entries)
{
    // The enumerator's number is the index into the text, so the expected strings depend on the
    // enum running F, S, Z, T, M from 0. Order is kept as well: entries S then M give "SM", while
    // M then S would fail the comparison.
    QString text;
    for (PaymentChannel::Value entry : entries)
        text += QStringLiteral("FSZTM").at(int(entry));
    return text;
}

// Puts the status one level down, under "data". The row "record without data" has it at the top
// level instead and expects NoEnrolment.
QJsonValue record(int status)
{
    return QJsonObject{
        {"data", QJsonObject{{"status", status}, {"enrolmentType", "mtn"}, {"enrolEndDate", "2027-01-30"}}}};
}

// A null phone leaves the key out, while an empty one writes the key with an empty string, so the
// two cases reach UserAnswer::read as different JSON. The code goes both into the response and
// into its body.
RawResponse user(const QString &phone, int code = 200)
{
    QJsonObject data{{"userFullName", "Khalid Ahmed"}};
    if (!phone.isNull())
        data.insert(QStringLiteral("userPhoneNumber"), phone);
    return RawResponse{code, QJsonObject{{"code", code}, {"userInfo", QJsonObject{{"data", data}}}}, {}};
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data. Enum values travel
// through the tables as int, which needs no meta-type declaration.
class TestSubscriptionChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The digits after 249 decide: a 1 gives "spay", 90, 91 and 96 give "zain", 92, 93 and 99 give
    // "mtn", and 95 gives nothing. The form starting with 0 gives nothing either, since the match
    // needs the country code in front.
    void operatorOfPhone_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("expected"); // empty: no operator
        QTest::newRow("sudani") << "249123456789"
                                << "spay";
        QTest::newRow("zain 90") << "249901234567"
                                 << "zain";
        QTest::newRow("zain 91") << "249912345678"
                                 << "zain";
        QTest::newRow("zain 96") << "249961234567"
                                 << "zain";
        QTest::newRow("mtn 92") << "249921234567"
                                << "mtn";
        QTest::newRow("mtn 93") << "249931234567"
                                << "mtn";
        QTest::newRow("mtn 99") << "249991234567"
                                << "mtn";
        QTest::newRow("other network") << "249951234567"
                                       << "";
        QTest::newRow("no country code") << "0912345678"
                                         << "";
    }

    void operatorOfPhone()
    {
        QFETCH(QString, phone);
        QFETCH(QString, expected);
        // The qualified name is needed because this slot has the same name and would hide the
        // function under test. A missing operator becomes a null QString, which compares equal to
        // the empty expected text.
        QCOMPARE(subscription::operatorOfPhone(phone).value_or(QString()), expected);
    }

    // The JSON type counts as well as the value: the number 0 means NothingRunning, but the text
    // "0" and a null value fall back to NoEnrolment, as does a number such as 7.
    void standing_data()
    {
        QTest::addColumn<QJsonValue>("info");
        QTest::addColumn<int>("expected");
        QTest::newRow("401") << QJsonValue(401) << int(Standing::NoEnrolment);
        QTest::newRow("0") << QJsonValue(0) << int(Standing::NothingRunning);
        QTest::newRow("status 0") << record(0) << int(Standing::NothingRunning);
        QTest::newRow("status 1") << record(1) << int(Standing::SubscriptionRunning);
        QTest::newRow("status 2") << record(2) << int(Standing::SubscriptionRunning);
        QTest::newRow("absent") << QJsonValue() << int(Standing::NoEnrolment);
        QTest::newRow("another number") << QJsonValue(7) << int(Standing::NoEnrolment);
        QTest::newRow("text") << QJsonValue("0") << int(Standing::NoEnrolment);
        QTest::newRow("record without data")
            << QJsonValue(QJsonObject{{"status", 1}}) << int(Standing::NoEnrolment);
    }

    void standing()
    {
        QFETCH(QJsonValue, info);
        QFETCH(int, expected);
        QCOMPARE(int(standingOf(info)), expected);
    }

    // What the panel offers, for each standing, operator and set of active methods.
    void body_data()
    {
        QTest::addColumn<QJsonValue>("info");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("active"); // channels with an active method
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<bool>("titled");

        // Held as int because Qt Test checks that a streamed value has its column's type; an
        // enumerator streamed as it is would not match the int column.
        const int methodsKind = ChooserBody::Methods;
        const int subscribed = ChooserBody::AlreadySubscribed;
        const QString all = QStringLiteral("FSZTM");
        // Never enrolled: every channel with an active method, whatever the network.
        QTest::newRow("401 sudani all")
            << QJsonValue(401) << "249123456789" << all << methodsKind << "FSZTM" << true;
        QTest::newRow("401 zain all")
            << QJsonValue(401) << "249912345678" << all << methodsKind << "FSZTM" << true;
        QTest::newRow("401 mtn all") << QJsonValue(401) << "249921234567" << all << methodsKind << "FSZTM"
                                     << true;
        QTest::newRow("401 no operator all")
            << QJsonValue(401) << "249951234567" << all << methodsKind << "FSZTM" << true;
        QTest::newRow("401 only mbok") << QJsonValue(401) << "249123456789"
                                       << "M" << methodsKind << "M" << true;
        // With no active method the kind stays Methods and the title is kept; the empty list is
        // not turned into a failure.
        QTest::newRow("401 none active") << QJsonValue(401) << "249123456789"
                                         << "" << methodsKind << "" << true;
        // Nothing running now: the student's own network and mBok, never the free entry.
        for (const QJsonValue &info : {QJsonValue(0), record(0)}) {
            // The tag tells apart the two forms of one standing, the bare number 0 and a record
            // with status 0, which must give the same six results. newRow copies the tag, so the
            // temporary string may go away afterwards.
            const QByteArray name = info.isDouble() ? "0" : "status 0";
            QTest::newRow(name + " sudani") << info << "249123456789" << all << methodsKind << "SM" << false;
            QTest::newRow(name + " zain") << info << "249912345678" << all << methodsKind << "ZM" << false;
            QTest::newRow(name + " mtn") << info << "249991234567" << all << methodsKind << "TM" << false;
            QTest::newRow(name + " no operator")
                << info << "249951234567" << all << methodsKind << "M" << false;
            QTest::newRow(name + " zain, none active") << info << "249912345678"
                                                       << "" << methodsKind << "" << false;
            // The student's own network does not depend on mBok: with F, S, Z and T active, Z
            // alone is left.
            QTest::newRow(name + " zain, mbok inactive") << info << "249912345678"
                                                         << "FSZT" << methodsKind << "Z" << false;
        }
        // A subscription is running.
        QTest::newRow("status 1 zain") << record(1) << "249912345678" << all << subscribed << "" << false;
        QTest::newRow("status 1 no operator")
            << record(1) << "249951234567" << all << subscribed << "" << false;
    }

    void body()
    {
        QFETCH(QJsonValue, info);
        QFETCH(QString, phone);
        QFETCH(QString, active);
        QFETCH(int, kind);
        QFETCH(QString, entries);
        QFETCH(bool, titled);
        const UserAnswer answer = UserAnswer::read(user(phone));
        // Guards the set-up: were the answer read as another kind, chooserBody could take a
        // different route and the row's expectations would not apply.
        QCOMPARE(answer.kind, UserAnswer::SignedIn);
        // For record(0), 249912345678 and "FSZTM" the standing is NothingRunning and the operator
        // "zain", so the entries come out as Z then M, untitled.
        const ChooserBody body =
            chooserBody(standingOf(info), answer, subscription::operatorOfPhone(answer.phone),
                        ChannelLists::of(methods(active)));
        QCOMPARE(int(body.kind), kind);
        QCOMPARE(letters(body.entries), entries);
        QCOMPARE(body.titled, titled);
    }

    // The user request's answers that stop the panel before any entry.
    void userAnswers_data()
    {
        QTest::addColumn<RawResponse>("response");
        QTest::addColumn<QJsonValue>("info");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("entries");

        RawResponse dropped;
        dropped.failure = TransportFailure{};
        QTest::newRow("no answer") << dropped << QJsonValue(401) << int(ChooserBody::Failed) << "";
        // A status code did arrive here, yet with the failure set and no JSON body the result is
        // the same as for no answer.
        QTest::newRow("not json") << RawResponse{502, QJsonValue(QJsonValue::Undefined), TransportFailure{}}
                                  << QJsonValue(401) << int(ChooserBody::Failed) << "";
        // Too short to tell the network by: taken as a failed answer.
        QTest::newRow("short number")
            << user(QStringLiteral("2499")) << QJsonValue(0) << int(ChooserBody::Failed) << "";
        // One digit after 249 is enough for this network, whereas "2499" needs a further digit to
        // choose between "zain" and "mtn".
        QTest::newRow("sudani prefix only")
            << user(QStringLiteral("2491")) << QJsonValue(0) << int(ChooserBody::Methods) << "SM";
        // Signed in without a phone number: nothing can be billed, so the panel says a number is needed.
        QTest::newRow("no phone") << user(QString()) << QJsonValue(0) << int(ChooserBody::PhoneNeeded) << "";
        // The info is 401 here, not 0 as in the row above: the missing number is reported even for
        // a standing that would otherwise offer all channels.
        QTest::newRow("empty phone") << user(QStringLiteral("")) << QJsonValue(401)
                                     << int(ChooserBody::PhoneNeeded) << "";
        // The token expired between the course details and this request: the service sees a
        // student who is not signed in, so every method is offered.
        QTest::newRow("401 user, info 0") << user(QStringLiteral("249912345678"), 401) << QJsonValue(0)
                                          << int(ChooserBody::Methods) << "FSZTM";
        QTest::newRow("401 user, status 0")
            << user(QStringLiteral("249912345678"), 401) << record(0) << int(ChooserBody::Methods) << "FSZTM";
        // The running subscription outranks the 401, so nothing is offered.
        QTest::newRow("401 user, status 1") << user(QStringLiteral("249912345678"), 401) << record(1)
                                            << int(ChooserBody::AlreadySubscribed) << "";
        // The phone is absent too, yet PhoneNeeded is not expected: that result belongs to a
        // signed-in user.
        QTest::newRow("401 user, info 401")
            << user(QString(), 401) << QJsonValue(401) << int(ChooserBody::Methods) << "FSZTM";
    }

    void userAnswers()
    {
        QFETCH(RawResponse, response);
        QFETCH(QJsonValue, info);
        QFETCH(int, kind);
        QFETCH(QString, entries);
        // The answer's kind is not asserted because it differs between rows. operatorOfPhone runs
        // for failed answers too, so it must accept whatever phone such an answer holds.
        const UserAnswer answer = UserAnswer::read(response);
        const ChooserBody body =
            chooserBody(standingOf(info), answer, subscription::operatorOfPhone(answer.phone),
                        ChannelLists::of(methods(QStringLiteral("FSZTM"))));
        QCOMPARE(int(body.kind), kind);
        QCOMPARE(letters(body.entries), entries);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestSubscriptionChoice)
#include "tst_subscriptionchoice.moc"
