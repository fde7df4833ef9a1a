#pragma once

#include <QCoroTask>
#include <QHash>
#include <QUrl>
#include <QtGlobal>
#include <optional>

namespace qiro {

// The sizes of lesson videos, asked of the service with a HEAD request (its Content-Length) and
// kept for the rest of the run, so that a student sees what a quality costs before paying for
// it. One cache per services object, keyed by the video's address.
//
// The request goes through the program's own HTTP client, under its rules: https from a named
// host only, certificates verified, the answer deadline; it carries no token. A redirect is
// followed as the player would follow it (never to a less safe scheme), so the size is that of
// what the player would fetch.
class RenditionSizes
{
public:
    // What is known of one address.
    struct Known
    {
        // The service's Content-Length; none when it named none.
        std::optional<qint64> bytes;
    };

    [[nodiscard]] static RenditionSizes &current();

    // What an earlier answer said of `url`; none when it has not been asked or its request failed.
    [[nodiscard]] std::optional<Known> known(const QUrl &url) const;

    // The size of the video at `url`: from the cache, else from a HEAD request. None when the
    // service names none, the address is not one the program fetches from, or the request fails
    // (a failure is not kept, so a later call asks again). Requests started under a
    // network::RequestScope belong to its owner, as every request does.
    [[nodiscard]] QCoro::Task<std::optional<qint64>> sizeOf(QUrl url);

    // The largest size taken as true; a larger Content-Length is no file the service serves.
    static constexpr qint64 kMaxPlausibleBytes = qint64(64) * 1024 * 1024 * 1024;

    // The HEAD request itself, its answer not kept (a file that may change, as a download's):
    // none when the request failed or the address is not one the program fetches from.
    [[nodiscard]] static QCoro::Task<std::optional<Known>> askService(QUrl url);

private:
    QHash<QUrl, Known> m_known;
};

} // namespace qiro
