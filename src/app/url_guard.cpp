#include "app/url_guard.h"

#include "services/networking.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace qiro {

namespace {

struct AllowedFiles
{
    QMutex mutex;
    QSet<QString> paths;
};

AllowedFiles &allowedFiles()
{
    static AllowedFiles files;
    return files;
}

QString canonicalPath(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

} // namespace

QUrl UrlGuard::intercept(const QUrl &url, DataType type)
{
    // The program's own QML, scripts and module files come from its resources; only addresses
    // given to properties (picture sources, the document viewer) can carry outside text.
    if (type != UrlString)
        return url;
    return isAllowed(url) ? url : refused();
}

bool UrlGuard::isAllowed(const QUrl &url)
{
    if (url.isEmpty())
        return true;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("qrc"))
        return true;
    // The pictures built into the executable (ui::BuiltinPictures), which serves nothing else.
    if (scheme == QLatin1String("image"))
        return url.host() == QLatin1String("builtin");
    if (scheme == QLatin1String("file")) {
        // A host names a network share, never a file the program wrote.
        if (!url.host().isEmpty() || !url.isLocalFile())
            return false;
        AllowedFiles &files = allowedFiles();
        const QMutexLocker lock(&files.mutex);
        return files.paths.contains(canonicalPath(url.toLocalFile()));
    }
    return network::isFetchableUrl(url);
}

void UrlGuard::allowLocalFile(const QString &path)
{
    AllowedFiles &files = allowedFiles();
    const QMutexLocker lock(&files.mutex);
    files.paths.insert(canonicalPath(path));
}

void UrlGuard::forgetLocalFile(const QString &path)
{
    AllowedFiles &files = allowedFiles();
    const QMutexLocker lock(&files.mutex);
    files.paths.remove(canonicalPath(path));
}

QUrl UrlGuard::refused()
{
    // A one-pixel transparent picture, made in memory: the view draws nothing where the refused
    // picture would be, as it does for a picture still missing, and no load error is reported.
    static const QUrl empty(QStringLiteral(
        "data:image/"
        "png;base64,"
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR4nGNgAAIAAAUAAXpeqz8AAAAASUVORK5CYII="));
    return empty;
}

} // namespace qiro
