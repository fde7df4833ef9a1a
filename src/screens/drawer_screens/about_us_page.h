#pragma once

#include "screens/drawer_screens/info_page.h"

#include <QtQml/qqmlregistration.h>

namespace qiro {

// What the service is, and the program's version number.
class AboutUsPage : public qiro::InfoPage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AboutUsPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)

public:
    explicit AboutUsPage(QObject *parent = nullptr) : InfoPage(parent) {}

    [[nodiscard]] QUrl viewUrl() const override;
    // kAppVersion as text: the number the update check compares with the service's.
    [[nodiscard]] QString appVersion() const;
};

} // namespace qiro
