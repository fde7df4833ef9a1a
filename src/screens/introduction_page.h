#pragma once

#include "app/screen.h"

#include <QtQml/qqmlregistration.h>

namespace qiro {

class MyApp;

// Three slides shown on the first run, then the loading screen.
class IntroductionPage final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(IntroductionPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int slideCount READ slideCount CONSTANT)

public:
    explicit IntroductionPage(MyApp &app, QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;

    [[nodiscard]] int currentIndex() const { return m_currentIndex; }
    // The pager settled on a slide (by swipe or button).
    void setCurrentIndex(int index);
    [[nodiscard]] static constexpr int slideCount() { return 3; }

    // "get_started_now": the loading screen opens on top of the introduction.
    Q_INVOKABLE void getStarted();

Q_SIGNALS:
    void currentIndexChanged();

private:
    MyApp &m_app;
    int m_currentIndex = 0;
};

} // namespace qiro
