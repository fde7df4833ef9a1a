#pragma once

#include "app/screen.h"

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace qiro {

class MyApp;

// The first screen: the logo, then the introduction on the first run, the loading screen after.
class Splash final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SplashState)
    QML_UNCREATABLE("a screen is opened by the program")

public:
    explicit Splash(MyApp &app, QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;

    // The view has laid out its first frame: decide where to go.
    Q_INVOKABLE void firstFrameShown();

private:
    QCoro::Task<> decide();

    MyApp &m_app;
    bool m_decided = false;
};

} // namespace qiro
