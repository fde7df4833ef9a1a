#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QHttpServerRequest;
class QTcpSocket;

namespace qiro::devserver {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One request as the routes see it: the method, the decoded path, the target exactly as it
// arrived (for the log) and the query items in their order.
struct Request
{
    QByteArray method;                        // "GET", "POST", "HEAD", …
    QString path;                             // percent-decoded path
    QByteArray target;                        // path and query, still encoded
    QByteArray rawQuery;                      // the query, still encoded, without "?"
    QList<std::pair<QString, QString>> query; // decoded items in order; empty items ("&&") skipped
    HeaderList headers;
    QByteArray body;
    QString remoteAddress;

    [[nodiscard]] QByteArray header(QByteArrayView name) const;
    [[nodiscard]] bool hasHeader(QByteArrayView name) const;
    [[nodiscard]] std::optional<QString> queryValue(QStringView key) const;
    // The bearer token of the "Authorization" header; "" when there is none or it is empty.
    [[nodiscard]] QString bearerToken() const;

    // Builds a request from what QtHttpServer parsed.
    [[nodiscard]] static Request from(const QHttpServerRequest &request);
    // Splits an encoded query the way the service's framework does: "&" separates items, empty
    // items are skipped, the first "=" splits key from value, "+" is a blank, "%XX" is decoded.
    [[nodiscard]] static QList<std::pair<QString, QString>> parseQuery(QByteArrayView encodedQuery);
};

// A complete answer. The writer adds "Content-Length", "Date" and "Connection" itself.
struct HttpReply
{
    int status = 200;
    HeaderList headers;
    QByteArray body;

    [[nodiscard]] QByteArray header(QByteArrayView name) const;
    void setHeader(const QByteArray &name, const QByteArray &value);

    [[nodiscard]] static HttpReply json(const class QJsonObject &object, int status = 200);
    [[nodiscard]] static HttpReply html(const QString &page, int status = 200);
    [[nodiscard]] static HttpReply text(const QByteArray &text, int status);
    // A JSON error answer of the usual shape: {"message": …}.
    [[nodiscard]] static HttpReply error(int status, const QString &message);
};

// A generated file (image, PDF, video, installer) with what clients need to cache it.
struct Blob
{
    QByteArray data;
    QByteArray contentType;
    QByteArray etag;        // quoted, strong
    QDateTime lastModified; // whole seconds, UTC
    QByteArray cacheControl;

    [[nodiscard]] bool isNull() const { return data.isNull(); }
    [[nodiscard]] static Blob make(QByteArray data, QByteArray contentType, QByteArray cacheControl,
                                   QDateTime lastModified);
};

// Answers a GET or HEAD for a blob: 304 when the client's copy is current (If-None-Match, else
// If-Modified-Since), 206 for one satisfiable byte range, 416 for an unsatisfiable one, else 200.
[[nodiscard]] HttpReply serveBlob(const Request &request, const Blob &blob);

[[nodiscard]] QByteArray httpDate(const QDateTime &time);
[[nodiscard]] std::optional<QDateTime> parseHttpDate(QByteArrayView text);
[[nodiscard]] QByteArray reasonPhrase(int status);

// Writes a reply to the connection. HEAD answers carry the headers only. The connection is closed
// after the reply when the client asked for that.
void writeReply(QTcpSocket *socket, const Request &request, const HttpReply &reply);
// Writes the head of a reply as it is (its Content-Length says the whole body) and the first
// `bodyBytes` bytes of its body, then ends the connection: a link broken in the middle.
void writeBrokenReply(QTcpSocket *socket, const Request &request, const HttpReply &reply, qint64 bodyBytes);

// A listener: QtHttpServer parses and hands every complete request to one function.
class HttpFront : public QAbstractHttpServer
{
    Q_OBJECT

public:
    using Handler = std::function<void(const QHttpServerRequest &, QTcpSocket *)>;

    explicit HttpFront(Handler handler, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handler m_handler;
};

} // namespace qiro::devserver
