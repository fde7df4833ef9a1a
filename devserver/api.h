#pragma once

#include "http.h"
#include "router.h"

#include <QJsonObject>
#include <QString>

namespace qiro::devserver {

class AccountStore;
class Catalogue;
class MediaLibrary;
struct Account;
struct Course;
struct Enrolment;
struct Lesson;
struct Worksheet;

struct ApiSettings
{
    QString siteUrl;         // "https://127.0.0.1:PORT": API under "/api", files under "/storage"
    QString mediaUrl;        // "http://127.0.0.1:PORT": the videos again, for a browser
    int appVersion = 0;      // "App_Version" of the update record
    QString schemeAuthority; // authority of the "qiro:" success link
    int mtnStartCode = 0;    // when not 0, every MTN start answers this "responseCode"
};

// The learning service's routes: the REST API under "/api", the generated files, the installer,
// the MTN landing page and the lesson videos (on the TLS listener; the videos also on the plain one).
// Each area registers its own routes next to its handlers, in api_auth.cpp, api_catalogue.cpp,
// api_payments.cpp and api_media.cpp; api.cpp puts the areas together.
class Api
{
public:
    Api(const Catalogue &catalogue, AccountStore &accounts, MediaLibrary &media, ApiSettings settings);

    [[nodiscard]] HttpReply secure(const Request &request) const { return m_secure.dispatch(request); }
    [[nodiscard]] HttpReply media(const Request &request) const { return m_media.dispatch(request); }

    [[nodiscard]] QString apiUrl() const { return m_settings.siteUrl + QStringLiteral("/api"); }
    [[nodiscard]] QString successLink() const;

private:
    void addRoutes();
    [[nodiscard]] Account *caller(const Request &request) const;

    // Sign-in and the account.
    void addAuthRoutes();
    HttpReply currentUser(const Request &request) const;
    HttpReply phoneLogin(const Request &request) const;
    HttpReply isPhoneExist(const Request &request) const;
    HttpReply emailLogin(const Request &request) const;
    HttpReply emailSignUp(const Request &request) const;
    HttpReply updateUserInfo(const Request &request) const;
    HttpReply updateUserPassword(const Request &request) const;
    [[nodiscard]] QJsonObject userRecord(const Account &account) const;
    [[nodiscard]] QJsonObject enrolmentRecord(const Enrolment &enrolment) const;

    // The catalogue.
    void addCatalogueRoutes();
    HttpReply allCourses(const Request &request) const;
    HttpReply studyPaths() const;
    HttpReply studyClasses() const;
    HttpReply courseDetails(const Request &request, int courseId) const;
    HttpReply courseSections(int courseId) const;
    HttpReply sectionContents(const Request &request, int courseId, int sectionId) const;
    HttpReply worksheetSections(int courseId) const;
    HttpReply worksheetContents(const Request &request, int courseId, int sectionId) const;
    HttpReply ads() const;
    [[nodiscard]] QJsonObject courseRecord(const Course &course, const Account *account) const;
    [[nodiscard]] QJsonObject lessonRecord(const Lesson &lesson) const;
    [[nodiscard]] QJsonObject worksheetRecord(const Worksheet &worksheet) const;
    [[nodiscard]] QString courseImageUrl(int courseId) const;
    [[nodiscard]] QString teacherImageUrl(int teacherId) const;

    // Subscriptions and payments, with the MTN landing page and the mBok guide.
    void addPaymentRoutes();
    HttpReply freeEnrolment(const Request &request, int courseId, int methodId) const;
    HttpReply mbokSubscribe(const Request &request, int courseId, int methodId) const;
    HttpReply mbokTransactions(const Request &request) const;
    HttpReply mtnInitPayment(const Request &request, int courseId, int methodId) const;
    HttpReply mtnValidatePayment(const Request &request, int courseId, int methodId) const;
    HttpReply mtnUnsubscribe(const Request &request, int courseId, int methodId) const;
    HttpReply zainInitPayment(const Request &request, int courseId, int methodId) const;
    HttpReply zainConfirmPayment(const Request &request, int courseId, int methodId) const;
    HttpReply zainUnsubscribe(const Request &request, int courseId, int methodId) const;
    HttpReply spayInitPayment(const Request &request, int courseId, int methodId) const;
    HttpReply spayConfirmPayment(const Request &request, int courseId, int methodId) const;
    HttpReply spayUnsubscribe(const Request &request, int courseId, int methodId) const;
    HttpReply mtnLandingPage(const Request &request) const;

    // Generated files, the installer with its update record, and the lesson videos.
    void addMediaRoutes();
    HttpReply checkForUpdates(const Request &request) const;
    HttpReply video(const Request &request, const QString &quality) const;
    [[nodiscard]] QString installerName(const QString &osType) const;

    const Catalogue &m_catalogue;
    AccountStore &m_accounts;
    MediaLibrary &m_mediaLibrary;
    ApiSettings m_settings;
    Router m_secure;
    Router m_media;
};

} // namespace qiro::devserver
