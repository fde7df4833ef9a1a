#pragma once

#include "services/networking.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QUrl>
#include <optional>

// What the files of the HTTP client share among themselves; nothing outside them includes it.
namespace qiro::network::detail {

// What came back for one request, before any decoding.
struct Answer
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    std::optional<TransportFailure> failure;
};

// Sends one request through the process-wide manager and waits for the whole answer, undecoded.
[[nodiscard]] QCoro::Task<Answer> exchange(Method method, QUrl url,
                                           QList<QPair<QByteArray, QByteArray>> headers);

inline TransportFailure invalidJson()
{
    return {TransportFailure::Kind::InvalidJson, QStringLiteral("the body is not JSON")};
}

// True while MyHttpOverrides::shutdown() ends the requests still under way.
[[nodiscard]] bool shuttingDown();

} // namespace qiro::network::detail
