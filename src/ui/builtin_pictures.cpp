#include "ui/builtin_pictures.h"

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

QSize scaledSize(const QSize &original, const QSize &requested)
{
    if (original.isEmpty())
        return {};
    const bool width = requested.width() > 0;
    const bool height = requested.height() > 0;
    if (!width && !height)
        return {};
    const qreal byWidth = width ? qreal(requested.width()) / original.width() : 0.0;
    const qreal byHeight = height ? qreal(requested.height()) / original.height() : 0.0;
    const qreal ratio = width && height ? qMax(byWidth, byHeight) : width ? byWidth : byHeight;
    return ratio > 0.0 ? original * ratio : QSize();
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
    QImageReader reader(&file, "png");
    reader.setAutoDetectImageFormat(false);
    const QSize original = reader.size();
    if (size)
        *size = original;
    if (const QSize scaled = scaledSize(original, requestedSize); scaled.isValid() && scaled != original)
        reader.setScaledSize(scaled);
    return reader.read();
}

} // namespace qiro::ui
