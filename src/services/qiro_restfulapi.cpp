#include "services/qiro_restfulapi.h"

#include "model/page_position.h"
#include "services/settings_store.h"
#include "utilities/constant.h"

#include <QUrl>

namespace qiro {

namespace {

using network::Method;

// Query values travel as query components: everything but the unreserved characters is
// percent-encoded (UTF-8), so "&", "=", "+", "#" and blanks reach the server as sent.
QString q(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString n(int value)
{
    return QString::number(value);
}

QString subscription(int courseId, int methodId)
{
    return QStringLiteral("/course/") + n(courseId) + QStringLiteral("/Subscription/") + n(methodId);
}

QString currentToken()
{
    return authToken();
}

QCoro::Task<RequestResult> refused()
{
    co_return RequestResult::fromFailure(
        {TransportFailure::Kind::Other, QStringLiteral("link outside the service's origin not requested")});
}

QCoro::Task<RequestResult> getByToken(const QString &pathAndQuery)
{
    return NetworkHelper(ApiModel::url(pathAndQuery), currentToken()).getByToken();
}

QCoro::Task<RequestResult> postByToken(const QString &pathAndQuery)
{
    return NetworkHelper(ApiModel::url(pathAndQuery), currentToken()).postByToken();
}

QCoro::Task<RequestResult> postData(const QString &pathAndQuery)
{
    return NetworkHelper(ApiModel::url(pathAndQuery)).postData();
}

} // namespace

QString ApiModel::url(const QString &pathAndQuery)
{
    return kQiroRestFulApiURL() + pathAndQuery;
}

QString ApiModel::queryValue(const QString &value)
{
    return q(value);
}

QCoro::Task<RequestResult> ApiModel::auth() const
{
    authToken() = getAuthToken().value_or(QString());
    return getByToken(QStringLiteral("/auth/user"));
}

QCoro::Task<RequestResult> ApiModel::phoneLogin(const QString &phone, const QString &pin) const
{
    return postData(QStringLiteral("/auth/phone-login?phone=") + q(phone) +
                    QStringLiteral("&temp_sms_pin_check=") + q(pin));
}

QCoro::Task<RequestResult> ApiModel::isPhoneExist(const QString &phone) const
{
    return postData(QStringLiteral("/auth/is-phone-exist?phone=") + q(phone));
}

QCoro::Task<RequestResult> ApiModel::emailLogin(const QString &email, const QString &password) const
{
    return postData(QStringLiteral("/auth/email-login?email=") + q(email) + QStringLiteral("&password=") +
                    q(password));
}

QCoro::Task<RequestResult> ApiModel::updateUserInfo(const QString &fullName, const QString &email) const
{
    return postByToken(QStringLiteral("/auth/update/user/info?full_name=") + q(fullName) +
                       QStringLiteral("&email=") + q(email));
}

QCoro::Task<RequestResult> ApiModel::updateUserPassword(const QString &oldPassword,
                                                        const QString &newPassword,
                                                        const QString &confirmation) const
{
    return postByToken(QStringLiteral("/auth/update/user/password?old_password=") + q(oldPassword) +
                       QStringLiteral("&new_password=") + q(newPassword) +
                       QStringLiteral("&new_password_confirmation=") + q(confirmation));
}

QCoro::Task<RequestResult> ApiModel::getAllCourse() const
{
    const QString token = getAuthToken().value_or(QString());
    QString pathAndQuery = QStringLiteral("/all-courses");
    if (checkClassId() && checkPathId()) {
        const std::optional<int> pathId = getPathId();
        const std::optional<int> classId = getClassId();
        if (pathId && classId)
            pathAndQuery +=
                QStringLiteral("?studypath=") + n(*pathId) + QStringLiteral("&&studyclass=") + n(*classId);
    } else if (!checkClassId() && checkPathId()) {
        if (const std::optional<int> pathId = getPathId())
            pathAndQuery += QStringLiteral("?studypath=") + n(*pathId);
    }
    return NetworkHelper(url(pathAndQuery), token).getByToken();
}

QCoro::Task<RequestResult> ApiModel::getCourseByName(const QString &name) const
{
    return getByToken(QStringLiteral("/all-courses?course=") + q(name));
}

QCoro::Task<RequestResult> ApiModel::getCourseByPath(int pathId) const
{
    return getByToken(QStringLiteral("/all-courses?studypath=") + n(pathId));
}

QCoro::Task<RequestResult> ApiModel::getCourseByPathAndClass(int pathId, int classId) const
{
    return getByToken(QStringLiteral("/all-courses?studypath=") + n(pathId) +
                      QStringLiteral("&&studyclass=") + n(classId));
}

QCoro::Task<RequestResult> ApiModel::getFilterData() const
{
    return getByToken(QStringLiteral("/course/filter/studypath"));
}

QCoro::Task<RequestResult> ApiModel::getCourseClassFilter() const
{
    return getByToken(QStringLiteral("/course/filter/studyclass"));
}

QCoro::Task<RequestResult> ApiModel::getCourseInfo(int courseId) const
{
    return getByToken(QStringLiteral("/course/") + n(courseId) + QStringLiteral("/details"));
}

QCoro::Task<RequestResult> ApiModel::getCourseSections(int courseId) const
{
    return getByToken(QStringLiteral("/course/") + n(courseId) + QStringLiteral("/sections"));
}

QCoro::Task<RequestResult> ApiModel::getCourseSectionContents(int courseId, int sectionId) const
{
    return getByToken(QStringLiteral("/course/") + n(courseId) + QStringLiteral("/section/") + n(sectionId) +
                      QStringLiteral("/contents?per_page=50"));
}

QCoro::Task<RequestResult> ApiModel::getCourseSectionContentsByPagination(const QString &url) const
{
    if (!isOnServiceOrigin(url, kQiroRestFulApiURL()))
        return refused();
    return NetworkHelper(url, currentToken()).getByToken();
}

QCoro::Task<RequestResult> ApiModel::getWorksheetSections(int courseId) const
{
    return getByToken(QStringLiteral("/course/") + n(courseId) + QStringLiteral("/worksheeet-sections"));
}

QCoro::Task<RequestResult> ApiModel::getWorksheetContents(int courseId, int sectionId) const
{
    return getByToken(QStringLiteral("/course/") + n(courseId) + QStringLiteral("/section/") + n(sectionId) +
                      QStringLiteral("/worksheeet-contents?per_page=50"));
}

QCoro::Task<RequestResult> ApiModel::getWorksheetContentsByPagination(const QString &url) const
{
    if (!isOnServiceOrigin(url, kQiroRestFulApiURL()))
        return refused();
    return NetworkHelper(url, currentToken()).getByToken();
}

QCoro::Task<RequestResult> ApiModel::getAllAds() const
{
    return getByToken(QStringLiteral("/ads"));
}

QCoro::Task<RequestResult> ApiModel::checkForUpdates(const QString &osType) const
{
    return getByToken(QStringLiteral("/updater/check-updates?os_type=") + q(osType));
}

QCoro::Task<RequestResult> ApiModel::courseFreeEnrolment(int courseId, int methodId) const
{
    return getByToken(QStringLiteral("/course/") + n(courseId) + QStringLiteral("/method/") + n(methodId) +
                      QStringLiteral("/enrol-user/free"));
}

QCoro::Task<RequestResult> ApiModel::courseMbokConfirmSubscription(int courseId, int methodId,
                                                                   const QString &phone) const
{
    return postByToken(subscription(courseId, methodId) + QStringLiteral("/mbok/subscribe?phone=") +
                       q(phone));
}

QCoro::Task<RequestResult> ApiModel::courseMbokGetUserTransactions() const
{
    return getByToken(QStringLiteral("/mbok/user/transactions"));
}

QCoro::Task<RequestResult> ApiModel::courseMtnInitPayment(int courseId, int methodId) const
{
    return getByToken(subscription(courseId, methodId) + QStringLiteral("/mtn/initpayment"));
}

QCoro::Task<RequestResult> ApiModel::courseMtnValidatePayment(int courseId, int methodId,
                                                              const QString &phone,
                                                              const QString &transactionId) const
{
    return postByToken(subscription(courseId, methodId) +
                       QStringLiteral("/mtn/validate-payment?phone_number=") + q(phone) +
                       QStringLiteral("&MTN_transaction_id=") + q(transactionId));
}

QCoro::Task<RequestResult> ApiModel::courseMtnUnSubscribe(int courseId, int methodId,
                                                          const QString &phone) const
{
    return postByToken(subscription(courseId, methodId) + QStringLiteral("/mtn/un-subscribe?phone=") +
                       q(phone));
}

QCoro::Task<RequestResult> ApiModel::courseZainInitPayment(int courseId, int methodId,
                                                           const QString &phone) const
{
    return postByToken(subscription(courseId, methodId) + QStringLiteral("/zain/initpayment?phone=") +
                       q(phone));
}

QCoro::Task<RequestResult> ApiModel::courseZainConfirmPayment(int courseId, int methodId,
                                                              const QString &phone, const QString &requestId,
                                                              const QString &otp) const
{
    return postByToken(subscription(courseId, methodId) + QStringLiteral("/zain/confirm-payment?phone=") +
                       q(phone) + QStringLiteral("&otp=") + q(otp) + QStringLiteral("&zain_srid=") +
                       q(requestId));
}

QCoro::Task<RequestResult> ApiModel::zainUnSubscribe(int courseId, int methodId, const QString &phone) const
{
    return postByToken(subscription(courseId, methodId) + QStringLiteral("/zain/un-subscribe?phone=") +
                       q(phone));
}

QCoro::Task<RequestResult> ApiModel::courseSpayInitPayment(int courseId, int methodId,
                                                           const QString &phone) const
{
    return postByToken(subscription(courseId, methodId) + QStringLiteral("/sudani/initpayment?phone=") +
                       q(phone));
}

QCoro::Task<RequestResult> ApiModel::courseSpayConfirmPayment(int courseId, int methodId,
                                                              const QString &requestId, const QString &pin,
                                                              const QString &phone) const
{
    return postByToken(subscription(courseId, methodId) +
                       QStringLiteral("/sudani/confirm-payment?pin_code=") + q(pin) +
                       QStringLiteral("&srid=") + q(requestId) + QStringLiteral("&phone=") + q(phone));
}

QCoro::Task<RequestResult> ApiModel::spayUnSubscribe(int courseId, int methodId, const QString &phone) const
{
    return postByToken(subscription(courseId, methodId) + QStringLiteral("/sudani/un-subscribe?phone=") +
                       q(phone));
}

QCoro::Task<RawResponse> ApiModel::testConnection() const
{
    return network::send(Method::Get, QUrl(url(QStringLiteral("/test")), QUrl::StrictMode), {},
                         /*decodeBody=*/false);
}

QCoro::Task<RawResponse> ApiModel::currentUser() const
{
    return network::send(Method::Get, QUrl(url(QStringLiteral("/auth/user")), QUrl::StrictMode),
                         network::jsonHeaders(currentToken()), /*decodeBody=*/true);
}

QCoro::Task<RawResponse> ApiModel::emailSignUp(const QString &fullName, const QString &phone,
                                               const QString &email, const QString &password,
                                               const QString &confirmation) const
{
    const QString target =
        url(QStringLiteral("/auth/email-signup?full_name=") + q(fullName) + QStringLiteral("&phone=") +
            q(phone) + QStringLiteral("&email=") + q(email) + QStringLiteral("&password=") + q(password) +
            QStringLiteral("&password_confirmation=") + q(confirmation));
    return network::send(Method::Post, QUrl(target, QUrl::StrictMode), network::jsonHeaders(std::nullopt),
                         /*decodeBody=*/true);
}

} // namespace qiro
