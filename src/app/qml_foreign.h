#pragma once

#include "app/my_app.h"
#include "app/screen.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h> // QML_FOREIGN needs more of QtQml than qqmlregistration.h

class QJSEngine;
class QQmlEngine;

// The QML names of types that do not declare their own: the application root, which is
// default-constructible and so would be constructed anew by a declared singleton; the base of
// every screen's state; and the route kinds, a plain enumeration.
namespace qiro::qml {

// The root as the views' "App": the one the engine was prepared with, never a new one.
struct AppSingleton
{
    Q_GADGET
    QML_FOREIGN(qiro::MyApp)
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON

public:
    // The root an engine hands out when a view first reads App; ui::prepareEngine sets it.
    static void setRoot(MyApp *root) { s_root = root; }
    // The engine does not take the root: it outlives the engine and stays C++'s.
    static MyApp *create(QQmlEngine *, QJSEngine *);

private:
    static inline QPointer<MyApp> s_root;
};

// What every route's state has: its name and its kind. Named apart from QtQuick.Window's
// "Screen", which the views use beside it.
struct ScreenForeign
{
    Q_GADGET
    QML_FOREIGN(qiro::Screen)
    QML_NAMED_ELEMENT(ScreenState)
    QML_UNCREATABLE("a screen is opened by the program")
};

// The kinds of route as QML compares them: the numbers the navigator's "kind" role hands out.
namespace RouteKind {
Q_NAMESPACE
QML_NAMED_ELEMENT(RouteKind)

enum Value
{
    Page = static_cast<int>(qiro::RouteKind::Page),
    FullScreenDialog = static_cast<int>(qiro::RouteKind::FullScreenDialog),
    Dialog = static_cast<int>(qiro::RouteKind::Dialog),
    BackProofDialog = static_cast<int>(qiro::RouteKind::BackProofDialog),
    BottomSheet = static_cast<int>(qiro::RouteKind::BottomSheet),
};
Q_ENUM_NS(Value)

} // namespace RouteKind

} // namespace qiro::qml
