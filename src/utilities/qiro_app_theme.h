#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qiro {

// The program's light theme. Views read it through the root, so one place decides every colour.
class ThemeData : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the root")
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor button MEMBER button CONSTANT)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor indicator MEMBER indicator CONSTANT)
    Q_PROPERTY(QColor splash MEMBER splash CONSTANT)
    Q_PROPERTY(QColor canvas MEMBER canvas CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor deepOrangeAccent MEMBER deepOrangeAccent CONSTANT)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)

public:
    using QObject::QObject;

    QColor primary;
    QColor button;
    QColor accent;
    QColor indicator;
    QColor splash;
    QColor canvas;
    QColor background;
    QColor pageBackground;
    QColor error;
    QColor deepOrangeAccent;
    // Every text style uses this family; Arabic glyphs fall back to the shipped Arabic face.
    QString fontFamily;
};

namespace CourseAppTheme {
// Fills `theme` with the light theme: primary #FF7000 on white, accent orange.
void buildLightTheme(ThemeData &theme);
} // namespace CourseAppTheme

} // namespace qiro
