#include "utilities/constant.h"

#include "deployment.h"
#include "utilities/services.h"

#include <QUrl>
#include <QtGlobal>
#include <optional>

namespace qiro {

const int kAppVersion = deployment::kAppVersion;

namespace {

struct ApiUrl
{
    QString value = [] {
        const QString fromEnv = qEnvironmentVariable("QIRO_API_URL");
        return fromEnv.isEmpty() ? QString::fromUtf8(deployment::kApiUrl) : fromEnv;
    }();
};

struct AccessToken
{
    QString value;
};

} // namespace

const QString &kQiroRestFulApiURL()
{
    return Services::current().get<ApiUrl>().value;
}

void setQiroRestFulApiURL(const QString &url)
{
    Services::current().get<ApiUrl>().value = url;
}

QString &authToken()
{
    return Services::current().get<AccessToken>().value;
}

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

QString kMtnLandingHost()
{
    const QString fromEnv = qEnvironmentVariable("QIRO_MTN_LANDING_HOST");
    if (!fromEnv.isEmpty()) {
        if (const std::optional<QString> host = landingHostOverride(fromEnv))
            return *host;
        qWarning("QIRO_MTN_LANDING_HOST is not an https host; the built-in landing host is used");
    }
    return QString::fromUtf8(deployment::kMtnLandingHost);
}
QString kUrlSchemeAuthority()
{
    return QString::fromUtf8(deployment::kUrlSchemeAuthority);
}
QString kAdsShortNumber()
{
    return QString::fromUtf8(deployment::kAdsShortNumber);
}
QString kSupportPhone1()
{
    return QString::fromUtf8(deployment::kSupportPhone1);
}
QString kSupportPhone2()
{
    return QString::fromUtf8(deployment::kSupportPhone2);
}
QString kSupportPhone3()
{
    return QString::fromUtf8(deployment::kSupportPhone3);
}
QString kSupportEmail()
{
    return QString::fromUtf8(deployment::kSupportEmail);
}

} // namespace qiro
