#include "utilities/constant.h"

#include "deployment.h"

#include <QtGlobal>

namespace qiro {

const int kAppVersion = deployment::kAppVersion;

namespace {
QString &apiUrlSlot()
{
    static QString url = [] {
        const QString fromEnv = qEnvironmentVariable("QIRO_API_URL");
        return fromEnv.isEmpty() ? QString::fromUtf8(deployment::kApiUrl) : fromEnv;
    }();
    return url;
}
} // namespace

const QString &kQiroRestFulApiURL()
{
    return apiUrlSlot();
}

void setQiroRestFulApiURL(const QString &url)
{
    apiUrlSlot() = url;
}

QString &authToken()
{
    static QString token;
    return token;
}

QString kMtnLandingHost() { return QString::fromUtf8(deployment::kMtnLandingHost); }
QString kUrlSchemeAuthority() { return QString::fromUtf8(deployment::kUrlSchemeAuthority); }
QString kAdsShortNumber() { return QString::fromUtf8(deployment::kAdsShortNumber); }
QString kSupportPhone1() { return QString::fromUtf8(deployment::kSupportPhone1); }
QString kSupportPhone2() { return QString::fromUtf8(deployment::kSupportPhone2); }
QString kSupportEmail() { return QString::fromUtf8(deployment::kSupportEmail); }

} // namespace qiro
