#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

class QQmlEngine;

namespace qiro::ui {

// The network access of the QML engine (course pictures, teacher pictures, advertisements).
//
// The engine fetches pictures on a loader thread of its own, with a manager it asks this factory
// for on that thread. That manager fetches nothing itself: it hands every picture request to the
// program's own manager (MyHttpOverrides::networkAccessManager(), on the user-interface thread)
// and relays the answer back to the loader, so pictures and the program's own requests share
// connections and TLS sessions (one connection in all against an HTTP/2 service). The program's
// manager keeps pictures in one disk cache under the user's cache folder, so a picture is
// downloaded once, also across restarts; it verifies certificates exactly as for every other
// request, caps a picture at network::kMaxPictureBytes and the answer deadline. Addresses the
// program never fetches from (network::isFetchableUrl) become an empty picture without any
// request.
class NetworkFactory final : public QQmlNetworkAccessManagerFactory
{
public:
    // Make it on the user-interface thread: it gives the program's manager the picture cache.
    NetworkFactory();

    // Gives the engine a factory of its own and a UrlGuard, deleted together with the engine.
    static void install(QQmlEngine &engine);

    // May be called on any thread; the manager belongs to the calling thread.
    QNetworkAccessManager *create(QObject *parent) override;

    // The cache folder: "<CacheLocation>/images".
    [[nodiscard]] static QString cacheDirectory();
    // Upper bound of the disk cache, in bytes.
    static constexpr qint64 kMaximumCacheBytes = 200LL * 1024 * 1024;
};

} // namespace qiro::ui
