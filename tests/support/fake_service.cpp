/*
 * Runs a scripted HTTPS server inside the test process. A started service accepts TLS sockets and
 * gives each to a connection object, which buffers bytes, cuts complete requests off the front and
 * reports each to the service at once. Answers are then made one at a time per connection: the
 * service picks a route's handler, and the connection sends the result whole, delayed, held,
 * dripped, streamed, cut or stalled. The service owns the connections and keeps the request log
 * and the delivery records that connections update while sending. Start it before using its port,
 * URLs or CA, which are empty or zero until then.
 */
#include "support/fake_service.h"

#include "certificate_authority.h"
#include "services/networking.h"
#include "utilities/constant.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <deque>

namespace qiro::test {

// ---------------------------------------------------------------------------------------------
// RecordedRequest, FakeResponse

QByteArray RecordedRequest::header(QByteArrayView name) const
{
    // The first match wins when a header was sent twice. An absent header and one with an empty
    // value both come back empty; hasHeader() tells them apart.
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(QByteArrayView name) const
{
    for (const auto &entry : headers) {
        if (QByteArrayView(entry.first).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray RecordedRequest::apiTarget() const
{
    // The prefix counts only as a whole path segment: "/api/a?x=1" gives "/a?x=1", "/api?x=1"
    // gives "?x=1" and "/api" gives "", while "/apis/a" comes back unchanged.
    const QByteArray prefix(FakeService::kApiPrefix);
    if (target.startsWith(prefix) && (target.size() == prefix.size() || target.at(prefix.size()) == '/' ||
                                      target.at(prefix.size()) == '?'))
        return target.mid(prefix.size());
    return target;
}

QUrlQuery RecordedRequest::query() const
{
    // Latin-1 maps each byte to one character, so the raw query reaches QUrlQuery with its
    // percent-encoding untouched.
    return QUrlQuery(QString::fromLatin1(rawQuery));
}

FakeResponse FakeResponse::json(const QJsonValue &value, int status)
{
    FakeResponse response;
    response.status = status;
    // QJsonDocument holds only an object or an array at its top level, hence the three cases.
    if (value.isObject())
        response.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        response.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // A scalar at the top level: serialise it as the one element of an array and unwrap.
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // Cuts off the brackets: true is written as "[true]", 6 bytes, and the 4 bytes from index
        // 1 are "true".
        response.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return response;
}

FakeResponse FakeResponse::raw(QByteArray body, QByteArray contentType, int status)
{
    FakeResponse response;
    response.status = status;
    response.body = std::move(body);
    response.contentType = std::move(contentType);
    return response;
}

FakeResponse FakeResponse::dropped()
{
    FakeResponse response;
    // The other fields keep their defaults but have no effect: write() checks this flag before it
    // looks at the status or the body.
    response.closeWithoutAnswer = true;
    return response;
}

FakeResponse FakeResponse::withStatus(int status)
{
    FakeResponse response;
    response.status = status;
    response.body = "{}";
    return response;
}

// ---------------------------------------------------------------------------------------------
// One client connection: parses requests, hands them to the service, answers in order.

namespace {

// Bounds the buffer only while the blank line that ends the headers has not been found; bodies are
// not measured against it.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        // A status not listed, such as the 431 that parseOne() uses, still gets a phrase, so the
        // status line keeps its three parts. Clients go by the number.
        return "Status";
    }
}

} // namespace

// Requests wait in m_queue and m_busy is true from the moment one is taken until its answer has
// been handed over completely, which keeps answers in request order. m_broken stops parsing after
// a malformed request; m_finished marks a connection that is over and only waits to be deleted.
// Callbacks that run later check m_finished first.
class FakeConnection : public QObject
{
public:
    FakeConnection(FakeService *service, QSslSocket *socket, int number)
        : QObject(service), m_service(service), m_socket(socket), m_number(number)
    {
        // The socket becomes a child of the connection and is destroyed with it, so m_socket stays
        // valid for the connection's whole life.
        socket->setParent(this);
        connect(socket, &QSslSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket, &QSslSocket::encryptedBytesWritten, this, [this] {
            // Only a stream without drip is refilled as bytes leave the socket. A dripped one is
            // driven by its timer, and pumping it here as well would break its pace.
            if (m_stream && m_stream->pieceBytes == 0)
                pumpStream();
        });
        connect(socket, &QSslSocket::disconnected, this, [this] { finish(); });
        connect(socket, &QSslSocket::errorOccurred, this, [this] {
            // Errors that leave the socket connected do not end the connection. Where
            // disconnected() arrives too, the second finish() does nothing.
            if (m_socket->state() == QAbstractSocket::UnconnectedState)
                finish();
        });
        // Data that arrived before readyRead was connected would bring no signal of its own, so a
        // first read is scheduled for it.
        if (socket->bytesAvailable() > 0)
            QTimer::singleShot(0, this, [this] { onReadyRead(); });
    }

    [[nodiscard]] bool isOpen() const { return !m_finished; }

    void drop()
    {
        // abort() discards unsent data and can emit disconnected(), so finish() may already have
        // run by the next line; the call there covers the case where it has not.
        m_socket->abort();
        finish();
    }

private:
    void finish()
    {
        if (m_finished)
            return;
        // Set before the deletion is due, so isOpen() is false at once and timers that still fire
        // do nothing.
        m_finished = true;
        m_queue.clear();
        m_stream.reset();
        // Deletion is deferred because this is usually reached from a signal of the socket, which
        // is a child of this object and must not be destroyed while it is emitting.
        deleteLater();
    }

    void onReadyRead()
    {
        if (m_finished)
            return;
        m_buffer += m_socket->readAll();
        // One read can bring several requests or just part of one. Complete ones are all queued
        // and recorded here; an incomplete rest stays in m_buffer for the next read.
        while (!m_broken && parseOne()) {
        }
        pump();
    }

    // Takes one complete request off the front of the buffer; false when none is complete.
    bool parseOne()
    {
        const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            if (m_buffer.size() > kMaxHeaderBytes)
                fail(431);
            return false;
        }
        const QList<QByteArray> lines = m_buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        // A request line has exactly three parts, as in "GET /api/a HTTP/1.1". A second space
        // between two of them makes four parts and is answered with 400.
        if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
            fail(400);
            return false;
        }
        RecordedRequest request;
        request.method = requestLine.at(0);
        request.target = requestLine.at(1);
        request.connection = m_number;
        // The 2 extra bytes keep the line end of the last header line and leave out the blank
        // line.
        request.head = m_buffer.left(headerEnd + 2);
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            // Covers both a line without a colon (-1) and one with an empty name (0).
            if (colon <= 0) {
                fail(400);
                return false;
            }
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                bool ok = false;
                contentLength = value.toLongLong(&ok);
                if (!ok || contentLength < 0) {
                    fail(400);
                    return false;
                }
            } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
                fail(501); // not needed by any client under test
                return false;
            }
        }
        const qsizetype bodyStart = headerEnd + 4;
        // The buffer is left untouched until the body is complete, so the next read parses the
        // same headers again. With the headers ending at 50 and a length of 10, the body starts at
        // 54 and 64 bytes are needed.
        if (m_buffer.size() < bodyStart + contentLength)
            return false;
        request.body = m_buffer.mid(bodyStart, contentLength);
        m_buffer.remove(0, bodyStart + contentLength);

        const qsizetype question = request.target.indexOf('?');
        // Kept apart from rawQuery because "/a?" and "/a" both have an empty query.
        request.hasQuery = question >= 0;
        const QByteArray rawPath = request.hasQuery ? request.target.left(question) : request.target;
        request.rawQuery = request.hasQuery ? request.target.mid(question + 1) : QByteArray();
        // Decoded only after the split at "?", so an encoded "%3F" stays part of the path and does
        // not start a query.
        request.path = QUrl::fromPercentEncoding(rawPath);

        m_queue.push_back(request);
        // Recording (and the signal) happen at once; the answer waits for the event loop.
        m_service->record(request);
        return true;
    }

    void fail(int status)
    {
        // Ends parsing for good: after a malformed request there is no telling where the next one
        // would begin.
        m_broken = true;
        const QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        QTimer::singleShot(0, this, [this, answer] {
            if (m_finished)
                return;
            m_socket->write(answer);
            // disconnectFromHost() lets written data go out before it closes, unlike the abort()
            // in drop().
            m_socket->disconnectFromHost();
        });
    }

    // Starts answering the oldest request when nothing is being answered.
    void pump()
    {
        if (m_busy || m_queue.empty() || m_finished)
            return;
        // Stays set while an answer is delayed, held or being sent in pieces, so later requests on
        // this connection wait behind it. finishAnswer() clears it and calls pump() again.
        m_busy = true;
        RecordedRequest request = m_queue.front();
        m_queue.pop_front();
        QTimer::singleShot(0, this, [this, request] { answer(request); });
    }

    void answer(const RecordedRequest &request)
    {
        if (m_finished)
            return;
        // The handler is chosen now and not when the request was read, so a route registered by a
        // slot of requestReceived() already counts.
        const FakeResponse response = m_service->answerFor(request);
        const bool closeAfter = request.header("Connection").compare("close", Qt::CaseInsensitive) == 0;
        // Everything is captured by value because the answer may go out long after this call has
        // returned.
        auto send = [this, response, closeAfter, path = request.path] { write(response, closeAfter, path); };
        // Holding comes before delaying: a held answer ignores delayMs and goes out once it is
        // released.
        if (response.hold)
            m_service->hold(this, send);
        else if (response.delayMs > 0)
            QTimer::singleShot(response.delayMs, this, send);
        else
            send();
    }

    void write(const FakeResponse &response, bool closeAfter, const QString &path)
    {
        if (m_finished)
            return;
        if (response.closeWithoutAnswer) {
            // m_busy stays set, so requests queued behind this one get no answer either, and no
            // delivery is recorded.
            m_socket->disconnectFromHost();
            return;
        }
        const bool streamed = response.streamBytes >= 0;
        // For a stream the size comes from streamBytes; the body is then only the pattern to
        // repeat.
        const qsizetype bodySize = streamed ? response.streamBytes : response.body.size();
        // Without a length the body ends with the connection.
        closeAfter = closeAfter || !response.announceLength;
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        if (!response.contentType.isEmpty())
            head += "Content-Type: " + response.contentType + "\r\n";
        // A stalled answer promises a body it never sends, so the client keeps waiting for it.
        const qsizetype promised = response.stall ? std::max<qsizetype>(bodySize, 64) : bodySize;
        if (response.announceLength)
            head += "Content-Length: " + QByteArray::number(promised) + "\r\n";
        for (const auto &[name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        if (closeAfter)
            head += "Connection: close\r\n";
        head += "\r\n";
        m_socket->write(head);
        // Recorded once the headers are written and before any body, so a stalled answer shows up
        // too, with sent at 0 and whole false.
        const std::shared_ptr<FakeService::Delivery> delivery = m_service->beginDelivery(path, promised);
        if (response.stall)
            return; // stays busy: nothing more goes out on this connection
        // The order of the checks decides when several options are set: stall comes before
        // streaming, streaming before the cut, and the cut before a plain drip.
        if (streamed) {
            // An empty body is replaced by one space, since pumpStream() can fill a chunk only
            // from a pattern that has at least one byte.
            m_stream = Stream{response.body.isEmpty() ? QByteArray(" ") : response.body,
                              bodySize,
                              response.dripBytes,
                              response.dripIntervalMs,
                              closeAfter,
                              delivery};
            pumpStream();
            return;
        }
        if (response.cutAfterBytes >= 0) {
            // The headers have already promised the full size. With a body of 100 bytes and a cut
            // at 10, the client reads Content-Length: 100, gets 10 bytes and then the close; whole
            // stays false.
            const QByteArray part = response.body.left(response.cutAfterBytes);
            m_socket->write(part);
            delivery->sent = part.size();
            m_socket->disconnectFromHost();
            return;
        }
        if (response.dripBytes > 0) {
            drip(response.body, response.dripBytes, response.dripIntervalMs, closeAfter, delivery);
            return;
        }
        m_socket->write(response.body);
        delivery->sent = response.body.size();
        delivery->whole = true;
        finishAnswer(closeAfter);
    }

    // Sends `rest` a piece at a time, as a slow but never silent link does.
    void drip(QByteArray rest, int pieceBytes, int intervalMs, bool closeAfter,
              std::shared_ptr<FakeService::Delivery> delivery)
    {
        if (m_finished)
            return;
        // The first piece goes out at once and the interval lies between pieces: 10 bytes in
        // pieces of 4 go as 4, 4 and 2, with two waits. An empty body completes on the first call.
        const QByteArray piece = rest.left(pieceBytes);
        m_socket->write(piece);
        delivery->sent += piece.size();
        rest.remove(0, pieceBytes);
        if (rest.isEmpty()) {
            delivery->whole = true;
            finishAnswer(closeAfter);
            return;
        }
        // With the connection as its context, the timer is dropped if the connection is deleted
        // first. The lambda holds its own copy of the remaining bytes and a share of the delivery.
        QTimer::singleShot(intervalMs, this, [this, rest, pieceBytes, intervalMs, closeAfter, delivery] {
            drip(rest, pieceBytes, intervalMs, closeAfter, delivery);
        });
    }

    // A body made as it goes: never more than a little of it waits in the socket, so what was
    // handed over is close to what the client took before it went.
    struct Stream
    {
        QByteArray pattern;
        qint64 remaining = 0;
        int pieceBytes = 0;
        int intervalMs = 0;
        bool closeAfter = false;
        std::shared_ptr<FakeService::Delivery> delivery;
    };

    // Hands over the next part of the current stream and is called again until nothing remains: by
    // the timer when dripping, otherwise as encrypted bytes leave the socket. Without a stream it
    // does nothing, so late calls do no harm.
    void pumpStream()
    {
        if (m_finished || !m_stream)
            return;
        constexpr qint64 kBlockBytes = 64 * 1024;
        constexpr qint64 kWaitingBytes = 256 * 1024;
        Stream &stream = *m_stream;
        const bool dripping = stream.pieceBytes > 0;
        const qint64 piece = dripping ? stream.pieceBytes : kBlockBytes;
        // Encrypted at once, what is written waits as the encrypted bytes of the socket.
        while (stream.remaining > 0 &&
               m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() < kWaitingBytes) {
            const qint64 size = std::min(piece, stream.remaining);
            QByteArray chunk;
            chunk.reserve(size);
            // Repeats the pattern and cuts the last copy to fit: "abc" and a size of 7 give
            // "abcabca".
            while (chunk.size() < size)
                chunk.append(stream.pattern.left(size - chunk.size()));
            m_socket->write(chunk);
            stream.remaining -= size;
            stream.delivery->sent += size;
            if (dripping)
                break;
        }
        // A stream of 0 bytes skips the loop and is completed here on its first call.
        if (stream.remaining == 0) {
            stream.delivery->whole = true;
            // Copied first because `stream` refers into m_stream, which the reset destroys.
            const bool closeAfter = stream.closeAfter;
            m_stream.reset();
            finishAnswer(closeAfter);
            return;
        }
        if (dripping)
            QTimer::singleShot(stream.intervalMs, this, [this] { pumpStream(); });
        // Otherwise the socket's bytesWritten() asks for more.
    }

    void finishAnswer(bool closeAfter)
    {
        // When closing, m_busy stays set so that nothing queued behind this answer is started
        // while the socket shuts down.
        if (closeAfter) {
            m_socket->disconnectFromHost();
            return;
        }
        m_busy = false;
        pump();
    }

    QPointer<FakeService> m_service;
    QSslSocket *m_socket;
    int m_number;
    QByteArray m_buffer;
    std::deque<RecordedRequest> m_queue;
    bool m_busy = false;
    bool m_broken = false;
    bool m_finished = false;
    std::optional<Stream> m_stream;
};

// ---------------------------------------------------------------------------------------------
// FakeService

struct FakeService::Held
{
    // Becomes null when the connection is deleted, which marks the answer as no longer
    // deliverable. The connection pointer captured inside `send` gives no such sign, so this one
    // is checked first.
    QPointer<QObject> connection;
    std::function<void()> send;
};

FakeService::FakeService(QObject *parent) : FakeService(Identity::Loopback, parent) {}

FakeService::FakeService(Identity identity, QObject *parent) : QObject(parent), m_identity(identity)
{
    // Registers the type under its full name, as the signal spells it, so that queued connections
    // and QSignalSpy can carry it.
    qRegisterMetaType<qiro::test::RecordedRequest>();
}

FakeService::~FakeService()
{
    // Connections are children and go with us; close them first so no socket outlives its
    // server or reports into a half-destroyed service.
    for (FakeConnection *connection : findChildren<FakeConnection *>(Qt::FindDirectChildrenOnly))
        delete connection;
    if (m_server)
        m_server->close();
    // The server has no parent, so it is deleted here; deleting null is fine when start() never
    // got that far.
    delete m_server;
}

bool FakeService::start()
{
    // A second call creates nothing new and only reports whether the first one is listening.
    if (m_server)
        return m_server->isListening();
    const devtls::CertificateAuthority authority =
        m_authority ? *m_authority
                    : devtls::CertificateAuthority::create(
                          QStringLiteral("Qiro test CA %1").arg(quintptr(this), 0, 16));
    if (!authority.isValid())
        return false;
    const QStringList names{QStringLiteral("localhost")};
    const QList<QHostAddress> addresses{QHostAddress(QHostAddress::LocalHost)};
    constexpr qint64 kDay = 24 * 3600;
    devtls::CertifiedKey serverKey;
    switch (m_identity) {
    case Identity::Loopback:
        serverKey = authority.issueServerCertificate(names, addresses);
        break;
    case Identity::WrongHostName:
        serverKey = authority.issueServerCertificate({QStringLiteral("wrong.example")}, {});
        break;
    case Identity::Expired:
        // The two values are offsets from now in seconds: valid from a day ago until an hour ago.
        // The next case runs from one day ahead to two.
        serverKey = authority.issueServerCertificate(names, addresses, {-kDay, -3600});
        break;
    case Identity::NotYetValid:
        serverKey = authority.issueServerCertificate(names, addresses, {kDay, 2 * kDay});
        break;
    case Identity::SelfSigned:
        serverKey = devtls::CertificateAuthority::selfSignedServerCertificate(names, addresses);
        break;
    }
    // Kept for SelfSigned too, although that certificate was not issued by this authority, so
    // trusting this CA does not make it acceptable.
    m_caPem = authority.authority().certificatePem;

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(serverKey.certificatePem, QSsl::Pem));
    configuration.setPrivateKey(QSslKey(serverKey.privateKeyPem, QSsl::Ec, QSsl::Pem));
    // The server does not ask clients for a certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    // Offers only HTTP/1.1 in the TLS handshake, so a client cannot settle on HTTP/2, which
    // parseOne() does not read.
    configuration.setAllowedNextProtocols({QByteArrayLiteral("http/1.1")});
    if (configuration.localCertificate().isNull() || configuration.privateKey().isNull())
        return false;

    m_server = new QSslServer;
    m_server->setSslConfiguration(configuration);
    connect(m_server, &QSslServer::pendingConnectionAvailable, this, [this] { acceptConnections(); });
    // Port 0 lets the system pick a free one, so several services can run side by side; port()
    // reports which.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

void FakeService::setAuthority(const devtls::CertificateAuthority &authority)
{
    // Read only by start(), so setting it later leaves the certificate in use unchanged.
    m_authority = authority;
}

bool FakeService::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 FakeService::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QString FakeService::origin() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(port());
}

QString FakeService::baseUrl() const
{
    return origin() + QLatin1String(kApiPrefix);
}

QString FakeService::url(const QString &pathAndQuery) const
{
    return baseUrl() + pathAndQuery;
}

QByteArray FakeService::caCertificatePem() const
{
    return m_caPem;
}

QSslCertificate FakeService::caCertificate() const
{
    return QSslCertificate(m_caPem, QSsl::Pem);
}

void FakeService::trustInClient() const
{
    // Needs a successful start(): before that m_caPem is empty and there is no certificate to add.
    MyHttpOverrides::addTrustedRoots({caCertificate()});
}

void FakeService::installAsApi() const
{
    trustInClient();
    // The URL contains the port, which is 0 until the service has started.
    setQiroRestFulApiURL(baseUrl());
}

void FakeService::on(const QByteArray &method, const QString &path, FakeResponse response)
{
    // Wraps the fixed answer in a handler that returns a fresh copy per request, so answerFor()
    // deals with handlers alone.
    on(method, path, Handler([response](const RecordedRequest &) { return response; }));
}

void FakeService::on(const QByteArray &method, const QString &path, Handler handler)
{
    m_routes.append({method, path, std::move(handler)});
}

void FakeService::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

void FakeService::clearRoutes()
{
    m_routes.clear();
    // An empty fallback brings back the built-in 404.
    m_fallback = {};
}

bool FakeService::waitForRequests(qsizetype count, int timeoutMs)
{
    // Counts the requests recorded since the last clearRequests(), not new ones from this call on:
    // with 2 already recorded, waiting for 2 returns at once.
    return QTest::qWaitFor([this, count] { return m_requests.size() >= count; }, timeoutMs);
}

int FakeService::openConnectionCount() const
{
    int open = 0;
    for (const FakeConnection *connection : findChildren<FakeConnection *>(Qt::FindDirectChildrenOnly)) {
        if (connection->isOpen())
            ++open;
    }
    return open;
}

int FakeService::heldCount() const
{
    int count = 0;
    for (const auto &held : m_held) {
        // Answers whose connection has been deleted stay in the list but are not counted.
        if (held->connection)
            ++count;
    }
    return count;
}

void FakeService::releaseHeld()
{
    // The list is emptied first, so an answer held from now on, such as that of the next request
    // on a released connection, waits for another call.
    const QList<std::shared_ptr<Held>> held = std::exchange(m_held, {});
    for (const auto &entry : held) {
        // The lambda shares ownership of the entry, which keeps `send` alive after the list is
        // gone; the connection as context cancels the call if it is deleted in between.
        if (!entry->connection)
            continue;
        // Through the event loop, like every other answer.
        QTimer::singleShot(0, entry->connection, [entry] { entry->send(); });
    }
}

void FakeService::closeAllConnections()
{
    // drop() only schedules the deletion, so the pointers in the list stay valid throughout the
    // loop.
    for (FakeConnection *connection : findChildren<FakeConnection *>(Qt::FindDirectChildrenOnly))
        connection->drop();
}

void FakeService::acceptConnections()
{
    // One signal may stand for several waiting connections, so the loop takes them all.
    while (m_server && m_server->hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(m_server->nextPendingConnection());
        if (!socket)
            continue;
        // The service owns the new connection as its parent. Counting up first gives the first
        // connection number 1.
        new FakeConnection(this, socket, ++m_connectionCount);
    }
}

void FakeService::record(const RecordedRequest &request)
{
    // Stored before the signal, so a slot already finds the request in requests().
    m_requests.append(request);
    Q_EMIT requestReceived(request);
}

FakeResponse FakeService::answerFor(const RecordedRequest &request) const
{
    const QByteArray prefix(kApiPrefix);
    const QString apiPrefix = QString::fromLatin1(prefix);
    // The slash is required: "/api/a" is looked up as "/a", while "/api" and "/apis/a" go straight
    // to the fallback.
    if (request.path.startsWith(apiPrefix + QLatin1Char('/'))) {
        const QString below = request.path.mid(apiPrefix.size());
        // Walks from the newest route to the oldest, so a test can override an earlier
        // registration by adding another.
        for (auto route = m_routes.crbegin(); route != m_routes.crend(); ++route) {
            if (route->method == request.method && route->path == below) {
                const Handler handler = route->handler; // the handler may register routes
                return handler(request);
            }
        }
    }
    if (m_fallback)
        return m_fallback(request);
    return FakeResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("not found")}}, 404);
}

std::shared_ptr<FakeService::Delivery> FakeService::beginDelivery(const QString &path, qint64 promised)
{
    auto delivery = std::make_shared<Delivery>();
    delivery->path = path;
    delivery->promised = promised;
    // The connection and this list share the record: the connection raises `sent` as it writes,
    // and the figures outlive the connection.
    m_deliveries.append(delivery);
    return delivery;
}

QList<FakeService::Delivery> FakeService::deliveries() const
{
    QList<Delivery> list;
    // Copies the present figures, so a list taken earlier does not follow an answer still being
    // sent.
    for (const auto &delivery : m_deliveries)
        list << *delivery;
    return list;
}

void FakeService::hold(QObject *connection, std::function<void()> send)
{
    m_held.append(std::make_shared<Held>(Held{connection, std::move(send)}));
}

} // namespace qiro::test
