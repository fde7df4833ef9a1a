#pragma once

#include <QQmlAbstractUrlInterceptor>
#include <QString>
#include <QUrl>

namespace qiro {

// What the views may load by URL: the program's own resources (and its built-in pictures through
// image://builtin/), https addresses, and local files
// the program itself wrote and allowed (a downloaded worksheet). Anything else that a service
// answer could name (a file: URL, a network share, another scheme) becomes an empty picture,
// drawn as nothing, as a missing picture is, so a picture member can never read the disk or send the user's
// credentials.
class UrlGuard final : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl &url, DataType type) override;

    // Whether `url` may be loaded by a view.
    [[nodiscard]] static bool isAllowed(const QUrl &url);

    // Local files stay out of reach unless the program allows them while it shows them.
    static void allowLocalFile(const QString &path);
    static void forgetLocalFile(const QString &path);

    // What a refused address becomes: an empty picture held in memory, so nothing is read or
    // asked for and nothing is drawn.
    [[nodiscard]] static QUrl refused();
};

} // namespace qiro
