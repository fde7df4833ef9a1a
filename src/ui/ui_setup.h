#pragma once

class QQmlEngine;

namespace qiro {

class MyApp;

namespace ui {

// Loads the shipped fonts and makes them the application's, with the Arabic face as the fallback
// for Arabic script. Needs a QGuiApplication.
void loadFonts();
// Selects the Material style; before the first QML engine.
void selectStyle();
// Gives an engine the program's QML modules, with `root` as the views' "App".
void prepareEngine(QQmlEngine &engine, MyApp &root);
// The window's QML file.
[[nodiscard]] const char *appWindowUrl();

} // namespace ui
} // namespace qiro
