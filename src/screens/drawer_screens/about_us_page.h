#pragma once

#include "screens/drawer_screens/info_page.h"

namespace qiro {

// What the service is, and the program's version number.
class AboutUsPage final : public InfoPage
{
    Q_OBJECT
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)

public:
    explicit AboutUsPage(QObject *parent = nullptr) : InfoPage(parent) {}

    [[nodiscard]] QUrl viewUrl() const override;
    // kAppVersion as text: the number the update check compares with the service's.
    [[nodiscard]] QString appVersion() const;
};

} // namespace qiro
