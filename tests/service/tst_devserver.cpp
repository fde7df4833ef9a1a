// The stand-in learning service, started in-process and spoken to over HTTPS like the client does.

#include "accounts.h"
#include "catalogue.h"
#include "connection_log.h"
#include "devserver.h"
#include "media.h"
#include "request_log.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using namespace qiro::devserver;

namespace {

// One finished exchange, copied out of the QNetworkReply so that it can be kept after send() has
// deleted the reply. Tests compare status, error and body directly and reach into JSON with at(),
// mostly through check().
struct Answer
{
    // Stays 0 when the connection ended before a status line arrived, because the reply then has
    // no status attribute and toInt() on an empty QVariant gives 0.
    int status = 0;
    // Qt reports HTTP answers of 400 and above as errors too, so a value other than NoError does
    // not by itself mean that the connection broke. The broken-link tests therefore look at the
    // received bytes as well.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    // A null document when the body is not JSON, as with pictures, PDFs or a body cut short. Paths
    // looked up in it come back Undefined instead of failing.
    QJsonDocument json;
    QList<QNetworkReply::RawHeaderPair> headers;

    // Header names are compared without regard to case, as HTTP requires, and the first match
    // wins. A header that is missing and one with an empty value both come back as an empty array,
    // so tests that need the header check isEmpty() first.
    [[nodiscard]] QByteArray header(QByteArrayView name) const
    {
        for (const auto &[key, value] : headers) {
            if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    [[nodiscard]] QJsonValue at(const QString &path) const;
};

// Walks a slash-separated path one step at a time: on {"data":[{"name":"x"}]} the path
// "data/0/name" goes to the array, its first record, then "x". Empty parts are skipped, so a
// leading slash changes nothing and an empty path returns the value itself. A step into a string,
// number or null gives Undefined, as does a step into an array that is not an index.
QJsonValue pointer(QJsonValue value, const QString &path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (value.isArray()) {
            bool ok = false;
            const int index = part.toInt(&ok);
            if (!ok)
                return QJsonValue(QJsonValue::Undefined);
            // An index past the end gives Undefined, not an error. That is what lets the
            // expectation "data/8/vimeoVideoFiles/0:absent" hold for an empty array.
            value = value.toArray().at(index);
        } else if (value.isObject()) {
            // A missing member gives Undefined, which stays distinct from a member that is present
            // and null. If more parts follow, the next turn ends in the last branch.
            value = value.toObject().value(part);
        } else {
            return QJsonValue(QJsonValue::Undefined);
        }
    }
    return value;
}

QJsonValue Answer::at(const QString &path) const
{
    // QJsonDocument keeps arrays and objects apart, so the right one is picked before the walk. A
    // null document takes the object side and acts as an empty object.
    return pointer(json.isArray() ? QJsonValue(json.array()) : QJsonValue(json.object()), path);
}

// Checks one member of an answer, written "path:type" or "path:type=value"; returns what is wrong.
QString check(const Answer &answer, const QString &expectation)
{
    // The first colon ends the path, so a value may contain colons but a path may not.
    // "data/0/identifier:int=101" splits into the path "data/0/identifier", the type "int" and the
    // expected value "101".
    const qsizetype colon = expectation.indexOf(u':');
    const QString path = expectation.left(colon);
    QString type = expectation.mid(colon + 1);
    // Optional, so that "string" (any string will do) differs from "string=" (it must be the empty
    // string).
    std::optional<QString> expected;
    // Only the first equals sign after the type counts, so the expected value may hold more of
    // them.
    if (const qsizetype equals = type.indexOf(u'='); equals >= 0) {
        expected = type.mid(equals + 1);
        type = type.left(equals);
    }
    const QJsonValue value = answer.at(path);
    // Wrapped in an array because a QJsonDocument holds only an array or object at its top, hence
    // the brackets in the messages. An Undefined value turns into null inside an array, so a
    // missing member is shown as [null], the same as a real null.
    const QString shown = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    // All three texts go in with one arg() call, so a percent sign inside the expectation or the
    // shown value is not taken for another place marker.
    auto wrong = [&](const QString &why) {
        return QStringLiteral("%1: %2, got %3").arg(expectation, why, shown);
    };
    if (type == QLatin1String("int")) {
        // JSON has a single number type, so an integer is recognised by having no fraction: 3 and
        // 3.0 pass, 3.5 does not. A number sent as a string fails here.
        if (!value.isDouble() || value.toDouble() != std::floor(value.toDouble()))
            return wrong(QStringLiteral("not an integer"));
        // The expected text must be plain digits, with a minus sign if needed, because
        // toLongLong() turns any other text into 0 and the comparison would then be made against
        // 0.
        if (expected && value.toInteger() != expected->toLongLong())
            return wrong(QStringLiteral("other value"));
    } else if (type == QLatin1String("number")) {
        if (!value.isDouble())
            return wrong(QStringLiteral("not a number"));
    } else if (type == QLatin1String("string")) {
        // The JSON type is tested before the value, so a numeric 1 does not pass where the client
        // expects the string "1", as in the "Type" member of the advertisements.
        if (!value.isString())
            return wrong(QStringLiteral("not a string"));
        if (expected && value.toString() != *expected)
            return wrong(QStringLiteral("other value"));
    } else if (type == QLatin1String("bool")) {
        if (!value.isBool())
            return wrong(QStringLiteral("not a truth value"));
        // Only the exact word "true" stands for true; any other expected text is compared as
        // false.
        if (expected && value.toBool() != (*expected == QLatin1String("true")))
            return wrong(QStringLiteral("other value"));
    } else if (type == QLatin1String("array")) {
        if (!value.isArray())
            return wrong(QStringLiteral("not an array"));
    } else if (type == QLatin1String("null")) {
        // isNull() is false for a missing member, so "links/next:null" demands that the member is
        // there and null. "absent" is the opposite check. For these two, as for "number" and
        // "array", text after an equals sign is ignored.
        if (!value.isNull())
            return wrong(QStringLiteral("not null"));
    } else if (type == QLatin1String("absent")) {
        if (!value.isUndefined())
            return wrong(QStringLiteral("present"));
    } else {
        // A mistyped type name is reported as a problem, so the row fails instead of passing
        // unchecked.
        return QStringLiteral("unknown check type in %1").arg(expectation);
    }
    return {};
}

} // namespace

// Qt Test runs the private slots as tests, in the order they are declared, with init() before and
// cleanup() after each one, and for data-driven tests around every row. Each row therefore has its
// own server, client and empty state directory, and nothing it changes reaches the next. A slot
// named X_data supplies the rows for X. The helpers in the plain private section are not run as
// tests.
class TestDevServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void everyPathAnswers_data();
    void everyPathAnswers();
    void sampleDataIsLargeEnough();
    void pagingFollowsNextLinksUnchanged_data();
    void pagingFollowsNextLinksUnchanged();
    void filtersNarrowTheCatalogue_data();
    void filtersNarrowTheCatalogue();
    void signIn_data();
    void signIn();
    void signUpValidation_data();
    void signUpValidation();
    void passwordChange_data();
    void passwordChange();
    void freeEnrolmentOncePerCourse();
    void mbokSubscription_data();
    void mbokSubscription();
    void mtnStart_data();
    void mtnStart();
    void mtnPaymentThroughTheLandingPage();
    void zainStart_data();
    void zainStart();
    void zainConfirm_data();
    void zainConfirm();
    void sudaniStart_data();
    void sudaniStart();
    void sudaniConfirm_data();
    void sudaniConfirm();
    void unsubscribe_data();
    void unsubscribe();
    void logMaskingOfTargets_data();
    void logMaskingOfTargets();
    void requestLogMasksCredentials();
    void updateFileHasItsAnnouncedSize();
    void imageRevalidation_data();
    void imageRevalidation();
    void videoRangeRequests();
    void delayedAnswerToAClientThatLeft();
    void catalogueOfAChosenSize_data();
    void catalogueOfAChosenSize();
    void connectionLogCountsConnectionsAndBytes();
    void publicOriginInEveryAbsoluteUrl_data();
    void publicOriginInEveryAbsoluteUrl();
    void publicOriginMustBeAnOrigin_data();
    void publicOriginMustBeAnOrigin();
    void brokenLinkEndsTheFileAfterTheGivenBytes_data();
    void brokenLinkEndsTheFileAfterTheGivenBytes();
    void brokenLinkFromTheCommandLineOption();
    void changedFileHasOtherValidators();
    void controlRequestsRefuseWhatTheyCannotDo_data();
    void controlRequestsRefuseWhatTheyCannotDo();

private:
    // Replaces the running server and client. Tests that need other settings call it again from
    // their body, after which tokens and ports taken from the earlier server no longer apply.
    void startServer(DevServerOptions options);
    // A missing token sends no Authorization header at all, while an empty string sends "Bearer "
    // with nothing behind it. The server has to cope with both, and the request log tells them
    // apart.
    Answer send(const QByteArray &verb, const QUrl &url, const std::optional<QString> &token = std::nullopt,
                const QList<std::pair<QByteArray, QByteArray>> &headers = {});
    Answer api(const QByteArray &verb, const QString &pathAndQuery,
               const std::optional<QString> &token = std::nullopt);
    // Shares its name with the test slot signIn(), which takes no arguments; Qt Test calls only
    // that one. Returns an empty string when the sign-in is refused, and callers use isEmpty() as
    // the sign of refusal.
    QString signIn(const QString &email, const QString &password);
    // The address the server gives out for itself. Once publicOrigin is set this is the front and
    // not the listener, so the test for that setting sends its requests to listenUrl() instead.
    QString site() const { return m_server->siteUrl().toString(); }

    // Holds the state directories and log files of the servers a test starts, so it has to outlive
    // them; cleanup() releases it last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QNetworkAccessManager> m_nam;
    std::unique_ptr<DevServer> m_server;
    // The default TLS settings plus the running server's CA certificate, rebuilt at each start.
    // send() puts it on every request, and tests that build a request by hand must do the same or
    // the certificate check fails.
    QSslConfiguration m_tls;
};

void TestDevServer::init()
{
    // A fresh directory for each test or data row, deleted with its contents when cleanup() resets
    // the pointer.
    m_dir = std::make_unique<QTemporaryDir>();
    // When a check in init() fails, Qt Test does not run the test body, so the tests can rely on
    // the directory and the first server being there.
    QVERIFY(m_dir->isValid());
    DevServerOptions options;
    options.stateDir = m_dir->filePath(QStringLiteral("state"));
    options.logFile = m_dir->filePath(QStringLiteral("requests.jsonl"));
    // Videos are off for nearly all tests because making them needs ffmpeg and can take minutes;
    // videoRangeRequests() turns them on for itself.
    options.videos = false;
    startServer(options);
}

void TestDevServer::startServer(DevServerOptions options)
{
    // The old client goes before the old server, in the same order as in cleanup(). The old server
    // is then destroyed before the new one is built; a plain assignment would build the new one
    // first, and the two would overlap, possibly on the same state directory.
    m_nam.reset();
    m_server.reset();
    m_server = std::make_unique<DevServer>(std::move(options));
    QString error;
    // start() puts the reason for a failure into error, which becomes the message of the failed
    // check.
    QVERIFY2(m_server->start(&error), qPrintable(error));
    m_tls = QSslConfiguration::defaultConfiguration();
    // The CA is added to the defaults, so the certificate check stays switched on and the tests
    // also prove that the server's certificate is signed by the CA it hands out.
    m_tls.addCaCertificates(QSslCertificate::fromData(m_server->caCertificatePem(), QSsl::Pem));
    // Made last and new, so that no kept-alive connection to an earlier server can be reused.
    m_nam = std::make_unique<QNetworkAccessManager>();
}

void TestDevServer::cleanup()
{
    // The client goes first, so that the server sees its connections close.
    m_nam.reset();
    m_server.reset();
    // Last, because the server keeps its state and logs in this directory and, on some platforms,
    // open files cannot be deleted.
    m_dir.reset();
}

// Sends one request and blocks until its reply is finished, running the event loop meanwhile. The
// result comes back as a plain Answer whatever happened: HTTP errors and broken connections are
// recorded in it for the caller to judge, and only a reply that takes longer than 30 seconds fails
// the test here.
Answer TestDevServer::send(const QByteArray &verb, const QUrl &url, const std::optional<QString> &token,
                           const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(m_tls);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    // Set after the standard headers, and setRawHeader() replaces a header of the same name, so a
    // caller can override Content-Type, Accept or Authorization.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = nullptr;
    // POST carries an empty body, since the service takes its parameters from the query. HEAD goes
    // through head(), where Qt expects no body even though Content-Length names one. GET and the
    // remaining verbs are sent by name.
    if (verb == "POST")
        reply = m_nam->post(request, QByteArray());
    else if (verb == "HEAD")
        reply = m_nam->head(request);
    else
        reply = m_nam->sendCustomRequest(request, verb);
    // Deletes the reply on return. Plain deletion is enough here because the function is not
    // running inside one of the reply's own signals.
    std::unique_ptr<QNetworkReply> owner(reply);
    // Read as it comes: of an answer whose connection broke, what came before the break counts.
    QByteArray body;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &body] { body += reply->readAll(); });
    // The finished signal comes only once. If it had come before the spy was made, wait() would
    // sit out the full 30 seconds and then fail, so the state is asked first.
    if (!reply->isFinished()) {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // QVERIFY expands to a bare return, which a function returning an Answer cannot contain,
        // so it is wrapped in a lambda without a result. On a timeout the failure is recorded and
        // send() goes on to return whatever has arrived.
        [&] { QVERIFY(finished.wait(30000)); }();
    }
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.error = reply->error();
    answer.headers = reply->rawHeaderPairs();
    // Adds what came in after the last readyRead. body already holds the earlier pieces, because
    // readAll() takes data out of the reply.
    answer.body = body + reply->readAll();
    answer.json = QJsonDocument::fromJson(answer.body);
    return answer;
}

// Sends to a path below the API root: "/auth/user" reaches the server as "/api/auth/user". The
// path must start with a slash and already be percent-encoded. Strict parsing refuses a malformed
// address, where tolerant parsing would quietly repair it and so test something else than what is
// written.
Answer TestDevServer::api(const QByteArray &verb, const QString &pathAndQuery,
                          const std::optional<QString> &token)
{
    // Built from the encoded text as written, so that "&&" and escapes reach the server unchanged.
    return send(verb,
                QUrl::fromEncoded((m_server->apiUrl().toString() + pathAndQuery).toUtf8(), QUrl::StrictMode),
                token);
}

QString TestDevServer::signIn(const QString &email, const QString &password)
{
    const Answer answer = api("POST", QStringLiteral("/auth/email-login?email=%1&password=%2")
                                          .arg(QString::fromLatin1(QUrl::toPercentEncoding(email)),
                                               QString::fromLatin1(QUrl::toPercentEncoding(password))));
    // A refused sign-in has no access_token, and Undefined converts to an empty string.
    return answer.at(QStringLiteral("access_token")).toString();
}

// ---------------------------------------------------------------------------------------------

void TestDevServer::everyPathAnswers_data()
{
    // Each row gives values in the order of these columns. The entries under "checks" use the
    // "path:type=value" form that check() reads.
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("account"); // e-mail of the demo account to sign in as; "" signed out
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QStringList>("checks");

    const QByteArray json = "application/json";
    const QString amna = QStringLiteral("amna@qiro.test");
    const QString omer = QStringLiteral("omer@qiro.test");

    QTest::newRow("test") << QByteArray("GET") << "/test"
                          << "" << 200 << json << QStringList{};
    // This path answers HTTP 200 to a visitor without a token and puts the 401 in the body, so the
    // HTTP status alone says nothing about being signed in. The "authorised, no token" row below
    // shows the other style, a real 401 status.
    QTest::newRow("user, signed out") << QByteArray("GET") << "/auth/user"
                                      << "" << 200 << json << QStringList{"code:int=401", "userInfo:absent"};
    // The paths through "data/0" need the account to have at least one enrolment, which amna has
    // in the sample data.
    QTest::newRow("user, signed in") << QByteArray("GET") << "/auth/user" << amna << 200 << json
                                     << QStringList{"code:int=200",
                                                    "userInfo/data/userFullName:string",
                                                    "userInfo/data/userEmail:string=amna@qiro.test",
                                                    "userInfo/data/userPhoneNumber:string=249912345678",
                                                    "userInfo/data/mBok_balance:number",
                                                    "userInfo/data/userEnrolment/data:array",
                                                    "userInfo/data/userEnrolment/data/0/enrolmentType:string",
                                                    "userInfo/data/userEnrolment/data/0/isEnrolled:bool",
                                                    "userInfo/data/userEnrolment/data/0/courseId:int",
                                                    "userInfo/data/userEnrolment/data/0/enrolmentId:int",
                                                    "userInfo/data/userEnrolment/data/0/status:int"};
    QTest::newRow("phone-login") << QByteArray("POST")
                                 << "/auth/phone-login?phone=249912345678&temp_sms_pin_check=1234"
                                 << "" << 200 << json << QStringList{"access_token:string"};
    QTest::newRow("is-phone-exist") << QByteArray("POST") << "/auth/is-phone-exist?phone=249912345678"
                                    << "" << 200 << json << QStringList{"isExist:bool=true"};
    QTest::newRow("email-login") << QByteArray("POST")
                                 << "/auth/email-login?email=omer%40qiro.test&password=omer12345"
                                 << "" << 200 << json
                                 << QStringList{"error_code:int=0", "access_token:string"};
    // The phone number and address must not belong to a sample account, because sign-up refuses
    // taken ones, as signUpValidation() shows.
    QTest::newRow("email-signup") << QByteArray("POST")
                                  << "/auth/"
                                     "email-signup?full_name=Test%20Student&phone=249961234567&email=test%"
                                     "40qiro.test&password=secret123"
                                     "&password_confirmation=secret123"
                                  << "" << 200 << json
                                  << QStringList{"error_code:int=0", "access_token:string"};
    QTest::newRow("update info") << QByteArray("POST")
                                 << "/auth/update/user/info?full_name=Omer%20A&email=omer.a%40qiro.test"
                                 << omer << 200 << json << QStringList{"status:int=1"};
    // This really changes omer's password, yet later rows sign in with the old one: the change is
    // gone with the state directory of this row.
    QTest::newRow("update password")
        << QByteArray("POST")
        << "/auth/update/user/"
           "password?old_password=omer12345&new_password=secret123&new_password_confirmation=secret123"
        << omer << 200 << json << QStringList{"status:bool=true"};
    QTest::newRow("all-courses") << QByteArray("GET") << "/all-courses"
                                 << "" << 200 << json
                                 << QStringList{
                                        "data/0/identifier:int=101",  "data/0/studyClassId:int",
                                        "data/0/courseImage:string",  "data/0/courseName:string",
                                        "data/0/class/name:string",   "data/0/teacherData/name:string",
                                        "data/0/teacherImage:string", "data/0/isUserSubscribe:bool=false"};
    // The same request as the row before, now with a token: the flag depends on who asks, and amna
    // is enrolled in course 101.
    QTest::newRow("all-courses, subscribed") << QByteArray("GET") << "/all-courses" << amna << 200 << json
                                             << QStringList{"data/0/isUserSubscribe:bool=true"};
    QTest::newRow("all-courses by name") << QByteArray("GET") << "/all-courses?course=phys"
                                         << "" << 200 << json << QStringList{"data/0/courseName:string"};
    QTest::newRow("all-courses by path") << QByteArray("GET") << "/all-courses?studypath=3"
                                         << "" << 200 << json << QStringList{"data/0/identifier:int"};
    QTest::newRow("all-courses by path and class")
        << QByteArray("GET") << "/all-courses?studypath=3&&studyclass=7"
        << "" << 200 << json << QStringList{"data/0/studyClassId:int=7"};
    QTest::newRow("study paths") << QByteArray("GET") << "/course/filter/studypath"
                                 << "" << 200 << json
                                 << QStringList{"data/0/identifier:int", "data/0/pathName:string",
                                                "data/0/classes/0/id:int", "data/0/classes/0/name:string"};
    QTest::newRow("study classes") << QByteArray("GET") << "/course/filter/studyclass"
                                   << "" << 200 << json
                                   << QStringList{"data/0/identifier:int", "data/0/className:string"};
    // The counts are totals over the sections. Lessons: 120 in section 10101 and 4 in 10103, as
    // the paging test shows, leave 9 for 10102, which makes 133. Worksheets: 120, 6 and 0 make
    // 126. For a visitor "userEnrolmentInfo" is the bare number 401, not an object.
    QTest::newRow("details, signed out")
        << QByteArray("GET") << "/course/101/details"
        << "" << 200 << json
        << QStringList{"data/courseName:string",
                       "data/courseImage:string",
                       "data/className:string",
                       "data/pathName:string",
                       "data/details:string",
                       "data/teacherData/name:string",
                       "data/teacherData/subject:string",
                       "data/teacherData/description:string",
                       "data/teacherImage:string",
                       "data/sectionCount:int=3",
                       "data/sectionContentCount:int=133",
                       "data/worksheetSectionCount:int=3",
                       "data/worksheetContentCount:int=126",
                       "data/courseEnrolmentMethods/data/0/identifier:int",
                       "data/courseEnrolmentMethods/data/0/enrolType:string=free",
                       "data/courseEnrolmentMethods/data/0/enrolmentDuration:int",
                       "data/courseEnrolmentMethods/data/0/enrolmentCost:int",
                       "data/courseEnrolmentMethods/data/0/status:int=1",
                       "data/courseEnrolmentMethods/data/0/isAutoRenewal:bool",
                       "data/isUserSubscribe:bool=false",
                       "data/userEnrolmentInfo:int=401"};
    // With an enrolment the same member becomes an object with "data" inside, so a client has to
    // look at its type before reading it.
    QTest::newRow("details, enrolled")
        << QByteArray("GET") << "/course/101/details" << amna << 200 << json
        << QStringList{"data/isUserSubscribe:bool=true", "data/userEnrolmentInfo/data/status:int=1",
                       "data/userEnrolmentInfo/data/enrolmentType:string=free",
                       "data/userEnrolmentInfo/data/enrolEndDate:string"};
    // Signed in but without an enrolment in this course, the answer still carries the number 401,
    // the same as for a visitor.
    QTest::newRow("details, never enrolled") << QByteArray("GET") << "/course/102/details" << omer << 200
                                             << json << QStringList{"data/userEnrolmentInfo:int=401"};
    QTest::newRow("sections") << QByteArray("GET") << "/course/101/sections"
                              << "" << 200 << json
                              << QStringList{"data/0/identifier:int=10101", "data/0/sectionName:string",
                                             "data/0/sectionContent:int=120"};
    // 120 lessons at 50 a page make 3 pages. The video files are ordered from the lowest quality,
    // index 0 at 240p, to 1080p at index 4; videoRangeRequests() relies on index 2 being 540p.
    QTest::newRow("section contents")
        << QByteArray("GET") << "/course/101/section/10101/contents?per_page=50"
        << "" << 200 << json
        << QStringList{"data/0/thumbnailImage:string",
                       "data/0/contentName:string",
                       "data/0/vimeoVideoFiles:array",
                       "data/0/vimeoVideoFiles/0/video_link:string",
                       "data/0/vimeoVideoFiles/0/video_info/quality:string",
                       "data/0/vimeoVideoFiles/0/video_info/public_name:string=240p",
                       "data/0/vimeoVideoFiles/4/video_info/public_name:string=1080p",
                       "data/0/vimeoVideoDuration:string",
                       "meta/pagination/current_page:int=1",
                       "meta/pagination/total_pages:int=3",
                       "meta/pagination/links/next:string"};
    // The ninth lesson, index 8, has its "vimeoVideoFiles" array but nothing in it. All nine fit
    // on one page, so the link to the next page is present and null.
    QTest::newRow("a lesson without videos")
        << QByteArray("GET") << "/course/101/section/10102/contents?per_page=50"
        << "" << 200 << json
        << QStringList{"data/8/vimeoVideoFiles:array", "data/8/vimeoVideoFiles/0:absent",
                       "meta/pagination/links/next:null"};
    // The path is spelt with three e's, and that is the address the service answers to. The row
    // further down with the usual spelling must get 404, so neither may be tidied up.
    QTest::newRow("worksheet sections")
        << QByteArray("GET") << "/course/101/worksheeet-sections"
        << "" << 200 << json
        << QStringList{"data/0/identifier:int=10151", "data/0/sectionName:string",
                       "data/0/sectionContent:int=120", "data/2/sectionContent:int=0"};
    QTest::newRow("worksheet contents")
        << QByteArray("GET") << "/course/101/section/10151/worksheeet-contents?per_page=50"
        << "" << 200 << json
        << QStringList{"data/0/courseId:int=101",
                       "data/0/worksheetSectionId:int=10151",
                       "data/0/identifier:int",
                       "data/0/sectionName:string",
                       "data/0/details:string",
                       "data/0/File:string",
                       "meta/pagination/total_pages:int=3"};
    QTest::newRow("ads") << QByteArray("GET") << "/ads"
                         << "" << 200 << json
                         << QStringList{"data/0/Type:string=1", "data/0/AdsImage:string",
                                        "data/0/Text1:string",  "data/0/Text2:string",
                                        "data/0/Text3:string",  "data/0/Visible:bool=true"};
    QTest::newRow("check-updates") << QByteArray("GET") << "/updater/check-updates?os_type=windows"
                                   << "" << 200 << json
                                   << QStringList{"data/App_Version:int=39100", "data/App_Path:string",
                                                  "data/App_Size:int", "data/Version_Description:string"};
    // Method ids in the sample data are the course id times ten plus a digit for the channel: for
    // course 101, 1011 is the free one, 1012 Sudani, 1013 Zain, 1015 MTN and 1016 mbok. The
    // subscription tests compute their ids in the same way.
    QTest::newRow("free enrolment") << QByteArray("GET") << "/course/101/method/1011/enrol-user/free" << omer
                                    << 200 << json << QStringList{"status:int=1"};
    QTest::newRow("mbok subscribe") << QByteArray("POST")
                                    << "/course/101/Subscription/1016/mbok/subscribe?phone=249922222222"
                                    << omer << 200 << json << QStringList{"error_code:int=12"};
    QTest::newRow("mbok transactions")
        << QByteArray("GET") << "/mbok/user/transactions" << amna << 200 << json
        << QStringList{"data/0/Amount:string", "data/0/creationDate:string"};
    QTest::newRow("mtn initpayment") << QByteArray("GET") << "/course/101/Subscription/1015/mtn/initpayment"
                                     << omer << 200 << json
                                     << QStringList{"responseCode:int=0", "transactionDetails/id:int"};
    // No transaction has been started in this row, so the id is unknown. The refusal comes as 404
    // inside "mtn_data" with HTTP 200, and no token is handed out.
    QTest::newRow("mtn validate-payment")
        << QByteArray("POST")
        << "/course/101/Subscription/1015/mtn/validate-payment?phone_number=249922222222&MTN_transaction_id=1"
        << "" << 200 << json << QStringList{"mtn_data/responseCode:int=404", "access_token:absent"};
    // Ending a subscription needs one to end: the sample data gives amna one in course 134 through
    // MTN, in 135 through Zain and in 136 through Sudani.
    QTest::newRow("mtn un-subscribe")
        << QByteArray("POST") << "/course/134/Subscription/1345/mtn/un-subscribe?phone=249912345678" << amna
        << 200 << json
        << QStringList{"SBody/ns2RemoveUserDistributionListResponse/resultCode:string=0",
                       "SBody/ns2RemoveUserDistributionListResponse/errorCode:string"};
    QTest::newRow("zain initpayment")
        << QByteArray("POST") << "/course/101/Subscription/1013/zain/initpayment?phone=912000000"
        << "" << 200 << json << QStringList{"error_code:int=0", "subscribe_request_id:int"};
    // As with MTN, the request id was never issued here; Zain's answer for that is 1001 inside
    // "zain_data".
    QTest::newRow("zain confirm-payment")
        << QByteArray("POST")
        << "/course/101/Subscription/1013/zain/confirm-payment?phone=912000000&otp=1234&zain_srid=1"
        << "" << 200 << json << QStringList{"zain_data/error_code:int=1001"};
    QTest::newRow("zain un-subscribe")
        << QByteArray("POST") << "/course/135/Subscription/1353/zain/un-subscribe?phone=249912345678" << amna
        << 200 << json << QStringList{"success:bool=true", "error_code:int=0"};
    QTest::newRow("sudani initpayment")
        << QByteArray("POST") << "/course/101/Subscription/1012/sudani/initpayment?phone=249123000000"
        << "" << 200 << json << QStringList{"responseCode:int=1", "requestId:int"};
    QTest::newRow("sudani confirm-payment")
        << QByteArray("POST")
        << "/course/101/Subscription/1012/sudani/confirm-payment?pin_code=1234&srid=1&phone=249123000000"
        << "" << 200 << json << QStringList{"spay_data/status:bool=false", "spay_data/responseCode:int=404"};
    QTest::newRow("sudani un-subscribe")
        << QByteArray("POST") << "/course/136/Subscription/1362/sudani/un-subscribe?phone=249912345678"
        << amna << 200 << json << QStringList{"status:bool=true", "responseCode:int=0"};
    // The one row whose answer is a web page. Its content type keeps the body from being tested as
    // JSON.
    QTest::newRow("mbok guide video page")
        << QByteArray("GET") << "/course/Subscription/mbok/subscription/video/guide"
        << "" << 200 << QByteArray("text/html") << QStringList{};
    // A known path asked with the wrong verb gives 405, not 404.
    QTest::newRow("another method") << QByteArray("GET") << "/auth/phone-login"
                                    << "" << 405 << json << QStringList{};
    QTest::newRow("unknown course") << QByteArray("GET") << "/course/99/details"
                                    << "" << 404 << json << QStringList{};
    QTest::newRow("misspelt on purpose, so right is wrong")
        << QByteArray("GET") << "/course/101/worksheet-sections"
        << "" << 404 << json << QStringList{};
    QTest::newRow("authorised, no token") << QByteArray("GET") << "/mbok/user/transactions"
                                          << "" << 401 << json << QStringList{};
}

void TestDevServer::everyPathAnswers()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(QString, account);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QStringList, checks);

    std::optional<QString> token;
    if (!account.isEmpty()) {
        token = signIn(account, account.section(u'@', 0, 0) + QStringLiteral("12345"));
        QVERIFY(!token->isEmpty());
    }
    const Answer answer = api(verb, path, token);
    QCOMPARE(answer.status, status);
    // Compared as a prefix, so a charset after the type is allowed.
    QVERIFY2(answer.header("Content-Type").startsWith(contentType),
             answer.header("Content-Type").constData());
    // Every JSON answer of the service, error answers included, must have an object at the top; an
    // array there fails the row.
    if (contentType == "application/json")
        QVERIFY2(answer.json.isObject(), answer.body.constData());
    for (const QString &expectation : checks) {
        const QString problem = check(answer, expectation);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

void TestDevServer::sampleDataIsLargeEnough()
{
    const Answer courses = api("GET", QStringLiteral("/all-courses"));
    const Answer paths = api("GET", QStringLiteral("/course/filter/studypath"));
    const Answer classes = api("GET", QStringLiteral("/course/filter/studyclass"));
    QVERIFY(courses.at(QStringLiteral("data")).toArray().size() >= 40);
    QVERIFY(paths.at(QStringLiteral("data")).toArray().size() >= 3);
    QVERIFY(classes.at(QStringLiteral("data")).toArray().size() >= 8);
    // Every course offers a method on every channel, with the names the chooser compares with.
    const QJsonArray all = courses.at(QStringLiteral("data")).toArray();
    for (const QJsonValue &course : all) {
        // One details request for each course, because the list of methods is tested only there.
        const int id = course[QStringLiteral("identifier")].toInt();
        const Answer details = api("GET", QStringLiteral("/course/%1/details").arg(id));
        QSet<QString> types;
        const QJsonArray methods = details.at(QStringLiteral("data/courseEnrolmentMethods/data")).toArray();
        for (const QJsonValue &method : methods) {
            // Methods with another status do not count as offered, so a course that has a channel
            // only in a switched-off form fails the comparison below.
            if (method[QStringLiteral("status")].toInt() == 1)
                types.insert(method[QStringLiteral("enrolType")].toString());
        }
        // Sets are compared, so two methods of one channel count once, but a missing name fails,
        // and so does an extra one.
        QCOMPARE(types, (QSet<QString>{"free", "spay", "zain", "mtn", "mbok"}));
    }
}

void TestDevServer::pagingFollowsNextLinksUnchanged_data()
{
    QTest::addColumn<QString>("firstPage");
    // The number of records expected on each page, in order. The length of the list is also the
    // expected total of pages.
    QTest::addColumn<QList<int>>("pageSizes");
    QTest::newRow("lessons") << "/course/101/section/10101/contents?per_page=50" << QList<int>{50, 50, 20};
    QTest::newRow("worksheets") << "/course/101/section/10151/worksheeet-contents?per_page=50"
                                << QList<int>{50, 50, 20};
    QTest::newRow("one page") << "/course/101/section/10103/contents?per_page=50" << QList<int>{4};
    // An empty section still has one page, with no records on it, hence a list holding 0 and not
    // an empty list.
    QTest::newRow("empty section") << "/course/101/section/10153/worksheeet-contents?per_page=50"
                                   << QList<int>{0};
}

void TestDevServer::pagingFollowsNextLinksUnchanged()
{
    QFETCH(QString, firstPage);
    QFETCH(QList<int>, pageSizes);

    Answer page = api("GET", firstPage);
    QList<int> seen;
    QList<int> identifiers;
    // Runs until a page says that there is no next one. number follows along and must equal the
    // page number the server reports.
    for (int number = 1;; ++number) {
        QCOMPARE(page.status, 200);
        const QJsonArray data = page.at(QStringLiteral("data")).toArray();
        seen.append(static_cast<int>(data.size()));
        for (const QJsonValue &item : data)
            identifiers.append(item[QStringLiteral("identifier")].toInt());
        QCOMPARE(page.at(QStringLiteral("meta/pagination/current_page")).toInt(), number);
        QCOMPARE(page.at(QStringLiteral("meta/pagination/total_pages")).toInt(),
                 qMax<qsizetype>(1, pageSizes.size()));
        const QJsonValue next = page.at(QStringLiteral("meta/pagination/links/next"));
        if (next.isNull())
            break;
        QVERIFY(next.isString());
        // Ends the test if the links never stop, for instance when a page points at itself: the
        // tenth page may not name another one.
        QVERIFY(seen.size() < 10);
        // The link is fetched exactly as the server wrote it, as an absolute address and without
        // api(), so it must carry per_page on by itself. If it did not, the later page sizes would
        // not match.
        page = send("GET", QUrl(next.toString()));
    }
    QCOMPARE(seen, pageSizes);
    // The pages join up: no record twice, none missing, in order.
    for (qsizetype i = 1; i < identifiers.size(); ++i)
        QCOMPARE(identifiers.at(i), identifiers.at(i - 1) + 1);
}

void TestDevServer::filtersNarrowTheCatalogue_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    // Selects the rule that filtersNarrowTheCatalogue() applies: "path" means each course's class
    // belongs to that study path, "class" means the class itself, "name" means the course name
    // contains the value. "all" and "none" concern only the number of results.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");

    QTest::newRow("path") << "studypath=3" << 200 << "path"
                          << "3";
    // The client writes "&&" between the two filters. The empty item between the signs must be
    // skipped without losing the class filter after it.
    QTest::newRow("path and class, with the doubled &") << "studypath=3&&studyclass=7" << 200 << "class"
                                                        << "7";
    // Class 7 does not belong to study path 1, so both filters together match nothing. That is an
    // empty list with status 200, not an error.
    QTest::newRow("class of another path") << "studypath=1&&studyclass=7" << 200 << "none"
                                           << "";
    QTest::newRow("name, other case") << "course=PHYSICS" << 200 << "name"
                                      << "physics";
    // The search word is Arabic, yet the results are checked for "physics" in the course name, so
    // the search must find these courses by either language.
    QTest::newRow("name in Arabic") << "course=" + QString::fromLatin1(
                                                       QUrl::toPercentEncoding(QStringLiteral("الفيزياء")))
                                    << 200 << "name"
                                    << "physics";
    QTest::newRow("empty name") << "course=" << 200 << "all"
                                << "";
    // The escapes may be decoded only after the query has been split. Decoded too early, this
    // would become "course=a" and "b=c" instead of a search for the text "a&b=c".
    QTest::newRow("name with & and =") << "course=a%26b%3Dc" << 200 << "none"
                                       << "";
    QTest::newRow("path not a number") << "studypath=abc" << 422 << ""
                                       << "";
}

void TestDevServer::filtersNarrowTheCatalogue()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QString, kind);
    QFETCH(QString, value);

    // The unfiltered number, counted from the running service so that the test does not depend on
    // the size of the sample data.
    const int total = static_cast<int>(
        api("GET", QStringLiteral("/all-courses")).at(QStringLiteral("data")).toArray().size());
    const Answer answer = api("GET", QStringLiteral("/all-courses?") + query);
    QCOMPARE(answer.status, status);
    if (status != 200)
        return;
    const QJsonArray courses = answer.at(QStringLiteral("data")).toArray();

    // Courses carry a class id but no path id, so the classes of the wanted path are looked up
    // first. The set is filled only for rows of the kind "path".
    QSet<int> classesOfPath;
    const QJsonArray paths =
        api("GET", QStringLiteral("/course/filter/studypath")).at(QStringLiteral("data")).toArray();
    for (const QJsonValue &path : paths) {
        if (kind == QLatin1String("path") && path[QStringLiteral("identifier")].toInt() == value.toInt()) {
            for (const QJsonValue &c : path[QStringLiteral("classes")].toArray())
                classesOfPath.insert(c[QStringLiteral("id")].toInt());
        }
    }

    if (kind == QLatin1String("all")) {
        QCOMPARE(courses.size(), total);
        return;
    }
    if (kind == QLatin1String("none")) {
        QVERIFY(courses.isEmpty());
        return;
    }
    // These two checks give the loop below its meaning: an empty result would pass it without
    // testing anything, and a result as large as the catalogue would mean that the filter did
    // nothing.
    QVERIFY(!courses.isEmpty());
    QVERIFY(courses.size() < total);
    for (const QJsonValue &course : courses) {
        if (kind == QLatin1String("path"))
            QVERIFY(classesOfPath.contains(course[QStringLiteral("studyClassId")].toInt()));
        else if (kind == QLatin1String("class"))
            QCOMPARE(course[QStringLiteral("studyClassId")].toInt(), value.toInt());
        else if (kind == QLatin1String("name"))
            QVERIFY(course[QStringLiteral("courseName")].toString().contains(value, Qt::CaseInsensitive));
    }
}

void TestDevServer::signIn_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("token");
    QTest::addColumn<int>("code");      // "error_code"
    QTest::addColumn<QString>("phone"); // of the signed-in user, when a token comes back

    QTest::newRow("phone, right PIN")
        << "/auth/phone-login?phone=249912345678&temp_sms_pin_check=1234" << true << 0 << "249912345678";
    // The local form with a leading 0 must lead to the same account as the international one:
    // 0912345678 becomes 249912345678.
    QTest::newRow("phone with trunk 0")
        << "/auth/phone-login?phone=0912345678&temp_sms_pin_check=1234" << true << 0 << "249912345678";
    // A wrong PIN and a wrong password are answered with HTTP 200; the refusal is in "error_code"
    // alone, which the client has to read.
    QTest::newRow("phone, wrong PIN")
        << "/auth/phone-login?phone=249912345678&temp_sms_pin_check=4321" << false << 110 << "";
    // A number without an account is not refused: the right PIN signs it in, and the user record
    // then shows that number.
    QTest::newRow("phone, new number")
        << "/auth/phone-login?phone=249961111111&temp_sms_pin_check=1234" << true << 0 << "249961111111";
    QTest::newRow("e-mail, right password")
        << "/auth/email-login?email=amna%40qiro.test&password=amna12345" << true << 0 << "249912345678";
    QTest::newRow("e-mail in capitals")
        << "/auth/email-login?email=AMNA%40QIRO.TEST&password=amna12345" << true << 0 << "249912345678";
    // A wrong password gives 401 and an unknown address 3, so the two cases can be told apart.
    QTest::newRow("e-mail, wrong password")
        << "/auth/email-login?email=amna%40qiro.test&password=amna54321" << false << 401 << "";
    QTest::newRow("e-mail, no such account")
        << "/auth/email-login?email=nobody%40qiro.test&password=whatever1" << false << 3 << "";
}

void TestDevServer::signIn()
{
    QFETCH(QString, path);
    QFETCH(bool, token);
    QFETCH(int, code);
    QFETCH(QString, phone);

    const Answer answer = api("POST", path);
    QCOMPARE(answer.status, 200);
    // The default of -1 makes a missing "error_code" fail. With the usual default of 0 it would
    // look like success.
    QCOMPARE(answer.at(QStringLiteral("error_code")).toInt(-1), code);
    QCOMPARE(answer.at(QStringLiteral("access_token")).isString(), token);
    if (!token)
        return;
    // The token is tried out, not just noted: it must open the user record, and that record must
    // belong to the expected number.
    const Answer user =
        api("GET", QStringLiteral("/auth/user"), answer.at(QStringLiteral("access_token")).toString());
    QCOMPARE(user.at(QStringLiteral("code")).toInt(), 200);
    QCOMPARE(user.at(QStringLiteral("userInfo/data/userPhoneNumber")).toString(), phone);
    // A token that was never issued signs nobody in.
    QCOMPARE(
        api("GET", QStringLiteral("/auth/user"), QStringLiteral("forged")).at(QStringLiteral("code")).toInt(),
        401);
}

void TestDevServer::signUpValidation_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("checks");

    // Each field has its own list of errors under "error", so one answer reports all four at once
    // instead of stopping at the first.
    QTest::newRow("all empty") << "full_name=&phone=&email=&password=&password_confirmation=" << 422
                               << QStringList{"error/full_name/0:string=validation.required",
                                              "error/phone/0:string=validation.required",
                                              "error/email/0:string=validation.required",
                                              "error/password/0:string=validation.required"};
    // The phone is written in the local form while amna's record has 249912345678, so numbers must
    // be brought to one form before they are compared. The fields in order, name and password,
    // must have no entry at all.
    QTest::newRow("phone and e-mail taken")
        << "full_name=Someone&phone=0912345678&email=amna%40qiro.test&password=secret123&password_"
           "confirmation=secret123"
        << 422
        << QStringList{"error/phone/0:string=validation.unique", "error/email/0:string=validation.unique",
                       "error/full_name:absent", "error/password:absent"};
    // The mismatch is reported under "password", not under the confirmation field.
    QTest::newRow("confirmation differs")
        << "full_name=Someone&phone=249961234500&email=someone%40qiro.test&password=secret123&password_"
           "confirmation=secret124"
        << 422 << QStringList{"error/password/0:string=validation.confirmed"};
    QTest::newRow("accepted") << "full_name=Someone&phone=249961234500&email=someone%40qiro.test&password="
                                 "secret123&password_confirmation=secret123"
                              << 200 << QStringList{"error_code:int=0", "access_token:string"};
}

void TestDevServer::signUpValidation()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QStringList, checks);

    const Answer answer = api("POST", QStringLiteral("/auth/email-signup?") + query);
    QCOMPARE(answer.status, status);
    for (const QString &expectation : checks) {
        const QString problem = check(answer, expectation);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    // An accepted sign-up must leave a usable account, so it is used for a second sign-in with the
    // same credentials.
    if (status == 200)
        QVERIFY(!signIn(QStringLiteral("someone@qiro.test"), QStringLiteral("secret123")).isEmpty());
}

void TestDevServer::passwordChange_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("changed");

    QTest::newRow("accepted") << "khalid12345"
                              << "newsecret1"
                              << "newsecret1" << true;
    QTest::newRow("wrong old password") << "khalid00000"
                                        << "newsecret1"
                                        << "newsecret1" << false;
    QTest::newRow("confirmation differs") << "khalid12345"
                                          << "newsecret1"
                                          << "newsecret2" << false;
    // Both entries agree and the old password is right, so the length is the only thing left to
    // refuse.
    QTest::newRow("too short") << "khalid12345"
                               << "short"
                               << "short" << false;
}

void TestDevServer::passwordChange()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(bool, changed);

    const QString token = signIn(QStringLiteral("khalid@qiro.test"), QStringLiteral("khalid12345"));
    const Answer answer =
        api("POST",
            QStringLiteral(
                "/auth/update/user/password?old_password=%1&new_password=%2&new_password_confirmation=%3")
                .arg(oldPassword, newPassword, confirmation),
            token);
    // Refusals come with status 200 too; only the "status" member tells them from an accepted
    // change.
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.at(QStringLiteral("status")).toBool(), changed);
    // Checked through real sign-ins: after a change the new password works and the old one does
    // not, and after a refusal it is the other way round. isEmpty() is true for a failed sign-in,
    // hence the negation.
    QCOMPARE(signIn(QStringLiteral("khalid@qiro.test"), newPassword).isEmpty(), !changed);
    QCOMPARE(signIn(QStringLiteral("khalid@qiro.test"), QStringLiteral("khalid12345")).isEmpty(), changed);
}

void TestDevServer::freeEnrolmentOncePerCourse()
{
    const QString token = signIn(QStringLiteral("omer@qiro.test"), QStringLiteral("omer12345"));
    const QString path = QStringLiteral("/course/102/method/1021/enrol-user/free");
    // Without a token the request gets a real HTTP 401 and must not enrol anyone, which the next
    // check confirms for omer.
    QCOMPARE(api("GET", path).status, 401);
    QCOMPARE(api("GET", QStringLiteral("/course/102/details"), token)
                 .at(QStringLiteral("data/isUserSubscribe"))
                 .toBool(),
             false);
    QCOMPARE(api("GET", path, token).at(QStringLiteral("status")).toInt(), 1);
    QCOMPARE(api("GET", QStringLiteral("/course/102/details"), token)
                 .at(QStringLiteral("data/isUserSubscribe"))
                 .toBool(),
             true);
    // Asking again is no HTTP error; the status member drops from 1 to 0.
    QCOMPARE(api("GET", path, token).at(QStringLiteral("status")).toInt(), 0);
    // A method of another channel is no free enrolment.
    QCOMPARE(api("GET", QStringLiteral("/course/102/method/1026/enrol-user/free"), token).status, 404);
}

void TestDevServer::mbokSubscription_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<int>("course");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code"); // "error_code"

    QTest::newRow("enough balance") << "amna"
                                    << "249912345678" << 102 << 200 << 0;
    QTest::newRow("no balance") << "khalid"
                                << "249911111111" << 102 << 200 << 12;
    QTest::newRow("already subscribed") << "amna"
                                        << "249912345678" << 135 << 200 << 13;
    QTest::newRow("account without phone") << "noor"
                                           << "" << 102 << 200 << 14;
    // The sample number ending in 500 stands for an operator that cannot be reached. The answer is
    // HTTP 500, so the code column is not looked at and holds -1.
    QTest::newRow("service down") << "hassan"
                                  << "249900000500" << 102 << 500 << -1;
    QTest::newRow("signed out") << ""
                                << "249912345678" << 102 << 401 << -1;
}

void TestDevServer::mbokSubscription()
{
    QFETCH(QString, account);
    QFETCH(QString, phone);
    QFETCH(int, course);
    QFETCH(int, status);
    QFETCH(int, code);

    std::optional<QString> token;
    if (!account.isEmpty())
        token = signIn(account + QStringLiteral("@qiro.test"), account + QStringLiteral("12345"));
    // Read before the purchase, so the check afterwards works with the difference and needs no
    // fixed balance. For the signed-out row it is not used again, because that row ends at the
    // status.
    const double before = token ? api("GET", QStringLiteral("/auth/user"), token)
                                      .at(QStringLiteral("userInfo/data/mBok_balance"))
                                      .toDouble()
                                : 0;
    // The mbok method id is the course id times ten plus 6, so course 102 is paid for through
    // 1026.
    const Answer answer = api("POST",
                              QStringLiteral("/course/%1/Subscription/%2/mbok/subscribe?phone=%3")
                                  .arg(course)
                                  .arg(course * 10 + 6)
                                  .arg(phone),
                              token);
    QCOMPARE(answer.status, status);
    if (status != 200)
        return;
    QCOMPARE(answer.at(QStringLiteral("error_code")).toInt(-1), code);
    const Answer user = api("GET", QStringLiteral("/auth/user"), token);
    const double after = user.at(QStringLiteral("userInfo/data/mBok_balance")).toDouble();
    // The price is taken straight from the catalogue of the running server, so the test follows
    // the sample data if prices change.
    const int cost = m_server->catalogue().method(course, course * 10 + 6)->cost;
    // Only a successful purchase may take money. With code 12, 13 or 14 the balance must be the
    // same as before.
    QCOMPARE(after, code == 0 ? before - cost : before);
    if (code == 0)
        QVERIFY(api("GET", QStringLiteral("/course/%1/details").arg(course), token)
                    .at(QStringLiteral("data/isUserSubscribe"))
                    .toBool());
}

void TestDevServer::mtnStart_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("course");
    QTest::addColumn<int>("forced"); // the server's MTN start setting; 0 none
    QTest::addColumn<int>("code");   // "responseCode"

    QTest::newRow("signed out") << "" << 102 << 0 << 0;
    QTest::newRow("MTN customer") << "omer" << 102 << 0 << 0;
    // amna's number, 249912345678, is not an MTN number. omer's, 249922222222, is, which is why
    // the same request succeeds for him in the row above.
    QTest::newRow("not an MTN SIM") << "amna" << 102 << 0 << 601;
    QTest::newRow("already subscribed") << "amna" << 134 << 0 << 111;
    // The setting wins over the account: omer would get 0 without it.
    QTest::newRow("wrong SIM by setting") << "omer" << 102 << 601 << 601;
    QTest::newRow("failure by setting") << "" << 102 << 7 << 7;
}

void TestDevServer::mtnStart()
{
    QFETCH(QString, account);
    QFETCH(int, course);
    QFETCH(int, forced);
    QFETCH(int, code);

    if (forced != 0) {
        // The forced code is an option read from a new server, so that server is started before
        // signing in; a token from the first one would be of no use to it.
        DevServerOptions options;
        options.stateDir = m_dir->filePath(QStringLiteral("forced"));
        options.videos = false;
        options.mtnStartCode = forced;
        startServer(options);
    }
    std::optional<QString> token;
    if (!account.isEmpty())
        token = signIn(account + QStringLiteral("@qiro.test"), account + QStringLiteral("12345"));
    const Answer answer = api(
        "GET", QStringLiteral("/course/%1/Subscription/%2/mtn/initpayment").arg(course).arg(course * 10 + 5),
        token);
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.at(QStringLiteral("responseCode")).toInt(-1), code);
    // A transaction id may appear only when the start succeeded; a refused start must not hand one
    // out.
    QCOMPARE(answer.at(QStringLiteral("transactionDetails/id")).isDouble(), code == 0);
}

void TestDevServer::mtnPaymentThroughTheLandingPage()
{
    const QString base = QStringLiteral("/course/110/Subscription/1105/mtn/");
    // The empty token sends an Authorization header without a credential. The start must treat
    // that as a visitor, not as a bad sign-in.
    const Answer started = api("GET", base + QStringLiteral("initpayment"), QString());
    QCOMPARE(started.at(QStringLiteral("responseCode")).toInt(-1), 0);
    const QString id = QString::number(started.at(QStringLiteral("transactionDetails/id")).toInteger());

    const QUrl landing(site() + QStringLiteral("/LandingPage/?id=") + id);
    const Answer before = send("GET", landing);
    QCOMPARE(before.status, 200);
    QVERIFY(before.body.contains(id.toUtf8()));
    // Before the payment is validated the landing page must not hold the link back into the
    // application, or the client would take an unpaid transaction for a finished one.
    QVERIFY(!before.body.contains("qiro://"));

    // A Zain number is refused, an MTN number signs its owner in and subscribes.
    const Answer refused = api(
        "POST", base + QStringLiteral("validate-payment?phone_number=249912345678&MTN_transaction_id=") + id);
    QCOMPARE(refused.at(QStringLiteral("mtn_data/responseCode")).toInt(-1), 602);
    // The same transaction id is used again after the refusal above, so a wrong number must not
    // use it up.
    const Answer validated = api(
        "POST", base + QStringLiteral("validate-payment?phone_number=249922222222&MTN_transaction_id=") + id);
    QCOMPARE(validated.at(QStringLiteral("mtn_data/responseCode")).toInt(-1), 0);
    const QString token = validated.at(QStringLiteral("access_token")).toString();
    QVERIFY(!token.isEmpty());
    const Answer user = api("GET", QStringLiteral("/auth/user"), token);
    // The payment was started without an account. The number that confirmed it, 249922222222, is
    // omer's, so the token has to be his.
    QCOMPARE(user.at(QStringLiteral("userInfo/data/userEmail")).toString(), QStringLiteral("omer@qiro.test"));
    QVERIFY(api("GET", QStringLiteral("/course/110/details"), token)
                .at(QStringLiteral("data/isUserSubscribe"))
                .toBool());

    const Answer after = send("GET", landing);
    // Now that the transaction is validated, the same page carries the link that returns the
    // customer to the application.
    QVERIFY(after.body.contains("qiro://" + DevServer::defaultSchemeAuthority().toUtf8() +
                                "/mtn-subscription-success"));
    QCOMPARE(send("GET", QUrl(site() + QStringLiteral("/LandingPage/?id=999"))).status, 404);
}

void TestDevServer::zainStart_data()
{
    QTest::addColumn<int>("course");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code"); // "error_code"

    QTest::newRow("PIN sent") << 102 << "0912000000" << 200 << 0;
    // The number lacks the country code but is amna's, who holds course 135. It must match her
    // subscription, which is stored for 249912345678.
    QTest::newRow("number already subscribed") << 135 << "912345678" << 200 << 113;
    QTest::newRow("too many PIN requests") << 102 << "912000119" << 200 << 119;
    QTest::newRow("not a Zain number") << 102 << "0123456789" << 200 << 3;
    QTest::newRow("service down") << 102 << "249900000500" << 500 << -1;
}

void TestDevServer::zainStart()
{
    QFETCH(int, course);
    QFETCH(QString, phone);
    QFETCH(int, status);
    QFETCH(int, code);

    const Answer answer = api("POST", QStringLiteral("/course/%1/Subscription/%2/zain/initpayment?phone=%3")
                                          .arg(course)
                                          .arg(course * 10 + 3)
                                          .arg(phone));
    QCOMPARE(answer.status, status);
    if (status == 200) {
        QCOMPARE(answer.at(QStringLiteral("error_code")).toInt(-1), code);
        // The request id is handed out only when a PIN was sent. zainConfirm() needs that id to go
        // on.
        QCOMPARE(answer.at(QStringLiteral("subscribe_request_id")).isDouble(), code == 0);
    }
}

void TestDevServer::zainConfirm_data()
{
    QTest::addColumn<QString>("otp");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code"); // "zain_data" → "error_code"
    QTest::addColumn<bool>("subscribed");

    QTest::newRow("right PIN") << "1234" << 200 << 0 << true;
    // Code 118 is not 0, and still the caller gets a token and can watch: the number already has
    // what it asked for. A client that reads every code but 0 as failure would lock this customer
    // out.
    QTest::newRow("already subscribed") << "1180" << 200 << 118 << true;
    QTest::newRow("wrong PIN") << "4321" << 200 << 110 << false;
    QTest::newRow("no balance") << "1170" << 200 << 117 << false;
    QTest::newRow("too many attempts") << "1190" << 200 << 119 << false;
    QTest::newRow("operator error") << "0000" << 200 << 1 << false;
    QTest::newRow("service down") << "5000" << 500 << -1 << false;
}

void TestDevServer::zainConfirm()
{
    QFETCH(QString, otp);
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(bool, subscribed);

    // Method 1023 is Zain for course 102. The start uses 0912000000 and the confirmation
    // 912000000, two forms of one number, so the server has to bring both to the same form.
    const QString base = QStringLiteral("/course/102/Subscription/1023/zain/");
    const Answer started = api("POST", base + QStringLiteral("initpayment?phone=0912000000"));
    const QString requestId = QString::number(started.at(QStringLiteral("subscribe_request_id")).toInteger());
    // The client sends the number in the form its Zain rule gives it, without the country code.
    QCOMPARE(
        api("POST", base + QStringLiteral("confirm-payment?phone=912000001&otp=1234&zain_srid=") + requestId)
            .at(QStringLiteral("zain_data/error_code"))
            .toInt(),
        1001);
    // The attempt just before used the same request id and the right PIN with another number,
    // 912000001, and got 1001. It must leave the request open, or this confirmation could not
    // succeed.
    const Answer answer =
        api("POST",
            base + QStringLiteral("confirm-payment?phone=912000000&otp=%1&zain_srid=%2").arg(otp, requestId));
    QCOMPARE(answer.status, status);
    if (status != 200)
        return;
    QCOMPARE(answer.at(QStringLiteral("zain_data/error_code")).toInt(-1), code);
    QCOMPARE(answer.at(QStringLiteral("access_token")).isString(), subscribed);
    if (subscribed) {
        const QString token = answer.at(QStringLiteral("access_token")).toString();
        // The number had no account before, so confirming the payment has to create or find one
        // for it, stored with the country code.
        QCOMPARE(api("GET", QStringLiteral("/auth/user"), token)
                     .at(QStringLiteral("userInfo/data/userPhoneNumber"))
                     .toString(),
                 QStringLiteral("249912000000"));
        QVERIFY(api("GET", QStringLiteral("/course/102/details"), token)
                    .at(QStringLiteral("data/isUserSubscribe"))
                    .toBool());
        // The number now holds the subscription: a new start says so.
        QCOMPARE(api("POST", base + QStringLiteral("initpayment?phone=0912000000"))
                     .at(QStringLiteral("error_code"))
                     .toInt(),
                 113);
    }
}

void TestDevServer::sudaniStart_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("course");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code"); // "responseCode"

    // Here 1 means that the PIN was sent, where Zain and MTN answer 0. Code 0 does not occur among
    // these start rows.
    QTest::newRow("PIN sent") << "" << 102 << "249123000000" << 200 << 1;
    // Sara holds this subscription. Signed in as the owner she gets 111; the next row sends the
    // same number without a token and gets 121, so the answer depends on who asks.
    QTest::newRow("subscribed, signed in as the owner") << "sara" << 128 << "249123456789" << 200 << 111;
    QTest::newRow("subscribed, someone else") << "" << 128 << "249123456789" << 200 << 121;
    // The ending of the number picks the answer here, so both codes can be produced without an
    // account or an existing subscription.
    QTest::newRow("number ending 0111") << "" << 102 << "0123450111" << 200 << 111;
    QTest::newRow("number ending 0121") << "" << 102 << "123450121" << 200 << 121;
    QTest::newRow("not a Sudani number") << "" << 102 << "249912000000" << 200 << 3;
    QTest::newRow("service down") << "" << 102 << "249100000500" << 500 << -1;
}

void TestDevServer::sudaniStart()
{
    QFETCH(QString, account);
    QFETCH(int, course);
    QFETCH(QString, phone);
    QFETCH(int, status);
    QFETCH(int, code);

    std::optional<QString> token;
    if (!account.isEmpty())
        token = signIn(account + QStringLiteral("@qiro.test"), account + QStringLiteral("12345"));
    const Answer answer = api("POST",
                              QStringLiteral("/course/%1/Subscription/%2/sudani/initpayment?phone=%3")
                                  .arg(course)
                                  .arg(course * 10 + 2)
                                  .arg(phone),
                              token);
    QCOMPARE(answer.status, status);
    if (status != 200)
        return;
    QCOMPARE(answer.at(QStringLiteral("responseCode")).toInt(-1), code);
    // Unlike Zain, a request id comes with every answer here, refusals included, so having one
    // does not mean that a PIN is on its way.
    QVERIFY(answer.at(QStringLiteral("requestId")).isDouble());
}

void TestDevServer::sudaniConfirm_data()
{
    QTest::addColumn<QString>("pin");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("success"); // "spay_data" → "status"
    QTest::addColumn<int>("code");     // "spay_data" → "responseCode"
    QTest::addColumn<bool>("token");
    QTest::addColumn<bool>("canWatch");

    QTest::newRow("right PIN") << "1234" << 200 << true << 0 << true << true;
    // The flag and the code contradict each other on purpose: the flag says success, and the token
    // and the access follow the flag, not code 105.
    QTest::newRow("success with the wrong-PIN code") << "1051" << 200 << true << 105 << true << true;
    QTest::newRow("wrong PIN") << "4321" << 200 << false << 105 << false << false;
    QTest::newRow("already subscribed") << "1110" << 200 << false << 111 << true << true;
    // The customer is subscribed but cannot pay, so there is a token and an enrolment but no
    // access to the course. This is the only row where token and canWatch differ.
    QTest::newRow("subscribed without balance") << "1200" << 200 << false << 120 << true << false;
    QTest::newRow("operator error") << "0000" << 200 << false << 1 << false << false;
    QTest::newRow("service down") << "5000" << 500 << false << -1 << false << false;
}

void TestDevServer::sudaniConfirm()
{
    QFETCH(QString, pin);
    QFETCH(int, status);
    QFETCH(bool, success);
    QFETCH(int, code);
    QFETCH(bool, token);
    QFETCH(bool, canWatch);

    const QString base = QStringLiteral("/course/102/Subscription/1022/sudani/");
    const Answer started = api("POST", base + QStringLiteral("initpayment?phone=249123000000"));
    // Turned into text as a whole number, since JSON numbers are doubles and the id goes back to
    // the server in the query.
    const QString requestId = QString::number(started.at(QStringLiteral("requestId")).toInteger());
    const Answer answer = api(
        "POST",
        base + QStringLiteral("confirm-payment?pin_code=%1&srid=%2&phone=249123000000").arg(pin, requestId));
    QCOMPARE(answer.status, status);
    if (status != 200)
        return;
    QCOMPARE(answer.at(QStringLiteral("spay_data/status")).toBool(), success);
    QCOMPARE(answer.at(QStringLiteral("spay_data/responseCode")).toInt(-1), code);
    QCOMPARE(answer.at(QStringLiteral("access_token")).isString(), token);
    if (!token)
        return;
    const Answer details = api("GET", QStringLiteral("/course/102/details"),
                               answer.at(QStringLiteral("access_token")).toString());
    QCOMPARE(details.at(QStringLiteral("data/isUserSubscribe")).toBool(), canWatch);
    // With any token the enrolment itself has status 1, even where canWatch is false, so a client
    // must read "isUserSubscribe" to decide about access.
    QCOMPARE(details.at(QStringLiteral("data/userEnrolmentInfo/data/status")).toInt(), 1);
}

void TestDevServer::unsubscribe_data()
{
    QTest::addColumn<QString>("path");
    // What the first request must answer, and under "again" what the same request must answer when
    // repeated. Where the service is up, the repeat finds nothing left to end.
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("again");

    // The MTN answer nests its result two levels deep; the prefix keeps the rows readable.
    const QString mtn = QStringLiteral("SBody/ns2RemoveUserDistributionListResponse/");
    QTest::newRow("zain") << "/course/135/Subscription/1353/zain/un-subscribe?phone=249912345678"
                          << QStringList{"success:bool=true", "error_code:int=0"}
                          << QStringList{"success:bool=false", "error_code:int=111"};
    // An unreachable Zain still says success, with code 5, so the flag alone does not prove that
    // the subscription has ended. Sudani and MTN report the same trouble as a failure. Since
    // nothing is ended, the repeat gives the same answer.
    QTest::newRow("zain, service down")
        << "/course/141/Subscription/1413/zain/un-subscribe?phone=249900000500"
        << QStringList{"success:bool=true", "error_code:int=5"}
        << QStringList{"success:bool=true", "error_code:int=5"};
    QTest::newRow("sudani") << "/course/136/Subscription/1362/sudani/un-subscribe?phone=249912345678"
                            << QStringList{"status:bool=true", "responseCode:int=0"}
                            << QStringList{"status:bool=false", "responseCode:int=117"};
    QTest::newRow("sudani, service down")
        << "/course/142/Subscription/1422/sudani/un-subscribe?phone=249900000500"
        << QStringList{"status:bool=false", "responseCode:int=500"}
        << QStringList{"status:bool=false", "responseCode:int=500"};
    QTest::newRow("mtn") << "/course/134/Subscription/1345/mtn/un-subscribe?phone=249912345678"
                         << QStringList{mtn + "resultCode:string=0"}
                         << QStringList{mtn + "resultCode:string=1", mtn + "errorCode:string=ERR-104"};
    QTest::newRow("mtn, service down")
        << "/course/143/Subscription/1435/mtn/un-subscribe?phone=249900000500"
        << QStringList{mtn + "resultCode:string=1", mtn + "errorCode:string=ERR-500"}
        << QStringList{mtn + "resultCode:string=1", mtn + "errorCode:string=ERR-500"};
}

void TestDevServer::unsubscribe()
{
    QFETCH(QString, path);
    QFETCH(QStringList, first);
    QFETCH(QStringList, again);

    const QString token = signIn(QStringLiteral("amna@qiro.test"), QStringLiteral("amna12345"));
    // Both rounds run against the same server, so the second one sees what the first changed.
    for (const QStringList &checks : {first, again}) {
        const Answer answer = api("POST", path, token);
        QCOMPARE(answer.status, 200);
        for (const QString &expectation : checks) {
            const QString problem = check(answer, expectation);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
    }
}

void TestDevServer::logMaskingOfTargets_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("logged");

    QTest::newRow("no query") << QByteArray("/api/ads") << QByteArray("/api/ads");
    // Only the password is replaced. The address stays, and the rest of the target is kept byte
    // for byte, escapes included.
    QTest::newRow("password") << QByteArray("/api/auth/email-login?email=a%40b.c&password=p%26ss")
                              << QByteArray("/api/auth/email-login?email=a%40b.c&password=***");
    // Covers each key whose value must be hidden, with the phone number at the end to show that
    // other keys are left alone.
    QTest::newRow("all secret keys")
        << QByteArray("/x?old_password=a&new_password=b&new_password_confirmation=c&password_confirmation=d&"
                      "temp_sms_pin_check=1&pin_code=2&otp=3&phone=249")
        << QByteArray(
               "/x?old_password=***&new_password=***&new_password_confirmation=***&password_confirmation=***&"
               "temp_sms_pin_check=***&pin_code=***&otp=***&phone=249");
    // "%77" is the letter w, so the key reads "password" once decoded. It has to be compared
    // decoded, yet the log keeps the spelling that was sent.
    QTest::newRow("key written with an escape")
        << QByteArray("/x?pass%77ord=secret") << QByteArray("/x?pass%77ord=***");
    QTest::newRow("doubled &, kept") << QByteArray("/api/all-courses?studypath=3&&studyclass=7")
                                     << QByteArray("/api/all-courses?studypath=3&&studyclass=7");
}

void TestDevServer::logMaskingOfTargets()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, logged);
    // Called directly on the class, without a request, so odd spellings are tested exactly as
    // written.
    QCOMPARE(RequestLog::maskTarget(target), logged);
}

void TestDevServer::requestLogMasksCredentials()
{
    const QString token = signIn(QStringLiteral("amna@qiro.test"), QStringLiteral("amna12345"));
    QVERIFY(!token.isEmpty());
    QCOMPARE(api("GET", QStringLiteral("/auth/user"), token).at(QStringLiteral("code")).toInt(), 200);
    // Sends the header with an empty credential, which the log must show as "Bearer <empty>" and
    // not mask like a real token.
    QCOMPARE(api("GET", QStringLiteral("/all-courses"), QString()).status, 200);
    QCOMPARE(
        api("POST", QStringLiteral("/auth/phone-login?phone=249912345678&temp_sms_pin_check=1234")).status,
        200);
    QCOMPARE(api("GET", QStringLiteral("/all-courses?studypath=3&&studyclass=7")).status, 200);

    // The server is still running while its log is read, so each entry must have been written out
    // by the time its answer has arrived.
    QFile file(m_server->options().logFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    QVERIFY(!log.contains(token.toUtf8()));
    QVERIFY(!log.contains("amna12345"));
    QVERIFY(!log.contains("temp_sms_pin_check=1234"));
    QVERIFY(log.contains("\"Bearer ***\""));
    QVERIFY(log.contains("\"Bearer <empty>\""));
    QVERIFY(log.contains("/api/auth/email-login?email=amna%40qiro.test&password=***"));
    QVERIFY(log.contains("temp_sms_pin_check=***"));
    QVERIFY(log.contains("/api/all-courses?studypath=3&&studyclass=7"));
    // One JSON object a line, with what was sent and what was answered.
    const QList<QByteArray> lines = log.trimmed().split('\n');
    // One line for each request above: the sign-in, the user record, the course list, the phone
    // sign-in and the filtered list. A request added to this test changes the number.
    QCOMPARE(lines.size(), 5);
    const QJsonObject entry = QJsonDocument::fromJson(lines.at(1)).object();
    QCOMPARE(entry.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
    QCOMPARE(entry.value(QStringLiteral("target")).toString(), QStringLiteral("/api/auth/user"));
    QCOMPARE(entry.value(QStringLiteral("status")).toInt(), 200);
    QVERIFY(entry.value(QStringLiteral("headers")).isArray());
}

void TestDevServer::updateFileHasItsAnnouncedSize()
{
    for (const QString &os : {QStringLiteral("windows"), QStringLiteral("linux")}) {
        const Answer record = api("GET", QStringLiteral("/updater/check-updates?os_type=") + os);
        const QUrl path(record.at(QStringLiteral("data/App_Path")).toString());
        QCOMPARE(path.scheme(), QStringLiteral("https"));
        const Answer file = send("GET", path);
        QCOMPARE(file.status, 200);
        // The client is told this size before it starts the download, so the two must agree to the
        // byte.
        QCOMPARE(file.body.size(), record.at(QStringLiteral("data/App_Size")).toInteger());
        QVERIFY(file.body.size() > 1024 * 1024);
        QVERIFY(file.body.startsWith("QIRO-DEVSERVER SAMPLE INSTALLER, version 39100."));
    }
    // Without os_type there is no sensible file to offer, so the request is refused with 422.
    QCOMPARE(api("GET", QStringLiteral("/updater/check-updates")).status, 422);

    // The version is a setting; the file follows it.
    DevServerOptions options;
    options.stateDir = m_dir->filePath(QStringLiteral("other"));
    options.videos = false;
    options.appVersion = 39200;
    // A second server in its own directory, because the version is fixed when a server starts. The
    // new number must show in the record, in the file name and in a file that can really be
    // fetched.
    startServer(options);
    const Answer record = api("GET", QStringLiteral("/updater/check-updates?os_type=windows"));
    QCOMPARE(record.at(QStringLiteral("data/App_Version")).toInt(), 39200);
    QVERIFY(record.at(QStringLiteral("data/App_Path"))
                .toString()
                .endsWith(QLatin1String("/QiroSetup-39200.exe")));
    QCOMPARE(send("GET", QUrl(record.at(QStringLiteral("data/App_Path")).toString())).status, 200);
}

void TestDevServer::imageRevalidation_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("value"); // "@" stands for the value the first answer gave
    QTest::addColumn<int>("status");

    QTest::newRow("course image, same tag")
        << "/storage/courses/101.png" << QByteArray("If-None-Match") << QByteArray("@") << 304;
    QTest::newRow("course image, other tag")
        << "/storage/courses/101.png" << QByteArray("If-None-Match") << QByteArray("\"stale\"") << 200;
    QTest::newRow("thumbnail, same date")
        << "/storage/thumbnails/10101001.jpg" << QByteArray("If-Modified-Since") << QByteArray("@") << 304;
    // The file is newer than the date the client names, so it has to be sent in full.
    QTest::newRow("thumbnail, older date")
        << "/storage/thumbnails/10101001.jpg" << QByteArray("If-Modified-Since")
        << QByteArray("Sun, 01 Jan 2023 00:00:00 GMT") << 200;
    QTest::newRow("teacher image, same tag")
        << "/storage/teachers/3.png" << QByteArray("If-None-Match") << QByteArray("@") << 304;
    QTest::newRow("worksheet, same tag")
        << "/storage/worksheets/10151001.pdf" << QByteArray("If-None-Match") << QByteArray("@") << 304;
}

void TestDevServer::imageRevalidation()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, value);
    QFETCH(int, status);

    const QUrl url(site() + path);
    const Answer first = send("GET", url);
    QCOMPARE(first.status, 200);
    QVERIFY(!first.body.isEmpty());
    QVERIFY(!first.header("Cache-Control").isEmpty());
    if (path.endsWith(QLatin1String(".pdf")))
        QVERIFY(first.body.startsWith("%PDF-"));
    else
        QVERIFY(!QImage::fromData(first.body).isNull());
    // "@" is replaced by the validator from the first answer: the ETag when the row sends
    // If-None-Match, otherwise Last-Modified.
    const QByteArray sent =
        value == "@" ? first.header(header == "If-None-Match" ? "ETag" : "Last-Modified") : value;
    // Without this check, a missing ETag or Last-Modified would send an empty header and the row
    // would test something else.
    QVERIFY(!sent.isEmpty());
    const Answer second = send("GET", url, std::nullopt, {{header, sent}});
    QCOMPARE(second.status, status);
    if (status == 304)
        QVERIFY(second.body.isEmpty());
    else
        QCOMPARE(second.body, first.body);
}

void TestDevServer::videoRangeRequests()
{
    DevServerOptions options;
    options.stateDir = m_dir->filePath(QStringLiteral("videos"));
    options.videos = true;
    startServer(options);
    // Without ffmpeg no videos can be made, so the test is skipped and not failed.
    if (m_server->media().videoState() == MediaLibrary::VideoState::ToolMissing)
        QSKIP("ffmpeg is not installed");
    QSignalSpy finished(m_server.get(), &DevServer::videosFinished);
    // Making the videos may take up to three minutes. The signal's first argument says whether it
    // worked, and videoStatus() supplies the message if not.
    QVERIFY(finished.wait(180000));
    QVERIFY2(finished.first().first().toBool(), qPrintable(m_server->media().videoStatus()));

    // The lesson records point at the TLS listener, where the client fetches its videos.
    const Answer lessons = api("GET", QStringLiteral("/course/101/section/10101/contents?per_page=50"));
    // Index 2 is the 540p file. Its address must be on the same port as the service itself.
    const QUrl link(lessons.at(QStringLiteral("data/0/vimeoVideoFiles/2/video_link")).toString());
    QCOMPARE(link.scheme(), QStringLiteral("https"));
    QCOMPARE(link.port(), m_server->siteUrl().port());
    QVERIFY(link.path().endsWith(QLatin1String("/540p.mp4")));

    const Answer whole = send("GET", link);
    QCOMPARE(whole.status, 200);
    QCOMPARE(whole.header("Accept-Ranges"), QByteArray("bytes"));
    // An MP4 file begins with a four-byte length followed by the type of its first box, which is
    // "ftyp".
    QCOMPARE(whole.body.mid(4, 4), QByteArray("ftyp"));
    const qsizetype size = whole.body.size();

    // Both ends of a byte range are included, so 100-199 is 100 bytes.
    const Answer middle = send("GET", link, std::nullopt, {{"Range", "bytes=100-199"}});
    QCOMPARE(middle.status, 206);
    QCOMPARE(middle.header("Content-Range"), "bytes 100-199/" + QByteArray::number(size));
    QCOMPARE(middle.body, whole.body.mid(100, 100));

    // A range without a start counts from the end: the last 64 bytes, not the first ones.
    const Answer tail = send("GET", link, std::nullopt, {{"Range", "bytes=-64"}});
    QCOMPARE(tail.status, 206);
    QCOMPARE(tail.body, whole.body.right(64));

    // A range without an end runs to the last byte, here the final 10 bytes.
    const Answer open =
        send("GET", link, std::nullopt, {{"Range", "bytes=" + QByteArray::number(size - 10) + "-"}});
    QCOMPARE(open.status, 206);
    QCOMPARE(open.body, whole.body.right(10));

    // Byte positions start at 0, so the position equal to the size is one past the last byte. Such
    // a range cannot be met and must give 416.
    QCOMPARE(send("GET", link, std::nullopt, {{"Range", "bytes=" + QByteArray::number(size) + "-"}}).status,
             416);

    // A video changed on the server is the same film followed by a box players skip.
    QCOMPARE(
        send("POST", QUrl(site() + QStringLiteral("/devserver/change-file?path=/video/540p.mp4"))).status,
        200);
    const Answer changed = send("GET", link);
    QVERIFY(changed.header("ETag") != whole.header("ETag"));
    // The old bytes stay in front unchanged, so the film still plays and everything added comes
    // after position size.
    QVERIFY(changed.body.startsWith(whole.body));
    const QByteArray box = changed.body.mid(size);
    QCOMPARE(box.mid(4, 4), QByteArray("free"));
    // The first four bytes of an MP4 box give its length in big-endian order, with this header
    // counted in. Equality shows that the addition is exactly one complete box.
    QCOMPARE(qFromBigEndian<quint32>(box.constData()), quint32(box.size()));

    // A later run with the same state directory reuses the videos.
    options.videos = true;
    startServer(options);
    QSignalSpy again(m_server.get(), &DevServer::videosFinished);
    // Ten seconds against three minutes above: that is enough only if the videos are found in the
    // state directory and not made again.
    QVERIFY(again.wait(10000));
    QCOMPARE(send("GET", QUrl(m_server->mediaUrl().toString() + QStringLiteral("/video/540p.mp4"))).status,
             200);
}

void TestDevServer::delayedAnswerToAClientThatLeft()
{
    DevServerOptions options;
    options.stateDir = m_dir->filePath(QStringLiteral("slow"));
    options.videos = false;
    // Each answer is held back for 300 ms, which leaves time to act while it waits.
    options.latencyMs = 300;
    startServer(options);

    // A client that gives up while its answer waits must not hurt the server.
    QNetworkRequest request(QUrl(m_server->apiUrl().toString() + QStringLiteral("/all-courses")));
    request.setSslConfiguration(m_tls);
    QNetworkReply *left = m_nam->get(request);
    // After 100 ms the request has been sent and its answer is still held back, so the client
    // leaves in the middle. The 400 ms further down carry the test past the moment when the answer
    // was due.
    QTest::qWait(100);
    left->abort();
    delete left;
    // A new client, so that the request which checks the server does not depend on the connection
    // that was aborted.
    m_nam = std::make_unique<QNetworkAccessManager>();
    QTest::qWait(400);

    const Answer answer = api("GET", QStringLiteral("/test"));
    QCOMPARE(answer.status, 200);

    // Nor may a server that ends with answers still waiting.
    QNetworkReply *pending = m_nam->get(request);
    // 50 ms is again shorter than the 300 ms delay, so the server is destroyed while it still owes
    // an answer.
    QTest::qWait(50);
    m_server.reset();
    QSignalSpy finished(pending, &QNetworkReply::finished);
    // The reply may have finished while the server was being destroyed. isFinished() is asked
    // first because the spy, made later, cannot see a signal that has already been sent.
    QVERIFY(pending->isFinished() || finished.wait(10000));
    QVERIFY(pending->error() != QNetworkReply::NoError);
    // Deleted by hand before cleanup() destroys the manager that owns it; Qt takes the reply out
    // of its parent, so it is not deleted twice.
    delete pending;
}

void TestDevServer::catalogueOfAChosenSize_data()
{
    QTest::addColumn<int>("courses");
    // Covers a size below the standard one, the standard itself and one far above it. Only the
    // last reaches the loop over additional courses.
    QTest::newRow("fewer than the standard set") << 10;
    QTest::newRow("the standard set") << Catalogue::kStandardCourseCount;
    QTest::newRow("a thousand") << 1000;
}

void TestDevServer::catalogueOfAChosenSize()
{
    QFETCH(int, courses);
    const Catalogue standard;
    const Catalogue sized(courses);
    QCOMPARE(standard.courses().size(), Catalogue::kStandardCourseCount);
    QCOMPARE(sized.courses().size(), courses);
    // The standard courses stay exactly what they are, whatever the size.
    for (int i = 0; i < std::min(courses, Catalogue::kStandardCourseCount); ++i) {
        // The rest of the sample data and the other tests name courses by fixed ids, so a
        // different size must not move or alter the first ones.
        const Course &a = standard.courses().at(i);
        const Course &b = sized.courses().at(i);
        QCOMPARE(b.id, a.id);
        QCOMPARE(b.classId, a.classId);
        QCOMPARE(b.teacherId, a.teacherId);
        QCOMPARE(b.lessonCount(), a.lessonCount());
        QCOMPARE(b.worksheetCount(), a.worksheetCount());
    }
    // The rest follow on with new ids, each one complete and reachable by its ids.
    for (int i = Catalogue::kStandardCourseCount; i < courses; ++i) {
        const Course &course = sized.courses().at(i);
        // Ids run on without gaps from 101: index 0 is 101, so with 1000 courses the last, index
        // 999, is 1100.
        QCOMPARE(course.id, 101 + i);
        QVERIFY(sized.studyClass(course.classId));
        QVERIFY(sized.teacher(course.teacherId));
        QCOMPARE(course.methods.size(), 8);
        QVERIFY(!course.worksheetSections.isEmpty());
        for (const Section &section : course.sections) {
            // Addresses are compared, not contents: the lookup must return the very object inside
            // the catalogue. For that reason the loop variable has to be a reference; a copy would
            // never match.
            QCOMPARE(sized.section(course.id, section.id), &section);
            if (!section.lessons.isEmpty())
                QCOMPARE(sized.lesson(section.lessons.last().id), &section.lessons.last());
        }
    }

    DevServerOptions options;
    options.stateDir = m_dir->filePath(QStringLiteral("sized"));
    options.videos = false;
    options.courses = courses;
    startServer(options);
    const Answer all = api("GET", QStringLiteral("/all-courses"));
    QCOMPARE(all.status, 200);
    QCOMPARE(all.at(QStringLiteral("data")).toArray().size(), courses);
    // With 10 courses the last id is 110, so 110 must answer and the picture of 111 must give 404.
    // The second half shows that there is nothing beyond the chosen size.
    const int last = 100 + courses;
    QCOMPARE(api("GET", QStringLiteral("/course/%1/details").arg(last)).status, 200);
    QCOMPARE(send("GET", QUrl(site() + QStringLiteral("/storage/courses/%1.png").arg(last))).status, 200);
    QCOMPARE(send("GET", QUrl(site() + QStringLiteral("/storage/courses/%1.png").arg(last + 1))).status, 404);
}

void TestDevServer::connectionLogCountsConnectionsAndBytes()
{
    DevServerOptions options;
    options.stateDir = m_dir->filePath(QStringLiteral("counted"));
    options.videos = false;
    // Placed next to the state directory, so the file can still be read after the server has gone.
    options.connectionLogFile = m_dir->filePath(QStringLiteral("connections.jsonl"));
    startServer(options);

    // One client, requests one after another: one connection carries them all.
    QCOMPARE(api("GET", QStringLiteral("/all-courses")).status, 200);
    QCOMPARE(api("GET", QStringLiteral("/test")).status, 200);
    const Answer picture = send("GET", QUrl(site() + QStringLiteral("/storage/courses/101.png")));
    QCOMPARE(picture.status, 200);
    const QByteArray tag = picture.header("ETag");
    QCOMPARE(send("GET", QUrl(site() + QStringLiteral("/storage/courses/101.png")), std::nullopt,
                  {{"If-None-Match", tag}})
                 .status,
             304);
    // A second client opens a connection of its own.
    m_nam = std::make_unique<QNetworkAccessManager>();
    QCOMPARE(api("GET", QStringLiteral("/test")).status, 200);
    // The client goes first, so that its connections are closed before the server writes its last
    // records.
    m_nam.reset();
    m_server.reset(); // writes what is still open

    QFile file(m_dir->filePath(QStringLiteral("connections.jsonl")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QList<QJsonObject> records;
    for (const QByteArray &line : lines)
        records.append(QJsonDocument::fromJson(line).object());
    // Sorted by id, so the test does not depend on the order in which connections were written
    // when they ended.
    std::sort(records.begin(), records.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("id")).toInt() < b.value(QStringLiteral("id")).toInt();
    });
    const QJsonObject first = records.at(0);
    QCOMPARE(first.value(QStringLiteral("listener")).toString(), QStringLiteral("api"));
    QCOMPARE(first.value(QStringLiteral("handshake")).toString(), QStringLiteral("completed"));
    // The course list, "/test", the picture and its revalidation. Four requests on one record
    // prove that the connection was reused.
    QCOMPARE(first.value(QStringLiteral("requests")).toInt(), 4);
    // Bodies: the course list, "/test", one picture; the 304 has none.
    const qint64 bodies = first.value(QStringLiteral("responseBodyBytes")).toInteger();
    // The total also holds the course list and "/test", so it has to be larger than the picture
    // alone.
    QVERIFY(bodies > picture.body.size());
    // On the wire: the bodies plus TLS and HTTP headers, never less.
    const qint64 wire = first.value(QStringLiteral("bytesSent")).toInteger();
    // The headers and the TLS records, handshake included, come on top of the bodies. The upper
    // limit of 20000 bytes for four answers catches data that is counted twice.
    QVERIFY2(wire > bodies && wire < bodies + 20000,
             qPrintable(QStringLiteral("%1 / %2").arg(wire).arg(bodies)));
    QVERIFY(first.value(QStringLiteral("bytesReceived")).toInteger() > 0);
    QCOMPARE(records.at(1).value(QStringLiteral("requests")).toInt(), 1);
    // The second client asked only for "/test", whose body is 15 bytes long.
    QCOMPARE(records.at(1).value(QStringLiteral("responseBodyBytes")).toInteger(), 15);
}

namespace {

// Every string of an answer that looks like an absolute URL, depth first.
void collectUrls(const QJsonValue &value, QStringList *urls)
{
    // Appends to the list it is given without clearing it, which is what makes the recursion work.
    // Only the start of a string is looked at, so an address in the middle of a text is not found.
    if (value.isString()) {
        const QString text = value.toString();
        if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://")))
            urls->append(text);
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            collectUrls(item, urls);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collectUrls(it.value(), urls);
    }
}

} // namespace

void TestDevServer::publicOriginInEveryAbsoluteUrl_data()
{
    QTest::addColumn<QString>("pathAndQuery");
    // A lower limit, not the exact number. It keeps the test from passing on an answer in which no
    // addresses were found.
    QTest::addColumn<int>("atLeast"); // absolute URLs the answer holds
    QTest::newRow("catalogue: course and teacher pictures") << "/all-courses" << 2 * 57;
    QTest::newRow("course details") << "/course/101/details" << 2;
    // At least three addresses for each of the 50 lessons on the page, and one link to the next
    // page: 151.
    QTest::newRow("lessons: videos, thumbnails, next page")
        << "/course/101/section/10101/contents?per_page=50" << 50 * 3 + 1;
    // The second of three pages has links in both directions, which is why two are added to the
    // 50.
    QTest::newRow("lessons: previous and next page")
        << "/course/101/section/10101/contents?per_page=50&page=2" << 50 + 2;
    QTest::newRow("worksheets and the next page")
        << "/course/101/section/10151/worksheeet-contents?per_page=50" << 50 + 1;
    QTest::newRow("advertisements") << "/ads" << 4;
    QTest::newRow("the installer") << "/updater/check-updates?os_type=windows" << 1;
}

// Behind a front, the service names the front in every address it hands out: a client given
// its own port would go round the front (or refuse an address it was not told of).
void TestDevServer::publicOriginInEveryAbsoluteUrl()
{
    QFETCH(QString, pathAndQuery);
    QFETCH(int, atLeast);
    // A made-up name that is never contacted; it only has to appear in the answers. The requests
    // themselves go to listenUrl(), since site() and api() would now point at the front.
    const QString origin = QStringLiteral("https://front.qiro.test:8443");
    DevServerOptions options;
    options.stateDir = m_dir->filePath(QStringLiteral("fronted"));
    options.videos = false;
    options.publicOrigin = origin;
    startServer(options);
    QCOMPARE(m_server->siteUrl().toString(), origin);
    QCOMPARE(m_server->apiUrl().toString(), origin + QStringLiteral("/api"));
    QVERIFY(m_server->listenUrl().toString().startsWith(QLatin1String("https://127.0.0.1:")));

    // The listener itself still answers (the front forwards to it).
    const Answer answer = send(
        "GET",
        QUrl::fromEncoded((m_server->listenUrl().toString() + QStringLiteral("/api") + pathAndQuery).toUtf8(),
                          QUrl::StrictMode));
    QCOMPARE(answer.status, 200);
    QStringList urls;
    collectUrls(answer.json.isArray() ? QJsonValue(answer.json.array()) : QJsonValue(answer.json.object()),
                &urls);
    QVERIFY2(urls.size() >= atLeast, qPrintable(QString::number(urls.size())));
    for (const QString &url : std::as_const(urls)) {
        // The slash belongs to the comparison: without it an address on port 84431 would also
        // begin with the origin.
        QVERIFY2(url.startsWith(origin + QLatin1Char('/')), qPrintable(url));
        // What the front would forward is there on the listener.
        if (url == urls.first() || url == urls.last()) {
            // Cuts off the origin and puts the listener in its place, as a front does when it
            // forwards: the part from the first slash of the path onwards stays as it is.
            const QUrl local(m_server->listenUrl().toString() + url.mid(origin.size()));
            // The installer is asked for by HEAD, which proves that it is there without fetching
            // more than a megabyte.
            const Answer followed = send(url.endsWith(QLatin1String(".exe")) ? "HEAD" : "GET", local);
            QVERIFY2(followed.status == 200,
                     qPrintable(QStringLiteral("%1: %2").arg(url).arg(followed.status)));
        }
    }
}

void TestDevServer::publicOriginMustBeAnOrigin_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<bool>("taken");
    QTest::newRow("host and port") << "https://127.0.0.1:8443" << true;
    QTest::newRow("host only") << "https://front.qiro.test" << true;
    // A single closing slash is tolerated, but the server drops it, so the addresses built from
    // the origin do not get two.
    QTest::newRow("a closing slash") << "https://front.qiro.test:8443/" << true;
    QTest::newRow("plain http") << "http://127.0.0.1:8443" << false;
    QTest::newRow("no host") << "https://" << false;
    QTest::newRow("a path") << "https://127.0.0.1:8443/api" << false;
    QTest::newRow("a query") << "https://127.0.0.1:8443?x=1" << false;
    // A user name before the host would end up in every address handed out, so it is refused
    // although it is valid in a URL.
    QTest::newRow("credentials") << "https://user@127.0.0.1:8443" << false;
    QTest::newRow("not a URL") << "front" << false;
}

void TestDevServer::publicOriginMustBeAnOrigin()
{
    QFETCH(QString, origin);
    QFETCH(bool, taken);
    // The check on its own and start() must agree, so each row tests both with the same origin.
    QCOMPARE(DevServer::isValidOrigin(origin), taken);
    DevServerOptions options;
    options.stateDir = m_dir->filePath(QStringLiteral("origin"));
    options.videos = false;
    options.publicOrigin = origin;
    // A server of its own, running beside the one from init(), hence the separate state directory.
    // It goes at the end of the row without a client ever connecting.
    DevServer server(options);
    QString error;
    QCOMPARE(server.start(&error), taken);
    // A successful start must leave the message empty, and a refused one must say why.
    QCOMPARE(error.isEmpty(), taken);
    // Both sides get exactly one slash at the end, so that origins written with and without it can
    // be compared in one way.
    if (taken)
        QCOMPARE(server.siteUrl().toString() + QLatin1Char('/'),
                 origin.endsWith(QLatin1Char('/')) ? origin : origin + QLatin1Char('/'));
}

// ---------------------------------------------------------------------------------------------
// The two faults of a costly link: a connection that breaks in the middle of a file, and a file
// that changes on the server while a student holds part of it.

void TestDevServer::brokenLinkEndsTheFileAfterTheGivenBytes_data()
{
    QTest::addColumn<QString>("path");
    // Whether the fault applies to this file. Where it does not, the same setting must leave the
    // answer whole.
    QTest::addColumn<bool>("cut");
    QTest::newRow("worksheet") << "/storage/worksheets/10151001.pdf" << true;
    QTest::newRow("another worksheet") << "/storage/worksheets/10152003.pdf" << true;
    // Only the files a student keeps break; the rest of the service answers whole.
    QTest::newRow("course picture") << "/storage/courses/101.png" << false;
    QTest::newRow("installer") << "/downloads/QiroSetup-39100.exe" << false;
    QTest::newRow("catalogue") << "/api/all-courses" << false;
}

void TestDevServer::brokenLinkEndsTheFileAfterTheGivenBytes()
{
    QFETCH(QString, path);
    QFETCH(bool, cut);
    const QUrl url(site() + path);
    const Answer whole = send("GET", url);
    QCOMPARE(whole.status, 200);
    // The file must be well over the limit, so that the break falls inside it and several ranges
    // are needed to finish it.
    QVERIFY(whole.body.size() > 3000);

    const Answer set = send("POST", QUrl(site() + QStringLiteral("/devserver/drop-after-bytes?bytes=1000")));
    QCOMPARE(set.status, 200);
    QCOMPARE(set.at(QStringLiteral("dropAfterBytes")).toInteger(), 1000);
    // Asked from the server object as well, to show that the request changed the running server
    // and did not merely echo the number.
    QCOMPARE(m_server->dropAfterBytes(), 1000);

    const Answer first = send("GET", url);
    if (!cut) {
        QCOMPARE(first.error, QNetworkReply::NoError);
        QCOMPARE(first.body, whole.body);
        return;
    }
    // The head announced the whole file; the connection ended after 1000 bytes of it.
    QVERIFY(first.error != QNetworkReply::NoError);
    // Only the announced length tells the client that something is missing, so it must name the
    // full size and not the 1000 bytes that were sent.
    QCOMPARE(first.header("Content-Length").toLongLong(), whole.body.size());
    QCOMPARE(first.body, whole.body.left(1000));

    // A range from there brings the next 1000 bytes, and so on to the end.
    QByteArray joined = first.body;
    // For a file of 3500 bytes, joined grows from 1000 to 2000 and 3000, each time through a
    // broken answer, and the last range brings 500 bytes and ends cleanly.
    while (joined.size() < whole.body.size()) {
        // A client of its own for each try: this Qt may hand the next request to the connection
        // that has just broken, which then fails without a byte.
        m_nam = std::make_unique<QNetworkAccessManager>();
        const Answer next =
            send("GET", url, std::nullopt, {{"Range", "bytes=" + QByteArray::number(joined.size()) + "-"}});
        QCOMPARE(next.status, 206);
        const qint64 rest = whole.body.size() - joined.size();
        QCOMPARE(next.body.size(), qMin<qint64>(1000, rest));
        // The limit counts the bytes of each answer, not positions in the file. A rest of exactly
        // 1000 bytes still fits, so the answer that brings it ends without an error.
        QCOMPARE(next.error == QNetworkReply::NoError, rest <= 1000);
        joined += next.body;
    }
    QCOMPARE(joined, whole.body);

    // Off again: whole answers.
    m_nam = std::make_unique<QNetworkAccessManager>();
    // Zero switches the fault off; it is also the value a server has when nothing was set.
    QCOMPARE(send("POST", QUrl(site() + QStringLiteral("/devserver/drop-after-bytes?bytes=0"))).status, 200);
    const Answer again = send("GET", url);
    QCOMPARE(again.error, QNetworkReply::NoError);
    QCOMPARE(again.body, whole.body);
}

void TestDevServer::brokenLinkFromTheCommandLineOption()
{
    DevServerOptions options;
    // The same directory that init() used. That works because startServer() ends the first server
    // before it builds the second.
    options.stateDir = m_dir->filePath(QStringLiteral("state"));
    options.videos = false;
    options.dropAfterBytes = 777;
    startServer(options);
    QCOMPARE(m_server->dropAfterBytes(), 777);
    const Answer first = send("GET", QUrl(site() + QStringLiteral("/storage/worksheets/10151002.pdf")));
    QVERIFY(first.error != QNetworkReply::NoError);
    // Counted in bytes of the body, so the headers do not use up any of the 777.
    QCOMPARE(first.body.size(), 777);
    QVERIFY(first.body.startsWith("%PDF-"));
}

void TestDevServer::changedFileHasOtherValidators()
{
    const QString path = QStringLiteral("/storage/worksheets/10151001.pdf");
    const QUrl url(site() + path);
    const Answer before = send("GET", url);
    QCOMPARE(before.status, 200);
    const QByteArray oldTag = before.header("ETag");
    // parseHttpDate() gives no value for a date it cannot read, so the next check also proves that
    // the header is well formed.
    const std::optional<QDateTime> oldDate = parseHttpDate(before.header("Last-Modified"));
    QVERIFY(oldDate);

    const Answer changed = send("POST", QUrl(site() + QStringLiteral("/devserver/change-file?path=") +
                                             QString::fromLatin1(QUrl::toPercentEncoding(path))));
    QCOMPARE(changed.status, 200);

    const Answer after = send("GET", url);
    QCOMPARE(after.status, 200);
    QVERIFY(after.header("ETag") != oldTag);
    // The answer to the change request already names the new tag and size, and the file must then
    // be served with exactly those.
    QCOMPARE(after.header("ETag"), changed.at(QStringLiteral("etag")).toString().toLatin1());
    QVERIFY(after.body.size() != before.body.size());
    QCOMPARE(after.body.size(), changed.at(QStringLiteral("size")).toInteger());
    // HTTP dates count whole seconds, and here the change follows the first answer almost at once.
    // The new date must therefore be moved on by at least a second, or a client that compares
    // dates would miss the change.
    QVERIFY(*parseHttpDate(after.header("Last-Modified")) > *oldDate);
    // Still a PDF document: the same pages, with a line after its end.
    QVERIFY(after.body.startsWith(before.body));
    QVERIFY(after.body.startsWith("%PDF-"));

    // A range under the old tag is no longer that file's: the whole new file comes instead.
    const Answer resumed = send("GET", url, std::nullopt, {{"Range", "bytes=100-"}, {"If-Range", oldTag}});
    QCOMPARE(resumed.status, 200);
    QCOMPARE(resumed.body, after.body);
    // With the tag of the present file the range is honoured. The two requests together show that
    // the tag decides and not the range.
    const Answer current =
        send("GET", url, std::nullopt, {{"Range", "bytes=100-"}, {"If-Range", after.header("ETag")}});
    QCOMPARE(current.status, 206);
    QCOMPARE(current.body, after.body.mid(100));

    // Each change is another file again; other worksheets stay as they were.
    QCOMPARE(send("POST", QUrl(site() + QStringLiteral("/devserver/change-file?path=") + path)).status, 200);
    QVERIFY(send("GET", url).header("ETag") != after.header("ETag"));
    const QUrl other(site() + QStringLiteral("/storage/worksheets/10151002.pdf"));
    // Two fetches of an untouched worksheet give the same tag, so tags do not change merely
    // because a file is served again or another one is changed.
    QCOMPARE(send("GET", other).header("ETag"), send("GET", other).header("ETag"));
}

void TestDevServer::controlRequestsRefuseWhatTheyCannotDo_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    // The control requests change the server, so they accept POST only; a GET gets 405 even when
    // its parameters are right.
    QTest::newRow("GET") << QByteArray("GET") << "/devserver/drop-after-bytes?bytes=10" << 405;
    QTest::newRow("no bytes") << QByteArray("POST") << "/devserver/drop-after-bytes" << 422;
    QTest::newRow("negative") << QByteArray("POST") << "/devserver/drop-after-bytes?bytes=-5" << 422;
    QTest::newRow("not a number") << QByteArray("POST") << "/devserver/drop-after-bytes?bytes=ten" << 422;
    // A missing path is treated as a file that does not exist, 404, whereas a missing or unusable
    // number above is 422.
    QTest::newRow("no path") << QByteArray("POST") << "/devserver/change-file" << 404;
    QTest::newRow("unknown worksheet")
        << QByteArray("POST") << "/devserver/change-file?path=/storage/worksheets/1.pdf" << 404;
    QTest::newRow("a picture") << QByteArray("POST") << "/devserver/change-file?path=/storage/courses/101.png"
                               << 404;
    // The dots are inside the query, where QUrl leaves them alone, so the server receives them as
    // written and must find no such worksheet.
    QTest::newRow("outside") << QByteArray("POST")
                             << "/devserver/change-file?path=/storage/worksheets/../../etc/passwd" << 404;
    QTest::newRow("unknown control") << QByteArray("POST") << "/devserver/other" << 404;
}

void TestDevServer::controlRequestsRefuseWhatTheyCannotDo()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, target);
    QFETCH(int, status);
    QCOMPARE(send(verb, QUrl::fromEncoded((site() + target).toUtf8())).status, status);
    // A refused request must leave the setting untouched. Zero means that no answer is cut, which
    // the download below confirms.
    QCOMPARE(m_server->dropAfterBytes(), 0);
    // Nothing broke meanwhile.
    const Answer file = send("GET", QUrl(site() + QStringLiteral("/storage/worksheets/10151001.pdf")));
    QCOMPARE(file.error, QNetworkReply::NoError);
}

// Supplies main(), which creates the Qt application object and runs the class. The include after
// it is needed because a class with Q_OBJECT is defined in this source file: the code that moc
// generates must be compiled after the class.
QTEST_MAIN(TestDevServer)
#include "tst_devserver.moc"
