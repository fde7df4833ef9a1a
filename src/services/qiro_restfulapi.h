#pragma once

#include "services/networking.h"

#include <QCoroTask>
#include <QString>

namespace qiro {

// The learning service's REST API: one operation per endpoint. Each builds its URL from
// kQiroRestFulApiURL(), a fixed path and percent-encoded query values, sends it through a new
// NetworkHelper and hands back that request's result unchanged. It holds no state: make one
// whenever needed. The token sent is authToken() at the moment the operation is called, except
// where an operation says otherwise.
class ApiModel
{
public:
    // GET /auth/user. Copies the stored "authToken" ("" when none) into authToken() first.
    [[nodiscard]] QCoro::Task<RequestResult> auth() const;

    // Unauthorised (postData): any non-200 answer is absent.
    [[nodiscard]] QCoro::Task<RequestResult> phoneLogin(const QString &phone, const QString &pin) const;
    [[nodiscard]] QCoro::Task<RequestResult> isPhoneExist(const QString &phone) const;
    [[nodiscard]] QCoro::Task<RequestResult> emailLogin(const QString &email, const QString &password) const;

    [[nodiscard]] QCoro::Task<RequestResult> updateUserInfo(const QString &fullName,
                                                            const QString &email) const;
    [[nodiscard]] QCoro::Task<RequestResult> updateUserPassword(const QString &oldPassword,
                                                                const QString &newPassword,
                                                                const QString &confirmation) const;

    // The full course list narrowed by the stored "pathId"/"classId"; sends the stored
    // "authToken" ("" when none), without touching authToken().
    [[nodiscard]] QCoro::Task<RequestResult> getAllCourse() const;
    [[nodiscard]] QCoro::Task<RequestResult> getCourseByName(const QString &name) const;
    [[nodiscard]] QCoro::Task<RequestResult> getCourseByPath(int pathId) const;
    [[nodiscard]] QCoro::Task<RequestResult> getCourseByPathAndClass(int pathId, int classId) const;
    [[nodiscard]] QCoro::Task<RequestResult> getFilterData() const;
    [[nodiscard]] QCoro::Task<RequestResult> getCourseClassFilter() const;

    [[nodiscard]] QCoro::Task<RequestResult> getCourseInfo(int courseId) const;
    [[nodiscard]] QCoro::Task<RequestResult> getCourseSections(int courseId) const;
    [[nodiscard]] QCoro::Task<RequestResult> getCourseSectionContents(int courseId, int sectionId) const;
    // `url` is a "next" link of an earlier page, sent unchanged. The token goes only to the
    // service's own origin: a link elsewhere is not requested (failure Other).
    [[nodiscard]] QCoro::Task<RequestResult> getCourseSectionContentsByPagination(const QString &url) const;
    [[nodiscard]] QCoro::Task<RequestResult> getWorksheetSections(int courseId) const;
    [[nodiscard]] QCoro::Task<RequestResult> getWorksheetContents(int courseId, int sectionId) const;
    [[nodiscard]] QCoro::Task<RequestResult> getWorksheetContentsByPagination(const QString &url) const;

    [[nodiscard]] QCoro::Task<RequestResult> getAllAds() const;
    [[nodiscard]] QCoro::Task<RequestResult> checkForUpdates(const QString &osType) const;

    [[nodiscard]] QCoro::Task<RequestResult> courseFreeEnrolment(int courseId, int methodId) const;
    [[nodiscard]] QCoro::Task<RequestResult> courseMbokConfirmSubscription(int courseId, int methodId,
                                                                           const QString &phone) const;
    [[nodiscard]] QCoro::Task<RequestResult> courseMbokGetUserTransactions() const;
    [[nodiscard]] QCoro::Task<RequestResult> courseMtnInitPayment(int courseId, int methodId) const;
    [[nodiscard]] QCoro::Task<RequestResult> courseMtnValidatePayment(int courseId, int methodId,
                                                                      const QString &phone,
                                                                      const QString &transactionId) const;
    [[nodiscard]] QCoro::Task<RequestResult> courseMtnUnSubscribe(int courseId, int methodId,
                                                                  const QString &phone) const;
    [[nodiscard]] QCoro::Task<RequestResult> courseZainInitPayment(int courseId, int methodId,
                                                                   const QString &phone) const;
    // Note the argument order: phone, request id, one-time code.
    [[nodiscard]] QCoro::Task<RequestResult> courseZainConfirmPayment(int courseId, int methodId,
                                                                      const QString &phone,
                                                                      const QString &requestId,
                                                                      const QString &otp) const;
    [[nodiscard]] QCoro::Task<RequestResult> zainUnSubscribe(int courseId, int methodId,
                                                             const QString &phone) const;
    [[nodiscard]] QCoro::Task<RequestResult> courseSpayInitPayment(int courseId, int methodId,
                                                                   const QString &phone) const;
    // Note the argument order: request id, PIN, phone.
    [[nodiscard]] QCoro::Task<RequestResult> courseSpayConfirmPayment(int courseId, int methodId,
                                                                      const QString &requestId,
                                                                      const QString &pin,
                                                                      const QString &phone) const;
    [[nodiscard]] QCoro::Task<RequestResult> spayUnSubscribe(int courseId, int methodId,
                                                             const QString &phone) const;

    // The three requests the screens send themselves; they report the status and the body
    // decoded whatever the status.
    // GET /test, no headers; the body is not read (status only).
    [[nodiscard]] QCoro::Task<RawResponse> testConnection() const;
    // GET /auth/user with the current authToken(); the body's "code" tells signed in (200) from not (401).
    [[nodiscard]] QCoro::Task<RawResponse> currentUser() const;
    // POST /auth/email-signup, JSON headers but no "Authorization"; 422 carries validation errors.
    [[nodiscard]] QCoro::Task<RawResponse> emailSignUp(const QString &fullName, const QString &phone,
                                                       const QString &email, const QString &password,
                                                       const QString &confirmation) const;

    // The URL an operation sends, for the screens that open a service page themselves.
    // `pathAndQuery` is appended to the base URL as it stands.
    [[nodiscard]] static QString url(const QString &pathAndQuery);
    // A caller-supplied value percent-encoded as a query component (all but unreserved characters).
    [[nodiscard]] static QString queryValue(const QString &value);
};

} // namespace qiro
