#pragma once

#include "screens/drawer_screens/info_page.h"

#include <QtQml/qqmlregistration.h>

namespace qiro {

// Four steps that explain how to subscribe to a course.
class HowToSubscribePage : public qiro::InfoPage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HowToSubscribePageState)
    QML_UNCREATABLE("a screen is opened by the program")

public:
    explicit HowToSubscribePage(QObject *parent = nullptr) : InfoPage(parent) {}

    [[nodiscard]] QUrl viewUrl() const override;
};

} // namespace qiro
