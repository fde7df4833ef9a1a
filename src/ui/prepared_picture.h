#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <cstring>

// A built-in picture decoded once, at build time, by the same code that decodes it in the
// program, and stored as its pixels. Header only: the build's own tool uses it without the rest of
// the program.
namespace qiro::ui::prepared {

// The size a picture of `original` pixels is read at for a requested size (<= 0: not given): one
// side scales it keeping its aspect ratio; both, to the larger of the two scales, as Qt does for an
// Image whose fill mode keeps the aspect ratio. Invalid: read as it is.
inline QSize scaledSize(const QSize &original, const QSize &requested)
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

// A PNG picture decoded by Qt's PNG reader alone (no image plug-in is asked) at the size asked for.
// `originalSize`, when given, receives the picture's own size.
inline QImage decode(QIODevice &png, const QSize &requested, QSize *originalSize = nullptr)
{
    QImageReader reader(&png, "png");
    reader.setAutoDetectImageFormat(false);
    const QSize original = reader.size();
    if (originalSize)
        *originalSize = original;
    if (const QSize scaled = scaledSize(original, requested); scaled.isValid() && scaled != original)
        reader.setScaledSize(scaled);
    return reader.read();
}

// The stored form: a header of five 32-bit numbers (a mark, the width, the height, the QImage
// format and the bytes per line) and the lines as QImage holds them.
inline constexpr quint32 kMark = 0x51495031; // "QIP1"

inline QByteArray serialise(const QImage &image)
{
    const quint32 header[5] = {kMark, quint32(image.width()), quint32(image.height()),
                               quint32(image.format()), quint32(image.bytesPerLine())};
    QByteArray bytes(reinterpret_cast<const char *>(header), sizeof header);
    bytes.append(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
    return bytes;
}

// The picture of `bytes` (copied, so it need not be aligned), or a null image when they are not
// one picture in the stored form.
inline QImage deserialise(const QByteArray &bytes)
{
    quint32 header[5] = {};
    if (bytes.size() < qsizetype(sizeof header))
        return {};
    std::memcpy(header, bytes.constData(), sizeof header);
    const int width = int(header[1]);
    const int height = int(header[2]);
    const auto format = QImage::Format(header[3]);
    const qsizetype bytesPerLine = header[4];
    if (header[0] != kMark || width <= 0 || height <= 0 || format <= QImage::Format_Invalid ||
        format >= QImage::NImageFormats)
        return {};
    QImage image(width, height, format);
    if (image.isNull() || image.bytesPerLine() != bytesPerLine ||
        bytes.size() != qsizetype(sizeof header) + image.sizeInBytes())
        return {};
    std::memcpy(image.bits(), bytes.constData() + sizeof header, image.sizeInBytes());
    return image;
}

} // namespace qiro::ui::prepared
