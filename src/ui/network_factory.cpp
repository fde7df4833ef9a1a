#include "ui/network_factory.h"

#include "app/url_guard.h"
#include "services/data_usage.h"
#include "services/networking.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QStandardPaths>
#include <memory>

namespace qiro::ui {

namespace {

// A manager that gives every request the program's TLS configuration and prefers the cache:
// a picture already on disk is shown from there without asking the network again.
class CachingNetworkAccessManager final : public QNetworkAccessManager
{
public:
    CachingNetworkAccessManager(QSslConfiguration ssl, int deadlineMs, std::weak_ptr<DataUsage> usage,
                                QObject *parent)
        : QNetworkAccessManager(parent), m_ssl(std::move(ssl)), m_deadlineMs(deadlineMs),
          m_usage(std::move(usage))
    {
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &original, QIODevice *data) override
    {
        QNetworkRequest request(original);
        // The views fetch pictures only, and only from where the program fetches everything else.
        if (!network::isFetchableUrl(request.url()))
            request.setUrl(UrlGuard::refused());
        request.setSslConfiguration(m_ssl);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        if (op == GetOperation)
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        network::limitReply(reply, network::kMaxPictureBytes, m_deadlineMs);
        DataUsage::count(reply, DataUsage::Kind::Http, m_usage);
        return reply;
    }

private:
    QSslConfiguration m_ssl;
    int m_deadlineMs;
    std::weak_ptr<DataUsage> m_usage;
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
    : m_ssl(MyHttpOverrides::sslConfiguration()), m_deadlineMs(MyHttpOverrides::answerDeadline()),
      m_cacheDirectory(cacheDirectory()), m_usage(DataUsage::currentShared())
{
}

QString NetworkFactory::cacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

QNetworkAccessManager *NetworkFactory::create(QObject *parent)
{
    auto *manager = new CachingNetworkAccessManager(m_ssl, m_deadlineMs, m_usage, parent);
    auto *cache = new QNetworkDiskCache(manager);
    QDir().mkpath(m_cacheDirectory);
    cache->setCacheDirectory(m_cacheDirectory);
    cache->setMaximumCacheSize(kMaximumCacheBytes);
    manager->setCache(cache);
    manager->setTransferTimeout(QNetworkRequest::DefaultTransferTimeoutConstant);
    return manager;
}

} // namespace qiro::ui
