#pragma once

#include "screens/drawer_screens/info_page.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace qiro {

// The support contacts: phone numbers and an e-mail address of the deployment (plain text).
class HelpPage : public qiro::InfoPage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HelpPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(QStringList supportPhones READ supportPhones CONSTANT)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)

public:
    explicit HelpPage(QObject *parent = nullptr) : InfoPage(parent) {}

    [[nodiscard]] QUrl viewUrl() const override;
    // The configured numbers, in order; an empty setting is left out.
    [[nodiscard]] QStringList supportPhones() const;
    [[nodiscard]] QString supportEmail() const;
};

} // namespace qiro
