#include "support/screen_fixture.h"

#include "support/app_fixture.h"
#include "support/models.h"

#include <QFile>
#include <QJsonDocument>

namespace qiro::test {

QJsonValue jsonFixture(const QString &path)
{
    QFile file(QStringLiteral(QIRO_TEST_FIXTURES "/") + path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

bool ScreenFixture::start(bool withApp)
{
    reset();
    m_services = std::make_unique<Services>();
    resetSettings();
    m_desktop = std::make_unique<RecordingDesktop>();
    DesktopServices::setInstance(m_desktop.get());
    m_service = std::make_unique<FakeService>();
    if (!m_service->start())
        return false;
    m_service->installAsApi();
    if (withApp) {
        m_app = std::make_unique<MyApp>(std::move(m_services));
        testModelsOfOpenedScreens(*m_app->navigator());
    }
    return true;
}

void ScreenFixture::reset()
{
    m_app.reset();
    m_service.reset();
    m_services.reset();
    DesktopServices::setInstance(nullptr);
    m_desktop.reset();
}

} // namespace qiro::test
