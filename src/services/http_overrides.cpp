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
#include <QSet>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace qiro {

namespace {

void endRequestsAndRelease(QPointer<QNetworkAccessManager> &manager);

// Marks a request allowed to use the manager's disk cache (network::keepInDiskCache).
constexpr auto kDiskCacheAttribute = static_cast<QNetworkRequest::Attribute>(QNetworkRequest::User + 1);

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

// The process's manager. Every request leaves the disk cache alone unless marked for it, so
// only pictures are kept on disk whoever asks. Every https request may resume the TLS session
// the service last handed this manager: Qt shares a session among the connections of one
// connection object only as it stood at the end of the first handshake, which under TLS 1.3
// carries no ticket yet, so a connection object made later (after the old one has gone idle)
// would otherwise begin with a full handshake again. Tickets are kept per origin and in memory
// only: they are secrets, and another server has no use for them.
//
// Over HTTP/1.1 a picture that finds every connection busy needs a new one, and a new connection
// of the same connection object does not resume under TLS 1.3: the object's TLS context holds one
// session, which OpenSSL offers once. So such a picture goes to a lane: a manager of its own
// (its own connection object), made from the latest ticket, carrying one request at a time on
// its one connection; a lane whose connection the service has closed starts afresh before its
// next picture. Over HTTP/2 one connection carries everything and no lane is used.
class ProcessNetworkAccessManager final : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    // As many lanes as Qt opens connections to one host.
    static constexpr int kMaximumLanes = 6;

    // Qt's manager deletes the replies after this part of it has gone: they no longer report here.
    ~ProcessNetworkAccessManager() override
    {
        for (QNetworkReply *reply : findChildren<QNetworkReply *>())
            disconnect(reply, nullptr, this, nullptr);
    }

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
        Lane *lane = nullptr;
        if (secure) {
            QSslConfiguration tls = request.sslConfiguration();
            tls.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
            const Origin &known = m_origins[origin];
            if (!known.ticket.isEmpty())
                tls.setSessionTicket(known.ticket);
            request.setSslConfiguration(tls);
            // A picture that would make this manager open one more connection (all it has opened
            // to the origin are busy) goes to a lane, where a new connection resumes.
            if (!known.ticket.isEmpty() && known.http1 && known.running >= known.opened &&
                request.attribute(kDiskCacheAttribute).toBool() &&
                (op == GetOperation || op == HeadOperation))
                lane = freeLane(origin);
        }
        QNetworkReply *reply = nullptr;
        if (lane) {
            reply = op == HeadOperation ? lane->manager->head(request) : lane->manager->get(request);
            // Owned here like every other reply, so that ending the requests finds it.
            reply->setParent(this);
            lane->busy.insert(origin);
        } else {
            reply = QNetworkAccessManager::createRequest(op, request, data);
            if (secure) {
                Origin &known = m_origins[origin];
                known.opened = std::max(known.opened, ++known.running);
            }
        }
        // Every answer counts in the month's data, whichever manager carries it.
        DataUsage::countAnswer(reply, request);
        if (secure) {
            // The place the request took is given back once, at its end or when the reply goes
            // unfinished (a picture no longer wanted is dropped, not aborted).
            const QPointer<QNetworkAccessManager> laneManager = lane ? lane->manager.data() : nullptr;
            auto released = std::make_shared<bool>(false);
            const auto release = [this, origin, onLane = lane != nullptr, laneManager,
                                  released](bool closed) {
                if (std::exchange(*released, true))
                    return;
                if (!onLane) {
                    Origin &known = m_origins[origin];
                    --known.running;
                    // The service closes the connection after this answer: one fewer to reuse.
                    if (closed)
                        known.opened = std::max(0, known.opened - 1);
                    return;
                }
                for (Lane &each : m_lanes) {
                    if (laneManager && each.manager == laneManager) {
                        each.busy.remove(origin);
                        if (closed)
                            each.closed.insert(origin);
                    }
                }
            };
            connect(reply, &QObject::destroyed, this, [release] { release(false); });
            // The ticket comes after the handshake (TLS 1.3); by the end of the answer it is there.
            connect(reply, &QNetworkReply::finished, this, [this, reply, origin, release] {
                release(reply->rawHeader("Connection").trimmed().compare("close", Qt::CaseInsensitive) == 0);
                const QByteArray ticket = reply->sslConfiguration().sessionTicket();
                if (ticket.isEmpty() ||
                    !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() ||
                    originOf(reply->url()) != origin)
                    return;
                Origin &known = m_origins[origin];
                known.ticket = ticket;
                known.http1 = !reply->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool();
            });
        }
        return reply;
    }

private:
    struct Origin
    {
        QByteArray ticket;
        bool http1 = false; // its last answer came over HTTP/1.1
        // Requests under way on this manager's own connections to the origin, and the most there
        // have been at once: as many connections as it has open (Qt opens one per request it
        // cannot place, and keeps them).
        int running = 0;
        int opened = 0;
    };

    struct Lane
    {
        QPointer<QNetworkAccessManager> manager;
        QSet<QString> busy;   // origins with a request under way on it
        QSet<QString> closed; // origins whose connection the service has closed
    };

    // A lane with no request under way to the origin, made if there are fewer than the most;
    // none when every lane is busy (the picture then waits on this manager's connections).
    Lane *freeLane(const QString &origin)
    {
        Lane *chosen = nullptr;
        for (Lane &lane : m_lanes) {
            if (lane.manager && !lane.busy.contains(origin)) {
                chosen = &lane;
                break;
            }
        }
        if (!chosen) {
            if (m_lanes.size() >= kMaximumLanes)
                return nullptr;
            m_lanes.push_back(Lane{new QNetworkAccessManager(this), {}, {}});
            chosen = &m_lanes.back();
        }
        // Its connection has gone: its connection object would open the next one from the old
        // session. With nothing under way on it, it starts again from the latest ticket.
        if (chosen->closed.contains(origin) && chosen->busy.isEmpty()) {
            chosen->manager->clearConnectionCache();
            chosen->closed.clear();
        }
        chosen->manager->setTransferTimeout(transferTimeout());
        // The pictures' disk cache, in the same folder as this manager's.
        const auto *pictures = dynamic_cast<const PictureDiskCache *>(cache());
        const auto *current = dynamic_cast<const PictureDiskCache *>(chosen->manager->cache());
        if (!pictures) {
            chosen->manager->setCache(nullptr);
        } else if (!current || current->cacheDirectory() != pictures->cacheDirectory() ||
                   current->maximumCacheSize() != pictures->maximumCacheSize()) {
            auto *copy = new PictureDiskCache(chosen->manager);
            copy->setCacheDirectory(pictures->cacheDirectory());
            copy->setMaximumCacheSize(pictures->maximumCacheSize());
            chosen->manager->setCache(copy);
        }
        return chosen;
    }

    static QString originOf(const QUrl &url)
    {
        return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + u':' +
               QString::number(url.port(443));
    }

    QHash<QString, Origin> m_origins;
    std::vector<Lane> m_lanes;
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

QNetworkRequest MyHttpOverrides::fileRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(sslConfiguration());
    request.setTransferTimeout(transferTimeout());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    return request;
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
