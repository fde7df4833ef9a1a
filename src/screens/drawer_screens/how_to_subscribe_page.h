#pragma once

#include "screens/drawer_screens/info_page.h"

namespace qiro {

// Four steps that explain how to subscribe to a course.
class HowToSubscribePage final : public InfoPage
{
    Q_OBJECT

public:
    explicit HowToSubscribePage(QObject *parent = nullptr) : InfoPage(parent) {}

    [[nodiscard]] QUrl viewUrl() const override;
};

} // namespace qiro
