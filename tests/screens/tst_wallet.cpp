/*
 * Drives the wallet tab against a fake HTTP service and checks what it shows and which requests it
 * sends. A typical test registers answers for the user and transactions paths, builds a tab, calls
 * draw() and waits for refreshed before comparing state. A run asks for the user first and goes on
 * to the transactions when that answer holds a signed-in user, so the request counts reveal how
 * far it got. Held answers keep a run open until releaseHeld(), which is how overlapping runs and
 * early closing are tested.
 */
#include "app/my_app.h"
#include "screens/auth_screens/email_login_page.h"
#include "screens/auth_screens/phone_login_page.h"
#include "screens/bottom_nav_screens/wallet_page.h"
#include "services/settings_store.h"
#include "subscription_guide_screens/mbok_subscription_guide_page.h"
#include "support/app_fixture.h"
#include "support/fake_service.h"
#include "support/screen_fixture.h"
#include "utilities/constant.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace qiro;
using namespace qiro::test;

namespace {

using Host = PlainScreen;

QJsonObject transactionsFixture()
{
    QFile file(QStringLiteral(QIRO_TEST_FIXTURES "/account/transactions.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Changing a field three levels down means writing each level back: QJsonObject::value() returns a
// copy, so data goes back into userInfo and userInfo into user. Without those inserts the new
// balance would be lost. The balance is a QJsonValue so that tests can serve it as a number or as
// text.
QJsonObject userWithBalance(const QJsonValue &balance)
{
    QJsonObject user = signedInUser();
    QJsonObject info = user.value(QStringLiteral("userInfo")).toObject();
    QJsonObject data = info.value(QStringLiteral("data")).toObject();
    data.insert(QStringLiteral("mBok_balance"), balance);
    info.insert(QStringLiteral("data"), data);
    user.insert(QStringLiteral("userInfo"), info);
    return user;
}

} // namespace

class TestWallet : public QObject
{
    Q_OBJECT

    ScreenFixture m_fixture;
    FakeService *m_service = nullptr;
    MyApp *m_app = nullptr;

    Navigator &nav() { return *m_app->navigator(); }

    // The host screen must be on the stack first, because the tab is built on the top route. The
    // tab itself is not pushed, so route lists in these tests show loading-screen but no wallet
    // entry, and popping the host takes the tab with it.
    WalletPage *walletTab(const QJsonValue &user)
    {
        nav().push(new Host, QStringLiteral("loading-screen"));
        return new WalletPage(*m_app, user, *nav().top());
    }

private Q_SLOTS:
    // A failed QVERIFY here makes Qt Test skip the test function, so the tests can use m_service
    // and m_app without checking them.
    void init() { QVERIFY(m_fixture.start(m_service, m_app)); }

    void cleanup() { m_fixture.reset(); }

    void signedOutSendsNothing()
    {
        auto *wallet = walletTab(signedOutUser());
        QCOMPARE(wallet->code(), 401);
        wallet->draw();
        // The pause gives a stray request time to reach the service before the count is compared
        // with zero.
        QTest::qWait(100);
        QCOMPARE(m_service->requestCount(), 0);
        wallet->openPhoneLogin();
        QCOMPARE(qobject_cast<PhoneLoginPage *>(nav().top())->tabIndex(), 1);
        nav().pop();
        wallet->openEmailLogin();
        QCOMPARE(qobject_cast<EmailLoginPage *>(nav().top())->tabIndex(), 1);
    }

    void balanceText_data()
    {
        QTest::addColumn<QJsonValue>("balance");
        QTest::addColumn<QString>("text");
        QTest::newRow("number") << QJsonValue(150) << "150";
        QTest::newRow("text") << QJsonValue(QStringLiteral("150")) << "150";
        QTest::newRow("fraction") << QJsonValue(150.5) << "150.5";
        QTest::newRow("zero") << QJsonValue(0) << "0";
        // A null balance shows as blank, which keeps it apart from a real zero balance, shown as
        // 0.
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "";
    }

    void balanceText()
    {
        QFETCH(QJsonValue, balance);
        QFETCH(QString, text);
        QCOMPARE(WalletPage::balanceTextOf(balance), text);
    }

    void balanceAsNumberOrTextShowsTheSame_data()
    {
        QTest::addColumn<QJsonValue>("balance");
        QTest::newRow("number") << QJsonValue(2500);
        QTest::newRow("text") << QJsonValue(QStringLiteral("2500"));
    }

    void balanceAsNumberOrTextShowsTheSame()
    {
        QFETCH(QJsonValue, balance);
        // Stored before draw(), so that both requests can carry it; the loop at the end checks
        // each one for the bearer header.
        saveAuthToken(QStringLiteral("wallet-tok"));
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(userWithBalance(balance)));
        m_service->on("GET", QStringLiteral("/mbok/user/transactions"),
                      FakeResponse::json(transactionsFixture()));
        auto *wallet = walletTab(signedInUser());
        QCOMPARE(wallet->viewState(), LoadStatus::Waiting);
        // The spy is attached before draw(), so a refreshed signal cannot be missed however early
        // it comes.
        QSignalSpy done(wallet, &WalletPage::refreshed);
        wallet->draw();
        QVERIFY(done.wait());
        QCOMPARE(wallet->viewState(), LoadStatus::Loaded);
        QCOMPARE(wallet->balanceText(), QStringLiteral("2500"));
        QCOMPARE(wallet->phoneNumber(), QStringLiteral("249912345678"));
        QCOMPARE(wallet->transactions().size(), 3);
        QCOMPARE(wallet->transactions().at(2).toMap().value(QStringLiteral("amount")).toString(),
                 QStringLiteral("250.50"));
        QCOMPARE(m_app->records().transactionList.size(), 3);
        QCOMPARE(m_service->requestCount(), 2);
        for (const RecordedRequest &request : m_service->requests())
            QVERIFY(request.header("Authorization") == "Bearer wallet-tok");
    }

    void noTransactionsShowsAnEmptyList()
    {
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedInUser()));
        m_service->on("GET", QStringLiteral("/mbok/user/transactions"),
                      FakeResponse::json(QJsonObject{{QStringLiteral("data"), QJsonArray{}}}));
        auto *wallet = walletTab(signedInUser());
        QSignalSpy done(wallet, &WalletPage::refreshed);
        wallet->draw();
        QVERIFY(done.wait());
        QCOMPARE(wallet->viewState(), LoadStatus::Loaded);
        QVERIFY(wallet->transactions().isEmpty());
        QCOMPARE(wallet->balanceText(), QStringLiteral("1500"));
    }

    void failures_data()
    {
        QTest::addColumn<FakeResponse>("user");
        QTest::addColumn<FakeResponse>("transactions");
        const FakeResponse goodUser = FakeResponse::json(signedInUser());
        const FakeResponse goodList = FakeResponse::json(transactionsFixture());
        // Each row breaks one of the two answers and leaves the other good, so a Failed state can
        // be traced to a single step.
        QTest::newRow("user not json") << FakeResponse::raw("<html>", "text/html", 502) << goodList;
        QTest::newRow("user no answer") << FakeResponse::dropped() << goodList;
        QTest::newRow("transactions 500") << goodUser << FakeResponse::withStatus(500);
        // The entry has a numeric Amount and no creationDate, whereas the logo refresh test serves
        // a text Amount with a date and gets a row.
        QTest::newRow("transactions malformed")
            << goodUser << FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"Amount", 5}}}}});
    }

    void failures()
    {
        QFETCH(FakeResponse, user);
        QFETCH(FakeResponse, transactions);
        m_service->on("GET", QStringLiteral("/auth/user"), user);
        m_service->on("GET", QStringLiteral("/mbok/user/transactions"), transactions);
        auto *wallet = walletTab(signedInUser());
        QSignalSpy done(wallet, &WalletPage::refreshed);
        wallet->draw();
        QVERIFY(done.wait(10000));
        QCOMPARE(wallet->viewState(), LoadStatus::Failed);
    }

    void expiredTokenFetchesNoTransactions()
    {
        // The tab starts with a signed-in user, but the service replies with a signed-out one. The
        // run ends after that single request and counts as Loaded, not Failed, with a blank
        // balance and no rows.
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedOutUser()));
        auto *wallet = walletTab(signedInUser());
        QSignalSpy done(wallet, &WalletPage::refreshed);
        wallet->draw();
        QVERIFY(done.wait());
        QCOMPARE(m_service->requestCount(), 1);
        QCOMPARE(wallet->viewState(), LoadStatus::Loaded);
        QCOMPARE(wallet->balanceText(), QString());
        QVERIFY(wallet->transactions().isEmpty());
    }

    void logoRefreshKeepsTheWalletAndShowsNewData()
    {
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(userWithBalance(100)));
        m_service->on("GET", QStringLiteral("/mbok/user/transactions"),
                      FakeResponse::json(transactionsFixture()));
        auto *wallet = walletTab(signedInUser());
        QSignalSpy done(wallet, &WalletPage::refreshed);
        wallet->draw();
        QVERIFY(done.wait());
        QCOMPARE(wallet->balanceText(), QStringLiteral("100"));

        FakeResponse held = FakeResponse::json(userWithBalance(600));
        // Holding the user answer stops the second run between its two requests: two from the
        // first run plus this one make three, and the fourth, for the transactions, follows after
        // the release.
        held.hold = true;
        m_service->on("GET", QStringLiteral("/auth/user"), held);
        m_service->on("GET", QStringLiteral("/mbok/user/transactions"),
                      FakeResponse::json(QJsonObject{
                          {"data", QJsonArray{QJsonObject{{"Amount", "500"}, {"creationDate", "today"}}}}}));
        wallet->draw();
        QVERIFY(m_service->waitForRequests(3));
        // While the new run is under way the wallet stays on screen.
        QCOMPARE(wallet->viewState(), LoadStatus::Loaded);
        QCOMPARE(wallet->balanceText(), QStringLiteral("100"));
        QTRY_COMPARE(m_service->heldCount(), 1);
        m_service->releaseHeld();
        QVERIFY(done.wait());
        QCOMPARE(wallet->balanceText(), QStringLiteral("600"));
        QCOMPARE(wallet->transactions().size(), 1);
        QCOMPARE(m_service->requestCount(), 4);
    }

    // Two runs overlap: the first, with balance 1, is held while the second finishes with balance
    // 2. Releasing the first afterwards must not change the text, so a late answer from an older
    // run has to be ignored.
    void newestRunWins()
    {
        FakeResponse slow = FakeResponse::json(userWithBalance(1));
        slow.hold = true;
        m_service->on("GET", QStringLiteral("/auth/user"), slow);
        m_service->on("GET", QStringLiteral("/mbok/user/transactions"),
                      FakeResponse::json(transactionsFixture()));
        auto *wallet = walletTab(signedInUser());
        wallet->draw();
        QVERIFY(m_service->waitForRequests(1));
        m_service->on("GET", QStringLiteral("/auth/user"), FakeResponse::json(userWithBalance(2)));
        QSignalSpy done(wallet, &WalletPage::refreshed);
        wallet->draw();
        QVERIFY(done.wait());
        QCOMPARE(wallet->balanceText(), QStringLiteral("2"));
        m_service->releaseHeld();
        QTest::qWait(200);
        QCOMPARE(wallet->balanceText(), QStringLiteral("2"));
    }

    void chargeDialogLeadsToTheGuide()
    {
        auto *wallet = walletTab(signedInUser());
        wallet->openChargeDialog();
        auto *dialog = qobject_cast<ChargeWalletDialog *>(nav().top());
        QVERIFY(dialog);
        QCOMPARE(dialog->kind(), RouteKind::Dialog);
        dialog->openMbokGuide();
        QCOMPARE(nav().routeNames(), QStringList({"loading-screen", "charge-wallet", "mbok-guide"}));
        QVERIFY(qobject_cast<MbokSubscriptionGuidePage *>(nav().top()));
        // The guide lies above the dialog and has to go first, so that closeScreen() acts on the
        // top route.
        nav().pop();
        dialog->closeScreen();
        QCOMPARE(nav().routeNames(), QStringList({"loading-screen"}));
    }

    void tabClosingMidRequestIsSafe()
    {
        FakeResponse held = FakeResponse::json(signedInUser());
        held.hold = true;
        m_service->on("GET", QStringLiteral("/auth/user"), held);
        auto *wallet = walletTab(signedInUser());
        wallet->draw();
        QVERIFY(m_service->waitForRequests(1));
        nav().pop(); // the host and its tab go
        // From here on the wallet pointer may dangle, so the remaining checks go through the
        // service alone.
        QTest::qWait(50);
        m_service->releaseHeld();
        QTest::qWait(200);
        // A second request would mean the closed tab had handled the released user answer and gone
        // on to the transactions.
        QCOMPARE(m_service->requestCount(), 1);
    }
};

QIRO_GUI_TEST_MAIN(TestWallet)
#include "tst_wallet.moc"
