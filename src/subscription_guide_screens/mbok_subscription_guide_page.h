#pragma once

#include "app/screen.h"

#include <QUrl>

namespace qiro {

// How to top up the mBok wallet: four illustrated steps and a link to the guide video, which
// opens in the web browser.
class MbokSubscriptionGuidePage final : public Screen
{
    Q_OBJECT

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
