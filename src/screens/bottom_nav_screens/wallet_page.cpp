/*
 * Loads a signed-in student's wallet in runs that belong to the host screen's flows, not to the
 * page itself. A tab change that brings the page into view calls draw(), which starts
 * getUserInfo() if the code given at construction was 200. That run fetches the user, then the
 * transactions, and publishes everything with a single changed(). The login and top-up methods
 * merely push screens.
 */
#include "screens/bottom_nav_screens/wallet_page.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "model/user_response.h"
#include "screens/auth_screens/email_login_page.h"
#include "screens/auth_screens/phone_login_page.h"
#include "screens/navigation_home_screen.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "subscription_guide_screens/mbok_subscription_guide_page.h"
#include "utilities/constant.h"

#include <QVariantMap>

namespace qiro {

// One flow id is reserved on the host for all runs of this page, so a new run replaces the page's
// previous one without disturbing the host's other flows.
WalletPage::WalletPage(MyApp &app, QJsonValue userResponse, Screen &host)
    : TabPage(&host), m_app(app), m_host(&host), m_drawFlow(host.reserveFlowIds(1))
{
    m_code = UserResponse::read(userResponse).code.value_or(0);
    // Selecting this tab draws it anew.
    if (auto *home = qobject_cast<NavigationHomeScreen *>(&host)) {
        connect(home, &NavigationHomeScreen::currentTabChanged, this, [this] {
            Q_EMIT shownChanged();
            if (shown())
                draw();
        });
    }
}

// Without this a waiting getUserInfo() could resume and write to a destroyed page. m_host is a
// QPointer and reads null once the host is being torn down.
WalletPage::~WalletPage()
{
    // A page the main screen has replaced (the logo was tapped) takes its run with it; the
    // host's own end has ended it already.
    if (m_host)
        m_host->supersede(m_drawFlow);
}

// With a host of another type, or none left, the page counts as shown.
bool WalletPage::shown() const
{
    auto *home = qobject_cast<NavigationHomeScreen *>(m_host.data());
    return !home || home->currentTab() == kTabIndex;
}

QUrl WalletPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/bottom_nav_screens/WalletPage.qml"));
}

QString WalletPage::balanceTextOf(const QJsonValue &balance)
{
    // The qualifier is required: inside the class a plain balanceText would find the getter and
    // hide the free function.
    return qiro::balanceText(balance);
}

void WalletPage::draw()
{
    if (m_code != 200)
        return;
    getUserInfo();
}

QCoro::Task<> WalletPage::getUserInfo()
{
    // The newest run wins: an older one that ends late changes nothing.
    const Flow flow = m_host->startFlow(m_drawFlow);
    // The wallet fields keep their last values; only the view state turns to Failed.
    auto fail = [&] {
        m_viewState = LoadStatus::Failed;
        Q_EMIT changed();
        Q_EMIT refreshed();
    };

    authToken() = getAuthToken().value_or(QString());
    const std::optional<RawResponse> user = co_await flow.request([] { return ApiModel().currentUser(); });
    // Empty when a newer run or the page's end has stopped this one; it then leaves without
    // signals, and refreshed() is not emitted.
    if (!user)
        co_return;
    if (user->failure || !user->body.isObject())
        co_return fail();
    const UserResponse fresh = UserResponse::read(user->body);

    QVariantList transactions;
    // The session can have ended since the main screen got its answer, so the fresh answer decides
    // here, not m_code.
    if (fresh.signedIn()) {
        const std::optional<RequestResult> answer =
            co_await flow.request([] { return ApiModel().courseMbokGetUserTransactions(); });
        if (!answer)
            co_return;
        if (!answer->isJson())
            co_return fail();
        // The list lives in the app's records, not in the page; the view gets copies of its
        // values, with missing ones as empty text.
        auto &list = m_app.records().transactionList;
        if (!MbokTransactionHistoryListData::transactionData(list, answer->json()))
            co_return fail();
        for (const auto &transaction : list)
            transactions << QVariantMap{
                {QStringLiteral("amount"), transaction.amount.value_or(QString())},
                {QStringLiteral("creationDate"), transaction.creationDate.value_or(QString())}};
        m_phoneNumber = fresh.phoneNumber.value_or(QString());
        m_fullName = fresh.fullName.value_or(QString());
        m_balanceText = qiro::balanceText(fresh.balance);
    } else {
        // The token is no longer valid: nothing to show, and nobody else's wallet either.
        m_phoneNumber.clear();
        m_fullName.clear();
        m_balanceText.clear();
    }
    // Assigned only now, so a failed run leaves the old list in place. After a signed-out answer
    // the local list is empty and clears it.
    m_transactions = transactions;
    m_viewState = LoadStatus::Loaded;
    Q_EMIT changed();
    Q_EMIT refreshed();
}

// kTabIndex makes a completed sign-in open the main screen on the wallet tab again.
void WalletPage::openPhoneLogin()
{
    m_app.navigator()->push(new PhoneLoginPage(m_app, kTabIndex), QStringLiteral("phone-login"));
}

void WalletPage::openEmailLogin()
{
    m_app.navigator()->push(new EmailLoginPage(m_app, kTabIndex), QStringLiteral("email-login"));
}

void WalletPage::openChargeDialog()
{
    m_app.navigator()->push(new ChargeWalletDialog(), QStringLiteral("charge-wallet"));
}

QUrl ChargeWalletDialog::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/bottom_nav_screens/ChargeWalletDialog.qml"));
}

void ChargeWalletDialog::openMbokGuide()
{
    if (Navigator *nav = navigator())
        nav->push(new MbokSubscriptionGuidePage(), QStringLiteral("mbok-guide"));
}

void ChargeWalletDialog::closeScreen()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
