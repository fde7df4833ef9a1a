#pragma once

#include "app/load_status.h"
#include "app/screen.h"
#include "screens/tab_page.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qiro {

class MyApp;

// The second tab: the mBok wallet of a signed-in student (card, balance, recent transactions),
// or the way to sign in. It fetches the current user and the transactions itself each time it
// is drawn.
class WalletPage final : public qiro::TabPage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WalletPageState)
    QML_UNCREATABLE("made by the main screen")
    // The code of the user answer the main screen was given: 200 signed in, 401 signed out.
    Q_PROPERTY(int code READ code CONSTANT)
    // Waiting while the first run is under way; then Loaded shows the wallet, Failed the error view.
    Q_PROPERTY(qiro::LoadStatus::Value viewState READ viewState NOTIFY changed)
    Q_PROPERTY(QString phoneNumber READ phoneNumber NOTIFY changed)
    Q_PROPERTY(QString fullName READ fullName NOTIFY changed)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
    // Each {amount, creationDate}, in list order.
    Q_PROPERTY(QVariantList transactions READ transactions NOTIFY changed)
    // The tab is the one the main screen shows.
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    // Its place among the main screen's tabs.
    static constexpr int kTabIndex = 1;

    // A tab of `host` (the main screen), whose lifetime its runs follow.
    WalletPage(MyApp &app, QJsonValue userResponse, Screen &host);
    ~WalletPage() override;

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] int code() const { return m_code; }
    [[nodiscard]] LoadStatus::Value viewState() const { return m_viewState; }
    [[nodiscard]] QString phoneNumber() const { return m_phoneNumber; }
    [[nodiscard]] QString fullName() const { return m_fullName; }
    [[nodiscard]] QString balanceText() const { return m_balanceText; }
    [[nodiscard]] QVariantList transactions() const { return m_transactions; }
    [[nodiscard]] bool shown() const;

    // The text form of a balance as the service sends it, number or text alike.
    [[nodiscard]] static QString balanceTextOf(const QJsonValue &balance);

    // The tab is drawn anew (shown, resized, language changed, logo clicked): fetch everything
    // again when signed in. Nothing is sent for a signed-out student.
    Q_INVOKABLE void draw();
    Q_INVOKABLE void openPhoneLogin();
    Q_INVOKABLE void openEmailLogin();
    Q_INVOKABLE void openChargeDialog();

Q_SIGNALS:
    void changed();
    // A run of draw() has ended (for tests).
    void refreshed();
    void shownChanged();

private:
    QCoro::Task<> getUserInfo();

    MyApp &m_app;
    QPointer<Screen> m_host;
    int m_drawFlow;
    int m_code = 0;
    LoadStatus::Value m_viewState = LoadStatus::Waiting;
    QString m_phoneNumber;
    QString m_fullName;
    QString m_balanceText;
    QVariantList m_transactions;
};

// "Top up your wallet using": one option, mBok, which opens its guide on top of this dialog.
class ChargeWalletDialog : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ChargeWalletDialogState)
    QML_UNCREATABLE("a screen is opened by the program")

public:
    explicit ChargeWalletDialog(QObject *parent = nullptr) : Screen(parent) {}

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::Dialog; }

    Q_INVOKABLE void openMbokGuide();
    Q_INVOKABLE void closeScreen();
};

} // namespace qiro
