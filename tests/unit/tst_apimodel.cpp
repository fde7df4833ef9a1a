#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "support/fake_service.h"
#include "utilities/constant.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace qiro;
using qiro::test::FakeResponse;
using qiro::test::FakeService;
using qiro::test::RecordedRequest;

namespace {

using Call = std::function<QCoro::Task<RequestResult>(const ApiModel &)>;

// Which token an operation must send.
enum class Token
{
    Current, // authToken() at the time of the call
    Stored,  // the stored "authToken"
    None,    // no "Authorization", no JSON headers (postData)
};

constexpr auto kCurrent = "current-token";
constexpr auto kStored = "stored-token";

QString describe(const RequestResult &result)
{
    if (result.isJson())
        return QStringLiteral("json");
    if (result.isStatus())
        return QStringLiteral("status %1").arg(result.status());
    if (result.isAbsent())
        return QStringLiteral("absent");
    return QStringLiteral("failure %1: %2").arg(int(result.failure().kind)).arg(result.failure().detail);
}

// Answers every request with its own raw target, so a test sees that the result is handed back
// unchanged.
FakeResponse echo(const RecordedRequest &request)
{
    return FakeResponse::json(QJsonObject{{QStringLiteral("target"), QString::fromLatin1(request.target)}});
}

} // namespace

Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Token)

class TestApiModel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<QTemporaryDir> m_settingsDir;

    // Puts integer keys into the settings file before the store reads it.
    void writeSettings(const QVariantMap &values)
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Qiro"),
                           QStringLiteral("qiro"));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }

    RecordedRequest onlyRequest()
    {
        if (m_service->requestCount() != 1) {
            qWarning("expected one request, got %d", int(m_service->requestCount()));
            return {};
        }
        return m_service->requests().constFirst();
    }

    static void verifyHeaders(const RecordedRequest &request, Token token)
    {
        if (token == Token::None) {
            QVERIFY(!request.hasHeader("Authorization"));
            QVERIFY(!request.hasHeader("Content-Type"));
            QVERIFY(!request.hasHeader("Accept"));
            return;
        }
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        const QByteArray expected =
            token == Token::Current ? QByteArray("Bearer ") + kCurrent : QByteArray("Bearer ") + kStored;
        QCOMPARE(request.header("Authorization"), expected);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->start());
        m_service->installAsApi();
    }

    void init()
    {
        // A fresh, empty settings file and no protected store for every case.
        m_settingsDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_settingsDir->isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir->path());
        SettingsStore::resetForTests(std::make_unique<UnavailableSecretBackend>());
        setQiroRestFulApiURL(m_service->baseUrl());
        authToken() = QString::fromLatin1(kCurrent);
        m_service->clearRoutes();
        m_service->clearRequests();
        m_service->setFallback(echo);
    }

    void cleanupTestCase()
    {
        SettingsStore::resetForTests(std::make_unique<UnavailableSecretBackend>());
        m_service.reset();
    }

    void operations_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target"); // below "/api", exactly as on the request line
        QTest::addColumn<Token>("token");

        const auto row = [](const char *name, Call call, const char *method, QByteArray target, Token token) {
            QTest::newRow(name) << std::move(call) << QByteArray(method) << std::move(target) << token;
        };
        using A = const ApiModel &;
        const QString phone = QStringLiteral("249912345678");

        row(
            "auth", [](A api) { return api.auth(); }, "GET", "/auth/user", Token::Stored);
        row(
            "phoneLogin", [](A api) { return api.phoneLogin("249912345678", "1234"); }, "POST",
            "/auth/phone-login?phone=249912345678&temp_sms_pin_check=1234", Token::None);
        row(
            "phoneLogin encoded", [](A api) { return api.phoneLogin("+249 91", "1&2=3"); }, "POST",
            "/auth/phone-login?phone=%2B249%2091&temp_sms_pin_check=1%262%3D3", Token::None);
        row(
            "isPhoneExist", [](A api) { return api.isPhoneExist("0912 345#6"); }, "POST",
            "/auth/is-phone-exist?phone=0912%20345%236", Token::None);
        row(
            "emailLogin", [](A api) { return api.emailLogin("a+b@x.sd", "p=w#d&x y"); }, "POST",
            "/auth/email-login?email=a%2Bb%40x.sd&password=p%3Dw%23d%26x%20y", Token::None);
        row(
            "updateUserInfo Arabic",
            [](A api) { return api.updateUserInfo(QStringLiteral("محمد علي"), "m@x.sd"); }, "POST",
            "/auth/update/user/info?full_name=%D9%85%D8%AD%D9%85%D8%AF%20%D8%B9%D9%84%D9%8A&email=m%40x.sd",
            Token::Current);
        row(
            "updateUserPassword", [](A api) { return api.updateUserPassword("old pw", "n+1/?", "n+1/?"); },
            "POST",
            "/auth/update/user/password?old_password=old%20pw&new_password=n%2B1%2F%3F"
            "&new_password_confirmation=n%2B1%2F%3F",
            Token::Current);
        row(
            "getAllCourse", [](A api) { return api.getAllCourse(); }, "GET", "/all-courses", Token::Stored);
        row(
            "getCourseByName", [](A api) { return api.getCourseByName("a b&c=d+e#f"); }, "GET",
            "/all-courses?course=a%20b%26c%3Dd%2Be%23f", Token::Current);
        row(
            "getCourseByName Arabic", [](A api) { return api.getCourseByName(QStringLiteral("رياضيات")); },
            "GET", "/all-courses?course=%D8%B1%D9%8A%D8%A7%D8%B6%D9%8A%D8%A7%D8%AA", Token::Current);
        row(
            "getCourseByName unreserved and percent",
            [](A api) { return api.getCourseByName("Az09-._~%41"); }, "GET",
            "/all-courses?course=Az09-._~%2541", Token::Current);
        row(
            "getCourseByName empty", [](A api) { return api.getCourseByName(QString()); }, "GET",
            "/all-courses?course=", Token::Current);
        row(
            "getCourseByPath", [](A api) { return api.getCourseByPath(3); }, "GET",
            "/all-courses?studypath=3", Token::Current);
        row(
            "getCourseByPathAndClass", [](A api) { return api.getCourseByPathAndClass(3, 7); }, "GET",
            "/all-courses?studypath=3&&studyclass=7", Token::Current);
        row(
            "getFilterData", [](A api) { return api.getFilterData(); }, "GET", "/course/filter/studypath",
            Token::Current);
        row(
            "getCourseClassFilter", [](A api) { return api.getCourseClassFilter(); }, "GET",
            "/course/filter/studyclass", Token::Current);
        row(
            "getCourseInfo", [](A api) { return api.getCourseInfo(12); }, "GET", "/course/12/details",
            Token::Current);
        row(
            "getCourseSections", [](A api) { return api.getCourseSections(12); }, "GET",
            "/course/12/sections", Token::Current);
        row(
            "getCourseSectionContents", [](A api) { return api.getCourseSectionContents(12, 5); }, "GET",
            "/course/12/section/5/contents?per_page=50", Token::Current);
        row(
            "getWorksheetSections", [](A api) { return api.getWorksheetSections(12); }, "GET",
            "/course/12/worksheeet-sections", Token::Current);
        row(
            "getWorksheetContents", [](A api) { return api.getWorksheetContents(12, 5); }, "GET",
            "/course/12/section/5/worksheeet-contents?per_page=50", Token::Current);
        row(
            "getAllAds", [](A api) { return api.getAllAds(); }, "GET", "/ads", Token::Current);
        row(
            "checkForUpdates", [](A api) { return api.checkForUpdates("windows"); }, "GET",
            "/updater/check-updates?os_type=windows", Token::Current);
        row(
            "courseFreeEnrolment", [](A api) { return api.courseFreeEnrolment(12, 4); }, "GET",
            "/course/12/method/4/enrol-user/free", Token::Current);
        row(
            "courseMbokConfirmSubscription",
            [phone](A api) { return api.courseMbokConfirmSubscription(12, 4, phone); }, "POST",
            "/course/12/Subscription/4/mbok/subscribe?phone=249912345678", Token::Current);
        row(
            "courseMbokGetUserTransactions", [](A api) { return api.courseMbokGetUserTransactions(); }, "GET",
            "/mbok/user/transactions", Token::Current);
        row(
            "courseMtnInitPayment", [](A api) { return api.courseMtnInitPayment(12, 4); }, "GET",
            "/course/12/Subscription/4/mtn/initpayment", Token::Current);
        row(
            "courseMtnValidatePayment",
            [phone](A api) { return api.courseMtnValidatePayment(12, 4, phone, "tx 1/2"); }, "POST",
            "/course/12/Subscription/4/mtn/"
            "validate-payment?phone_number=249912345678&MTN_transaction_id=tx%201%2F2",
            Token::Current);
        row(
            "courseMtnUnSubscribe", [phone](A api) { return api.courseMtnUnSubscribe(12, 4, phone); }, "POST",
            "/course/12/Subscription/4/mtn/un-subscribe?phone=249912345678", Token::Current);
        row(
            "courseZainInitPayment", [phone](A api) { return api.courseZainInitPayment(12, 4, phone); },
            "POST", "/course/12/Subscription/4/zain/initpayment?phone=249912345678", Token::Current);
        row(
            "courseZainConfirmPayment",
            [phone](A api) { return api.courseZainConfirmPayment(12, 4, phone, "srid-9", "4321"); }, "POST",
            "/course/12/Subscription/4/zain/confirm-payment?phone=249912345678&otp=4321&zain_srid=srid-9",
            Token::Current);
        row(
            "zainUnSubscribe", [phone](A api) { return api.zainUnSubscribe(12, 4, phone); }, "POST",
            "/course/12/Subscription/4/zain/un-subscribe?phone=249912345678", Token::Current);
        row(
            "courseSpayInitPayment", [](A api) { return api.courseSpayInitPayment(12, 4, "249112345678"); },
            "POST", "/course/12/Subscription/4/sudani/initpayment?phone=249112345678", Token::Current);
        row(
            "courseSpayConfirmPayment",
            [](A api) { return api.courseSpayConfirmPayment(12, 4, "srid-7", "8765", "249112345678"); },
            "POST",
            "/course/12/Subscription/4/sudani/confirm-payment?pin_code=8765&srid=srid-7&phone=249112345678",
            Token::Current);
        row(
            "spayUnSubscribe", [](A api) { return api.spayUnSubscribe(12, 4, "249112345678"); }, "POST",
            "/course/12/Subscription/4/sudani/un-subscribe?phone=249112345678", Token::Current);
    }

    void operations()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(Token, token);

        saveAuthToken(QString::fromLatin1(kStored));
        const RequestResult result = QCoro::waitFor(call(ApiModel()));
        QVERIFY2(result.isJson(), qPrintable(describe(result)));

        const RecordedRequest request = onlyRequest();
        QCOMPARE(request.method, method);
        QCOMPARE(request.apiTarget(), target);
        QCOMPARE(request.target, QByteArray("/api") + target);
        verifyHeaders(request, token);
        QVERIFY(request.body.isEmpty());
        if (method == "POST")
            QCOMPARE(request.header("Content-Length"), QByteArray("0"));
        // The decoded answer comes back unchanged.
        QCOMPARE(result.json().toObject().value("target").toString(), QString::fromLatin1(request.target));

        // Only auth copies the stored token into the process-wide one.
        QCOMPARE(authToken(),
                 QString::fromLatin1(token == Token::Stored && target == "/auth/user" ? kStored : kCurrent));
    }

    void tokenIsTakenWhenTheOperationStarts()
    {
        FakeResponse slow = FakeResponse::json(QJsonObject{});
        slow.delayMs = 50;
        m_service->on("GET", "/ads", slow);
        auto task = ApiModel().getAllAds();
        authToken() = QStringLiteral("changed-later");
        QVERIFY(QCoro::waitFor(task).isJson());
        QCOMPARE(onlyRequest().header("Authorization"), QByteArray("Bearer ") + kCurrent);
    }

    void getAllCourseReadsTheSettings_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("storedToken"); // empty: none stored
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("authorizationLine");

        QTest::newRow("neither") << QVariantMap{} << QStringLiteral("tok") << QByteArray("/all-courses")
                                 << QByteArray("Authorization: Bearer tok\r\n");
        QTest::newRow("path only") << QVariantMap{{"pathId", 3}} << QStringLiteral("tok")
                                   << QByteArray("/all-courses?studypath=3")
                                   << QByteArray("Authorization: Bearer tok\r\n");
        QTest::newRow("class only") << QVariantMap{{"classId", 7}} << QStringLiteral("tok")
                                    << QByteArray("/all-courses")
                                    << QByteArray("Authorization: Bearer tok\r\n");
        QTest::newRow("path and class") << QVariantMap{{"pathId", 3}, {"classId", 7}} << QStringLiteral("tok")
                                        << QByteArray("/all-courses?studypath=3&&studyclass=7")
                                        << QByteArray("Authorization: Bearer tok\r\n");
        QTest::newRow("no stored token")
            << QVariantMap{{"pathId", 12}} << QString() << QByteArray("/all-courses?studypath=12")
            << QByteArray("Authorization: Bearer \r\n");
        QTest::newRow("path not a number")
            << QVariantMap{{"pathId", "three"}, {"classId", 7}} << QStringLiteral("tok")
            << QByteArray("/all-courses") << QByteArray("Authorization: Bearer tok\r\n");
    }

    void getAllCourseReadsTheSettings()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QString, storedToken);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, authorizationLine);

        writeSettings(settings);
        if (!storedToken.isEmpty())
            saveAuthToken(storedToken);

        const RequestResult result = QCoro::waitFor(ApiModel().getAllCourse());
        QVERIFY2(result.isJson(), qPrintable(describe(result)));
        const RecordedRequest request = onlyRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.apiTarget(), target);
        QVERIFY2(request.head.contains(authorizationLine), request.head.constData());
        // It sends the stored token without making it the process-wide one.
        QCOMPARE(authToken(), QString::fromLatin1(kCurrent));
    }

    void authWithoutStoredToken_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("expected");
        QTest::newRow("signed out, 200") << FakeResponse::json(QJsonObject{{"code", 401}}) << "json";
        QTest::newRow("token refused, 401") << FakeResponse::withStatus(401) << "status 401";
    }

    void authWithoutStoredToken()
    {
        QFETCH(FakeResponse, response);
        QFETCH(QString, expected);

        saveAuthToken(QStringLiteral("old"));
        removeAuthToken(); // signed out
        authToken() = QStringLiteral("stale");
        m_service->on("GET", "/auth/user", response);

        const RequestResult result = QCoro::waitFor(ApiModel().auth());
        QCOMPARE(describe(result), expected);
        if (result.isJson())
            QCOMPARE(result.json().toObject().value("code").toInt(), 401);
        QCOMPARE(authToken(), QString());
        QVERIFY2(onlyRequest().head.contains("\r\nAuthorization: Bearer \r\n"),
                 onlyRequest().head.constData());
    }

    void failureValues_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");

        QTest::newRow("phoneLogin 500 is absent")
            << Call([](const ApiModel &api) { return api.phoneLogin("1", "2"); }) << QByteArray("POST")
            << "/auth/phone-login" << 500 << "absent";
        QTest::newRow("emailLogin 401 is absent")
            << Call([](const ApiModel &api) { return api.emailLogin("a@b.c", "x"); }) << QByteArray("POST")
            << "/auth/email-login" << 401 << "absent";
        QTest::newRow("getCourseInfo 500") << Call([](const ApiModel &api) { return api.getCourseInfo(9); })
                                           << QByteArray("GET") << "/course/9/details" << 500 << "status 500";
        QTest::newRow("courseZainInitPayment 422")
            << Call([](const ApiModel &api) { return api.courseZainInitPayment(1, 2, "249912345678"); })
            << QByteArray("POST") << "/course/1/Subscription/2/zain/initpayment" << 422 << "status 422";
    }

    void failureValues()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, expected);

        m_service->on(method, path, FakeResponse::withStatus(status));
        QCOMPARE(describe(QCoro::waitFor(call(ApiModel()))), expected);
    }

    void paginationLinkSentUnchanged_data()
    {
        QTest::addColumn<bool>("worksheets");
        QTest::addColumn<QByteArray>("pathAndQuery");
        QTest::newRow("contents page 2")
            << false << QByteArray("/course/12/section/5/contents?per_page=50&page=2");
        QTest::newRow("contents, encoded values kept")
            << false
            << QByteArray("/course/12/section/5/contents?per_page=50&page=3&q=a%20b%26c%3Dd%2B%23&x=%D8%B1");
        QTest::newRow("worksheets page 2")
            << true << QByteArray("/course/12/section/5/worksheeet-contents?page=2&per_page=50");
    }

    void paginationLinkSentUnchanged()
    {
        QFETCH(bool, worksheets);
        QFETCH(QByteArray, pathAndQuery);

        const QString link = m_service->url(QString::fromLatin1(pathAndQuery));
        const ApiModel api;
        const RequestResult result =
            QCoro::waitFor(worksheets ? api.getWorksheetContentsByPagination(link)
                                      : api.getCourseSectionContentsByPagination(link));
        QVERIFY2(result.isJson(), qPrintable(describe(result)));
        const RecordedRequest request = onlyRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.apiTarget(), pathAndQuery);
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer ") + kCurrent);
    }

    void paginationLinkElsewhereIsNotRequested()
    {
        // A link that leads away from the service would carry the bearer token with it.
        FakeService elsewhere;
        QVERIFY(elsewhere.start());
        elsewhere.trustInClient();
        elsewhere.setFallback(echo);

        const QStringList links{
            elsewhere.url(QStringLiteral("/course/1/section/1/contents?page=2")),
            QStringLiteral("http://127.0.0.1:%1/api/course/1/section/1/contents?page=2")
                .arg(m_service->port()),
            QStringLiteral("https://localhost:%1/api/course/1/section/1/contents?page=2")
                .arg(m_service->port()),
            QStringLiteral("/api/course/1/section/1/contents?page=2"),
        };
        const ApiModel api;
        for (const QString &link : links) {
            for (bool worksheets : {false, true}) {
                const RequestResult result =
                    QCoro::waitFor(worksheets ? api.getWorksheetContentsByPagination(link)
                                              : api.getCourseSectionContentsByPagination(link));
                QVERIFY2(result.isFailure(), qPrintable(link + QLatin1String(": ") + describe(result)));
                QCOMPARE(result.failure().kind, TransportFailure::Kind::Other);
            }
        }
        QCOMPARE(elsewhere.requestCount(), 0);
        QCOMPARE(m_service->requestCount(), 0);
    }

    void testConnection_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("reachable") << 200;
        QTest::newRow("unavailable") << 503;
    }

    void testConnection()
    {
        QFETCH(int, status);
        // The body is not read: not even a non-JSON one makes it fail.
        m_service->on("GET", "/test", FakeResponse::raw("<h1>up</h1>", "text/html", status));
        const RawResponse response = QCoro::waitFor(ApiModel().testConnection());
        QVERIFY(!response.failure);
        QCOMPARE(response.status, status);
        QVERIFY(response.body.isUndefined());

        const RecordedRequest request = onlyRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, QByteArray("/api/test"));
        verifyHeaders(request, Token::None);
    }

    void testConnectionWithoutService()
    {
        setQiroRestFulApiURL(QStringLiteral("https://127.0.0.1:1/api"));
        const RawResponse response = QCoro::waitFor(ApiModel().testConnection());
        QVERIFY(response.failure);
        QCOMPARE(response.failure->kind, TransportFailure::Kind::Connection);
    }

    void currentUser_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("code");
        QTest::newRow("signed in") << 200 << 200;
        QTest::newRow("signed out, answered 401") << 401 << 401;
    }

    void currentUser()
    {
        QFETCH(int, status);
        QFETCH(int, code);
        const QJsonObject user{{"code", code},
                               {"userInfo", QJsonObject{{"data", QJsonObject{{"userFullName", "سارة"}}}}}};
        m_service->on("GET", "/auth/user", FakeResponse::json(user, status));

        const RawResponse response = QCoro::waitFor(ApiModel().currentUser());
        QVERIFY(!response.failure);
        QCOMPARE(response.status, status);
        QCOMPARE(response.body.toObject(), user);

        const RecordedRequest request = onlyRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, QByteArray("/api/auth/user"));
        verifyHeaders(request, Token::Current);
    }

    void currentUserWithoutJson()
    {
        m_service->on("GET", "/auth/user", FakeResponse::raw("<html>bad gateway</html>", "text/html", 502));
        const RawResponse response = QCoro::waitFor(ApiModel().currentUser());
        QCOMPARE(response.status, 502);
        QVERIFY(response.failure);
        QCOMPARE(response.failure->kind, TransportFailure::Kind::InvalidJson);
    }

    void emailSignUp()
    {
        const QJsonObject errors{
            {"error", QJsonObject{{"email", QJsonArray{"The email has already been taken."}}}}};
        m_service->on("POST", "/auth/email-signup", FakeResponse::json(errors, 422));

        const RawResponse response = QCoro::waitFor(ApiModel().emailSignUp(
            QStringLiteral("علي أحمد"), "0912345678", "a+b@x.sd", "p&w=1 #", "p&w=1 #"));
        QVERIFY(!response.failure);
        QCOMPARE(response.status, 422);
        QCOMPARE(response.body.toObject(), errors);

        const RecordedRequest request = onlyRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target,
                 QByteArray("/api/auth/email-signup?full_name=%D8%B9%D9%84%D9%8A%20%D8%A3%D8%AD%D9%85%D8%AF"
                            "&phone=0912345678&email=a%2Bb%40x.sd&password=p%26w%3D1%20%23"
                            "&password_confirmation=p%26w%3D1%20%23"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QVERIFY(!request.hasHeader("Authorization"));
        QCOMPARE(request.header("Content-Length"), QByteArray("0"));
        QVERIFY(request.body.isEmpty());
    }
};

int main(int argc, char **argv)
{
    // Settings go to a throw-away place, never the developer's own.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    QStandardPaths::setTestModeEnabled(true);

    QCoreApplication app(argc, argv);
    TestApiModel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_apimodel.moc"
