#include "services/networking.h"

#include "services/network_internal.h"

#include <utility>

namespace qiro {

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

    network::detail::Answer answer =
        co_await network::detail::exchange(method, parseRequestUrl(url), std::move(headers));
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
    co_return RequestResult::fromFailure(network::detail::invalidJson());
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
