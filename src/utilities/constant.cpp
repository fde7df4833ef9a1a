#include "utilities/constant.h"

#include "deployment.h"
#include "utilities/development_overrides.h"
#include "utilities/services.h"

#include <QtGlobal>

namespace qiro {

const int kAppVersion = deployment::kAppVersion;

namespace {

struct ApiUrl
{
    QString value = apiBaseUrl(developmentOverridesAllowed(), qEnvironmentVariable("QIRO_API_URL"));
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

QString kMtnLandingHost()
{
    return mtnLandingHost(developmentOverridesAllowed(), qEnvironmentVariable("QIRO_MTN_LANDING_HOST"));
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
