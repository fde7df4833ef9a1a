#include "services/networking.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace qiro {

// ---------------------------------------------------------------------------------------------
// RequestResult

RequestResult RequestResult::fromJson(QJsonValue value)
{
    RequestResult result;
    result.m_value = std::move(value);
    return result;
}

RequestResult RequestResult::fromStatus(int status)
{
    RequestResult result;
    result.m_value = status;
    return result;
}

RequestResult RequestResult::absent()
{
    return {};
}

RequestResult RequestResult::fromFailure(TransportFailure failure)
{
    RequestResult result;
    result.m_value = std::move(failure);
    return result;
}

// ---------------------------------------------------------------------------------------------
// MyHttpOverrides

namespace {

struct HttpState
{
    QPointer<QNetworkAccessManager> manager;
    QList<QSslCertificate> addedRoots;
    std::optional<QList<QSslCertificate>> extraRoots; // QIRO_EXTRA_CA_CERTS, read once
    std::optional<QList<QSslCertificate>> baseRoots;  // system + QIRO_EXTRA_CA_CERTS, read once
    int transferTimeout = QNetworkRequest::DefaultTransferTimeoutConstant;
    bool shuttingDown = false;
};

HttpState &httpState()
{
    static HttpState state;
    return state;
}

QList<QSslCertificate> readExtraRootsFromEnvironment()
{
    const QString path = qEnvironmentVariable("QIRO_EXTRA_CA_CERTS");
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QSslCertificate::fromData(file.readAll(), QSsl::Pem);
}

const QList<QSslCertificate> &extraRoots()
{
    auto &state = httpState();
    if (!state.extraRoots)
        state.extraRoots = readExtraRootsFromEnvironment();
    return *state.extraRoots;
}

const QList<QSslCertificate> &baseRoots()
{
    auto &state = httpState();
    if (!state.baseRoots) {
        // Setting the CA list explicitly turns off Qt's on-demand loading of system roots, so
        // the system's roots are listed here in full and ours are added to them. Reading and
        // parsing every system root takes a good second on a modest machine, so this happens
        // only when there are roots of our own to add.
        QList<QSslCertificate> roots = QSslConfiguration::systemCaCertificates();
        roots += extraRoots();
        state.baseRoots = std::move(roots);
    }
    return *state.baseRoots;
}

void applyDefaultSslConfiguration()
{
    QSslConfiguration::setDefaultConfiguration(MyHttpOverrides::sslConfiguration());
}

// The manager's HTTP thread closes its TLS connections when the manager goes; that must happen
// while the application object still exists, not among its children after it is gone. Requests
// still under way are ended first, so every waiting request completes (as a failure) instead of
// waiting for ever on a reply that no longer exists.
void releaseManager()
{
    MyHttpOverrides::shutdown();
}

} // namespace

void MyHttpOverrides::shutdown()
{
    auto &state = httpState();
    if (!state.manager)
        return;
    state.shuttingDown = true;
    // Ending one request runs its caller's continuation, which may end others: hold them all
    // by guarded pointers first.
    QList<QPointer<QNetworkReply>> pending;
    for (QNetworkReply *reply : state.manager->findChildren<QNetworkReply *>())
        pending.append(reply);
    for (const QPointer<QNetworkReply> &reply : std::as_const(pending)) {
        if (reply && reply->isRunning())
            reply->abort();
    }
    delete state.manager.data();
    state.shuttingDown = false;
}

void MyHttpOverrides::install()
{
    auto &state = httpState();
    if (state.manager)
        return;
    applyDefaultSslConfiguration();
    auto *manager = new QNetworkAccessManager(QCoreApplication::instance());
    manager->setTransferTimeout(state.transferTimeout);
    state.manager = manager;
    qAddPostRoutine(releaseManager);
}

QNetworkAccessManager *MyHttpOverrides::networkAccessManager()
{
    if (!httpState().manager)
        install();
    return httpState().manager;
}

QSslConfiguration MyHttpOverrides::sslConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // With no roots of our own, Qt's default trust stays as it is: the system's roots are looked
    // up when a handshake needs one (and on Windows a root the store lacks is still fetched), and
    // nothing is read at start-up.
    if (extraRoots().isEmpty() && httpState().addedRoots.isEmpty())
        return configuration;
    QList<QSslCertificate> roots = baseRoots();
    roots += httpState().addedRoots;
    configuration.setCaCertificates(roots);
    return configuration;
}

void MyHttpOverrides::addTrustedRoots(const QList<QSslCertificate> &roots)
{
    auto &added = httpState().addedRoots;
    for (const QSslCertificate &root : roots) {
        if (!root.isNull() && !added.contains(root))
            added.append(root);
    }
    applyDefaultSslConfiguration();
}

void MyHttpOverrides::setTransferTimeout(int ms)
{
    auto &state = httpState();
    state.transferTimeout = ms;
    if (state.manager)
        state.manager->setTransferTimeout(ms);
}

int MyHttpOverrides::transferTimeout()
{
    return httpState().transferTimeout;
}

// ---------------------------------------------------------------------------------------------
// Decoding

namespace network {

namespace {

// The value of the "charset" parameter of a Content-Type header, unquoted; empty when none.
QByteArray charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0)
            continue;
        if (parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2).trimmed();
        return value;
    }
    return {};
}

TransportFailure invalidJson()
{
    return {TransportFailure::Kind::InvalidJson, QStringLiteral("the body is not JSON")};
}

} // namespace

std::optional<QJsonValue> parseJson(const QByteArray &utf8)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return QJsonValue(document.object());
        if (document.isArray())
            return QJsonValue(document.array());
    }
    // QJsonDocument holds only objects and arrays; a scalar at the top level ("x", 3, true,
    // null) is parsed as the one element of an array around it.
    QByteArray wrapped;
    wrapped.reserve(utf8.size() + 2);
    wrapped.append('[').append(utf8).append(']');
    const QJsonDocument around = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !around.isArray() || around.array().size() != 1)
        return std::nullopt;
    return around.array().at(0);
}

std::optional<QJsonValue> decodeJsonBody(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    std::optional<QStringConverter::Encoding> encoding;
    if (!charset.isEmpty())
        encoding = QStringConverter::encodingForName(charset.constData());
    if (!encoding || *encoding == QStringConverter::Utf8)
        return parseJson(body); // JSON's own encoding: no conversion needed
    QStringDecoder decoder(*encoding);
    const QString text = decoder.decode(body);
    return parseJson(text.toUtf8());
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
    QFuture<std::optional<QJsonValue>> decoding = QtConcurrent::run(
        [body = std::move(body), contentType = std::move(contentType)] { return decodeJsonBody(body, contentType); });
    std::optional<QJsonValue> value = co_await decoding;
    co_return value;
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

// ---------------------------------------------------------------------------------------------
// Sending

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
        return httpState().shuttingDown ? TransportFailure::Kind::Other : TransportFailure::Kind::Timeout;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::TooManyRedirectsError:
        return TransportFailure::Kind::Other;
    default:
        return TransportFailure::Kind::Connection;
    }
}

} // namespace

namespace {

// What came back for one request, before any decoding.
struct Answer
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    std::optional<TransportFailure> failure;
};

QCoro::Task<Answer> exchange(Method method, QUrl url, QList<QPair<QByteArray, QByteArray>> headers)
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
    // The shared manager may carry a disk cache for images; API answers never go there.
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

} // namespace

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
    Answer answer = co_await exchange(method, std::move(url), std::move(headers));
    RawResponse response;
    response.status = answer.status;
    response.failure = std::move(answer.failure);
    if (decodeBody && !response.failure) {
        std::optional<QJsonValue> value =
            co_await decodeJsonBodyOffThread(std::move(answer.body), std::move(answer.contentType));
        if (value)
            response.body = std::move(*value);
        else
            response.failure = invalidJson();
    }
    co_return response;
}

} // namespace network

// ---------------------------------------------------------------------------------------------
// NetworkHelper

namespace {

enum class Unauthorised
{
    StatusCode,
    Absent
};

// Parses a request URL without re-encoding it: the query values were percent-encoded when the
// URL was built and must reach the server byte for byte. A URL that is not strictly valid (a
// link from elsewhere) is read leniently rather than refused.
QUrl parseRequestUrl(const QString &text)
{
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        url = QUrl(text, QUrl::TolerantMode);
    return url;
}

QCoro::Task<RequestResult> perform(network::Method method, QString url, std::optional<QString> token,
                                   Unauthorised unauthorised)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    if (unauthorised == Unauthorised::StatusCode)
        headers = network::jsonHeaders(token.value_or(QString()));

    network::Answer answer = co_await network::exchange(method, parseRequestUrl(url), std::move(headers));
    if (answer.failure)
        co_return RequestResult::fromFailure(std::move(*answer.failure));
    if (answer.status != 200) {
        if (unauthorised == Unauthorised::StatusCode)
            co_return RequestResult::fromStatus(answer.status);
        co_return RequestResult::absent();
    }
    std::optional<QJsonValue> value =
        co_await network::decodeJsonBodyOffThread(std::move(answer.body), std::move(answer.contentType));
    if (value)
        co_return RequestResult::fromJson(std::move(*value));
    co_return RequestResult::fromFailure(network::invalidJson());
}

} // namespace

NetworkHelper::NetworkHelper(QString url, std::optional<QString> token)
    : m_url(std::move(url)), m_token(std::move(token))
{
}

QCoro::Task<RequestResult> NetworkHelper::getByToken() const
{
    return perform(network::Method::Get, m_url, m_token, Unauthorised::StatusCode);
}

QCoro::Task<RequestResult> NetworkHelper::postByToken() const
{
    return perform(network::Method::Post, m_url, m_token, Unauthorised::StatusCode);
}

QCoro::Task<RequestResult> NetworkHelper::postData() const
{
    return perform(network::Method::Post, m_url, std::nullopt, Unauthorised::Absent);
}

} // namespace qiro
