/*
 * Gives the help page its view and the configured support contacts.
 */
#include "screens/drawer_screens/help_page.h"

#include "app/view_url.h"
#include "utilities/constant.h"

namespace qiro {

QUrl HelpPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/drawer_screens/HelpPage.qml"));
}

QStringList HelpPage::supportPhones() const
{
    QStringList phones{kSupportPhone1(), kSupportPhone2(), kSupportPhone3()};
    // A null and an empty QString compare equal, so either is removed.
    phones.removeAll(QString());
    return phones;
}

QString HelpPage::supportEmail() const
{
    return kSupportEmail();
}

} // namespace qiro
