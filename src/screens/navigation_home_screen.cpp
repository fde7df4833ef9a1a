#include "screens/navigation_home_screen.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "language/translations.h"
#include "screens/all_courses_screen.h"
#include "screens/bottom_nav_screens/my_account_page.h"
#include "screens/bottom_nav_screens/wallet_page.h"
#include "services/watch_store.h"

#include <QElapsedTimer>

namespace qiro {

namespace {
qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}
} // namespace

NavigationHomeScreen::NavigationHomeScreen(MyApp &app, RequestResult courseResponse, QJsonValue userRecord,
                                           int startTab, QObject *parent)
    : Screen(parent), m_app(app), m_courseResponse(std::move(courseResponse)),
      m_userRecord(std::move(userRecord)), m_startTab(std::clamp(startTab, 0, tabCount() - 1)),
      m_currentTab(m_startTab), m_clock(&monotonicMs)
{
    // Every way to the main screen brings the current user: whose watching is kept follows it.
    WatchStore::current().setStudent(WatchStore::studentKeyFor(m_userRecord));
    m_catalogueTab = createCatalogueTab();
    recreateWalletAndAccountTabs();
}

AllCoursePage *NavigationHomeScreen::createCatalogueTab()
{
    // TAB 0: the catalogue page, given the course response.
    return new AllCoursePage(m_app, m_courseResponse, *this);
}

void NavigationHomeScreen::recreateWalletAndAccountTabs()
{
    if (m_walletTab)
        m_walletTab->deleteLater();
    if (m_accountTab)
        m_accountTab->deleteLater();
    // TAB 1: the wallet page, given the user record.
    m_walletTab = new WalletPage(m_app, m_userRecord, *this);
    // TAB 2: the account page, given the user record and the course response.
    m_accountTab = new MyAccountPage(m_app, m_userRecord, m_courseResponse, this);
    Q_EMIT tabPagesChanged();
}

QUrl NavigationHomeScreen::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/NavigationHomeScreen.qml"));
}

void NavigationHomeScreen::setCurrentTab(int tab)
{
    tab = std::clamp(tab, 0, tabCount() - 1);
    if (tab == m_currentTab)
        return;
    m_currentTab = tab;
    Q_EMIT currentTabChanged();
}

void NavigationHomeScreen::logoTapped()
{
    ++m_redrawCount;
    recreateWalletAndAccountTabs();
    Q_EMIT redrawCountChanged();
}

bool NavigationHomeScreen::onBackRequested()
{
    const qint64 now = m_clock();
    if (!m_lastBackMs || now - *m_lastBackMs > kExitWindowMs) {
        m_lastBackMs = now;
        if (navigator())
            navigator()->showMessage(Translations::text(QStringLiteral("exit_the_app")));
    } else if (navigator()) {
        navigator()->requestExit();
    }
    // The back action never closes this screen.
    return true;
}

} // namespace qiro
