#include "services/rendition_sizes.h"

#include "services/data_usage.h"
#include "services/networking.h"
#include "utilities/services.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace qiro {

RenditionSizes &RenditionSizes::current()
{
    return Services::current().get<RenditionSizes>();
}

std::optional<RenditionSizes::Known> RenditionSizes::known(const QUrl &url) const
{
    const auto found = m_known.constFind(url);
    if (found == m_known.cend())
        return std::nullopt;
    return *found;
}

QCoro::Task<std::optional<qint64>> RenditionSizes::sizeOf(QUrl url)
{
    // Plain statements around the awaits: GCC 12 mishandles locals of a condition in a coroutine.
    const std::optional<Known> earlier = known(url);
    if (earlier.has_value()) {
        const std::optional<qint64> bytes = earlier->bytes;
        co_return bytes;
    }
    const bool fetchable = network::isFetchableUrl(url);
    if (!fetchable)
        co_return std::nullopt;
    const std::optional<Known> answer = co_await askService(url);
    if (!answer.has_value())
        co_return std::nullopt;
    // The services may have changed while the request was out (a test case ending): the answer
    // goes into the cache of whoever asks now, which is where the next question comes from.
    RenditionSizes::current().m_known.insert(url, *answer);
    const std::optional<qint64> bytes = answer->bytes;
    co_return bytes;
}

QCoro::Task<std::optional<RenditionSizes::Known>> RenditionSizes::askService(QUrl url)
{
    const bool fetchable = network::isFetchableUrl(url);
    if (!fetchable)
        co_return std::nullopt;
    QNetworkRequest request = MyHttpOverrides::fileRequest(url);
    request.setAttribute(DataUsage::kKindAttribute, int(DataUsage::Kind::Video));

    QPointer<QNetworkReply> reply = MyHttpOverrides::networkAccessManager()->head(request);
    // A HEAD answer has no body, and its Content-Length is that of the file: the size cap of
    // answers does not apply. Whatever a broken service sends after the headers is not read,
    // and an answer that never ends is stopped at the deadline of every answer.
    reply->setReadBufferSize(1);
    const int deadline = MyHttpOverrides::answerDeadline();
    if (deadline > 0) {
        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply.data(), &QNetworkReply::abort);
        timer->start(deadline);
    }
    QObject *const owner = network::RequestScope::currentOwner();
    if (owner)
        QObject::connect(owner, &QObject::destroyed, reply.data(), &QNetworkReply::abort);
    const auto release = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });

    co_await reply.data();
    if (!reply || reply->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200)
        co_return std::nullopt;

    Known answer;
    bool numeric = false;
    const qint64 length = reply->rawHeader("Content-Length").trimmed().toLongLong(&numeric);
    if (numeric && length > 0 && length <= kMaxPlausibleBytes)
        answer.bytes = length;
    co_return answer;
}

} // namespace qiro
