#include "services/data_usage.h"
#include "services/network_internal.h"
#include "services/networking.h"
#include "utilities/development_overrides.h"
#include "utilities/services.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <utility>

namespace qiro {

namespace {

void endRequestsAndRelease(QPointer<QNetworkAccessManager> &manager);

// How many HTTP clients are ending their requests right now (any services'): a request aborted
// then failed because its client went, not because the service was slow.
int g_clientsEnding = 0;

// The HTTP client of the current services: a program's own, or a test case's.
struct HttpState
{
    HttpState() = default;
    HttpState(const HttpState &) = delete;
    HttpState &operator=(const HttpState &) = delete;
    // Services that end take their connections with them; what was still waiting ends as a
    // failure.
    ~HttpState() { endRequestsAndRelease(manager); }

    QPointer<QNetworkAccessManager> manager;
    QList<QSslCertificate> addedRoots;
    std::optional<QList<QSslCertificate>> extraRoots; // QIRO_EXTRA_CA_CERTS, read once
    std::optional<QList<QSslCertificate>> baseRoots;  // system + QIRO_EXTRA_CA_CERTS, read once
    int transferTimeout = QNetworkRequest::DefaultTransferTimeoutConstant;
    int answerDeadline = 60'000;
    int rateWindow = 30'000;
};

HttpState &httpState()
{
    return Services::current().get<HttpState>();
}

void endRequestsAndRelease(QPointer<QNetworkAccessManager> &manager)
{
    if (!manager)
        return;
    ++g_clientsEnding;
    // Ending one request runs its caller's continuation, which may end others: hold them all
    // by guarded pointers first.
    QList<QPointer<QNetworkReply>> pending;
    for (QNetworkReply *reply : manager->findChildren<QNetworkReply *>())
        pending.append(reply);
    for (const QPointer<QNetworkReply> &reply : std::as_const(pending)) {
        if (reply && reply->isRunning())
            reply->abort();
    }
    delete manager.data();
    --g_clientsEnding;
}

QList<QSslCertificate> readExtraRootsFromEnvironment()
{
    const QString path =
        extraRootsFile(developmentOverridesAllowed(), qEnvironmentVariable("QIRO_EXTRA_CA_CERTS"));
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QSslCertificate::fromData(file.readAll(), QSsl::Pem);
}

const QList<QSslCertificate> &extraRoots()
{
    auto &state = httpState();
    if (!state.extraRoots)
        state.extraRoots = readExtraRootsFromEnvironment();
    return *state.extraRoots;
}

const QList<QSslCertificate> &baseRoots()
{
    auto &state = httpState();
    if (!state.baseRoots) {
        // Setting the CA list explicitly turns off Qt's on-demand loading of system roots, so
        // the system's roots are listed here in full and ours are added to them. Reading and
        // parsing every system root takes a good second on a modest machine, so this happens
        // only when there are roots of our own to add.
        // The system's own do not change while the program runs: they are read once per process,
        // however many services come and go (each test case has its own).
        static const QList<QSslCertificate> systemRoots = QSslConfiguration::systemCaCertificates();
        QList<QSslCertificate> roots = systemRoots;
        roots += extraRoots();
        state.baseRoots = std::move(roots);
    }
    return *state.baseRoots;
}

void applyDefaultSslConfiguration()
{
    QSslConfiguration::setDefaultConfiguration(MyHttpOverrides::sslConfiguration());
}

// The manager's HTTP thread closes its TLS connections when the manager goes; that must happen
// while the application object still exists, not among its children after it is gone. Requests
// still under way are ended first, so every waiting request completes (as a failure) instead of
// waiting for ever on a reply that no longer exists.
void releaseManager()
{
    MyHttpOverrides::shutdown();
}

} // namespace

void MyHttpOverrides::shutdown()
{
    auto &state = httpState();
    endRequestsAndRelease(state.manager);
}

void MyHttpOverrides::install()
{
    auto &state = httpState();
    if (state.manager)
        return;
    applyDefaultSslConfiguration();
    auto *manager = new CountingNetworkAccessManager(QCoreApplication::instance());
    manager->setTransferTimeout(state.transferTimeout);
    state.manager = manager;
    // Once for the process: at its end the current services' manager goes.
    static const bool releasedAtExit = (qAddPostRoutine(releaseManager), true);
    Q_UNUSED(releasedAtExit);
}

QNetworkAccessManager *MyHttpOverrides::networkAccessManager()
{
    if (!httpState().manager)
        install();
    return httpState().manager;
}

QSslConfiguration MyHttpOverrides::sslConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // With no roots of our own, Qt's default trust stays as it is: the system's roots are looked
    // up when a handshake needs one (and on Windows a root the store lacks is still fetched), and
    // nothing is read at start-up.
    if (extraRoots().isEmpty() && httpState().addedRoots.isEmpty())
        return configuration;
    QList<QSslCertificate> roots = baseRoots();
    roots += httpState().addedRoots;
    configuration.setCaCertificates(roots);
    return configuration;
}

void MyHttpOverrides::addTrustedRoots(const QList<QSslCertificate> &roots)
{
    auto &added = httpState().addedRoots;
    for (const QSslCertificate &root : roots) {
        if (!root.isNull() && !added.contains(root))
            added.append(root);
    }
    applyDefaultSslConfiguration();
}

void MyHttpOverrides::setTransferTimeout(int ms)
{
    auto &state = httpState();
    state.transferTimeout = ms;
    if (state.manager)
        state.manager->setTransferTimeout(ms);
}

int MyHttpOverrides::transferTimeout()
{
    return httpState().transferTimeout;
}

void MyHttpOverrides::setAnswerDeadline(int ms)
{
    httpState().answerDeadline = ms;
}

int MyHttpOverrides::answerDeadline()
{
    return httpState().answerDeadline;
}

void MyHttpOverrides::setRateWindow(int ms)
{
    httpState().rateWindow = ms;
}

int MyHttpOverrides::rateWindow()
{
    return httpState().rateWindow;
}

bool network::detail::shuttingDown()
{
    return g_clientsEnding > 0;
}

} // namespace qiro
