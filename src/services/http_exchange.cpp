#include "services/network_internal.h"
#include "services/networking.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <utility>

namespace qiro::network {

namespace {

// Errors that mean an HTTP answer arrived and its status says what went wrong (Qt turns 4xx
// and 5xx statuses into these); everything else means no usable answer arrived.
bool isStatusError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
    case QNetworkReply::InsecureRedirectError: // a redirect off the origin, not followed: its status stands
        return true;
    default:
        return false;
    }
}

TransportFailure::Kind failureKind(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return TransportFailure::Kind::Tls;
    case QNetworkReply::TimeoutError:
        return TransportFailure::Kind::Timeout;
    case QNetworkReply::OperationCanceledError:
        // Besides the transfer timeout and the shutdown, only a closed screen aborts its
        // requests, and nobody is left to read what it was.
        return detail::shuttingDown() ? TransportFailure::Kind::Other : TransportFailure::Kind::Timeout;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::TooManyRedirectsError:
        return TransportFailure::Kind::Other;
    default:
        return TransportFailure::Kind::Connection;
    }
}

const char *const kLimitProperty = "qiroLimit";

void stop(QNetworkReply *reply, network::Limit why)
{
    if (!reply->isRunning())
        return;
    reply->setProperty(kLimitProperty, static_cast<int>(why));
    reply->abort();
}

} // namespace

void limitReply(QNetworkReply *reply, qint64 maxBytes, int deadlineMs)
{
    // Qt's HTTP thread reads ahead of this thread as fast as the link goes: on a fast link it had
    // taken several times the cap in before the checks below, which run here, saw the answer pass
    // it. Bounded, the reply takes in no more than one byte beyond the cap, which they then see.
    reply->setReadBufferSize(maxBytes + 1);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            stop(reply, Limit::TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes](qint64 received, qint64) {
                         if (received > maxBytes)
                             stop(reply, Limit::TooLarge);
                     });
    if (deadlineMs > 0) {
        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, [reply] { stop(reply, Limit::TooSlow); });
        timer->start(deadlineMs);
    }
}

QCoro::Task<std::optional<QJsonValue>> decodeJsonBodyOffThread(QByteArray body, QByteArray contentType)
{
    // A whole catalogue takes tens of milliseconds to decode: on a worker thread the window
    // keeps drawing meanwhile. Small answers are not worth the hop.
    constexpr qsizetype kOffThreadBytes = 64 * 1024;
    if (body.size() < kOffThreadBytes)
        co_return decodeJsonBody(body, contentType);
    // Plain statements around each co_await: GCC 12 mishandles temporaries of an awaited
    // expression inside a condition or a co_return.
    QFuture<std::optional<QJsonValue>> decoding =
        QtConcurrent::run([body = std::move(body), contentType = std::move(contentType)] {
            return decodeJsonBody(body, contentType);
        });
    std::optional<QJsonValue> value = co_await decoding;
    co_return value;
}

void limitRate(QNetworkReply *reply, qint64 minBytes, int windowMs)
{
    if (windowMs <= 0)
        windowMs = MyHttpOverrides::rateWindow();
    if (windowMs <= 0)
        return;
    // Windows follow one another from the start; a link that sends less than the minimum in
    // one of them is too slow to finish within any time a student would wait.
    auto *timer = new QTimer(reply);
    auto received = std::make_shared<qint64>(0);
    auto atWindowStart = std::make_shared<qint64>(0);
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer,
                     [received](qint64 bytes, qint64) { *received = bytes; });
    QObject::connect(timer, &QTimer::timeout, reply, [reply, received, atWindowStart, minBytes] {
        if (*received - *atWindowStart < minBytes) {
            stop(reply, Limit::TooSlow);
            return;
        }
        *atWindowStart = *received;
    });
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(windowMs);
}

void setLimitOf(QNetworkReply *reply, Limit why)
{
    reply->setProperty(kLimitProperty, why == Limit::None ? QVariant() : QVariant(static_cast<int>(why)));
}

Limit limitOf(const QNetworkReply *reply)
{
    const QVariant why = reply->property(kLimitProperty);
    return why.isValid() ? static_cast<Limit>(why.toInt()) : Limit::None;
}

QCoro::Task<detail::Answer> detail::exchange(Method method, QUrl url,
                                             QList<QPair<QByteArray, QByteArray>> headers)
{
    Answer answer;
    if (!url.isValid() || url.isRelative()) {
        answer.failure = TransportFailure{TransportFailure::Kind::Other, QStringLiteral("malformed URL")};
        co_return answer;
    }

    QNetworkRequest request(url);
    request.setSslConfiguration(MyHttpOverrides::sslConfiguration());
    request.setTransferTimeout(MyHttpOverrides::transferTimeout());
    // A redirect is followed only within the service's own origin, so the bearer token never
    // travels to another host or over plain HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // The shared manager carries the disk cache of the pictures; API answers never go there.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto &[name, value] : std::as_const(headers))
        request.setRawHeader(name, value);

    QNetworkAccessManager *manager = MyHttpOverrides::networkAccessManager();
    QPointer<QNetworkReply> reply;
    if (method == Method::Get) {
        reply = manager->get(request);
    } else {
        // An empty body with "Content-Length: 0" and no Content-Type of Qt's choosing.
        request.setHeader(QNetworkRequest::ContentLengthHeader, 0);
        reply = manager->sendCustomRequest(request, QByteArrayLiteral("POST"));
    }
    limitReply(reply, kMaxApiAnswerBytes, MyHttpOverrides::answerDeadline());
    if (QObject *owner = RequestScope::currentOwner())
        QObject::connect(owner, &QObject::destroyed, reply.data(), &QNetworkReply::abort);
    const auto release = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });

    co_await reply.data();
    if (!reply) {
        answer.failure = TransportFailure{TransportFailure::Kind::Other, QStringLiteral("request dropped")};
        co_return answer;
    }

    switch (limitOf(reply)) {
    case Limit::TooLarge:
        answer.failure = TransportFailure{TransportFailure::Kind::Other, QStringLiteral("answer too large")};
        co_return answer;
    case Limit::TooSlow:
        answer.failure = TransportFailure{TransportFailure::Kind::Timeout, QStringLiteral("answer too slow")};
        co_return answer;
    case Limit::None:
        break;
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (!isStatusError(error) || !statusAttribute.isValid()) {
        answer.failure = TransportFailure{failureKind(error), reply->errorString()};
        co_return answer;
    }
    answer.status = statusAttribute.toInt();
    answer.body = reply->readAll();
    answer.contentType = reply->rawHeader(QByteArrayLiteral("Content-Type"));
    co_return answer;
}

namespace {
thread_local QObject *currentRequestOwner = nullptr;
} // namespace

RequestScope::RequestScope(QObject *owner) : m_previous(currentRequestOwner)
{
    currentRequestOwner = owner;
}

RequestScope::~RequestScope()
{
    currentRequestOwner = m_previous;
}

QObject *RequestScope::currentOwner()
{
    return currentRequestOwner;
}

QCoro::Task<RawResponse> send(Method method, QUrl url, QList<QPair<QByteArray, QByteArray>> headers,
                              bool decodeBody)
{
    detail::Answer answer = co_await detail::exchange(method, std::move(url), std::move(headers));
    RawResponse response;
    response.status = answer.status;
    response.failure = std::move(answer.failure);
    if (decodeBody && !response.failure) {
        std::optional<QJsonValue> value =
            co_await decodeJsonBodyOffThread(std::move(answer.body), std::move(answer.contentType));
        if (value)
            response.body = std::move(*value);
        else
            response.failure = detail::invalidJson();
    }
    co_return response;
}

QList<QPair<QByteArray, QByteArray>> jsonHeaders(const std::optional<QString> &bearerToken)
{
    QList<QPair<QByteArray, QByteArray>> headers{
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
        {QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")},
    };
    if (bearerToken)
        headers.append({QByteArrayLiteral("Authorization"), "Bearer " + bearerToken->toUtf8()});
    return headers;
}

} // namespace qiro::network
