#pragma once

#include "app/screen.h"
#include "services/networking.h"

#include <QJsonValue>
#include <QPointer>
#include <functional>
#include <optional>

namespace qiro {

class MyApp;

// The main screen: the app bar and three tabs (catalogue, wallet, account). It fetches
// nothing; it hands the loading run's answers to the tab pages.
class NavigationHomeScreen final : public Screen
{
    Q_OBJECT
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(int tabCount READ tabCount CONSTANT)
    // Bumped when the logo is tapped: the screen is drawn anew and nothing else happens.
    Q_PROPERTY(int redrawCount READ redrawCount NOTIFY redrawCountChanged)
    // The tab pages' states. Each has a "viewUrl" property naming its QML view, which receives
    // the state as its "page". The catalogue is made once, so it keeps its scroll position and
    // search while tabs change; wallet and account are made anew on every redraw.
    Q_PROPERTY(QObject *catalogueTab READ catalogueTab CONSTANT)
    Q_PROPERTY(QObject *walletTab READ walletTab NOTIFY tabPagesChanged)
    Q_PROPERTY(QObject *accountTab READ accountTab NOTIFY tabPagesChanged)

public:
    // Two back actions within this many milliseconds (the limit included) end the program.
    static constexpr qint64 kExitWindowMs = 2000;

    NavigationHomeScreen(MyApp &app, RequestResult courseResponse, QJsonValue userRecord, int startTab,
                         QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;
    bool onBackRequested() override;

    [[nodiscard]] int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);
    [[nodiscard]] static constexpr int tabCount() { return 3; }
    [[nodiscard]] int redrawCount() const { return m_redrawCount; }
    [[nodiscard]] QObject *catalogueTab() const { return m_catalogueTab; }
    [[nodiscard]] QObject *walletTab() const { return m_walletTab; }
    [[nodiscard]] QObject *accountTab() const { return m_accountTab; }

    Q_INVOKABLE void logoTapped();

    [[nodiscard]] const RequestResult &courseResponse() const { return m_courseResponse; }
    [[nodiscard]] const QJsonValue &userRecord() const { return m_userRecord; }
    [[nodiscard]] int startTab() const { return m_startTab; }

    // The clock of the exit rule, in milliseconds; tests drive their own.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    void currentTabChanged();
    void redrawCountChanged();
    void tabPagesChanged();

private:
    [[nodiscard]] QObject *createCatalogueTab();
    void recreateWalletAndAccountTabs();

    MyApp &m_app;
    RequestResult m_courseResponse;
    QJsonValue m_userRecord;
    int m_startTab;
    int m_currentTab;
    int m_redrawCount = 0;
    std::optional<qint64> m_lastBackMs;
    std::function<qint64()> m_clock;
    QPointer<QObject> m_catalogueTab;
    QPointer<QObject> m_walletTab;
    QPointer<QObject> m_accountTab;
};

} // namespace qiro
