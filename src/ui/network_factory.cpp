#include "ui/network_factory.h"

#include "app/url_guard.h"
#include "services/networking.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QVariant>
#include <memory>
#include <utility>

namespace qiro::ui {

namespace {

class RelayReply;
class MainFetch;

// What the two halves of one picture's fetch share. The reply the loader reads lives on the
// loader's thread; the fetch through the program's manager on the user-interface thread. Either
// may go first (a view closes mid-fetch; the program's manager ends before the engine). A half
// posts to the other only while holding the mutex and finding it still there, and takes itself
// out under the mutex before it goes, so nothing is ever posted to an object being destroyed;
// what was posted and not yet delivered goes with the object.
struct Link
{
    QMutex mutex;
    RelayReply *reply = nullptr; // on the loader's thread; null once gone
    MainFetch *fetch = nullptr;  // on the user-interface thread; null until started and once gone
    bool cancelled = false;      // the loader gave the picture up
};

// What is handed on of an answer's head: its headers, its URL (after redirects; the loader picks
// the decoder by the file name) and the attributes a reader of a reply looks at. A redirect the
// program's manager did not follow is not handed on: it stays refused.
struct Head
{
    QUrl url;
    QList<QNetworkReply::RawHeaderPair> headers;
    QList<std::pair<QNetworkRequest::Attribute, QVariant>> attributes;
};

struct End
{
    Head head;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    network::Limit limit = network::Limit::None;
};

Head headOf(const QNetworkReply *reply)
{
    Head head;
    head.url = reply->url();
    head.headers = reply->rawHeaderPairs();
    for (const QNetworkRequest::Attribute attribute :
         {QNetworkRequest::HttpStatusCodeAttribute, QNetworkRequest::HttpReasonPhraseAttribute,
          QNetworkRequest::ConnectionEncryptedAttribute, QNetworkRequest::SourceIsFromCacheAttribute,
          QNetworkRequest::HttpPipeliningWasUsedAttribute, QNetworkRequest::Http2WasUsedAttribute,
          QNetworkRequest::OriginalContentLengthAttribute}) {
        const QVariant value = reply->attribute(attribute);
        if (value.isValid())
            head.attributes.append({attribute, value});
    }
    return head;
}

// The reply the loader reads, on the loader's thread: its bytes and its end come from the fetch
// on the user-interface thread.
class RelayReply final : public QNetworkReply
{
public:
    RelayReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, QObject *parent);
    ~RelayReply() override;

    void abort() override
    {
        if (isFinished())
            return;
        stopFetch();
        end(OperationCanceledError, QStringLiteral("Operation canceled"));
    }

    // As Qt's own replies do, closing a reply still under way cancels it and finishes it at once.
    void close() override
    {
        const bool running = !isFinished();
        if (running)
            stopFetch();
        QNetworkReply::close();
        if (running)
            end(OperationCanceledError, QStringLiteral("Operation canceled"));
    }

    [[nodiscard]] qint64 bytesAvailable() const override
    {
        return m_buffer.size() - m_read + QNetworkReply::bytesAvailable();
    }

    void takeHead(const Head &head)
    {
        if (isFinished())
            return;
        apply(head);
        Q_EMIT metaDataChanged();
    }

    void takeData(const QByteArray &bytes)
    {
        if (isFinished() || bytes.isEmpty())
            return;
        if (m_read > 0 && m_read == m_buffer.size()) {
            m_buffer.clear();
            m_read = 0;
        }
        m_buffer += bytes;
        Q_EMIT readyRead();
    }

    void takeProgress(qint64 received, qint64 total)
    {
        if (!isFinished())
            Q_EMIT downloadProgress(received, total);
    }

    void takeEnd(const End &ended)
    {
        if (isFinished())
            return;
        apply(ended.head);
        network::setLimitOf(this, ended.limit);
        end(ended.error, ended.errorString);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin<qint64>(maxSize, m_buffer.size() - m_read);
        if (count <= 0)
            return isFinished() ? -1 : 0;
        std::copy_n(m_buffer.constData() + m_read, count, data);
        m_read += count;
        return count;
    }

private:
    void apply(const Head &head)
    {
        if (head.url.isValid())
            setUrl(head.url);
        for (const auto &[name, value] : head.headers)
            setRawHeader(name, value);
        for (const auto &[attribute, value] : head.attributes)
            setAttribute(attribute, value);
    }

    void end(NetworkError error, const QString &errorString)
    {
        if (error != NoError)
            setError(error, errorString);
        setFinished(true);
        if (error != NoError)
            Q_EMIT errorOccurred(error);
        Q_EMIT finished();
    }

    void stopFetch();

    std::shared_ptr<Link> m_link;
    QByteArray m_buffer;
    qsizetype m_read = 0;
};

// The fetch through the program's manager, on the user-interface thread; a child of its reply.
class MainFetch final : public QObject
{
public:
    static void start(const std::shared_ptr<Link> &link, QNetworkAccessManager::Operation op,
                      const QNetworkRequest &asked)
    {
        {
            const QMutexLocker lock(&link->mutex);
            if (!link->reply || link->cancelled)
                return; // the view went before the fetch began
        }
        // Everything that judges the request is read here, on the thread that owns it.
        QNetworkRequest request(asked);
        request.setSslConfiguration(MyHttpOverrides::sslConfiguration());
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkAccessManager *manager = MyHttpOverrides::networkAccessManager();
        QNetworkReply *reply = nullptr;
        if (op == QNetworkAccessManager::HeadOperation) {
            reply = manager->head(request);
        } else {
            // A picture already on disk is shown from there without asking the network again.
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
            network::keepInDiskCache(request);
            reply = manager->get(request);
        }
        network::limitReply(reply, network::kMaxPictureBytes, MyHttpOverrides::answerDeadline());
        auto *fetch = new MainFetch(link, reply);
        QMutexLocker lock(&link->mutex);
        if (!link->reply || link->cancelled) {
            lock.unlock();
            fetch->abort();
            return;
        }
        link->fetch = fetch;
    }

    ~MainFetch() override
    {
        // The program's manager went with the reply still under way: the loader hears of it.
        if (!m_ended) {
            End ended;
            ended.error = QNetworkReply::OperationCanceledError;
            ended.errorString = QStringLiteral("Operation canceled");
            post([ended](RelayReply *reply) { reply->takeEnd(ended); });
        }
        const QMutexLocker lock(&m_link->mutex);
        m_link->fetch = nullptr;
    }

    // The picture is no longer wanted. The reply is dropped rather than aborted: Qt's HTTP reply
    // reports, on top of the cancellation, an error its connection had already queued for it (and
    // warns that it was told twice), while a reply deleted drops whatever is still queued for it and
    // ends its request all the same.
    void abort()
    {
        if (m_ended)
            return;
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->deleteLater();
    }

private:
    MainFetch(std::shared_ptr<Link> link, QNetworkReply *reply)
        : QObject(reply), m_link(std::move(link)), m_reply(reply)
    {
        connect(reply, &QNetworkReply::metaDataChanged, this,
                [this] { post([head = headOf(m_reply)](RelayReply *relay) { relay->takeHead(head); }); });
        connect(reply, &QNetworkReply::readyRead, this, &MainFetch::relayData);
        connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
            post([received, total](RelayReply *relay) { relay->takeProgress(received, total); });
        });
        connect(reply, &QNetworkReply::finished, this, [this] {
            relayData();
            End ended;
            ended.head = headOf(m_reply);
            ended.error = m_reply->error();
            ended.errorString = m_reply->errorString();
            ended.limit = network::limitOf(m_reply);
            m_ended = true;
            post([ended](RelayReply *relay) { relay->takeEnd(ended); });
            m_reply->deleteLater();
        });
    }

    void relayData()
    {
        if (!m_reply->isOpen()) // aborted: what it held is gone
            return;
        const QByteArray bytes = m_reply->readAll();
        if (!bytes.isEmpty())
            post([bytes](RelayReply *relay) { relay->takeData(bytes); });
    }

    template <typename Deliver> void post(Deliver deliver)
    {
        const QMutexLocker lock(&m_link->mutex);
        if (RelayReply *relay = m_link->reply)
            QMetaObject::invokeMethod(
                relay, [relay, deliver = std::move(deliver)] { deliver(relay); }, Qt::QueuedConnection);
    }

    std::shared_ptr<Link> m_link;
    QNetworkReply *m_reply;
    bool m_ended = false;
};

RelayReply::RelayReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, QObject *parent)
    : QNetworkReply(parent), m_link(std::make_shared<Link>())
{
    setRequest(request);
    setUrl(request.url());
    setOperation(op);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_link->reply = this;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) {
        QMetaObject::invokeMethod(
            this, [this] { end(UnknownNetworkError, QStringLiteral("no application")); },
            Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        application, [link = m_link, op, request] { MainFetch::start(link, op, request); },
        Qt::QueuedConnection);
}

RelayReply::~RelayReply()
{
    // Whatever is still under way for it is of no use to anyone now.
    stopFetch();
    const QMutexLocker lock(&m_link->mutex);
    m_link->reply = nullptr;
}

void RelayReply::stopFetch()
{
    const QMutexLocker lock(&m_link->mutex);
    m_link->cancelled = true;
    if (MainFetch *fetch = m_link->fetch)
        QMetaObject::invokeMethod(
            fetch, [fetch] { fetch->abort(); }, Qt::QueuedConnection);
}

// The manager the engine asks for on each of its threads: pictures go through the program's
// manager; an address the program never fetches from becomes the empty picture, without a request.
class RelayingNetworkAccessManager final : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        // The views fetch pictures only, and only from where the program fetches everything else.
        if ((op == GetOperation || op == HeadOperation) && network::isFetchableUrl(request.url()))
            return new RelayReply(op, request, this);
        QNetworkRequest refused(request);
        refused.setUrl(UrlGuard::refused());
        return QNetworkAccessManager::createRequest(op, refused, data);
    }
};

// Deletes the factory and the guard when the engine goes: the engine itself owns neither.
class FactoryOwner final : public QObject
{
public:
    FactoryOwner(std::unique_ptr<NetworkFactory> factory, std::unique_ptr<UrlGuard> guard, QObject *parent)
        : QObject(parent), m_factory(std::move(factory)), m_guard(std::move(guard))
    {
    }

private:
    std::unique_ptr<NetworkFactory> m_factory;
    std::unique_ptr<UrlGuard> m_guard;
};

} // namespace

void NetworkFactory::install(QQmlEngine &engine)
{
    auto factory = std::make_unique<NetworkFactory>();
    auto guard = std::make_unique<UrlGuard>();
    engine.setNetworkAccessManagerFactory(factory.get());
    engine.addUrlInterceptor(guard.get());
    new FactoryOwner(std::move(factory), std::move(guard), &engine);
}

NetworkFactory::NetworkFactory()
{
    MyHttpOverrides::setPictureCache(cacheDirectory(), kMaximumCacheBytes);
}

QString NetworkFactory::cacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

QNetworkAccessManager *NetworkFactory::create(QObject *parent)
{
    return new RelayingNetworkAccessManager(parent);
}

} // namespace qiro::ui
