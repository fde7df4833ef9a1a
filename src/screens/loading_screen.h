#pragma once

#include "app/load_status.h"
#include "app/screen.h"
#include "services/networking.h"

#include <QJsonValue>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace qiro {

class MyApp;
class NavigationHomeScreen;

// Checks that the service answers, loads what the main screen needs, opens it, then asks
// whether a newer version of the program exists.
class LoadingScreen final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LoadingScreenState)
    QML_UNCREATABLE("a screen is opened by the program")
    // Idle: the retry button shows its label; Busy: it shows a progress indicator.
    Q_PROPERTY(qiro::RetryState::Value retryState READ retryState NOTIFY retryStateChanged)
    // The last reachability test failed.
    Q_PROPERTY(bool connectionFailed READ connectionFailed NOTIFY connectionFailedChanged)
    // The failure view with the retry button shows: the last reachability test failed, or the
    // loading run stopped at a request that failed (the service answered the test, then failed
    // us; without a retry the spinner would stay for ever).
    Q_PROPERTY(bool failureShown READ failureShown NOTIFY failureShownChanged)
    // The failure view offers the kept lessons and worksheets, which need no connection.
    Q_PROPERTY(bool downloadsOffered READ downloadsOffered NOTIFY failureShownChanged)

public:
    // The retry button's hold, and how long before the next test.
    static constexpr int kRetryHoldMs = 30'000;

    explicit LoadingScreen(MyApp &app, QObject *parent = nullptr);
    ~LoadingScreen() override;

    [[nodiscard]] QUrl viewUrl() const override;
    void onRevealed() override;

    [[nodiscard]] RetryState::Value retryState() const { return m_retryState; }
    [[nodiscard]] bool connectionFailed() const { return m_connectionFailed; }
    [[nodiscard]] bool failureShown() const { return m_connectionFailed || m_runState == RunState::Stopped; }

    // The retry button: busy, a new test now, and another when its 30-second timer fires. A
    // test that passes starts a stopped loading run again.
    Q_INVOKABLE void retry();

    [[nodiscard]] bool downloadsOffered() const;
    Q_INVOKABLE void openDownloads();

    // The loading run: stored token, courses, class bar, advertisements, the user, then the main
    // screen and the update check. Stops at the first failure.
    QCoro::Task<> checkData();

    enum class RunState
    {
        Idle,
        Running,
        Stopped,
        Finished
    };
    [[nodiscard]] RunState runState() const { return m_runState; }

    // Milliseconds of the retry hold; tests shorten it.
    void setRetryHoldMs(int ms) { m_retryHoldMs = ms; }

    [[nodiscard]] const RequestResult &courseResponse() const { return m_courseResponse; }
    [[nodiscard]] const QJsonValue &userRecord() const { return m_userRecord; }
    [[nodiscard]] const RequestResult &updateResponse() const { return m_updateResponse; }

Q_SIGNALS:
    void retryStateChanged();
    void connectionFailedChanged();
    void failureShownChanged();
    // A reachability test ended (for tests and the benchmark).
    void connectivityTested(bool reachable);

private:
    // The loading run, the reachability tests beside it and the update check after it are flows
    // of their own: a new test supersedes the test before it, never the run.
    enum Flows
    {
        LoadFlow,
        ReachabilityFlow,
        UpdateFlow
    };

    // The screen is drawn anew: start another reachability test.
    void redraw();
    // GET "/test"; any answer re-arms the advertisement popup, and only 200 counts as reachable.
    QCoro::Task<> runConnectivityTest();
    QCoro::Task<> runUpdateCheck(QPointer<NavigationHomeScreen> home);
    void setRetryState(RetryState::Value state);
    void setConnectionFailed(bool failed);
    void setRunState(RunState state);

    MyApp &m_app;
    RetryState::Value m_retryState = RetryState::Idle;
    bool m_connectionFailed = false;
    RunState m_runState = RunState::Idle;
    int m_retryHoldMs = kRetryHoldMs;
    RequestResult m_courseResponse;
    QJsonValue m_userRecord;
    RequestResult m_updateResponse;
};

} // namespace qiro
