#pragma once

#include "app/screen.h"

#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace qiro {

// How to top up the mBok wallet: four illustrated steps and a link to the guide video, which
// opens in the web browser.
class MbokSubscriptionGuidePage : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MbokSubscriptionGuidePageState)
    QML_UNCREATABLE("a screen is opened by the program")

public:
    explicit MbokSubscriptionGuidePage(QObject *parent = nullptr) : Screen(parent) {}

    [[nodiscard]] QUrl viewUrl() const override;

    // The guide video's page on the service.
    [[nodiscard]] static QUrl videoGuideUrl();

    // The video button: the guide page in the browser, when the system can open it.
    Q_INVOKABLE void watchVideo();
    Q_INVOKABLE void closeScreen();
};

} // namespace qiro
