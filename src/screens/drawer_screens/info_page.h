#pragma once

#include "app/screen.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qiro {

// What the help, about and how-to-subscribe pages share: read-only, a back arrow, and the
// stored language, read when the page opens, which sets the direction of its layout.
class InfoPage : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(InfoPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY languageCodeChanged)

public:
    explicit InfoPage(QObject *parent = nullptr);

    [[nodiscard]] QString languageCode() const { return m_languageCode; }

    Q_INVOKABLE void closeScreen();

Q_SIGNALS:
    void languageCodeChanged();

private:
    void initLanguage();

    QString m_languageCode;
};

} // namespace qiro
