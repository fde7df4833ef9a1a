#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QSslConfiguration>
#include <QString>
#include <memory>

class QQmlEngine;

namespace qiro {
class DataUsage;
}

namespace qiro::ui {

// The network access of the QML engine (course pictures, teacher pictures, advertisements).
// Every manager it makes keeps its answers in one disk cache under the user's cache folder, so a
// picture is downloaded once, also across restarts, and verifies certificates exactly as the
// program's own requests do.
//
// The engine may call create() from its image-loading thread, so the TLS configuration is taken
// once, on the thread that makes the factory; make it after the trusted roots are in place.
class NetworkFactory final : public QQmlNetworkAccessManagerFactory
{
public:
    NetworkFactory();

    // Gives the engine a factory of its own and a UrlGuard, deleted together with the engine.
    static void install(QQmlEngine &engine);

    QNetworkAccessManager *create(QObject *parent) override;

    // The cache folder: "<CacheLocation>/images".
    [[nodiscard]] static QString cacheDirectory();
    // Upper bound of the disk cache, in bytes.
    static constexpr qint64 kMaximumCacheBytes = 200LL * 1024 * 1024;

private:
    QSslConfiguration m_ssl;
    // Read here, on the main thread: pictures are fetched by managers on the loader's own thread.
    int m_deadlineMs = 0;
    QString m_cacheDirectory;
    // Where the pictures' bytes are counted; taken here, on the main thread, like the rest.
    std::weak_ptr<DataUsage> m_usage;
};

} // namespace qiro::ui
