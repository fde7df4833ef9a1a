#include "ui/ui_setup.h"

#include "app/qml_foreign.h"
#include "ui/builtin_pictures.h"
#include "ui/keyboard_focus.h"
#include "ui/network_factory.h"

#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QResource>

// The registration functions of the two QML modules. Both are static libraries without a plugin,
// so the linker keeps their registrations only when something calls them.
extern void qml_register_types_Qiro_Core();
extern void qml_register_types_Qiro();

namespace qiro::ui {

void loadFonts()
{
    QDirIterator fonts(QStringLiteral(":/assets/fonts"), {QStringLiteral("*.ttf")}, QDir::Files);
    while (fonts.hasNext()) {
        // The font database is handed the bytes where they lie in the executable (rcc stores
        // fonts uncompressed: they gain too little from it). Registered by file name, a font
        // would be copied onto the heap once when registered and once more for every face
        // drawn with it, for as long as the program runs.
        const QResource font(fonts.next());
        if (font.compressionAlgorithm() == QResource::NoCompression) {
            QFontDatabase::addApplicationFontFromData(
                QByteArray::fromRawData(reinterpret_cast<const char *>(font.data()), font.size()));
        } else {
            QFontDatabase::addApplicationFontFromData(font.uncompressedData());
        }
    }
    // The face the theme names, with the shipped Arabic face for the script Work Sans lacks,
    // so no text ever depends on the fonts of the machine.
    QFont font(QStringLiteral("Work Sans"));
    font.setFamilies({QStringLiteral("Work Sans"), QStringLiteral("Noto Sans Arabic")});
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
    QFont::insertSubstitution(QStringLiteral("WorkSans"), QStringLiteral("Work Sans"));
    QFont::insertSubstitution(QStringLiteral("Work Sans"), QStringLiteral("Noto Sans Arabic"));
}

void selectStyle()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

void prepareEngine(QQmlEngine &engine, MyApp &root)
{
    engine.addImportPath(QStringLiteral("qrc:/qiro"));
    NetworkFactory::install(engine);
    engine.addImageProvider(QString::fromLatin1(BuiltinPictures::kName), new BuiltinPictures);
    [[maybe_unused]] static const bool registered = [] {
        qml_register_types_Qiro_Core();
        qml_register_types_Qiro();
        return true;
    }();
    qml::AppSingleton::setRoot(&root);
    // Watches the keyboard from the first window on, so every view shows where its focus is.
    static_cast<void>(KeyboardFocus::instance());
}

const char *appWindowUrl()
{
    return "qrc:/qiro/Qiro/app/AppWindow.qml";
}

} // namespace qiro::ui
