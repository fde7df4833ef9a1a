#pragma once

#include "platform/lean_rendering.h"
#include "services/secret_store.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace qiro::test {

class FakeService;

// Points HOME and the XDG folders at a fresh temporary folder, so a test never reads or writes
// the developer's own settings, cache or keyring. Call first thing in main().
void isolateUserDirs();

// A settings file of its own and an in-memory protected store, for one test case.
void resetSettings();

// A protected store in memory; what a test's program "stored securely".
class MemorySecretBackend final : public SecretBackend
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
    static QHash<QString, QString> &values();
    // While set, removals fail and leave the value, as a locked keyring does.
    static bool &refuseRemovals();
};

// Sample answers of the service, small and well-formed.
[[nodiscard]] QJsonObject courseListAnswer(int count);
[[nodiscard]] QJsonObject classBarAnswer();
[[nodiscard]] QJsonObject adsAnswer(bool visible = true);
[[nodiscard]] QJsonObject signedOutUser();
[[nodiscard]] QJsonObject signedInUser();
[[nodiscard]] QJsonObject updateAnswer(int version);
// A sign-in's answer handing out `token`.
[[nodiscard]] QJsonObject tokenAnswer(const QString &token);

// Routes for everything the start-up screens ask for, answering as a healthy service would.
void scriptHealthyService(FakeService &service, int appVersion);

} // namespace qiro::test

// main() for a test that needs a GUI application and isolated folders.
#define QIRO_GUI_TEST_MAIN(TestClass)                                                                        \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        qiro::test::isolateUserDirs();                                                                       \
        qiro::chooseLeanRendering(); /* the views are drawn as the program draws them */                     \
        QGuiApplication app(argc, argv);                                                                     \
        QCoreApplication::setOrganizationName(QStringLiteral("Qiro"));                                       \
        QCoreApplication::setApplicationName(QStringLiteral("qiro"));                                        \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
