#pragma once

#include <QString>
#include <QUrl>

namespace qiro {

// Where the program's QML views live inside the executable: every view is named by its path
// below src/, as "screens/LoadingScreen.qml".
[[nodiscard]] inline QUrl viewUrl(const QString &pathBelowSrc)
{
    return QUrl(QStringLiteral("qrc:/qiro/Qiro/") + pathBelowSrc);
}

} // namespace qiro
