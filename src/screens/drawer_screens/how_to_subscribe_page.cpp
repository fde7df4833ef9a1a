/*
 * Gives the page with the subscription steps its QML view.
 */
#include "screens/drawer_screens/how_to_subscribe_page.h"

#include "app/view_url.h"

namespace qiro {

QUrl HowToSubscribePage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/drawer_screens/HowToSubscribePage.qml"));
}

} // namespace qiro
