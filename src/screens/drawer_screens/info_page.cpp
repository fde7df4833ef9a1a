/*
 * Reads the stored language once during construction and closes the page on request; without a
 * stored language the code is empty.
 */
#include "screens/drawer_screens/info_page.h"

#include "app/navigator.h"
#include "services/settings_store.h"

namespace qiro {

InfoPage::InfoPage(QObject *parent) : Screen(parent)
{
    initLanguage();
}

void InfoPage::initLanguage()
{
    m_languageCode = getLang().value_or(QString());
    Q_EMIT languageCodeChanged();
}

void InfoPage::closeScreen()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
