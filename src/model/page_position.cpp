/*
 * Pulls the paging fields out of a JSON answer and compares a link's origin with the service's.
 * Neither reports an error: toObject() turns any other value into an empty object, so a missing
 * level reads as missing members.
 */
#include "model/page_position.h"

#include "utilities/json_number.h"

#include <QJsonObject>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace qiro {

namespace {

int defaultPort(const QUrl &url)
{
    if (url.scheme() == "https"_L1)
        return 443;
    if (url.scheme() == "http"_L1)
        return 80;
    return -1;
}

} // namespace

PagePosition PagePosition::read(const QJsonValue &answer)
{
    const QJsonObject pagination =
        answer.toObject().value("meta"_L1).toObject().value("pagination"_L1).toObject();
    PagePosition position;
    position.currentPage = wholeNumber<int>(pagination.value("current_page"_L1));
    position.totalPages = wholeNumber<int>(pagination.value("total_pages"_L1));
    position.nextPageUrl = pagination.value("links"_L1).toObject().value("next"_L1).toString();
    return position;
}

bool isOnServiceOrigin(const QString &link, const QString &serviceUrl)
{
    const QUrl base(serviceUrl);
    QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        url = QUrl(link, QUrl::TolerantMode);
    // A port left out counts as the scheme's default, so an https link with :443 matches a service
    // URL that names no port.
    return url.isValid() && !url.isRelative() && url.scheme() == base.scheme() && url.host() == base.host() &&
           url.port(defaultPort(url)) == base.port(defaultPort(base));
}

} // namespace qiro
