#include "support/app_fixture.h"

#include "services/settings_store.h"
#include "services/watch_store.h"
#include "support/fake_service.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

namespace qiro::test {

void isolateUserDirs()
{
    // Static, so the folder lasts until the process exits and is then removed with its content; a
    // second call reuses the same folder.
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/qiro-test-XXXXXX"));
    const QByteArray base = root.path().toUtf8();
    qputenv("HOME", base);
    qputenv("XDG_CONFIG_HOME", base + "/config");
    qputenv("XDG_DATA_HOME", base + "/data");
    qputenv("XDG_CACHE_HOME", base + "/cache");
    qputenv("XDG_RUNTIME_DIR", base + "/runtime");
    QDir(root.path()).mkpath(QStringLiteral("runtime"));
    // The XDG rules ask for a runtime folder that only its owner can enter, and Qt complains about
    // wider permissions.
    QFile::setPermissions(root.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // No keyring of the developer's may answer.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + base + "/no-bus");
}

void resetSettings()
{
    static int generation = 0;
    const QString dir = QDir::homePath() + QStringLiteral("/settings-%1").arg(++generation);
    QDir().mkpath(dir);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);
    MemorySecretBackend::values().clear();
    MemorySecretBackend::refuseRemovals() = false;
    SettingsStore::resetForTests(std::make_unique<MemorySecretBackend>());
    WatchStore::current().useFile(dir + QStringLiteral("/watching.json"));
    WatchStore::current().setStudent(QString::fromLatin1(WatchStore::kThisComputer));
}

QHash<QString, QString> &MemorySecretBackend::values()
{
    static QHash<QString, QString> stored;
    return stored;
}

QCoro::Task<std::optional<QString>> MemorySecretBackend::read(QString key)
{
    const auto found = values().constFind(key);
    // A key stored with an empty value still yields a filled optional; only an absent key gives
    // nullopt.
    co_return found == values().constEnd() ? std::nullopt : std::optional<QString>(*found);
}

QCoro::Task<bool> MemorySecretBackend::write(QString key, QString value)
{
    values().insert(key, value);
    co_return true;
}

bool &MemorySecretBackend::refuseRemovals()
{
    static bool refuse = false;
    return refuse;
}

QCoro::Task<bool> MemorySecretBackend::remove(QString key)
{
    if (refuseRemovals())
        co_return false;
    values().remove(key);
    co_return true;
}

QJsonObject courseListAnswer(int count)
{
    QJsonArray data;
    for (int i = 1; i <= count; ++i) {
        // Identifiers run from 1 to count, while 1 + i % 3 keeps class ids within 1 to 3: courses
        // 1, 2 and 3 get classes 2, 3 and 1. classBarAnswer() lists these same ids, so each course
        // has a matching class.
        data.append(QJsonObject{
            {QStringLiteral("identifier"), i},
            {QStringLiteral("studyClassId"), 1 + i % 3},
            {QStringLiteral("courseImage"), QStringLiteral("https://127.0.0.1/none/%1.png").arg(i)},
            {QStringLiteral("courseName"), QStringLiteral("الرياضيات %1").arg(i)},
            {QStringLiteral("class"), QJsonObject{{QStringLiteral("name"), QStringLiteral("الصف الأول")}}},
            {QStringLiteral("teacherData"), QJsonObject{{QStringLiteral("name"), QStringLiteral("أحمد")}}},
            {QStringLiteral("isUserSubscribe"), false},
        });
    }
    return {{QStringLiteral("data"), data}};
}

QJsonObject classBarAnswer()
{
    QJsonArray data;
    for (int i = 1; i <= 3; ++i)
        data.append(QJsonObject{{QStringLiteral("identifier"), i},
                                {QStringLiteral("className"), QStringLiteral("الصف %1").arg(i)}});
    return {{QStringLiteral("data"), data}};
}

QJsonObject adsAnswer(bool visible)
{
    // The flag only changes the Visible field; the entry is present either way, so a hidden ad
    // differs from an empty list.
    return {
        {QStringLiteral("data"),
         QJsonArray{QJsonObject{{QStringLiteral("Type"), QStringLiteral("1")},
                                {QStringLiteral("AdsImage"), QStringLiteral("https://127.0.0.1/none/ad.png")},
                                {QStringLiteral("Text1"), QStringLiteral("عرض")},
                                {QStringLiteral("Text2"), QStringLiteral("اشترك الآن")},
                                {QStringLiteral("Text3"), QString()},
                                {QStringLiteral("Visible"), visible}}}}};
}

// Only the body: the HTTP status is set apart, so a route has to pass 401 as well, as
// scriptHealthyService() does.
QJsonObject signedOutUser()
{
    return {{QStringLiteral("code"), 401}, {QStringLiteral("message"), QStringLiteral("Unauthenticated")}};
}

QJsonObject signedInUser()
{
    return {{QStringLiteral("code"), 200},
            {QStringLiteral("userInfo"),
             QJsonObject{{QStringLiteral("data"),
                          QJsonObject{{QStringLiteral("userFullName"), QStringLiteral("سارة محمد")},
                                      {QStringLiteral("userEmail"), QStringLiteral("sara@example.com")},
                                      {QStringLiteral("userPhoneNumber"), QStringLiteral("249912345678")},
                                      {QStringLiteral("mBok_balance"), 1500},
                                      {QStringLiteral("userEnrolment"),
                                       QJsonObject{{QStringLiteral("data"), QJsonArray{}}}}}}}}};
}

QJsonObject updateAnswer(int version)
{
    return {{QStringLiteral("data"),
             QJsonObject{{QStringLiteral("App_Version"), version},
                         {QStringLiteral("App_Path"), QStringLiteral("https://127.0.0.1/none/QiroSetup.exe")},
                         {QStringLiteral("App_Size"), 1000},
                         {QStringLiteral("Version_Description"), QStringLiteral("تحسينات في الأداء")}}}};
}

QJsonObject tokenAnswer(const QString &token)
{
    return {{QStringLiteral("error_code"), 0}, {QStringLiteral("access_token"), token}};
}

// Answers are built once at registration and stay fixed. Since the newest matching route wins, a
// test can call this first and then override single paths with its own on() calls.
void scriptHealthyService(FakeService &service, int appVersion)
{
    service.on("GET", QStringLiteral("/test"), FakeResponse::json(QJsonObject{{QStringLiteral("ok"), true}}));
    service.on("GET", QStringLiteral("/all-courses"), FakeResponse::json(courseListAnswer(3)));
    service.on("GET", QStringLiteral("/course/filter/studyclass"), FakeResponse::json(classBarAnswer()));
    service.on("GET", QStringLiteral("/ads"), FakeResponse::json(adsAnswer()));
    service.on("GET", QStringLiteral("/auth/user"), FakeResponse::json(signedOutUser(), 401));
    service.on("GET", QStringLiteral("/updater/check-updates"), FakeResponse::json(updateAnswer(appVersion)));
}

} // namespace qiro::test
