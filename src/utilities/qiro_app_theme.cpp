#include "utilities/qiro_app_theme.h"

namespace qiro::CourseAppTheme {

void buildLightTheme(ThemeData &theme)
{
    theme.primary = QColor(0xFF, 0x70, 0x00);
    theme.button = theme.primary;
    theme.accent = QColor(0xFF, 0x98, 0x00);
    theme.indicator = Qt::white;
    theme.splash = QColor::fromRgba(0x3DFFFFFF);
    theme.canvas = Qt::white;
    theme.background = Qt::white;
    theme.pageBackground = QColor(0xF6, 0xF6, 0xF6);
    theme.error = QColor(0xB0, 0x00, 0x20);
    theme.deepOrangeAccent = QColor(0xFF, 0x6E, 0x40);
    theme.fontFamily = QStringLiteral("Work Sans");
}

} // namespace qiro::CourseAppTheme
