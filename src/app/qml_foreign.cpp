#include "app/qml_foreign.h"

#include <QJSEngine>

namespace qiro::qml {

MyApp *AppSingleton::create(QQmlEngine *, QJSEngine *)
{
    if (s_root)
        QJSEngine::setObjectOwnership(s_root, QJSEngine::CppOwnership);
    return s_root;
}

} // namespace qiro::qml
