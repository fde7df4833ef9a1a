#include "ui/builtin_pictures.h"

#include "ui/prepared_picture.h"

#include <QFile>
#include <QImageReader>
#include <QRegularExpression>

namespace qiro::ui {

namespace {

// One file straight under the pictures' folder: no folder, no "..", nothing but a plain name.
bool isPictureName(const QString &id)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_-]+\\.png$"));
    return name.match(id).hasMatch();
}

// The pixels the build prepared for that picture at that size, if it did (see prepared_picture.h).
QImage preparedPicture(const QString &id, const QSize &size)
{
    QFile file(
        QStringLiteral(":/prepared/%1-%2x%3.qimage").arg(id.chopped(4)).arg(size.width()).arg(size.height()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return prepared::deserialise(file.readAll());
}

} // namespace

BuiltinPictures::BuiltinPictures() : QQuickImageProvider(QQmlImageProviderBase::Image) {}

QImage BuiltinPictures::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    if (!isPictureName(id))
        return {};
    QFile file(QStringLiteral(":/assets/images/") + id);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QImageReader header(&file, "png");
    header.setAutoDetectImageFormat(false);
    const QSize original = header.size();
    if (size)
        *size = original;
    const QSize scaled = prepared::scaledSize(original, requestedSize);
    if (QImage image = preparedPicture(id, scaled.isValid() ? scaled : original); !image.isNull())
        return image;
    file.seek(0);
    return prepared::decode(file, requestedSize);
}

} // namespace qiro::ui
