#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

namespace qiro {

// Where one page of a paged list stands, from its answer's "meta" → "pagination".
struct PagePosition
{
    std::optional<int> currentPage; // "current_page", when a whole number
    std::optional<int> totalPages;  // "total_pages", when a whole number
    QString nextPageUrl;            // "links" → "next"; empty when it is not text

    [[nodiscard]] static PagePosition read(const QJsonValue &answer);
};

// Whether a link an answer names points at the service itself: an absolute URL with the scheme,
// host and port of `serviceUrl`. Only then may the bearer token go with it.
[[nodiscard]] bool isOnServiceOrigin(const QString &link, const QString &serviceUrl);

} // namespace qiro
