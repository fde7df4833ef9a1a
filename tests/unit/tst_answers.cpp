/*
 * Feeds hand-written JSON bodies through the program's own parser and checks what the payment,
 * paging, user and update readers make of them. Tests come in pairs: the method ending in _data
 * fills a table, and its partner runs once per row, fetching the columns by name. answerOf turns a
 * body into the RequestResult that the payment readers take whole, while the others get its
 * json(). Codes, ids and versions sit in the tables as raw JSON text, so spellings such as 200.0
 * or a quoted number reach the reader unchanged.
 */
#include "model/page_position.h"
#include "model/user_response.h"
#include "screens/payment_screens/payment_answers.h"
#include "services/json_decoding.h"
#include "widgets/update_answers.h"

#include <QTest>

using namespace qiro;

namespace {

// An answer as the service sends it: the numbers stay as written ("0.5", "1e20").
RequestResult answerOf(const QByteArray &body)
{
    const std::optional<QJsonValue> json = network::parseJson(body);
    // A body that does not parse is a mistake in a table, so the whole program stops. QVERIFY
    // would not compile here, since it returns without a value, and the dereference below needs a
    // parsed value.
    if (!json)
        qFatal("not JSON: %s", body.constData());
    return RequestResult::fromJson(*json);
}

} // namespace

// What the payment, account and update screens make of the service's answers: codes are whole
// numbers or nothing, identifiers keep their digits, and the token goes only to the service.
class TestAnswers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A code that is not a whole number in range is no code: before, 0.5, 118.5 or 2^32 read as 0,
    // so a refused Zain payment showed the student a successful one.
    void zainCodes_data()
    {
        // The code is pasted unquoted into the body, so a text code must bring its own escaped
        // quotes. The expected kinds are stored as int, and a mismatch prints as two numbers.
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("confirmation");
        using S = payment::ZainStart;
        using C = payment::ZainConfirmation;
        QTest::newRow("0") << QByteArray("0") << int(S::PinSent) << int(C::Paid);
        // Whole means whole by value, not by spelling: 0.0 and -0 both equal 0 and must give the
        // same kinds as a plain 0.
        QTest::newRow("0.0") << QByteArray("0.0") << int(S::PinSent) << int(C::Paid);
        QTest::newRow("-0") << QByteArray("-0") << int(S::PinSent) << int(C::Paid);
        // Starting and confirming read the same number differently: 113 has its own kind only at
        // the start, 118 only at confirmation. Both expectations stand in one row to keep the two
        // mappings apart.
        QTest::newRow("113") << QByteArray("113") << int(S::AlreadySubscribed) << int(C::Failed);
        QTest::newRow("118") << QByteArray("118") << int(S::Failed) << int(C::AlreadyPaid);
        QTest::newRow("119") << QByteArray("119") << int(S::TooManyPins) << int(C::TooManyPins);
        QTest::newRow("110") << QByteArray("110") << int(S::Failed) << int(C::WrongPin);
        QTest::newRow("1001") << QByteArray("1001") << int(S::Failed) << int(C::WrongPhone);
        QTest::newRow("117") << QByteArray("117") << int(S::Failed) << int(C::NoBalance);
        QTest::newRow("a half") << QByteArray("0.5") << int(S::Failed) << int(C::Failed);
        QTest::newRow("118 and a half") << QByteArray("118.5") << int(S::Failed) << int(C::Failed);
        // 4294967296 is 2^32, whose low 32 bits are all zero, so squeezing it into an int could
        // give 0, the success code. 1e20 in the next row does not even fit a qint64, which ends
        // near 9.2e18.
        QTest::newRow("past int") << QByteArray("4294967296") << int(S::Failed) << int(C::Failed);
        QTest::newRow("past int64") << QByteArray("1e20") << int(S::Failed) << int(C::Failed);
        // QJsonValue::toInt falls back to 0 for text, null and false, which would turn these three
        // rows into successes. The type has to be checked before the value is used.
        QTest::newRow("as text") << QByteArray("\"0\"") << int(S::Failed) << int(C::Failed);
        QTest::newRow("null") << QByteArray("null") << int(S::Failed) << int(C::Failed);
        QTest::newRow("false") << QByteArray("false") << int(S::Failed) << int(C::Failed);
    }
    void zainCodes()
    {
        QFETCH(QByteArray, code);
        QFETCH(int, start);
        QFETCH(int, confirmation);
        // The body carries request id 5 in every row, so an absent requestId below means the
        // reader dropped it, not that the service left it out.
        const payment::ZainStart started =
            payment::ZainStart::read(answerOf("{\"error_code\":" + code + ",\"subscribe_request_id\":5}"));
        QCOMPARE(int(started.kind), start);
        // The request id is kept only for a PIN that was sent.
        QCOMPARE(started.requestId.has_value(), start == int(payment::ZainStart::PinSent));
        // Here the code sits inside zain_data with the token beside it. The token is present in
        // refused rows too, so the kind must follow the code and not the token.
        const payment::ZainConfirmation confirmed = payment::ZainConfirmation::read(
            answerOf("{\"zain_data\":{\"error_code\":" + code + "},\"access_token\":\"t\"}"));
        QCOMPARE(int(confirmed.kind), confirmation);
    }

    // No JSON at all is a failure of the channel, never one of its codes.
    void statusAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << 500;
        QTest::newRow("signed out") << 401;
    }
    void statusAnswers()
    {
        QFETCH(int, status);
        const RequestResult answer = RequestResult::fromStatus(status);
        QCOMPARE(int(payment::ZainStart::read(answer).kind), int(payment::ZainStart::Failed));
        QCOMPARE(int(payment::ZainConfirmation::read(answer).kind), int(payment::ZainConfirmation::Failed));
        QCOMPARE(int(payment::SpayStart::read(answer).kind), int(payment::SpayStart::Failed));
        // Unlike Zain's confirmation, which gives Failed, this one has a separate kind for an
        // answer that cannot be read.
        QCOMPARE(int(payment::SpayConfirmation::read(answer).kind), int(payment::SpayConfirmation::Unknown));
        QCOMPARE(int(payment::MtnStart::read(answer).kind), int(payment::MtnStart::Refused));
        // The two outcomes single out different statuses: 500 is ServerError for the first but
        // plain Failed for the second, while 401 is Refused for the first and SignedOut for the
        // second.
        QCOMPARE(int(payment::mbokOutcome(answer)),
                 int(status == 500 ? payment::MbokOutcome::ServerError : payment::MbokOutcome::Refused));
        QCOMPARE(int(payment::freeEnrolmentOutcome(answer)),
                 int(status == 401 ? payment::FreeEnrolmentOutcome::SignedOut
                                   : payment::FreeEnrolmentOutcome::Failed));
    }

    // The identifiers the operators hand out travel back digit for digit.
    void requestIds_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QString>("sudani");
        QTest::addColumn<QString>("mtn");
        // Seven digits are one more than QString::number keeps for a double by default: 7300001
        // would come out as 7.3e+06.
        QTest::newRow("seven digits") << QByteArray("7300001") << "7300001"
                                      << "7300001";
        // Twelve digits overflow a 32-bit int, but a double holds whole numbers exactly up to
        // 2^53, so no digit need be lost.
        QTest::newRow("twelve digits") << QByteArray("123456789012") << "123456789012"
                                       << "123456789012";
        QTest::newRow("text") << QByteArray("\"SR-77\"") << "SR-77"
                              << "SR-77";
        QTest::newRow("missing") << QByteArray("null") << QString() << QString();
    }
    void requestIds()
    {
        QFETCH(QByteArray, id);
        QFETCH(QString, sudani);
        QFETCH(QString, mtn);
        const payment::SpayStart start =
            payment::SpayStart::read(answerOf("{\"responseCode\":500,\"requestId\":" + id + "}"));
        // An absent id is folded into an empty string, and QString treats null and empty as equal,
        // which is what the missing row relies on.
        QCOMPARE(start.requestId.value_or(QString()), sudani);
        const payment::MtnStart mtnStart = payment::MtnStart::read(
            answerOf("{\"responseCode\":0,\"transactionDetails\":{\"id\":" + id + "}}"));
        // The kind does not depend on the id: the missing row is Ready as well, with an empty
        // requestId.
        QCOMPARE(int(mtnStart.kind), int(payment::MtnStart::Ready));
        QCOMPARE(mtnStart.requestId, mtn);
    }

    // The bearer token follows a paging link only to the service itself.
    void pagingLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("service");
        QTest::newRow("the service") << "https://api.qiro.sd/api/course/1/section/2/contents?page=2" << true;
        // 443 is the default port of https, so writing it out names the same origin as leaving it
        // off.
        QTest::newRow("its port written") << "https://api.qiro.sd:443/api/x?page=2" << true;
        QTest::newRow("host in capitals") << "https://API.QIRO.SD/api/x" << true;
        QTest::newRow("plain http") << "http://api.qiro.sd/api/x" << false;
        QTest::newRow("another port") << "https://api.qiro.sd:8443/api/x" << false;
        // This link begins with the service's full origin as text, so a prefix comparison would
        // accept it. In the next row the text before the @ is only a user name, and the host is
        // what follows.
        QTest::newRow("a longer host") << "https://api.qiro.sd.example/api/x" << false;
        QTest::newRow("user part") << "https://api.qiro.sd@evil.example/api/x" << false;
        QTest::newRow("relative") << "/api/x?page=2" << false;
        QTest::newRow("no scheme") << "//api.qiro.sd/api/x" << false;
        QTest::newRow("empty") << QString() << false;
    }
    void pagingLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, service);
        QCOMPARE(isOnServiceOrigin(link, QStringLiteral("https://api.qiro.sd/api")), service);
        // The link goes into the JSON without escaping, so a new row must not contain quotes or
        // backslashes.
        const QByteArray body = "{\"data\":[],\"meta\":{\"pagination\":{\"current_page\":1,\"total_pages\":2,"
                                "\"links\":{\"next\":\"" +
                                link.toUtf8() + "\"}}}}";
        const PagePosition position = PagePosition::read(answerOf(body).json());
        // The reader hands back the link as written, even for rows off the service, so the
        // decision about the token rests with isOnServiceOrigin.
        QCOMPARE(position.nextPageUrl, link);
        QCOMPARE(position.currentPage, std::optional<int>(1));
        QCOMPARE(position.totalPages, std::optional<int>(2));
    }

    // Whether a user answer is a signed-in student's, whatever form the number takes.
    void userCodes_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("shown"); // the code the account tab keeps (0: none)
        QTest::newRow("200") << QByteArray("200") << true << 200;
        QTest::newRow("200.0") << QByteArray("200.0") << true << 200;
        QTest::newRow("401") << QByteArray("401") << false << 401;
        QTest::newRow("200 and a half") << QByteArray("200.5") << false << 0;
        QTest::newRow("as text") << QByteArray("\"200\"") << false << 0;
        // 4294967496 is 2^32 + 200: cut to 32 bits it would become 200 and count as signed in.
        QTest::newRow("past int") << QByteArray("4294967496") << false << 0;
        QTest::newRow("missing") << QByteArray("null") << false << 0;
    }
    void userCodes()
    {
        QFETCH(QByteArray, code);
        QFETCH(bool, signedIn);
        QFETCH(int, shown);
        // The record is the same in every row, so hasRecord and the phone number must come out
        // alike even when the code is refused or missing.
        const UserResponse user =
            UserResponse::read(answerOf("{\"code\":" + code +
                                        ",\"userInfo\":{\"data\":{\"userPhoneNumber\":\" 249912345678 \"}}}")
                                   .json());
        QCOMPARE(user.signedIn(), signedIn);
        QCOMPARE(user.code.value_or(0), shown);
        QVERIFY(user.hasRecord);
        QCOMPARE(user.trimmedPhoneNumber(), std::optional<QString>(QStringLiteral("249912345678")));
    }

    // Only a newer version is offered; a record without a number offers none.
    void updateVersions_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<bool>("newer");
        QTest::newRow("newer") << QByteArray("39101") << true;
        QTest::newRow("the same") << QByteArray("39100") << false;
        QTest::newRow("older") << QByteArray("39000") << false;
        // Versions are not held to whole numbers as codes are: 39100.5 counts as greater than
        // 39100 and is offered.
        QTest::newRow("newer by a fraction") << QByteArray("39100.5") << true;
        QTest::newRow("as text") << QByteArray("\"39200\"") << false;
        QTest::newRow("missing") << QByteArray("null") << false;
    }
    void updateVersions()
    {
        QFETCH(QByteArray, version);
        QFETCH(bool, newer);
        const update::UpdateRecord record = update::UpdateRecord::read(
            answerOf("{\"data\":{\"App_Version\":" + version + ",\"App_Size\":1.5}}").json());
        QCOMPARE(record.isNewerThan(39100), newer);
        // The size sent is 1.5, which is not a whole number of bytes, so it reads as 0 while the
        // version beside it still counts.
        QCOMPARE(record.appSize, qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestAnswers)
#include "tst_answers.moc"
