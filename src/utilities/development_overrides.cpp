#include "utilities/development_overrides.h"

#include "deployment.h"

#include <QUrl>
#include <optional>

namespace qiro {

namespace {

// A landing host given for development: "host[:port]" or "https://host[:port]". The page is
// only ever fetched over https, so any other scheme, or anything more than an authority, is
// not taken.
std::optional<QString> landingHostOverride(const QString &value)
{
    QString authority = value;
    if (authority.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        authority = authority.mid(8);
    if (authority.endsWith(QLatin1Char('/')))
        authority.chop(1);
    if (authority.isEmpty() || authority.contains(QLatin1Char('/')) || authority.contains(QLatin1Char('@')) ||
        authority.contains(QLatin1Char('?')) || authority.contains(QLatin1Char('#')))
        return std::nullopt;
    const QUrl url(QStringLiteral("https://") + authority, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.authority();
}

} // namespace

bool developmentOverridesAllowed()
{
    return deployment::kDevelopmentOverrides;
}

QString apiBaseUrl(bool overridesAllowed, const QString &fromEnvironment)
{
    if (overridesAllowed && !fromEnvironment.isEmpty()) {
        // The bearer token goes with every request: never over plain http.
        const QUrl url(fromEnvironment, QUrl::StrictMode);
        if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
            return fromEnvironment;
        qWarning("QIRO_API_URL is not an https URL; the built-in service is used");
    }
    return QString::fromUtf8(deployment::kApiUrl);
}

QString mtnLandingHost(bool overridesAllowed, const QString &fromEnvironment)
{
    if (overridesAllowed && !fromEnvironment.isEmpty()) {
        if (const std::optional<QString> host = landingHostOverride(fromEnvironment))
            return *host;
        qWarning("QIRO_MTN_LANDING_HOST is not an https host; the built-in landing host is used");
    }
    return QString::fromUtf8(deployment::kMtnLandingHost);
}

QString extraRootsFile(bool overridesAllowed, const QString &fromEnvironment)
{
    return overridesAllowed ? fromEnvironment : QString();
}

} // namespace qiro
