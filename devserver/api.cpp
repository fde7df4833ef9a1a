/*
 * Fills the two route tables, one for the TLS listener and one for the plain listener, while the
 * object is being constructed, with each area adding its own routes.
 */
#include "api.h"

#include "accounts.h"
#include "pages.h"

namespace qiro::devserver {

Api::Api(const Catalogue &catalogue, AccountStore &accounts, MediaLibrary &media, ApiSettings settings)
    : m_catalogue(catalogue), m_accounts(accounts), m_mediaLibrary(media), m_settings(std::move(settings))
{
    // The handlers capture this, so the object must stay where it was built: the handlers in a
    // copy would still call the first one.
    addRoutes();
}

QString Api::successLink() const
{
    return QStringLiteral("qiro://%1/mtn-subscription-success").arg(m_settings.schemeAuthority);
}

void Api::addRoutes()
{
    m_secure.add("GET", QStringLiteral("/api/test"), [](const Request &, const QStringList &) {
        return HttpReply::json({{QStringLiteral("status"), QStringLiteral("ok")}});
    });
    addAuthRoutes();
    addCatalogueRoutes();
    addPaymentRoutes();
    addMediaRoutes();

    // Either listener's root is the page that a person opening the server in a browser sees.
    auto index = [this](const Request &, const QStringList &) {
        return HttpReply::html(pages::index(apiUrl(), m_settings.mediaUrl));
    };
    m_secure.add("GET", QStringLiteral("/"), index);
    m_media.add("GET", QStringLiteral("/"), index);
}

// Handlers take null to mean a signed-out request.
Account *Api::caller(const Request &request) const
{
    return m_accounts.fromToken(request.bearerToken());
}

} // namespace qiro::devserver
