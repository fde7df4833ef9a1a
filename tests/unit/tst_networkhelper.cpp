#include "certificate_authority.h"
#include "services/networking.h"
#include "support/fake_service.h"
#include "support/resuming_tls_server.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using namespace qiro;
using qiro::test::FakeResponse;
using qiro::test::FakeService;
using qiro::test::RecordedRequest;

namespace {

// Selects the NetworkHelper call a data row exercises. The two token calls report a status other
// than 200 as such, while PostData reports it as absent.
enum class Operation
{
    GetByToken,
    PostByToken,
    PostData
};

// Starts the request without waiting for it, so several can be in flight at once. The token is
// ignored for PostData, which has no way to send one.
QCoro::Task<RequestResult> start(Operation operation, const QString &url, std::optional<QString> token)
{
    // The helper is a temporary: the request must not depend on it staying alive.
    switch (operation) {
    case Operation::GetByToken:
        return NetworkHelper(url, std::move(token)).getByToken();
    case Operation::PostByToken:
        return NetworkHelper(url, std::move(token)).postByToken();
    case Operation::PostData:
        // Leaves the switch for the return below it, which gives every path through the function a
        // return value.
        break;
    }
    return NetworkHelper(url).postData();
}

// Starts the request and runs an event loop until its task completes. Tests that need something to
// happen in between use start() and wait for the task themselves.
RequestResult run(Operation operation, const QString &url,
                  std::optional<QString> token = QStringLiteral("tok"))
{
    return QCoro::waitFor(start(operation, url, std::move(token)));
}

// Text for failed checks. The order matters: failure() is read only after the other three kinds of
// result have been ruled out.
QString describe(const RequestResult &result)
{
    if (result.isJson())
        return QStringLiteral("json");
    if (result.isStatus())
        return QStringLiteral("status %1").arg(result.status());
    if (result.isAbsent())
        return QStringLiteral("absent");
    return QStringLiteral("failure %1: %2").arg(int(result.failure().kind)).arg(result.failure().detail);
}

// Restores the transfer timeout when a test that shortened it ends, however it ends.
struct TimeoutGuard
{
    // The destructor writes Qt's default constant, not the value found here, so nested guards
    // would lose the outer timeout as soon as the inner one ends.
    explicit TimeoutGuard(int ms) { MyHttpOverrides::setTransferTimeout(ms); }
    ~TimeoutGuard() { MyHttpOverrides::setTransferTimeout(QNetworkRequest::DefaultTransferTimeoutConstant); }
};

// An authority known to the client only through QIRO_EXTRA_CA_CERTS (set up in main()).
std::optional<devtls::CertificateAuthority> g_environmentAuthority;

} // namespace

Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(TransportFailure::Kind)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(qiro::test::ResumingTlsServer::Protocol)
Q_DECLARE_METATYPE(qiro::test::FakeService::Identity)

class TestNetworkHelper : public QObject
{
    Q_OBJECT

private:
    // Shared by all the tests; some of them start a second service of their own where they need a
    // clean connection count, another identity or another origin.
    std::unique_ptr<FakeService> m_service;

private Q_SLOTS:
    // Runs once. The client is told to trust the service's authority here, because without that
    // every request to it would end as a TLS failure.
    void initTestCase()
    {
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->start());
        m_service->trustInClient();
    }

    // Runs before each test and again before each row of a data table, which is why a row can
    // expect exactly one recorded request.
    void init()
    {
        m_service->clearRoutes();
        m_service->clearRequests();
    }

    // Destroys the service while the application object in main() still exists, rather than when
    // the test object goes.
    void cleanupTestCase() { m_service.reset(); }

    void defaultsOfTheSharedClient()
    {
        // Qt's own manager has no transfer timeout at all; ours must stop a stalled transfer.
        QCOMPARE(MyHttpOverrides::networkAccessManager()->transferTimeout(),
                 int(QNetworkRequest::DefaultTransferTimeoutConstant));
        // Two calls must give the same manager: connections belong to a manager, so a new one per
        // call could not reuse them.
        QCOMPARE(MyHttpOverrides::networkAccessManager(), MyHttpOverrides::networkAccessManager());

        const QSslConfiguration configuration = MyHttpOverrides::sslConfiguration();
        QCOMPARE(configuration.peerVerifyMode(), QSslSocket::VerifyPeer);
        const QList<QSslCertificate> roots = configuration.caCertificates();
        // The extra roots are added to the system's, never in their place.
        const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
        // With an empty list the loop below would pass without having compared anything.
        QVERIFY(!system.isEmpty());
        for (const QSslCertificate &root : system)
            QVERIFY(roots.contains(root));
        QVERIFY(roots.contains(m_service->caCertificate()));
        // The extra root is also in Qt's default configuration, so connections that do not ask
        // MyHttpOverrides for one get it too.
        QVERIFY(
            QSslConfiguration::defaultConfiguration().caCertificates().contains(m_service->caCertificate()));
    }

    // Rows fall into three groups: status 200 with a valid body gives JSON, any other status gives
    // "status" or "absent" depending on the operation, and status 200 with a body that does not
    // parse gives "invalid".
    void resultRules_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // "json", "status", "absent", "invalid"
        QTest::addColumn<QJsonValue>("json");

        const QByteArray object = R"({"code":200,"data":[1,2]})";
        const QJsonValue objectValue = QJsonObject{{"code", 200}, {"data", QJsonArray{1, 2}}};

        QTest::newRow("get 200 object") << Operation::GetByToken << 200 << object << "json" << objectValue;
        QTest::newRow("post 200 object") << Operation::PostByToken << 200 << object << "json" << objectValue;
        QTest::newRow("postData 200 object") << Operation::PostData << 200 << object << "json" << objectValue;
        // An empty array, a bare string, a number, false and null are all complete JSON documents.
        // They must come back as values, since a shortcut that treats empty or false values as
        // missing would lose them.
        QTest::newRow("get 200 []") << Operation::GetByToken << 200 << QByteArray("[]") << "json"
                                    << QJsonValue(QJsonArray{});
        QTest::newRow("get 200 string")
            << Operation::GetByToken << 200 << QByteArray("\"x\"") << "json" << QJsonValue("x");
        // The spaces around the number are whitespace that JSON allows, so the value is still 3.
        QTest::newRow("get 200 number")
            << Operation::GetByToken << 200 << QByteArray(" 3 ") << "json" << QJsonValue(3);
        QTest::newRow("get 200 false")
            << Operation::GetByToken << 200 << QByteArray("false") << "json" << QJsonValue(false);
        // A null body is still a JSON result that holds null, which is different from an absent
        // one.
        QTest::newRow("get 200 null")
            << Operation::GetByToken << 200 << QByteArray("null") << "json" << QJsonValue(QJsonValue::Null);

        QTest::newRow("get 401") << Operation::GetByToken << 401 << object << "status" << QJsonValue();
        // Success means exactly 200: even a valid object sent with 201 is reported only by its
        // status.
        QTest::newRow("get 201 is not 200")
            << Operation::GetByToken << 201 << object << "status" << QJsonValue();
        // This body would not parse, so the expected "status" shows that the status is decided
        // first and the body plays no part in it.
        QTest::newRow("get 404 html body unread")
            << Operation::GetByToken << 404 << QByteArray("<html>") << "status" << QJsonValue();
        QTest::newRow("post 500") << Operation::PostByToken << 500 << object << "status" << QJsonValue();
        QTest::newRow("post 422") << Operation::PostByToken << 422 << object << "status" << QJsonValue();
        // postData drops the code itself: 404, 500 and 401 all give the same absent result.
        QTest::newRow("postData 404") << Operation::PostData << 404 << object << "absent" << QJsonValue();
        QTest::newRow("postData 500") << Operation::PostData << 500 << object << "absent" << QJsonValue();
        QTest::newRow("postData 401") << Operation::PostData << 401 << object << "absent" << QJsonValue();

        QTest::newRow("get 200 not json")
            << Operation::GetByToken << 200 << QByteArray("<html>oops</html>") << "invalid" << QJsonValue();
        // No bytes at all is not a JSON document, so it is a failure and not null.
        QTest::newRow("get 200 empty")
            << Operation::GetByToken << 200 << QByteArray() << "invalid" << QJsonValue();
        // Each half would parse alone, but a second value after the first makes the whole body
        // invalid.
        QTest::newRow("get 200 two values")
            << Operation::GetByToken << 200 << QByteArray("1,2") << "invalid" << QJsonValue();
        QTest::newRow("get 200 truncated")
            << Operation::GetByToken << 200 << QByteArray(R"({"code":)") << "invalid" << QJsonValue();
        QTest::newRow("postData 200 not json")
            << Operation::PostData << 200 << QByteArray("ok") << "invalid" << QJsonValue();
    }

    // The expected word picks the check. Anything other than the first three words is checked as
    // an InvalidJson failure, which also covers the postData row: a 200 that cannot be parsed is
    // not absent.
    void resultRules()
    {
        QFETCH(Operation, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QFETCH(QJsonValue, json);

        const QByteArray method = operation == Operation::GetByToken ? "GET" : "POST";
        m_service->on(method, "/result", FakeResponse::raw(body, "application/json", status));
        const RequestResult result = run(operation, m_service->url("/result"));

        if (expected == QLatin1String("json")) {
            QVERIFY2(result.isJson(), qPrintable(describe(result)));
            QCOMPARE(result.json(), json);
        } else if (expected == QLatin1String("status")) {
            QVERIFY2(result.isStatus(), qPrintable(describe(result)));
            QCOMPARE(result.status(), status);
        } else if (expected == QLatin1String("absent")) {
            QVERIFY2(result.isAbsent(), qPrintable(describe(result)));
        } else {
            QVERIFY2(result.isFailure(), qPrintable(describe(result)));
            QCOMPARE(result.failure().kind, TransportFailure::Kind::InvalidJson);
        }
        // Holds for the error rows too: a 500 or an unreadable body is not followed by a second
        // attempt.
        QCOMPARE(m_service->requestCount(), 1);
    }

    void headersAndMethods_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("jsonHeaders");
        QTest::addColumn<QByteArray>("authorizationLine"); // empty: none expected

        QTest::newRow("getByToken") << Operation::GetByToken
                                    << std::optional<QString>(QStringLiteral("abc.DEF-1"))
                                    << QByteArray("GET") << true
                                    << QByteArray("Authorization: Bearer abc.DEF-1\r\n");
        // An empty token is still a token: the optional holds a value, so the header is sent with
        // nothing after "Bearer ". Only postData goes without the header.
        QTest::newRow("getByToken empty token")
            << Operation::GetByToken << std::optional<QString>(QString()) << QByteArray("GET") << true
            << QByteArray("Authorization: Bearer \r\n");
        QTest::newRow("postByToken") << Operation::PostByToken
                                     << std::optional<QString>(QStringLiteral("t0k")) << QByteArray("POST")
                                     << true << QByteArray("Authorization: Bearer t0k\r\n");
        // The token given here is dropped by start(), so the empty last column expects no
        // Authorization header at all.
        QTest::newRow("postData") << Operation::PostData << std::optional<QString>(QStringLiteral("ignored"))
                                  << QByteArray("POST") << false << QByteArray();
    }

    void headersAndMethods()
    {
        QFETCH(Operation, operation);
        QFETCH(std::optional<QString>, token);
        QFETCH(QByteArray, method);
        QFETCH(bool, jsonHeaders);
        QFETCH(QByteArray, authorizationLine);

        m_service->on(method, "/headers", FakeResponse::json(QJsonObject{}));
        // The route is registered without the query, while the recorded target must still carry
        // it: "/headers?x=1" arrives as "/api/headers?x=1", with the prefix coming from url().
        const RequestResult result = run(operation, m_service->url("/headers?x=1"), token);
        QVERIFY2(result.isJson(), qPrintable(describe(result)));

        QCOMPARE(m_service->requestCount(), 1);
        const RecordedRequest request = m_service->requests().constFirst();
        QCOMPARE(request.method, method);
        QCOMPARE(request.target, QByteArray("/api/headers?x=1"));
        if (jsonHeaders) {
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
            QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        } else {
            QVERIFY(!request.hasHeader("Content-Type"));
            QVERIFY(!request.hasHeader("Accept"));
        }
        // The raw request head is searched, not the parsed header, so that the exact bytes count,
        // including the space that ends the line for an empty token.
        if (authorizationLine.isEmpty())
            QVERIFY(!request.hasHeader("Authorization"));
        else
            QVERIFY2(request.head.contains(authorizationLine), request.head.constData());
        QVERIFY(request.body.isEmpty());
        // A POST without a body must still announce its length as zero, so the server does not
        // have to guess whether one follows.
        if (method == "POST")
            QCOMPARE(request.header("Content-Length"), QByteArray("0"));
    }

    void charsets_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");

        const QString arabic = QStringLiteral("رياضيات الصف الثالث");
        // Builds the same small object around any text, so the rows differ only in the declared
        // content type.
        const auto utf8 = [](const QString &text) {
            return QByteArray(R"({"name":")") + text.toUtf8() + "\"}";
        };

        QTest::newRow("utf-8 named") << QByteArray("application/json; charset=utf-8") << utf8(arabic)
                                     << arabic;
        QTest::newRow("UTF-8 quoted")
            << QByteArray("application/json;charset=\"UTF-8\"") << utf8(arabic) << arabic;
        // JSON's own rule: no charset means UTF-8 (ISO-8859-1 here would mangle every Arabic text).
        QTest::newRow("no charset") << QByteArray("application/json") << utf8(arabic) << arabic;
        QTest::newRow("no content type") << QByteArray() << utf8(arabic) << arabic;
        // A charset Qt cannot decode falls back to UTF-8 instead of failing the request.
        QTest::newRow("unknown charset")
            << QByteArray("application/json; charset=x-no-such-charset") << utf8(arabic) << arabic;
        // The charset must be found among several parameters, not just directly after the media
        // type.
        QTest::newRow("other parameter first")
            << QByteArray("application/json; q=1; charset=utf-8") << utf8(arabic) << arabic;

        // In ISO-8859-1 each accented letter is a single byte, which is not valid UTF-8 in this
        // position. The text survives only if the declared charset is really used.
        const QString french = QStringLiteral("café crème");
        QTest::newRow("iso-8859-1 honoured")
            << QByteArray("application/json; charset=ISO-8859-1")
            << QByteArray(R"({"name":")") + french.toLatin1() + "\"}" << french;

        // UTF-16 writes even the braces and quotes as two bytes each, so the body has to be
        // decoded before it is parsed; its raw bytes are not JSON.
        QStringEncoder toUtf16(QStringConverter::Utf16LE);
        const QByteArray utf16 = toUtf16(QStringLiteral("{\"name\":\"") + arabic + QStringLiteral("\"}"));
        QTest::newRow("utf-16le honoured")
            << QByteArray("application/json; charset=utf-16le") << utf16 << arabic;
    }

    void charsets()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);

        m_service->on("GET", "/text", FakeResponse::raw(body, contentType));
        const RequestResult result = run(Operation::GetByToken, m_service->url("/text"));
        QVERIFY2(result.isJson(), qPrintable(describe(result)));
        QCOMPARE(result.json().toObject().value("name").toString(), expected);
    }

    void refusedConnection()
    {
        // Port 0 lets the system pick a free port. Listening for a moment yields a number that was
        // just free, without hard-coding one.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close(); // nothing listens there any more

        const QString url = QStringLiteral("https://127.0.0.1:%1/api/x").arg(port);
        // Both operations must report a failure: postData's absent result stands for an answer
        // with another status, not for a server that could not be reached.
        for (Operation operation : {Operation::GetByToken, Operation::PostData}) {
            const RequestResult result = run(operation, url);
            QVERIFY2(result.isFailure(), qPrintable(describe(result)));
            QCOMPARE(result.failure().kind, TransportFailure::Kind::Connection);
        }
    }

    // Here the connection is accepted and then closed without a response. It gives the same kind
    // as a refused one, so callers need not tell the two apart.
    void closedWithoutAnswer()
    {
        const FakeResponse closing = FakeResponse::dropped();
        m_service->on("GET", "/close", closing);
        const RequestResult result = run(Operation::GetByToken, m_service->url("/close"));
        QVERIFY2(result.isFailure(), qPrintable(describe(result)));
        QCOMPARE(result.failure().kind, TransportFailure::Kind::Connection);
    }

    // None of these can lead to a request: the first two have no scheme or host, and the third has
    // a scheme the client does not support.
    void malformedUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("relative") << QStringLiteral("/api/x");
        QTest::newRow("empty") << QString();
        QTest::newRow("unsupported scheme") << QStringLiteral("gopher://127.0.0.1/x");
    }

    void malformedUrl()
    {
        QFETCH(QString, url);
        // The failure still arrives as the result of the task, so a bad address needs no separate
        // handling by the caller.
        const RequestResult result = run(Operation::GetByToken, url);
        QVERIFY2(result.isFailure(), qPrintable(describe(result)));
        QCOMPARE(result.failure().kind, TransportFailure::Kind::Other);
    }

    void refusedCertificates_data()
    {
        QTest::addColumn<FakeService::Identity>("identity");
        QTest::addColumn<bool>("trusted");
        // The two rows isolate the two halves of certificate checking. Here the issuer is unknown;
        // in the next row the issuer is trusted, so only the host name can be the reason for
        // refusal.
        QTest::newRow("untrusted authority") << FakeService::Identity::Loopback << false;
        QTest::newRow("wrong host name") << FakeService::Identity::WrongHostName << true;
    }

    void refusedCertificates()
    {
        QFETCH(FakeService::Identity, identity);
        QFETCH(bool, trusted);

        FakeService other(identity);
        QVERIFY(other.start());
        if (trusted)
            other.trustInClient();
        // The route exists for both methods, so a client that skipped the check would get a JSON
        // answer and fail the test plainly, instead of running into a missing route.
        other.on("GET", "/secret", FakeResponse::json(QJsonObject{{"leak", true}}));
        other.on("POST", "/secret", FakeResponse::json(QJsonObject{{"leak", true}}));

        for (Operation operation : {Operation::GetByToken, Operation::PostData}) {
            const RequestResult result = run(operation, other.url("/secret"));
            QVERIFY2(result.isFailure(), qPrintable(describe(result)));
            QCOMPARE(result.failure().kind, TransportFailure::Kind::Tls);
        }
        // The token never reached a server the client did not verify.
        QCOMPARE(other.requestCount(), 0);
    }

    void rootsFromEnvironment()
    {
        // This service's authority is known to the client only through the PEM file named by
        // QIRO_EXTRA_CA_CERTS (the second of the two certificates in it).
        QVERIFY(g_environmentAuthority);
        FakeService other;
        // Set before start(), so the service presents a certificate from this authority.
        // trustInClient() is deliberately not called, as it would make the test pass without the
        // environment variable.
        other.setAuthority(*g_environmentAuthority);
        QVERIFY(other.start());
        other.on("GET", "/hello", FakeResponse::json(QJsonObject{{"hello", "world"}}));
        const RequestResult result = run(Operation::GetByToken, other.url("/hello"));
        QVERIFY2(result.isJson(), qPrintable(describe(result)));
        QCOMPARE(result.json().toObject().value("hello").toString(), QStringLiteral("world"));
    }

    void stalledTransfer_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("getByToken") << Operation::GetByToken;
        QTest::newRow("postData") << Operation::PostData;
    }

    void stalledTransfer()
    {
        QFETCH(Operation, operation);
        // 300 ms keeps the test short. It must be set before the request starts, and the guard
        // puts the default back even when a check below returns early.
        const TimeoutGuard shortTimeout(300);
        FakeResponse stalled = FakeResponse::json(QJsonObject{{"never", "complete"}});
        stalled.stall = true;
        m_service->on(operation == Operation::GetByToken ? "GET" : "POST", "/stall", stalled);
        // The answer begins but never ends, and postData too reports this as a timeout and not as
        // absent.
        const RequestResult result = run(operation, m_service->url("/stall"));
        QVERIFY2(result.isFailure(), qPrintable(describe(result)));
        QCOMPARE(result.failure().kind, TransportFailure::Kind::Timeout);
    }

    // A hostile or broken service cannot fill the memory: an answer larger than the cap fails,
    // one of exactly the cap is taken.
    void answerSizeCap_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("taken");
        // The two neighbouring sizes pin the limit as inclusive: the cap itself passes, and the
        // cap plus one byte does not.
        QTest::newRow("exactly the cap") << network::kMaxApiAnswerBytes << true;
        QTest::newRow("one byte more") << network::kMaxApiAnswerBytes + 1 << false;
        QTest::newRow("far more") << 4 * network::kMaxApiAnswerBytes << false;
    }
    void answerSizeCap()
    {
        QFETCH(qint64, size);
        QFETCH(bool, taken);
        // Valid JSON of the given size: padding is allowed whitespace.
        QByteArray body("[0]");
        // The body already has 3 bytes, so size - 3 spaces are added and the total is exactly the
        // requested size.
        body.append(QByteArray(size - body.size(), ' '));
        m_service->on("GET", "/big", FakeResponse::raw(body, "application/json"));
        const RequestResult result = run(Operation::GetByToken, m_service->url("/big"));
        if (taken) {
            QVERIFY2(result.isJson(), qPrintable(describe(result)));
            return;
        }
        QVERIFY2(result.isFailure(), qPrintable(describe(result)));
        // The detail text is what shows that the size was the cause, since other failures would
        // also satisfy the check above.
        QCOMPARE(result.failure().detail, QStringLiteral("answer too large"));
    }

    // Silence is not the only way to hang: an answer that never completes fails once the whole
    // answer is overdue, even while the transfer timeout would let it go on.
    void answerDeadline()
    {
        struct DeadlineGuard
        {
            // Shortens the limit on the whole answer for this test only. The destructor writes
            // back a fixed 60000 ms, so that number has to follow the client's normal deadline if
            // it changes.
            DeadlineGuard() { MyHttpOverrides::setAnswerDeadline(300); }
            ~DeadlineGuard() { MyHttpOverrides::setAnswerDeadline(60'000); }
        } shortDeadline;
        // The same stalled answer as in stalledTransfer(), but the transfer timeout keeps its much
        // longer default, so the 300 ms deadline is reached first.
        FakeResponse stalled = FakeResponse::json(QJsonObject{{"never", "complete"}});
        stalled.stall = true;
        m_service->on("GET", "/drip", stalled);
        const RequestResult result = run(Operation::GetByToken, m_service->url("/drip"));
        QVERIFY2(result.isFailure(), qPrintable(describe(result)));
        QCOMPARE(result.failure().kind, TransportFailure::Kind::Timeout);
        // The kind is Timeout in both cases; only the detail tells an overdue answer from a silent
        // connection.
        QCOMPARE(result.failure().detail, QStringLiteral("answer too slow"));
    }

    void silentServerTimesOut()
    {
        // Not even a status line: the request is sent and nothing comes back.
        const TimeoutGuard shortTimeout(300);
        FakeResponse held = FakeResponse::json(QJsonObject{});
        // A held answer is kept back completely until releaseHeld(), whereas a stalled one is sent
        // in part.
        held.hold = true;
        m_service->on("GET", "/silent", held);
        const RequestResult result = run(Operation::GetByToken, m_service->url("/silent"));
        QVERIFY2(result.isFailure(), qPrintable(describe(result)));
        QCOMPARE(result.failure().kind, TransportFailure::Kind::Timeout);
        m_service->releaseHeld(); // the client has gone; answering must not trip the server
        // Gives the event loop 50 ms to deal with the late answer inside this test, so any trouble
        // shows up here and not in the next one.
        QTest::qWait(50);
    }

    void connectionsAreReused()
    {
        // A service of its own, so that its connection count starts at zero and is not raised by
        // earlier tests.
        FakeService fresh;
        QVERIFY(fresh.start());
        fresh.trustInClient();
        fresh.on("GET", "/n", FakeResponse::json(QJsonObject{{"n", 1}}));
        fresh.on("POST", "/n", FakeResponse::json(QJsonObject{{"n", 2}}));

        // Four rounds of one GET and one POST make 8 requests. Each finishes before the next
        // begins, which leaves the one connection free to be used again by either method.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(run(Operation::GetByToken, fresh.url("/n")).isJson());
            QVERIFY(run(Operation::PostData, fresh.url("/n")).isJson());
        }
        QCOMPARE(fresh.requestCount(), 8);
        QCOMPARE(fresh.connectionCount(), 1);
        // Connections are numbered from 1, so each recorded request must carry that number.
        for (const RecordedRequest &request : fresh.requests())
            QCOMPARE(request.connection, 1);
    }

    // A connection the manager opens after it has talked to a service resumes the TLS session
    // the service handed it then, instead of a second full handshake: fewer bytes and less work
    // before the answer on a slow link and an old PC. Qt keeps a session among the connections
    // of one connection object only as it stood at the end of the first handshake (under TLS 1.3
    // that carries nothing to resume), so here the connection objects go in between, as they do
    // after a while without requests.
    void laterConnectionsResumeTheSession_data()
    {
        QTest::addColumn<test::ResumingTlsServer::Protocol>("protocol");
        QTest::newRow("TLS 1.3") << test::ResumingTlsServer::Protocol::Tls13;
        QTest::newRow("TLS 1.2") << test::ResumingTlsServer::Protocol::Tls12;
    }
    void laterConnectionsResumeTheSession()
    {
        QFETCH(test::ResumingTlsServer::Protocol, protocol);
        const auto authority = devtls::CertificateAuthority::create(QStringLiteral("Resumption CA"));
        const devtls::CertifiedKey issued = authority.issueServerCertificate(
            {QStringLiteral("localhost")}, {QHostAddress(QHostAddress::LocalHost)});
        test::ResumingTlsServer server(issued.certificatePem, issued.privateKeyPem, protocol);
        QVERIFY(server.start());
        MyHttpOverrides::addTrustedRoots({QSslCertificate(authority.authority().certificatePem)});
        const QUrl url(QStringLiteral("https://127.0.0.1:%1/").arg(server.port()));
        QNetworkAccessManager *manager = MyHttpOverrides::networkAccessManager();
        const auto page = [&] {
            std::unique_ptr<QNetworkReply> reply(manager->get(QNetworkRequest(url)));
            if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
                return QByteArray("no answer");
            return reply->error() == QNetworkReply::NoError ? reply->readAll()
                                                            : reply->errorString().toUtf8();
        };
        QCOMPARE(page(), QByteArray("new"));
        manager->clearConnectionCache();
        QCOMPARE(page(), QByteArray("resumed"));
        QCOMPARE(server.handshakes(), 2);
    }

    // Over HTTP/1.1 pictures loading side by side need a connection each; those opened once the
    // service has answered resume the TLS session it handed out, under TLS 1.3 too (where Qt's
    // connections of one connection object would share one session, which is offered once). The
    // server closes each connection after its answer, so every picture, the second burst's too,
    // is a new connection.
    void picturesAfterTheFirstAnswerResumeTheSession_data() { laterConnectionsResumeTheSession_data(); }
    void picturesAfterTheFirstAnswerResumeTheSession()
    {
        QFETCH(test::ResumingTlsServer::Protocol, protocol);
        const auto authority = devtls::CertificateAuthority::create(QStringLiteral("Resumption CA"));
        const devtls::CertifiedKey issued = authority.issueServerCertificate(
            {QStringLiteral("localhost")}, {QHostAddress(QHostAddress::LocalHost)});
        test::ResumingTlsServer server(issued.certificatePem, issued.privateKeyPem, protocol);
        QVERIFY(server.start());
        MyHttpOverrides::addTrustedRoots({QSslCertificate(authority.authority().certificatePem)});
        QNetworkAccessManager *manager = MyHttpOverrides::networkAccessManager();
        const auto send = [&](const QString &path, bool picture) {
            QNetworkRequest request(
                QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(server.port()).arg(path)));
            if (picture)
                network::keepInDiskCache(request);
            return std::unique_ptr<QNetworkReply>(manager->get(request));
        };
        // The body, and the path it came for.
        const auto answer = [](const std::unique_ptr<QNetworkReply> &reply) {
            if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
                return QByteArray("no answer");
            return (reply->error() == QNetworkReply::NoError ? reply->readAll()
                                                             : reply->errorString().toUtf8()) +
                   ' ' + reply->url().path().toUtf8();
        };
        QCOMPARE(answer(send(QStringLiteral("/all-courses"), false)), QByteArray("new /all-courses"));
        for (const int burst : {1, 2}) {
            std::vector<std::unique_ptr<QNetworkReply>> pictures;
            for (int i = 1; i <= 3; ++i)
                pictures.push_back(send(QStringLiteral("/%1-%2.png").arg(burst).arg(i), true));
            for (const std::unique_ptr<QNetworkReply> &picture : pictures)
                QCOMPARE(answer(picture), "resumed " + picture->url().path().toUtf8());
        }
        QCOMPARE(server.handshakes(), 7);
        QCOMPARE(server.resumed(), 6);
    }

    void concurrentRequestsKeepTheirOwnResults()
    {
        m_service->on("GET", "/slow", [](const RecordedRequest &) {
            FakeResponse response = FakeResponse::json(QJsonObject{{"which", "slow"}});
            // The delay makes "/fast" answer first although it was started second, so a mix-up of
            // results would be visible.
            response.delayMs = 150;
            return response;
        });
        m_service->on("GET", "/fast", FakeResponse::json(QJsonObject{{"which", "fast"}}));
        m_service->on("POST", "/missing", FakeResponse::withStatus(404));

        // All three are started before any is waited for. Each task has to stay in its own
        // variable, because it is the only way to the result.
        auto slow = start(Operation::GetByToken, m_service->url("/slow"), QStringLiteral("a"));
        auto fast = start(Operation::GetByToken, m_service->url("/fast"), QStringLiteral("b"));
        auto missing = start(Operation::PostData, m_service->url("/missing"), std::nullopt);

        // Waiting for the slowest first lets the other two finish meanwhile; waiting on a task
        // that is already done returns its stored result.
        const RequestResult slowResult = QCoro::waitFor(slow);
        const RequestResult fastResult = QCoro::waitFor(fast);
        const RequestResult missingResult = QCoro::waitFor(missing);
        QVERIFY(slowResult.isJson());
        QCOMPARE(slowResult.json().toObject().value("which").toString(), QStringLiteral("slow"));
        QVERIFY(fastResult.isJson());
        QCOMPARE(fastResult.json().toObject().value("which").toString(), QStringLiteral("fast"));
        QVERIFY(missingResult.isAbsent());
    }

    void redirectsStayOnTheServicesOrigin()
    {
        FakeService elsewhere;
        QVERIFY(elsewhere.start());
        elsewhere.trustInClient();
        // Answers any path with JSON, so a redirect that was followed by mistake would look like a
        // success and be counted in requestCount().
        elsewhere.setFallback([](const RecordedRequest &) {
            return FakeResponse::json(QJsonObject{{"leak", true}});
        });

        const auto redirect = [](const QString &location) {
            FakeResponse response = FakeResponse::withStatus(302);
            response.headers.append({"Location", location.toUtf8()});
            return response;
        };
        // A path without a host stays on the same origin, so the client follows it and the caller
        // sees only the final answer.
        m_service->on("GET", "/moved", redirect(QStringLiteral("/api/here")));
        m_service->on("GET", "/here", FakeResponse::json(QJsonObject{{"here", true}}));
        // The other service listens on another port, which already makes it a different origin
        // even on the same host.
        m_service->on("GET", "/away", redirect(elsewhere.url(QStringLiteral("/here"))));
        m_service->on("POST", "/away", redirect(elsewhere.url(QStringLiteral("/here"))));

        const RequestResult followed = run(Operation::GetByToken, m_service->url("/moved"));
        QVERIFY2(followed.isJson(), qPrintable(describe(followed)));
        QCOMPARE(followed.json().toObject().value("here").toBool(), true);

        const RequestResult away = run(Operation::GetByToken, m_service->url("/away"));
        // The redirect is not followed and becomes the answer itself: a token request reports 302,
        // and postData turns it into absent like every other status than 200.
        QVERIFY2(away.isStatus(), qPrintable(describe(away)));
        QCOMPARE(away.status(), 302);
        QVERIFY(run(Operation::PostData, m_service->url("/away")).isAbsent());
        // Checked last, after both methods have tried: not even a request without a token may
        // arrive there.
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    void shutdownEndsPendingRequests()
    {
        FakeResponse held = FakeResponse::json(QJsonObject{});
        held.hold = true;
        m_service->on("GET", "/pending", held);
        auto pending = start(Operation::GetByToken, m_service->url("/pending"), QStringLiteral("x"));
        // Makes sure the request has reached the service; otherwise shutdown() might run before
        // anything was sent and the test would prove less.
        QVERIFY(m_service->waitForRequests(1));

        MyHttpOverrides::shutdown();
        // The task still completes after the shutdown, with a failure of kind Other, so a
        // coroutine waiting on it is resumed and not left hanging.
        const RequestResult result = QCoro::waitFor(pending);
        QVERIFY2(result.isFailure(), qPrintable(describe(result)));
        QCOMPARE(result.failure().kind, TransportFailure::Kind::Other);

        m_service->releaseHeld(); // its client is gone; the service copes
        m_service->on("GET", "/again", FakeResponse::json(QJsonObject{{"again", true}}));
        // The client can be used again after shutdown(), and the next check shows that it has its
        // usual transfer timeout again.
        const RequestResult again = run(Operation::GetByToken, m_service->url("/again"));
        QVERIFY2(again.isJson(), qPrintable(describe(again)));
        QCOMPARE(MyHttpOverrides::networkAccessManager()->transferTimeout(),
                 int(QNetworkRequest::DefaultTransferTimeoutConstant));
    }

    void requestOutlivesItsCaller()
    {
        // A screen may close while its request is pending: the task is dropped, the request
        // finishes on its own and nothing touches freed memory.
        FakeResponse later = FakeResponse::json(QJsonObject{});
        later.delayMs = 100;
        m_service->on("GET", "/later", later);
        {
            // The block ends right after the start, so the task is destroyed while the request is
            // still under way.
            auto dropped = start(Operation::GetByToken, m_service->url("/later"), QStringLiteral("x"));
        }
        // The request arrives although nobody holds its task any more, so dropping a task does not
        // cancel it.
        QVERIFY(m_service->waitForRequests(1));
        // Longer than the 100 ms delay, so the answer comes in during this wait, after the task is
        // gone.
        QTest::qWait(250);
        // The shared client still works afterwards.
        m_service->on("GET", "/after", FakeResponse::json(QJsonObject{{"ok", true}}));
        QVERIFY(run(Operation::GetByToken, m_service->url("/after")).isJson());
    }
};

// Written out in place of a QTest macro because the certificate file and the environment variable
// must be ready before the first test touches the client.
int main(int argc, char **argv)
{
    // Two throw-away authorities in one PEM file: the client must read every certificate in it.
    QTemporaryDir directory;
    if (!directory.isValid())
        return 1;
    const auto first = devtls::CertificateAuthority::create(QStringLiteral("Env CA one"));
    // Kept in the global so that rootsFromEnvironment() can issue a service certificate from it.
    // Being second in the file, it works only if reading goes on past the first certificate.
    g_environmentAuthority = devtls::CertificateAuthority::create(QStringLiteral("Env CA two"));
    const QString pemPath = directory.filePath(QStringLiteral("extra-roots.pem"));
    QFile pem(pemPath);
    if (!pem.open(QIODevice::WriteOnly))
        return 1;
    pem.write(first.authority().certificatePem + g_environmentAuthority->authority().certificatePem);
    // Closing writes out what is still buffered, so the file is complete before its path is made
    // known.
    pem.close();
    qputenv("QIRO_EXTRA_CA_CERTS", QFile::encodeName(pemPath));

    // Created after the directory and thus destroyed before it, so the certificate file exists for
    // as long as the application does.
    QCoreApplication app(argc, argv);
    TestNetworkHelper test;
    const int status = QTest::qExec(&test, argc, argv);
    // Releases the authority while the application object still exists, instead of leaving it to
    // the destruction of globals after main().
    g_environmentAuthority.reset();
    return status;
}

#include "tst_networkhelper.moc"
