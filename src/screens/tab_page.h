#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace qiro {

// One tab of the main screen: the state its view receives as "page", and the view that draws it.
class TabPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TabPageState)
    QML_UNCREATABLE("made by the main screen")
    Q_PROPERTY(QUrl viewUrl READ viewUrl CONSTANT)

public:
    using QObject::QObject;

    [[nodiscard]] virtual QUrl viewUrl() const = 0;
};

} // namespace qiro
