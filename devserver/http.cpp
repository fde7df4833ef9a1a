#include "http.h"

#include <QCryptographicHash>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTcpSocket>
#include <QTimeZone>
#include <QUrl>

namespace qiro::devserver {
namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

QString decodeQueryComponent(QByteArrayView encoded)
{
    QByteArray bytes = encoded.toByteArray();
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

bool headerHasToken(const QByteArray &value, QByteArrayView token)
{
    const QList<QByteArray> parts = value.split(',');
    for (const QByteArray &part : parts) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray stripWeak(QByteArray tag)
{
    tag = tag.trimmed();
    if (tag.startsWith("W/"))
        tag.remove(0, 2);
    return tag;
}

struct ByteRange
{
    qint64 first = 0;
    qint64 last = 0;
};

enum class RangeOutcome
{
    Ignore,
    Satisfiable,
    Unsatisfiable
};

RangeOutcome parseRange(const QByteArray &header, qint64 size, ByteRange *range)
{
    const QByteArray value = header.trimmed();
    if (!value.startsWith("bytes="))
        return RangeOutcome::Ignore;
    const QByteArray rangeText = value.mid(6).trimmed();
    // Several ranges would need a multipart answer; the whole file is as correct an answer.
    if (rangeText.contains(','))
        return RangeOutcome::Ignore;
    const qsizetype dash = rangeText.indexOf('-');
    if (dash < 0)
        return RangeOutcome::Ignore;
    const QByteArray firstText = rangeText.left(dash).trimmed();
    const QByteArray lastText = rangeText.mid(dash + 1).trimmed();
    bool ok = false;
    if (firstText.isEmpty()) {
        const qint64 suffix = lastText.toLongLong(&ok);
        if (!ok || suffix < 0)
            return RangeOutcome::Ignore;
        if (suffix == 0 || size == 0)
            return RangeOutcome::Unsatisfiable;
        range->first = qMax<qint64>(0, size - suffix);
        range->last = size - 1;
        return RangeOutcome::Satisfiable;
    }
    const qint64 first = firstText.toLongLong(&ok);
    if (!ok || first < 0)
        return RangeOutcome::Ignore;
    qint64 last = size - 1;
    if (!lastText.isEmpty()) {
        last = lastText.toLongLong(&ok);
        if (!ok || last < first)
            return RangeOutcome::Ignore;
        last = qMin(last, size - 1);
    }
    if (first >= size)
        return RangeOutcome::Unsatisfiable;
    range->first = first;
    range->last = last;
    return RangeOutcome::Satisfiable;
}

void addCacheHeaders(HttpReply &reply, const Blob &blob)
{
    reply.setHeader("ETag", blob.etag);
    reply.setHeader("Last-Modified", httpDate(blob.lastModified));
    if (!blob.cacheControl.isEmpty())
        reply.setHeader("Cache-Control", blob.cacheControl);
}

bool clientCopyIsCurrent(const Request &request, const Blob &blob)
{
    if (request.hasHeader("If-None-Match")) {
        const QList<QByteArray> tags = request.header("If-None-Match").split(',');
        for (const QByteArray &tag : tags) {
            const QByteArray trimmed = tag.trimmed();
            if (trimmed == "*" || stripWeak(trimmed) == stripWeak(blob.etag))
                return true;
        }
        // When the client names tags, a date is not consulted (RFC 9110, 13.1.3).
        return false;
    }
    if (request.hasHeader("If-Modified-Since")) {
        const std::optional<QDateTime> since = parseHttpDate(request.header("If-Modified-Since"));
        return since && blob.lastModified <= *since;
    }
    return false;
}

bool rangeStillApplies(const Request &request, const Blob &blob)
{
    if (!request.hasHeader("If-Range"))
        return true;
    const QByteArray value = request.header("If-Range").trimmed();
    if (value.startsWith('"') || value.startsWith("W/"))
        return value == blob.etag;
    const std::optional<QDateTime> date = parseHttpDate(value);
    return date && blob.lastModified <= *date;
}

} // namespace

QByteArray Request::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool Request::hasHeader(QByteArrayView name) const
{
    for (const auto &entry : headers) {
        if (QByteArrayView(entry.first).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<QString> Request::queryValue(QStringView key) const
{
    // The last occurrence wins, as in the service's framework.
    std::optional<QString> found;
    for (const auto &[name, value] : query) {
        if (name == key)
            found = value;
    }
    return found;
}

QString Request::bearerToken() const
{
    const QByteArray value = header("Authorization").trimmed();
    if (value.size() < 6 || value.left(6).compare("Bearer", Qt::CaseInsensitive) != 0)
        return {};
    return QString::fromUtf8(value.mid(6).trimmed());
}

QList<std::pair<QString, QString>> Request::parseQuery(QByteArrayView encodedQuery)
{
    QList<std::pair<QString, QString>> items;
    const QList<QByteArray> parts = encodedQuery.toByteArray().split('&');
    for (const QByteArray &part : parts) {
        if (part.isEmpty())
            continue;
        const qsizetype equals = part.indexOf('=');
        if (equals < 0)
            items.append({decodeQueryComponent(part), QString()});
        else
            items.append(
                {decodeQueryComponent(part.left(equals)), decodeQueryComponent(part.mid(equals + 1))});
    }
    return items;
}

Request Request::from(const QHttpServerRequest &request)
{
    Request result;
    result.method = methodName(request.method());
    const QUrl url = request.url();
    result.path = url.path(QUrl::FullyDecoded);
    result.target = url.path(QUrl::FullyEncoded).toUtf8();
    if (result.target.isEmpty())
        result.target = "/";
    if (url.hasQuery()) {
        result.rawQuery = url.query(QUrl::FullyEncoded).toUtf8();
        result.target += '?' + result.rawQuery;
    }
    result.query = parseQuery(result.rawQuery);
    const auto headers = request.headers();
    for (const auto &[name, value] : headers)
        result.headers.append({name, value});
    result.body = request.body();
    result.remoteAddress = request.remoteAddress().toString();
    return result;
}

QByteArray HttpReply::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void HttpReply::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    headers.append({name, value});
}

HttpReply HttpReply::json(const QJsonObject &object, int status)
{
    HttpReply reply;
    reply.status = status;
    // JSON is UTF-8 by definition, so the real service names no charset; neither do we.
    reply.setHeader("Content-Type", "application/json");
    reply.setHeader("Cache-Control", "no-cache, private");
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return reply;
}

HttpReply HttpReply::html(const QString &page, int status)
{
    HttpReply reply;
    reply.status = status;
    reply.setHeader("Content-Type", "text/html; charset=utf-8");
    reply.setHeader("Cache-Control", "no-cache");
    reply.body = page.toUtf8();
    return reply;
}

HttpReply HttpReply::text(const QByteArray &text, int status)
{
    HttpReply reply;
    reply.status = status;
    reply.setHeader("Content-Type", "text/plain; charset=utf-8");
    reply.body = text;
    return reply;
}

HttpReply HttpReply::error(int status, const QString &message)
{
    return json(QJsonObject{{QStringLiteral("message"), message}}, status);
}

Blob Blob::make(QByteArray data, QByteArray contentType, QByteArray cacheControl, QDateTime lastModified)
{
    Blob blob;
    blob.etag = '"' + QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().left(32) + '"';
    blob.data = std::move(data);
    blob.contentType = std::move(contentType);
    blob.cacheControl = std::move(cacheControl);
    lastModified = lastModified.toUTC();
    lastModified.setTime(
        QTime(lastModified.time().hour(), lastModified.time().minute(), lastModified.time().second()));
    blob.lastModified = lastModified;
    return blob;
}

HttpReply serveBlob(const Request &request, const Blob &blob)
{
    HttpReply reply;
    addCacheHeaders(reply, blob);
    reply.setHeader("Accept-Ranges", "bytes");
    if (clientCopyIsCurrent(request, blob)) {
        reply.status = 304;
        return reply;
    }
    reply.setHeader("Content-Type", blob.contentType);
    const qint64 size = blob.data.size();
    if (request.hasHeader("Range") && rangeStillApplies(request, blob)) {
        ByteRange range;
        switch (parseRange(request.header("Range"), size, &range)) {
        case RangeOutcome::Satisfiable:
            reply.status = 206;
            reply.setHeader("Content-Range", QByteArray("bytes ") + QByteArray::number(range.first) + '-' +
                                                 QByteArray::number(range.last) + '/' +
                                                 QByteArray::number(size));
            reply.body = blob.data.mid(range.first, range.last - range.first + 1);
            return reply;
        case RangeOutcome::Unsatisfiable:
            reply.status = 416;
            reply.setHeader("Content-Range", QByteArray("bytes */") + QByteArray::number(size));
            reply.setHeader("Content-Type", "text/plain; charset=utf-8");
            reply.body = "Requested range not satisfiable\n";
            return reply;
        case RangeOutcome::Ignore:
            break;
        }
    }
    reply.status = 200;
    reply.body = blob.data;
    return reply;
}

QByteArray httpDate(const QDateTime &time)
{
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

std::optional<QDateTime> parseHttpDate(QByteArrayView text)
{
    QDateTime parsed = QLocale::c().toDateTime(QString::fromLatin1(text.trimmed()),
                                               QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    if (!parsed.isValid())
        return std::nullopt;
    parsed.setTimeZone(QTimeZone::utc());
    return parsed;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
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
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Content";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

namespace {

// `bodyBytes` < 0: the whole body, and the connection stays open unless the client asked otherwise.
void writeHeadAndBody(QTcpSocket *socket, const Request &request, const HttpReply &reply, qint64 bodyBytes)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    const bool broken = bodyBytes >= 0;
    const bool close = broken || headerHasToken(request.header("Connection"), "close");
    const bool bodyless =
        reply.status == 304 || reply.status == 204 || (reply.status >= 100 && reply.status < 200);

    QByteArray head;
    head.reserve(512);
    head += "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (!bodyless)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Date: " + httpDate(QDateTime::currentDateTimeUtc()) + "\r\n";
    head += "Server: qiro-devserver\r\n";
    // A broken link announces nothing: the client learns of it when the bytes stop.
    if (close && !broken)
        head += "Connection: close\r\n";
    head += "\r\n";

    socket->write(head);
    if (!bodyless && request.method != "HEAD")
        socket->write(broken ? reply.body.left(bodyBytes) : reply.body);
    if (close)
        socket->disconnectFromHost(); // after what was written has gone out
}

} // namespace

void writeReply(QTcpSocket *socket, const Request &request, const HttpReply &reply)
{
    writeHeadAndBody(socket, request, reply, -1);
}

void writeBrokenReply(QTcpSocket *socket, const Request &request, const HttpReply &reply, qint64 bodyBytes)
{
    writeHeadAndBody(socket, request, reply, qMax<qint64>(0, bodyBytes));
}

HttpFront::HttpFront(Handler handler, QObject *parent)
    : QAbstractHttpServer(parent), m_handler(std::move(handler))
{
}

bool HttpFront::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    m_handler(request, socket);
    return true;
}

void HttpFront::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // handleRequest always takes the request; this is only reached if that ever changes.
    writeReply(socket, Request::from(request), HttpReply::error(404, QStringLiteral("Not found")));
}

} // namespace qiro::devserver
