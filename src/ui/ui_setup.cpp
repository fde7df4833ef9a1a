#include "ui/ui_setup.h"

#include "app/my_app.h"
#include "language/translations.h"
#include "ui/network_factory.h"
#include "ui/video_view.h"

#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>

namespace qiro::ui {

void loadFonts()
{
    QDirIterator fonts(QStringLiteral(":/assets/fonts"), {QStringLiteral("*.ttf")}, QDir::Files);
    while (fonts.hasNext())
        QFontDatabase::addApplicationFont(fonts.next());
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
    qmlRegisterSingletonInstance("Qiro.Core", 1, 0, "App", &root);
    qmlRegisterSingletonInstance("Qiro.Core", 1, 0, "Tr", Translations::notifier());
    qmlRegisterUncreatableType<Navigator>("Qiro.Core", 1, 0, "Navigator",
                                          QStringLiteral("owned by the root"));
    qmlRegisterUncreatableType<ThemeData>("Qiro.Core", 1, 0, "ThemeData",
                                          QStringLiteral("owned by the root"));
    [[maybe_unused]] static const int videoView = qmlRegisterType<VideoView>("Qiro", 1, 0, "VideoView");
}

const char *appWindowUrl()
{
    return "qrc:/qiro/Qiro/app/AppWindow.qml";
}

} // namespace qiro::ui
