#pragma once

#include "app/my_app.h"
#include "platform/desktop_services.h"
#include "support/fake_service.h"
#include "utilities/services.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace qiro::test {

// A screen with no view: to stand below the one under test, or to be what a stubbed route opens.
class PlainScreen : public Screen
{
public:
    [[nodiscard]] QUrl viewUrl() const override { return {}; }
};

// The student's system as a test sees it: what the program asked it to open, and a documents
// folder of the test case's own (not made until the program makes it).
class RecordingDesktop final : public DesktopServices
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return takesUrls;
    }
    [[nodiscard]] QString documentsFolder() const override
    {
        return m_home.path() + QStringLiteral("/Documents");
    }

    QList<QUrl> opened;
    // Whether some program takes what is opened (none takes "tel:" links on a bare machine).
    bool takesUrls = true;

private:
    QTemporaryDir m_home;
};

// The JSON document of tests/fixtures/`path` (null when it cannot be read).
[[nodiscard]] QJsonValue jsonFixture(const QString &path);

// One test case's program: services of its own (settings in a fresh file, tokens in a protected
// store in memory, no token in memory), a recording desktop, a fake service as its API, and an application
// root on them whose screens' list models are checked by Qt's model tester. Every screen test starts each
// case with one and resets it afterwards, so no case sees what another left behind.
class ScreenFixture
{
public:
    ScreenFixture() = default;
    ScreenFixture(const ScreenFixture &) = delete;
    ScreenFixture &operator=(const ScreenFixture &) = delete;
    ~ScreenFixture() { reset(); }

    // False when the fake service could not start (the case has failed already). Without
    // `withApp` no root is made: the case makes its own on the fixture's services.
    [[nodiscard]] bool start(bool withApp = true);
    // The same, handing the case its service and root.
    [[nodiscard]] bool start(FakeService *&service, MyApp *&app)
    {
        const bool started = start(true);
        service = m_service.get();
        app = m_app.get();
        return started;
    }
    // The root first (its screens may still be talking to the service), then the service, then
    // the services and the desktop.
    void reset();

    [[nodiscard]] FakeService &service() const { return *m_service; }
    [[nodiscard]] MyApp &app() const { return *m_app; }
    [[nodiscard]] RecordingDesktop &desktop() const { return *m_desktop; }

private:
    std::unique_ptr<RecordingDesktop> m_desktop;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<MyApp> m_app;
};

} // namespace qiro::test
