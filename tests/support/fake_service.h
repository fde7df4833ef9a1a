#pragma once

#include "certificate_authority.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <optional>

class QSslServer;

namespace qiro::test {

// One request as the fake service received it.
struct RecordedRequest
{
    QByteArray method;                            // "GET", "POST", ...
    QByteArray target;                            // path and query exactly as on the request line
    QString path;                                 // the path of `target`, percent-decoded, no query
    QByteArray rawQuery;                          // the query of `target` as sent (no "?"); empty when none
    bool hasQuery = false;                        // `target` holds a "?"
    QList<QPair<QByteArray, QByteArray>> headers; // in the order received, names as sent
    QByteArray body;
    QByteArray head;    // the request line and header lines exactly as received, up to the blank line
    int connection = 0; // which TCP connection carried it: 1 for the first the service accepted, ...

    // The first value of a header, by case-insensitive name; empty when it was not sent.
    [[nodiscard]] QByteArray header(QByteArrayView name) const;
    [[nodiscard]] bool hasHeader(QByteArrayView name) const;
    // `target` below the API prefix "/api" (e.g. "/auth/user?x=1"); `target` itself when outside it.
    [[nodiscard]] QByteArray apiTarget() const;
    // The query decoded into keys and values (for tests that do not care about exact bytes).
    [[nodiscard]] QUrlQuery query() const;
};

// What the fake service answers.
struct FakeResponse
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";  // empty: no Content-Type header
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers, sent as given
    int delayMs = 0;                              // answer this much later (always through the event loop)
    bool stall = false;                           // send the status line and headers, then nothing more
    bool closeWithoutAnswer = false;              // close the connection instead of answering
    bool hold = false;                            // keep the answer until FakeService::releaseHeld()
    qsizetype cutAfterBytes = -1;                 // >= 0: promise the whole body, send this much, then
                                                  //       close the connection (a link that breaks)
    int dripBytes = 0;                            // > 0: send the body in pieces of this many bytes,
    int dripIntervalMs = 0;                       //      one piece every this many milliseconds
    qint64 streamBytes = -1;                      // >= 0: a body of this many bytes (`body` repeated) made
                                                  //       as it goes out, for answers too large to hold:
                                                  //       as fast as the client takes it, or dripped as above
    bool announceLength = true;                   // false: no Content-Length; the body ends as the
                                                  //        connection closes

    // A JSON body (compact), "application/json".
    [[nodiscard]] static FakeResponse json(const QJsonValue &value, int status = 200);
    // Raw bytes with the given Content-Type.
    [[nodiscard]] static FakeResponse raw(QByteArray body, QByteArray contentType, int status = 200);
    // A status with an empty JSON object body.
    [[nodiscard]] static FakeResponse withStatus(int status);
    // No answer at all: the connection closes, as a dropped link or a dead proxy does.
    [[nodiscard]] static FakeResponse dropped();
};

// A small scripted HTTPS/1.1 server on 127.0.0.1 for tests: a fresh certificate authority per
// instance, an ephemeral port, routes registered per test and every request recorded.
//
//   FakeService service;
//   QVERIFY(service.start());
//   service.installAsApi();                  // trust its CA in the client, point the API URL at it
//   service.on("GET", "/auth/user", FakeResponse::json(QJsonObject{{"code", 200}}));
//   ... run the code under test ...
//   QCOMPARE(service.requests().first().apiTarget(), "/auth/user");
//
// Route paths are below the API prefix "/api" and matched exactly against the decoded path
// without the query; the method is matched exactly; later registrations win over earlier ones.
// A request no route matches gets the fallback (404 unless set). Answers always go out through
// the event loop, never from inside the read, in request order per connection (keep-alive and
// several requests per connection are supported; bodies by Content-Length).
//
// The instance's CA is trusted by the client only after trustInClient()/installAsApi(): an
// instance that is never trusted serves a certificate the client must refuse.
class FakeService : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<FakeResponse(const RecordedRequest &)>;

    // Whom the server certificate names.
    enum class Identity
    {
        Loopback,      // IP 127.0.0.1 and DNS "localhost": what the client connects to
        WrongHostName, // DNS "wrong.example" only: valid chain, wrong name
        Expired,       // the loopback's names, valid until an hour ago
        NotYetValid,   // the loopback's names, valid from tomorrow
        SelfSigned,    // the loopback's names, signed by its own key instead of the authority
    };

    static constexpr char kApiPrefix[] = "/api";

    explicit FakeService(QObject *parent = nullptr);
    explicit FakeService(Identity identity, QObject *parent = nullptr);
    ~FakeService() override;

    // Issue the server certificate from this authority instead of a fresh one (call before
    // start()); for tests of roots the client trusts by other means (QIRO_EXTRA_CA_CERTS).
    void setAuthority(const devtls::CertificateAuthority &authority);

    // Creates the certificates and listens on 127.0.0.1 at an ephemeral port.
    bool start();
    [[nodiscard]] bool isListening() const;
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QString origin() const;                         // "https://127.0.0.1:PORT"
    [[nodiscard]] QString baseUrl() const;                        // origin() + "/api"
    [[nodiscard]] QString url(const QString &pathAndQuery) const; // baseUrl() + pathAndQuery

    [[nodiscard]] QByteArray caCertificatePem() const;
    [[nodiscard]] QSslCertificate caCertificate() const;
    // Adds this instance's CA to the client's trusted roots (process-wide, for the rest of the run).
    void trustInClient() const;
    // trustInClient() and setQiroRestFulApiURL(baseUrl()).
    void installAsApi() const;

    void on(const QByteArray &method, const QString &path, FakeResponse response);
    void on(const QByteArray &method, const QString &path, Handler handler);
    void setFallback(Handler handler);
    void clearRoutes();

    [[nodiscard]] QList<RecordedRequest> requests() const { return m_requests; }
    [[nodiscard]] qsizetype requestCount() const { return m_requests.size(); }
    void clearRequests() { m_requests.clear(); }
    // Spins the event loop until at least `count` requests were received (tests only).
    bool waitForRequests(qsizetype count, int timeoutMs = 5000);

    // What went out for one answer: how much of its body the service handed to the connection
    // and whether all of it did, so a test can tell how much of an answer a client took before
    // it closed the connection.
    struct Delivery
    {
        QString path;        // the request's path, as RecordedRequest::path
        qint64 promised = 0; // the body's whole size (also when no Content-Length announced it)
        qint64 sent = 0;
        bool whole = false;
    };
    // One per answer begun, in the order they began.
    [[nodiscard]] QList<Delivery> deliveries() const;

    // TLS connections accepted since start(), and those still open.
    [[nodiscard]] int connectionCount() const { return m_connectionCount; }
    [[nodiscard]] int openConnectionCount() const;

    // Answers kept back by FakeResponse::hold.
    [[nodiscard]] int heldCount() const;
    void releaseHeld();

    // Drops every client connection at once (no answer for what is pending).
    void closeAllConnections();

Q_SIGNALS:
    void requestReceived(const qiro::test::RecordedRequest &request);

private:
    friend class FakeConnection;
    struct Route
    {
        QByteArray method;
        QString path;
        Handler handler;
    };
    struct Held;

    void acceptConnections();
    void record(const RecordedRequest &request);
    [[nodiscard]] FakeResponse answerFor(const RecordedRequest &request) const;
    void hold(QObject *connection, std::function<void()> send);
    [[nodiscard]] std::shared_ptr<Delivery> beginDelivery(const QString &path, qint64 promised);

    Identity m_identity = Identity::Loopback;
    QSslServer *m_server = nullptr;
    std::optional<devtls::CertificateAuthority> m_authority;
    QByteArray m_caPem;
    QList<Route> m_routes;
    Handler m_fallback;
    QList<RecordedRequest> m_requests;
    int m_connectionCount = 0;
    QList<std::shared_ptr<Held>> m_held;
    QList<std::shared_ptr<Delivery>> m_deliveries;
};

} // namespace qiro::test

Q_DECLARE_METATYPE(qiro::test::RecordedRequest)
Q_DECLARE_METATYPE(qiro::test::FakeResponse)
