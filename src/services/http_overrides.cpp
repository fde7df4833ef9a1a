#include "services/data_usage.h"
#include "services/network_internal.h"
#include "services/networking.h"
#include "utilities/development_overrides.h"
#include "utilities/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <utility>

namespace qiro {

namespace {

void endRequestsAndRelease(QPointer<QNetworkAccessManager> &manager);

// Marks a request allowed to use the manager's disk cache (network::keepInDiskCache).
constexpr auto kDiskCacheAttribute = static_cast<QNetworkRequest::Attribute>(QNetworkRequest::User + 1);

// The process's manager. Every request leaves the disk cache alone unless marked for it, so
// only pictures are kept on disk whoever asks. Every https request may resume the TLS session
// the service last handed this manager: Qt shares a session among the connections of one
// connection object only as it stood at the end of the first handshake, which under TLS 1.3
// carries no ticket yet, so a connection object made later (after the old one has gone idle)
// would otherwise begin with a full handshake again. Tickets are kept per origin and in memory
// only: they are secrets, and another server has no use for them.
class ProcessNetworkAccessManager final : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &original, QIODevice *data) override
    {
        QNetworkRequest request(original);
        if (!request.attribute(kDiskCacheAttribute).toBool()) {
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
            request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        }
        const QString origin = originOf(request.url());
        const bool secure = request.url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        if (secure) {
            QSslConfiguration tls = request.sslConfiguration();
            tls.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
            if (const auto ticket = m_tickets.constFind(origin); ticket != m_tickets.cend())
                tls.setSessionTicket(*ticket);
            request.setSslConfiguration(tls);
        }
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        DataUsage::countAnswer(reply, request);
        if (secure) {
            // The ticket comes after the handshake (TLS 1.3); by the end of the answer it is there.
            connect(reply, &QNetworkReply::finished, this, [this, reply] {
                const QByteArray ticket = reply->sslConfiguration().sessionTicket();
                if (!ticket.isEmpty())
                    m_tickets.insert(originOf(reply->url()), ticket);
            });
        }
        return reply;
    }

private:
    static QString originOf(const QUrl &url)
    {
        return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + u':' +
               QString::number(url.port(443));
    }

    QHash<QString, QByteArray> m_tickets;
};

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
    QString pictureCacheDirectory;
    qint64 pictureCacheBytes = 0;
};

// The pictures' disk cache. It outlives any one window (it belongs to the process's manager), so a
// folder emptied while the program runs is laid out again before the next picture is kept.
class PictureDiskCache final : public QNetworkDiskCache
{
public:
    using QNetworkDiskCache::QNetworkDiskCache;

    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override
    {
        if (!QFileInfo::exists(cacheDirectory()))
            setCacheDirectory(cacheDirectory());
        return QNetworkDiskCache::prepare(metaData);
    }
};

void applyPictureCache(QNetworkAccessManager *manager, const HttpState &state)
{
    if (!manager || state.pictureCacheDirectory.isEmpty())
        return;
    auto *current = dynamic_cast<PictureDiskCache *>(manager->cache());
    if (current && current->cacheDirectory() == QDir(state.pictureCacheDirectory).absolutePath() + u'/' &&
        current->maximumCacheSize() == state.pictureCacheBytes)
        return;
    auto *cache = new PictureDiskCache(manager);
    cache->setCacheDirectory(state.pictureCacheDirectory);
    cache->setMaximumCacheSize(state.pictureCacheBytes);
    manager->setCache(cache); // the manager deletes the one before
}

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
    auto *manager = new ProcessNetworkAccessManager(QCoreApplication::instance());
    manager->setTransferTimeout(state.transferTimeout);
    applyPictureCache(manager, state);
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
    // The session ticket a handshake brings is kept, so that a later connection can resume it.
    configuration.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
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

void MyHttpOverrides::setPictureCache(const QString &directory, qint64 maximumBytes)
{
    auto &state = httpState();
    state.pictureCacheDirectory = directory;
    state.pictureCacheBytes = maximumBytes;
    applyPictureCache(state.manager, state);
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

void network::keepInDiskCache(QNetworkRequest &request)
{
    request.setAttribute(kDiskCacheAttribute, true);
}

bool network::isKeptInDiskCache(const QNetworkRequest &request)
{
    return request.attribute(kDiskCacheAttribute).toBool();
}

bool network::detail::shuttingDown()
{
    return g_clientsEnding > 0;
}

} // namespace qiro
