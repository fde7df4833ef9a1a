/*
 * Gives the about page its QML view and the version number as text.
 */
#include "screens/drawer_screens/about_us_page.h"

#include "app/view_url.h"
#include "utilities/constant.h"

namespace qiro {

QUrl AboutUsPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/drawer_screens/AboutUsPage.qml"));
}

QString AboutUsPage::appVersion() const
{
    return QString::number(kAppVersion);
}

} // namespace qiro
