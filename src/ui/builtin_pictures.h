#pragma once

#include <QQuickImageProvider>

namespace qiro::ui {

// The pictures built into the executable (":/assets/images/NAME.png") for the views, as
// "image://builtin/NAME.png". Qt's own reader, handed a picture without being told it is a PNG
// file to be read as one, first loads every image plug-in of the system to ask whether it reads
// PNG, which the first frame paid for with the splash screen's logo; read here, a PNG is decoded
// by Qt's PNG reader alone, and the plug-ins load when a picture of the service first needs them.
//
// A requested width or height scales the picture to it keeping its aspect ratio, exactly as Qt
// scales a file for an Image whose fill mode keeps the aspect ratio; both given, to the larger of
// the two scales, as Qt does too (the fill mode then fits or crops it). A name that is not one of
// those pictures gives no picture. A picture the build prepared at the size asked for
// (prepared_picture.h: the splash screen's logo) is not decoded at all: its pixels are copied from
// the executable.
class BuiltinPictures final : public QQuickImageProvider
{
public:
    BuiltinPictures();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The provider's name in the engine and in the "image://" address.
    static constexpr const char *kName = "builtin";
};

} // namespace qiro::ui
