/*
 * Turns the user answer received at construction into fixed account details and a menu, and keeps
 * a data usage sentence up to date. getUserData() reads the answer once; its code then decides
 * which menu entries exist and whether the sign-in dialog may open. menuEntries() is the one
 * source of the menu, and openEntry() checks a clicked id against it before pushing the matching
 * screen. Only the usage text changes later, through a throttled timer or a language change.
 */
#include "screens/bottom_nav_screens/my_account_page.h"

#include "app/my_app.h"
#include "app/screen.h"
#include "app/view_url.h"
#include "language/bidi_text.h"
#include "language/translations.h"
#include "model/user_response.h"
#include "screens/bottom_nav_screens/sign_in_choice_dialog.h"
#include "screens/drawer_screens/about_us_page.h"
#include "screens/drawer_screens/help_page.h"
#include "screens/drawer_screens/how_to_subscribe_page.h"
#include "screens/drawer_screens/profile_screen.h"
#include "services/data_usage.h"
#include "services/settings_store.h"

#include <QVariantMap>

namespace qiro {

MyAccountPage::MyAccountPage(MyApp &app, QJsonValue userResponse, RequestResult courseResponse,
                             QObject *parent)
    : TabPage(parent), m_app(app), m_userResponse(std::move(userResponse)),
      m_courseResponse(std::move(courseResponse))
{
    getUserData();
    refreshDataUsed();
    // Together with the isActive() test below, this limits refreshes caused by traffic to about
    // one a second. A running timer is not restarted, since a steady stream of changes would then
    // put the refresh off for as long as it lasted.
    m_dataUsedTimer.setSingleShot(true);
    m_dataUsedTimer.setInterval(1000);
    connect(&m_dataUsedTimer, &QTimer::timeout, this, &MyAccountPage::refreshDataUsed);
    connect(&DataUsage::current(), &DataUsage::changed, this, [this] {
        if (!m_dataUsedTimer.isActive())
            m_dataUsedTimer.start();
    });
    connect(&app, &MyApp::languageChanged, this, &MyAccountPage::refreshDataUsed);
}

void MyAccountPage::refreshDataUsed()
{
    const QString text = Translations::text(QStringLiteral("my_account_data_used"))
                             .arg(bidi::isolate(formatDataSize(DataUsage::current().monthBytes())));
    // Many changes in the byte count can leave the formatted sentence the same; the view is
    // notified only when the words differ.
    if (text == m_dataUsedText)
        return;
    m_dataUsedText = text;
    Q_EMIT dataUsedChanged();
}

QUrl MyAccountPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/bottom_nav_screens/MyAccountPage.qml"));
}

// A missing code becomes 0, which counts neither as signed in (200) nor as signed out (401). With
// any code but 200 the name, phone number and e-mail stay empty.
void MyAccountPage::getUserData()
{
    const UserResponse user = UserResponse::read(m_userResponse);
    m_code = user.code.value_or(0);
    if (m_code != 200)
        return;
    m_fullName = user.fullName.value_or(QString());
    m_phoneNumber = user.phoneNumber.value_or(QString());
    m_email = user.email.value_or(QString());
}

// Signed out and with neither optional route registered, the list is how-to-subscribe, about-us
// and help; signed in with both routes it has seven entries. An id added here also needs a branch
// in openEntry(), or a click on it does nothing.
QVariantList MyAccountPage::menuEntries() const
{
    auto entry = [](const char *id, const char *titleKey, const char *icon, bool danger = false) {
        // The icons are non-ASCII characters held as UTF-8, which a Latin-1 conversion would break
        // into several wrong ones. Ids and title keys are plain ASCII.
        return QVariantMap{{QStringLiteral("id"), QLatin1String(id)},
                           {QStringLiteral("titleKey"), QLatin1String(titleKey)},
                           {QStringLiteral("icon"), QString::fromUtf8(icon)},
                           {QStringLiteral("danger"), danger}};
    };
    QVariantList entries;
    if (signedIn())
        entries << entry("profile", "my_account_edit_profile", "\ue853");
    if (signedIn() && m_app.routes().has<SubscriptionsRoute>())
        entries << entry("subscriptions", "my_subscription", "\ue064");
    entries << entry("how-to-subscribe", "my_account_how_to_subscription", "\ue873")
            << entry("about-us", "my_account_about_us", "\ue88e")
            << entry("help", "my_account_help", "\ue887");
    if (m_app.routes().has<DownloadsRoute>())
        entries << entry("downloads", "my_account_downloads", "\ue2c4");
    if (signedIn())
        entries << entry("sign-out", "my_account_sign_out", "\ue879", true);
    return entries;
}

QStringList MyAccountPage::menuEntryIds() const
{
    QStringList ids;
    for (const QVariant &entry : menuEntries())
        ids << entry.toMap().value(QStringLiteral("id")).toString();
    return ids;
}

void MyAccountPage::openSignInChoice()
{
    if (m_code != 401)
        return;
    // The 2 is this page's own tab, counted from zero; the dialog passes it to the login screen so
    // that a sign-in ends back here.
    m_app.navigator()->push(new SignInChoiceDialog(m_app, 2, QStringLiteral("my_account")),
                            QStringLiteral("sign-in-choice"));
}

void MyAccountPage::openEntry(const QString &id)
{
    // An id whose entry is hidden at present, such as "profile" while signed out, is ignored just
    // like an unknown one.
    if (!menuEntryIds().contains(id))
        return;
    Navigator *nav = m_app.navigator();
    if (id == QLatin1String("profile"))
        nav->push(new ProfileScreen(m_app), QStringLiteral("profile"));
    else if (id == QLatin1String("subscriptions")) {
        const QString language = getLang().value_or(QString());
        // The route may yield no screen, in which case nothing is pushed.
        if (Screen *screen =
                m_app.routes().make(m_app, SubscriptionsRoute{m_courseResponse, m_userResponse, language}))
            nav->push(screen, QStringLiteral("my-subscription"));
    } else if (id == QLatin1String("how-to-subscribe"))
        nav->push(new HowToSubscribePage(), QStringLiteral("how-to-subscribe"));
    else if (id == QLatin1String("about-us"))
        nav->push(new AboutUsPage(), QStringLiteral("about-us"));
    else if (id == QLatin1String("help"))
        nav->push(new HelpPage(), QStringLiteral("help"));
    else if (id == QLatin1String("downloads")) {
        if (Screen *screen = m_app.routes().make(m_app, DownloadsRoute{}))
            nav->push(screen, QStringLiteral("downloads"));
    } else if (id == QLatin1String("sign-out"))
        nav->push(new SignOutDialog(m_app), QStringLiteral("sign-out"));
}

} // namespace qiro
