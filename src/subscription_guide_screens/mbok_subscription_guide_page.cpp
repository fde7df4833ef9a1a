#include "subscription_guide_screens/mbok_subscription_guide_page.h"

#include "app/navigator.h"
#include "app/view_url.h"
#include "platform/desktop_services.h"
#include "services/qiro_restfulapi.h"

namespace qiro {

QUrl MbokSubscriptionGuidePage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("subscription_guide_screens/MbokSubscriptionGuidePage.qml"));
}

QUrl MbokSubscriptionGuidePage::videoGuideUrl()
{
    return QUrl(ApiModel::url(QStringLiteral("/course/Subscription/mbok/subscription/video/guide")),
                QUrl::StrictMode);
}

void MbokSubscriptionGuidePage::watchVideo()
{
    const QUrl url = videoGuideUrl();
    // Only a web page goes to the browser; a base address of another kind is not handed over.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return;
    DesktopServices::instance().openUrl(url);
}

void MbokSubscriptionGuidePage::closeScreen()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
