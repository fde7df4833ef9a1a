#include "api.h"

#include "accounts.h"
#include "catalogue.h"
#include "media.h"
#include "pages.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>
#include <variant>

namespace qiro::devserver {
namespace {

constexpr int kDefaultPerPage = 50;
constexpr int kMaxPerPage = 100;

std::optional<int> toInt(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

HttpReply unauthenticated()
{
    return HttpReply::error(401, QStringLiteral("Unauthenticated."));
}

HttpReply validationFailed(const QJsonObject &errors)
{
    return HttpReply::json({{QStringLiteral("message"), QStringLiteral("The given data was invalid.")},
                            {QStringLiteral("error"), errors}},
                           422);
}

QJsonArray rules(std::initializer_list<const char *> codes)
{
    QJsonArray array;
    for (const char *code : codes)
        array.append(QString::fromLatin1(code));
    return array;
}

QString bilingualText(const Bilingual &text)
{
    if (text.ar.isEmpty() || text.en.isEmpty())
        return text.ar + text.en;
    return text.ar + u'\n' + text.en;
}

QString durationText(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool isEmailValid(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^\\S+@\\S+\\.\\S+$"));
    return pattern.match(email).hasMatch();
}

struct Paging
{
    int perPage = kDefaultPerPage;
    int page = 1;
};

std::optional<HttpReply> readPaging(const Request &request, Paging *paging)
{
    if (const std::optional<QString> perPage = request.queryValue(u"per_page")) {
        const std::optional<int> value = toInt(*perPage);
        if (!value || *value < 1)
            return validationFailed({{QStringLiteral("per_page"), rules({"validation.integer"})}});
        paging->perPage = qMin(*value, kMaxPerPage);
    }
    if (const std::optional<QString> page = request.queryValue(u"page")) {
        const std::optional<int> value = toInt(*page);
        if (!value || *value < 1)
            return validationFailed({{QStringLiteral("page"), rules({"validation.integer"})}});
        paging->page = *value;
    }
    return std::nullopt;
}

// The paging members of a list answer; "next" is a complete URL that the client requests unchanged.
QJsonObject pagination(qsizetype total, qsizetype count, const Paging &paging, const QString &listUrl)
{
    const int totalPages = qMax(1, static_cast<int>((total + paging.perPage - 1) / paging.perPage));
    auto pageUrl = [&](int page) {
        return QStringLiteral("%1?per_page=%2&page=%3").arg(listUrl).arg(paging.perPage).arg(page);
    };
    QJsonObject links;
    if (paging.page > 1)
        links.insert(QStringLiteral("previous"), pageUrl(paging.page - 1));
    links.insert(QStringLiteral("next"),
                 paging.page < totalPages ? QJsonValue(pageUrl(paging.page + 1)) : QJsonValue());
    return {{QStringLiteral("pagination"), QJsonObject{{QStringLiteral("total"), static_cast<qint64>(total)},
                                                       {QStringLiteral("count"), static_cast<qint64>(count)},
                                                       {QStringLiteral("per_page"), paging.perPage},
                                                       {QStringLiteral("current_page"), paging.page},
                                                       {QStringLiteral("total_pages"), totalPages},
                                                       {QStringLiteral("links"), links}}}};
}

template <typename T> QList<T> slice(const QList<T> &items, const Paging &paging)
{
    const qsizetype first = static_cast<qsizetype>(paging.page - 1) * paging.perPage;
    if (first >= items.size())
        return {};
    return items.mid(first, paging.perPage);
}

QSize renditionSize(const QString &quality)
{
    if (quality == QLatin1String("240p"))
        return {426, 240};
    if (quality == QLatin1String("360p"))
        return {640, 360};
    if (quality == QLatin1String("540p"))
        return {960, 540};
    if (quality == QLatin1String("720p"))
        return {1280, 720};
    return {1920, 1080};
}

} // namespace

Api::Api(const Catalogue &catalogue, AccountStore &accounts, MediaLibrary &media, ApiSettings settings)
    : m_catalogue(catalogue), m_accounts(accounts), m_mediaLibrary(media), m_settings(std::move(settings))
{
    addRoutes();
}

QString Api::successLink() const
{
    return QStringLiteral("qiro://%1/mtn-subscription-success").arg(m_settings.schemeAuthority);
}

void Api::addRoutes()
{
    const QString id = QStringLiteral("(\\d{1,9})");
    const QString course = QStringLiteral("/api/course/") + id;
    const QString subscription = course + QStringLiteral("/Subscription/") + id;

    // A route on "/api/course/<c>/Subscription/<e>/…": the handler gets the two identifiers.
    using PaymentHandler = HttpReply (Api::*)(const Request &, int, int) const;
    auto payment = [this](PaymentHandler handler) {
        return [this, handler](const Request &request, const QStringList &captures) {
            return (this->*handler)(request, captures.at(0).toInt(), captures.at(1).toInt());
        };
    };

    Router &r = m_secure;
    r.add("GET", QStringLiteral("/api/test"), [](const Request &, const QStringList &) {
        return HttpReply::json({{QStringLiteral("status"), QStringLiteral("ok")}});
    });
    r.add("GET", QStringLiteral("/api/auth/user"),
          [this](const Request &q, const QStringList &) { return currentUser(q); });
    r.add("POST", QStringLiteral("/api/auth/phone-login"),
          [this](const Request &q, const QStringList &) { return phoneLogin(q); });
    r.add("POST", QStringLiteral("/api/auth/is-phone-exist"),
          [this](const Request &q, const QStringList &) { return isPhoneExist(q); });
    r.add("POST", QStringLiteral("/api/auth/email-login"),
          [this](const Request &q, const QStringList &) { return emailLogin(q); });
    r.add("POST", QStringLiteral("/api/auth/email-signup"),
          [this](const Request &q, const QStringList &) { return emailSignUp(q); });
    r.add("POST", QStringLiteral("/api/auth/update/user/info"),
          [this](const Request &q, const QStringList &) { return updateUserInfo(q); });
    r.add("POST", QStringLiteral("/api/auth/update/user/password"),
          [this](const Request &q, const QStringList &) { return updateUserPassword(q); });

    r.add("GET", QStringLiteral("/api/all-courses"),
          [this](const Request &q, const QStringList &) { return allCourses(q); });
    r.add("GET", QStringLiteral("/api/course/filter/studypath"),
          [this](const Request &, const QStringList &) { return studyPaths(); });
    r.add("GET", QStringLiteral("/api/course/filter/studyclass"),
          [this](const Request &, const QStringList &) { return studyClasses(); });
    r.add("GET", course + QStringLiteral("/details"),
          [this](const Request &q, const QStringList &c) { return courseDetails(q, c.at(0).toInt()); });
    r.add("GET", course + QStringLiteral("/sections"),
          [this](const Request &, const QStringList &c) { return courseSections(c.at(0).toInt()); });
    r.add("GET", course + QStringLiteral("/section/") + id + QStringLiteral("/contents"),
          [this](const Request &q, const QStringList &c) {
              return sectionContents(q, c.at(0).toInt(), c.at(1).toInt());
          });
    r.add("GET", course + QStringLiteral("/worksheeet-sections"),
          [this](const Request &, const QStringList &c) { return worksheetSections(c.at(0).toInt()); });
    r.add("GET", course + QStringLiteral("/section/") + id + QStringLiteral("/worksheeet-contents"),
          [this](const Request &q, const QStringList &c) {
              return worksheetContents(q, c.at(0).toInt(), c.at(1).toInt());
          });
    r.add("GET", QStringLiteral("/api/ads"), [this](const Request &, const QStringList &) { return ads(); });
    r.add("GET", QStringLiteral("/api/updater/check-updates"),
          [this](const Request &q, const QStringList &) { return checkForUpdates(q); });

    r.add("GET", course + QStringLiteral("/method/") + id + QStringLiteral("/enrol-user/free"),
          payment(&Api::freeEnrolment));
    r.add("POST", subscription + QStringLiteral("/mbok/subscribe"), payment(&Api::mbokSubscribe));
    r.add("GET", QStringLiteral("/api/mbok/user/transactions"),
          [this](const Request &q, const QStringList &) { return mbokTransactions(q); });
    r.add("GET", subscription + QStringLiteral("/mtn/initpayment"), payment(&Api::mtnInitPayment));
    r.add("POST", subscription + QStringLiteral("/mtn/validate-payment"), payment(&Api::mtnValidatePayment));
    r.add("POST", subscription + QStringLiteral("/mtn/un-subscribe"), payment(&Api::mtnUnsubscribe));
    r.add("POST", subscription + QStringLiteral("/zain/initpayment"), payment(&Api::zainInitPayment));
    r.add("POST", subscription + QStringLiteral("/zain/confirm-payment"), payment(&Api::zainConfirmPayment));
    r.add("POST", subscription + QStringLiteral("/zain/un-subscribe"), payment(&Api::zainUnsubscribe));
    r.add("POST", subscription + QStringLiteral("/sudani/initpayment"), payment(&Api::spayInitPayment));
    r.add("POST", subscription + QStringLiteral("/sudani/confirm-payment"),
          payment(&Api::spayConfirmPayment));
    r.add("POST", subscription + QStringLiteral("/sudani/un-subscribe"), payment(&Api::spayUnsubscribe));

    r.add("GET", QStringLiteral("/api/course/Subscription/mbok/subscription/video/guide"),
          [this](const Request &, const QStringList &) {
              return HttpReply::html(
                  pages::mbokGuide(m_settings.mediaUrl + QStringLiteral("/video/720p.mp4")));
          });
    r.add("GET", QStringLiteral("/LandingPage/?"),
          [this](const Request &q, const QStringList &) { return mtnLandingPage(q); });

    // Generated files.
    r.add("GET", QStringLiteral("/storage/courses/(\\d{1,9})\\.png"),
          [this](const Request &q, const QStringList &c) {
              const Blob found = m_mediaLibrary.courseImage(c.at(0).toInt());
              return found.isNull() ? HttpReply::error(404, QStringLiteral("Not found"))
                                    : serveBlob(q, found);
          });
    r.add("GET", QStringLiteral("/storage/teachers/(\\d{1,9})\\.png"),
          [this](const Request &q, const QStringList &c) {
              const Blob found = m_mediaLibrary.teacherImage(c.at(0).toInt());
              return found.isNull() ? HttpReply::error(404, QStringLiteral("Not found"))
                                    : serveBlob(q, found);
          });
    r.add("GET", QStringLiteral("/storage/thumbnails/(\\d{1,9})\\.jpg"),
          [this](const Request &q, const QStringList &c) {
              const Blob found = m_mediaLibrary.lessonThumbnail(c.at(0).toInt());
              return found.isNull() ? HttpReply::error(404, QStringLiteral("Not found"))
                                    : serveBlob(q, found);
          });
    r.add("GET", QStringLiteral("/storage/ads/(\\d{1,9})\\.png"),
          [this](const Request &q, const QStringList &c) {
              const Blob found = m_mediaLibrary.adImage(c.at(0).toInt());
              return found.isNull() ? HttpReply::error(404, QStringLiteral("Not found"))
                                    : serveBlob(q, found);
          });
    r.add("GET", QStringLiteral("/storage/worksheets/(\\d{1,9})\\.pdf"),
          [this](const Request &q, const QStringList &c) {
              const Blob found = m_mediaLibrary.worksheetPdf(c.at(0).toInt());
              return found.isNull() ? HttpReply::error(404, QStringLiteral("Not found"))
                                    : serveBlob(q, found);
          });
    r.add("GET", QStringLiteral("/downloads/([^/]+)"), [this](const Request &q, const QStringList &c) {
        if (c.at(0) != installerName(QStringLiteral("windows")) &&
            c.at(0) != installerName(QStringLiteral("linux")))
            return HttpReply::error(404, QStringLiteral("Not found"));
        return serveBlob(q, m_mediaLibrary.installer(m_settings.appVersion));
    });
    r.add("GET", QStringLiteral("/"), [this](const Request &, const QStringList &) {
        return HttpReply::html(pages::index(apiUrl(), m_settings.mediaUrl));
    });

    // The plain listener: the lesson videos, and the landing page for browsers that do not
    // trust the development authority.
    Router &m = m_media;
    m.add("GET", QStringLiteral("/video/(240p|360p|540p|720p|1080p)\\.mp4"),
          [this](const Request &q, const QStringList &c) { return video(q, c.at(0)); });
    m.add("GET", QStringLiteral("/LandingPage/?"),
          [this](const Request &q, const QStringList &) { return mtnLandingPage(q); });
    m.add("GET", QStringLiteral("/"), [this](const Request &, const QStringList &) {
        return HttpReply::html(pages::index(apiUrl(), m_settings.mediaUrl));
    });
}

// ---------------------------------------------------------------------------------------------
// Records

Account *Api::caller(const Request &request) const
{
    return m_accounts.fromToken(request.bearerToken());
}

QString Api::courseImageUrl(int courseId) const
{
    return m_settings.siteUrl + QStringLiteral("/storage/courses/%1.png").arg(courseId);
}

QString Api::teacherImageUrl(int teacherId) const
{
    return m_settings.siteUrl + QStringLiteral("/storage/teachers/%1.png").arg(teacherId);
}

QString Api::installerName(const QString &osType) const
{
    if (osType == QLatin1String("windows"))
        return QStringLiteral("QiroSetup-%1.exe").arg(m_settings.appVersion);
    if (osType == QLatin1String("linux"))
        return QStringLiteral("QiroSetup-%1.AppImage").arg(m_settings.appVersion);
    return {};
}

QJsonObject Api::enrolmentRecord(const Enrolment &enrolment) const
{
    const Course *course = m_catalogue.course(enrolment.courseId);
    return {{QStringLiteral("identifier"), enrolment.id},
            {QStringLiteral("enrolmentType"), enrolment.type},
            {QStringLiteral("isEnrolled"), enrolment.isEnrolled},
            {QStringLiteral("courseId"), enrolment.courseId},
            {QStringLiteral("enrolmentId"), enrolment.methodId},
            {QStringLiteral("status"), enrolment.status},
            {QStringLiteral("enrolEndDate"), enrolment.endDate.toString(Qt::ISODate)},
            {QStringLiteral("courseName"), course ? m_catalogue.courseName(*course) : QString()}};
}

QJsonObject Api::userRecord(const Account &account) const
{
    QJsonArray enrolments;
    for (const Enrolment &enrolment : account.enrolments)
        enrolments.append(enrolmentRecord(enrolment));
    auto textOrNull = [](const QString &text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); };
    const QJsonObject data{
        {QStringLiteral("identifier"), account.id},
        {QStringLiteral("userFullName"), account.fullName},
        {QStringLiteral("userEmail"), textOrNull(account.email)},
        {QStringLiteral("userPhoneNumber"), textOrNull(account.phone)},
        {QStringLiteral("mBok_balance"), account.balance},
        {QStringLiteral("userEnrolment"), QJsonObject{{QStringLiteral("data"), enrolments}}}};
    return {{QStringLiteral("code"), 200},
            {QStringLiteral("message"), QStringLiteral("Authenticated.")},
            {QStringLiteral("userInfo"), QJsonObject{{QStringLiteral("data"), data}}}};
}

QJsonObject Api::courseRecord(const Course &course, const Account *account) const
{
    const StudyClass *studyClass = m_catalogue.studyClass(course.classId);
    const Teacher *teacher = m_catalogue.teacher(course.teacherId);
    const Subject &subject = m_catalogue.subject(course);
    return {{QStringLiteral("identifier"), course.id},
            {QStringLiteral("studyClassId"), course.classId},
            {QStringLiteral("studyPathId"), course.pathId},
            {QStringLiteral("courseImage"), courseImageUrl(course.id)},
            {QStringLiteral("courseName"), subject.name.shown()},
            {QStringLiteral("class"),
             QJsonObject{{QStringLiteral("id"), course.classId},
                         {QStringLiteral("name"), studyClass ? studyClass->name.shown() : QString()}}},
            {QStringLiteral("teacherData"),
             QJsonObject{{QStringLiteral("identifier"), teacher->id},
                         {QStringLiteral("name"), teacher->name.shown()},
                         {QStringLiteral("subject"), subject.name.shown()},
                         {QStringLiteral("description"), bilingualText(teacher->description)}}},
            {QStringLiteral("teacherImage"), teacherImageUrl(teacher->id)},
            {QStringLiteral("isUserSubscribe"), account ? account->canWatch(course.id) : false}};
}

QJsonObject Api::lessonRecord(const Lesson &lesson) const
{
    QJsonArray files;
    for (const QString &quality : lesson.qualities) {
        const QSize size = renditionSize(quality);
        // Each rendition has a quality text of its own, so a remembered quality names one.
        const QJsonObject info{{QStringLiteral("quality"), quality},
                               {QStringLiteral("public_name"), quality},
                               {QStringLiteral("width"), size.width()},
                               {QStringLiteral("height"), size.height()}};
        files.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("video/mp4")},
                                 {QStringLiteral("video_link"),
                                  m_settings.mediaUrl + QStringLiteral("/video/%1.mp4").arg(quality)},
                                 {QStringLiteral("video_info"), info}});
    }
    return {{QStringLiteral("identifier"), lesson.id},
            {QStringLiteral("courseId"), lesson.courseId},
            {QStringLiteral("courseSectionId"), lesson.sectionId},
            {QStringLiteral("contentName"), lesson.name.shown()},
            {QStringLiteral("details"), bilingualText(lesson.details)},
            {QStringLiteral("thumbnailImage"),
             m_settings.siteUrl + QStringLiteral("/storage/thumbnails/%1.jpg").arg(lesson.id)},
            {QStringLiteral("vimeoVideoDuration"), durationText(lesson.durationSeconds)},
            {QStringLiteral("vimeoVideoFiles"), files}};
}

QJsonObject Api::worksheetRecord(const Worksheet &worksheet) const
{
    return {{QStringLiteral("identifier"), worksheet.id},
            {QStringLiteral("courseId"), worksheet.courseId},
            {QStringLiteral("worksheetSectionId"), worksheet.sectionId},
            {QStringLiteral("sectionName"), worksheet.title.shown()},
            {QStringLiteral("details"), worksheet.details.shown()},
            {QStringLiteral("File"),
             m_settings.siteUrl + QStringLiteral("/storage/worksheets/%1.pdf").arg(worksheet.id)},
            {QStringLiteral("fileType"), QStringLiteral("pdf")},
            {QStringLiteral("workSheetText"), QString()},
            {QStringLiteral("isFree"), worksheet.isFree}};
}

// ---------------------------------------------------------------------------------------------
// Sign-in and the account

HttpReply Api::currentUser(const Request &request) const
{
    const Account *account = caller(request);
    // The client reads "code" from the body whatever the status, and some of its requests only
    // get a body on 200: a signed-out user is a 200 answer whose "code" is 401.
    if (!account)
        return HttpReply::json(
            {{QStringLiteral("code"), 401}, {QStringLiteral("message"), QStringLiteral("Unauthenticated.")}});
    return HttpReply::json(userRecord(*account));
}

HttpReply Api::phoneLogin(const Request &request) const
{
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    if (phone.isEmpty())
        return validationFailed({{QStringLiteral("phone"), rules({"validation.regex"})}});
    if (request.queryValue(u"temp_sms_pin_check").value_or(QString()) !=
        QLatin1String(AccountStore::kSmsPin)) {
        return HttpReply::json({{QStringLiteral("error_code"), 110},
                                {QStringLiteral("message"), QStringLiteral("The PIN is not correct.")}});
    }
    // A number signs up by signing in: its first sign-in makes its account.
    Account &account = m_accounts.findOrCreateByPhone(phone);
    return HttpReply::json({{QStringLiteral("error_code"), 0},
                            {QStringLiteral("message"), QStringLiteral("Signed in.")},
                            {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                            {QStringLiteral("access_token"), m_accounts.issueToken(account.id)}});
}

HttpReply Api::isPhoneExist(const Request &request) const
{
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    if (phone.isEmpty())
        return validationFailed({{QStringLiteral("phone"), rules({"validation.regex"})}});
    return HttpReply::json({{QStringLiteral("status"), true},
                            {QStringLiteral("isExist"), m_accounts.byPhone(phone) != nullptr},
                            {QStringLiteral("message"), QStringLiteral("A PIN was sent by SMS.")}});
}

HttpReply Api::emailLogin(const Request &request) const
{
    const QString email = request.queryValue(u"email").value_or(QString()).trimmed();
    const QString password = request.queryValue(u"password").value_or(QString());
    QJsonObject errors;
    if (email.isEmpty())
        errors.insert(QStringLiteral("email"), rules({"validation.required"}));
    if (password.isEmpty())
        errors.insert(QStringLiteral("password"), rules({"validation.required"}));
    if (!errors.isEmpty())
        return validationFailed(errors);
    const Account *account = m_accounts.byEmail(email);
    if (!account) {
        return HttpReply::json(
            {{QStringLiteral("error_code"), 3},
             {QStringLiteral("message"), QStringLiteral("No account uses this e-mail address.")}});
    }
    if (account->password.isEmpty() || account->password != password) {
        return HttpReply::json({{QStringLiteral("error_code"), 401},
                                {QStringLiteral("message"), QStringLiteral("The password is not correct.")}});
    }
    return HttpReply::json({{QStringLiteral("error_code"), 0},
                            {QStringLiteral("message"), QStringLiteral("Signed in.")},
                            {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                            {QStringLiteral("access_token"), m_accounts.issueToken(account->id)}});
}

HttpReply Api::emailSignUp(const Request &request) const
{
    const QString fullName = request.queryValue(u"full_name").value_or(QString()).trimmed();
    const QString rawPhone = request.queryValue(u"phone").value_or(QString()).trimmed();
    const QString email = request.queryValue(u"email").value_or(QString()).trimmed();
    const QString password = request.queryValue(u"password").value_or(QString());
    const QString confirmation = request.queryValue(u"password_confirmation").value_or(QString());
    const QString phone = AccountStore::canonicalPhone(rawPhone);

    QJsonObject errors;
    if (fullName.isEmpty())
        errors.insert(QStringLiteral("full_name"), rules({"validation.required"}));
    if (rawPhone.isEmpty())
        errors.insert(QStringLiteral("phone"), rules({"validation.required"}));
    else if (phone.isEmpty())
        errors.insert(QStringLiteral("phone"), rules({"validation.regex"}));
    else if (m_accounts.byPhone(phone))
        errors.insert(QStringLiteral("phone"), rules({"validation.unique"}));
    if (email.isEmpty())
        errors.insert(QStringLiteral("email"), rules({"validation.required"}));
    else if (!isEmailValid(email))
        errors.insert(QStringLiteral("email"), rules({"validation.email"}));
    else if (m_accounts.byEmail(email))
        errors.insert(QStringLiteral("email"), rules({"validation.unique"}));
    if (password.isEmpty())
        errors.insert(QStringLiteral("password"), rules({"validation.required"}));
    else if (password.size() < 8)
        errors.insert(QStringLiteral("password"),
                      password == confirmation ? rules({"validation.min.string"})
                                               : rules({"validation.min.string", "validation.confirmed"}));
    else if (password != confirmation)
        errors.insert(QStringLiteral("password"), rules({"validation.confirmed"}));
    if (!errors.isEmpty())
        return validationFailed(errors);

    Account &account = m_accounts.create(fullName, email, phone, password);
    return HttpReply::json({{QStringLiteral("error_code"), 0},
                            {QStringLiteral("message"), QStringLiteral("Account created.")},
                            {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                            {QStringLiteral("access_token"), m_accounts.issueToken(account.id)}});
}

HttpReply Api::updateUserInfo(const Request &request) const
{
    Account *account = caller(request);
    if (!account)
        return unauthenticated();
    const QString fullName = request.queryValue(u"full_name").value_or(QString()).trimmed();
    const QString email = request.queryValue(u"email").value_or(QString()).trimmed();
    QJsonObject errors;
    if (fullName.isEmpty())
        errors.insert(QStringLiteral("full_name"), rules({"validation.required"}));
    if (email.isEmpty())
        errors.insert(QStringLiteral("email"), rules({"validation.required"}));
    else if (!isEmailValid(email))
        errors.insert(QStringLiteral("email"), rules({"validation.email"}));
    else if (const Account *owner = m_accounts.byEmail(email); owner && owner->id != account->id)
        errors.insert(QStringLiteral("email"), rules({"validation.unique"}));
    if (!errors.isEmpty()) {
        return HttpReply::json({{QStringLiteral("status"), 0},
                                {QStringLiteral("message"), QStringLiteral("The given data was invalid.")},
                                {QStringLiteral("error"), errors}});
    }
    account->fullName = fullName;
    account->email = email;
    return HttpReply::json(
        {{QStringLiteral("status"), 1}, {QStringLiteral("message"), QStringLiteral("Profile saved.")}});
}

HttpReply Api::updateUserPassword(const Request &request) const
{
    Account *account = caller(request);
    if (!account)
        return unauthenticated();
    const QString oldPassword = request.queryValue(u"old_password").value_or(QString());
    const QString newPassword = request.queryValue(u"new_password").value_or(QString());
    const QString confirmation = request.queryValue(u"new_password_confirmation").value_or(QString());
    auto refuse = [](const QString &message) {
        return HttpReply::json({{QStringLiteral("status"), false}, {QStringLiteral("message"), message}});
    };
    if (account->password.isEmpty())
        return refuse(QStringLiteral("This account signs in by phone and has no password."));
    if (oldPassword != account->password)
        return refuse(QStringLiteral("The old password is not correct."));
    if (newPassword.size() < 8)
        return refuse(QStringLiteral("The new password must be at least 8 characters."));
    if (newPassword != confirmation)
        return refuse(QStringLiteral("The new password confirmation does not match."));
    account->password = newPassword;
    return HttpReply::json(
        {{QStringLiteral("status"), true}, {QStringLiteral("message"), QStringLiteral("Password changed.")}});
}

// ---------------------------------------------------------------------------------------------
// The catalogue

HttpReply Api::allCourses(const Request &request) const
{
    // An empty value, like the empty item the client's "&&" makes, narrows nothing.
    QJsonObject errors;
    auto identifier = [&](const QString &key) -> std::optional<int> {
        const std::optional<QString> text = request.queryValue(key);
        if (!text || text->isEmpty())
            return std::nullopt;
        const std::optional<int> value = toInt(*text);
        if (!value)
            errors.insert(key, rules({"validation.integer"}));
        return value;
    };
    const std::optional<int> pathId = identifier(QStringLiteral("studypath"));
    const std::optional<int> classId = identifier(QStringLiteral("studyclass"));
    if (!errors.isEmpty())
        return validationFailed(errors);
    const Account *account = caller(request);
    QJsonArray data;
    const QList<const Course *> courses = m_catalogue.filter(request.queryValue(u"course"), pathId, classId);
    for (const Course *course : courses)
        data.append(courseRecord(*course, account));
    return HttpReply::json({{QStringLiteral("data"), data}});
}

HttpReply Api::studyPaths() const
{
    QJsonArray data;
    for (const StudyPath &path : m_catalogue.paths()) {
        QJsonArray classes;
        for (int classId : path.classIds) {
            const StudyClass *studyClass = m_catalogue.studyClass(classId);
            classes.append(QJsonObject{{QStringLiteral("id"), classId},
                                       {QStringLiteral("name"), studyClass->name.shown()}});
        }
        data.append(QJsonObject{{QStringLiteral("identifier"), path.id},
                                {QStringLiteral("pathName"), path.name.shown()},
                                {QStringLiteral("classes"), classes}});
    }
    return HttpReply::json({{QStringLiteral("data"), data}});
}

HttpReply Api::studyClasses() const
{
    QJsonArray data;
    for (const StudyClass &studyClass : m_catalogue.classes()) {
        data.append(QJsonObject{{QStringLiteral("identifier"), studyClass.id},
                                {QStringLiteral("studyPathId"), studyClass.pathId},
                                {QStringLiteral("className"), studyClass.name.shown()}});
    }
    return HttpReply::json({{QStringLiteral("data"), data}});
}

HttpReply Api::courseDetails(const Request &request, int courseId) const
{
    const Course *course = m_catalogue.course(courseId);
    if (!course)
        return HttpReply::error(404, QStringLiteral("No course has this identifier."));
    const Account *account = caller(request);
    QJsonObject data = courseRecord(*course, account);
    const StudyClass *studyClass = m_catalogue.studyClass(course->classId);
    const StudyPath *path = m_catalogue.path(course->pathId);
    data.insert(QStringLiteral("className"), studyClass->name.shown());
    data.insert(QStringLiteral("pathName"), path->name.shown());
    data.insert(QStringLiteral("details"), bilingualText(course->details));
    data.insert(QStringLiteral("sectionCount"), static_cast<int>(course->sections.size()));
    data.insert(QStringLiteral("sectionContentCount"), course->lessonCount());
    data.insert(QStringLiteral("worksheetSectionCount"), static_cast<int>(course->worksheetSections.size()));
    data.insert(QStringLiteral("worksheetContentCount"), course->worksheetCount());

    QJsonArray methods;
    for (const EnrolmentMethod &method : course->methods) {
        methods.append(QJsonObject{{QStringLiteral("identifier"), method.id},
                                   {QStringLiteral("courseId"), method.courseId},
                                   {QStringLiteral("enrolType"), method.enrolType},
                                   {QStringLiteral("enrolmentDuration"), method.duration},
                                   {QStringLiteral("enrolmentCost"), method.cost},
                                   {QStringLiteral("status"), method.status},
                                   {QStringLiteral("isAutoRenewal"), method.autoRenewal}});
    }
    data.insert(QStringLiteral("courseEnrolmentMethods"), QJsonObject{{QStringLiteral("data"), methods}});

    // 401 signed out, 0 never enrolled, else the latest enrolment; an enrolment that no longer
    // runs reports status 0 so that the student may subscribe again.
    QJsonValue enrolmentInfo = 401;
    if (account) {
        const Enrolment *running = account->runningEnrolment(course->id);
        const Enrolment *latest = running ? running : account->latestEnrolment(course->id);
        if (!latest) {
            enrolmentInfo = 0;
        } else {
            enrolmentInfo = QJsonObject{
                {QStringLiteral("data"),
                 QJsonObject{{QStringLiteral("status"), running ? 1 : 0},
                             {QStringLiteral("enrolmentType"), latest->type},
                             {QStringLiteral("isEnrolled"), latest->isEnrolled},
                             {QStringLiteral("enrolEndDate"), latest->endDate.toString(Qt::ISODate)}}}};
        }
    }
    data.insert(QStringLiteral("userEnrolmentInfo"), enrolmentInfo);
    return HttpReply::json({{QStringLiteral("data"), data}});
}

HttpReply Api::courseSections(int courseId) const
{
    const Course *course = m_catalogue.course(courseId);
    if (!course)
        return HttpReply::error(404, QStringLiteral("No course has this identifier."));
    QJsonArray data;
    for (const Section &section : course->sections) {
        data.append(
            QJsonObject{{QStringLiteral("identifier"), section.id},
                        {QStringLiteral("courseId"), section.courseId},
                        {QStringLiteral("sectionName"), section.name.shown()},
                        {QStringLiteral("sectionContent"), static_cast<int>(section.lessons.size())}});
    }
    return HttpReply::json({{QStringLiteral("data"), data}});
}

HttpReply Api::sectionContents(const Request &request, int courseId, int sectionId) const
{
    const Section *section = m_catalogue.section(courseId, sectionId);
    if (!section)
        return HttpReply::error(404, QStringLiteral("This course has no such section."));
    Paging paging;
    if (std::optional<HttpReply> refused = readPaging(request, &paging))
        return *refused;
    QJsonArray data;
    const QList<Lesson> page = slice(section->lessons, paging);
    for (const Lesson &lesson : page)
        data.append(lessonRecord(lesson));
    const QString listUrl =
        apiUrl() + QStringLiteral("/course/%1/section/%2/contents").arg(courseId).arg(sectionId);
    return HttpReply::json(
        {{QStringLiteral("data"), data},
         {QStringLiteral("meta"), pagination(section->lessons.size(), page.size(), paging, listUrl)}});
}

HttpReply Api::worksheetSections(int courseId) const
{
    const Course *course = m_catalogue.course(courseId);
    if (!course)
        return HttpReply::error(404, QStringLiteral("No course has this identifier."));
    QJsonArray data;
    for (const WorksheetSection &section : course->worksheetSections) {
        data.append(
            QJsonObject{{QStringLiteral("identifier"), section.id},
                        {QStringLiteral("courseId"), section.courseId},
                        {QStringLiteral("sectionName"), section.name.shown()},
                        {QStringLiteral("sectionContent"), static_cast<int>(section.worksheets.size())}});
    }
    return HttpReply::json({{QStringLiteral("data"), data}});
}

HttpReply Api::worksheetContents(const Request &request, int courseId, int sectionId) const
{
    const WorksheetSection *section = m_catalogue.worksheetSection(courseId, sectionId);
    if (!section)
        return HttpReply::error(404, QStringLiteral("This course has no such worksheet section."));
    Paging paging;
    if (std::optional<HttpReply> refused = readPaging(request, &paging))
        return *refused;
    QJsonArray data;
    const QList<Worksheet> page = slice(section->worksheets, paging);
    for (const Worksheet &worksheet : page)
        data.append(worksheetRecord(worksheet));
    const QString listUrl =
        apiUrl() + QStringLiteral("/course/%1/section/%2/worksheeet-contents").arg(courseId).arg(sectionId);
    return HttpReply::json(
        {{QStringLiteral("data"), data},
         {QStringLiteral("meta"), pagination(section->worksheets.size(), page.size(), paging, listUrl)}});
}

HttpReply Api::ads() const
{
    QJsonArray data;
    for (const Ad &ad : m_catalogue.ads()) {
        data.append(QJsonObject{{QStringLiteral("identifier"), ad.id},
                                {QStringLiteral("Type"), ad.type},
                                {QStringLiteral("AdsImage"),
                                 m_settings.siteUrl + QStringLiteral("/storage/ads/%1.png").arg(ad.id)},
                                {QStringLiteral("Text1"), bilingualText(ad.text1)},
                                {QStringLiteral("Text2"), bilingualText(ad.text2)},
                                {QStringLiteral("Text3"), bilingualText(ad.text3)},
                                {QStringLiteral("Visible"), ad.visible}});
    }
    return HttpReply::json({{QStringLiteral("data"), data}});
}

HttpReply Api::checkForUpdates(const Request &request) const
{
    const QString osType = request.queryValue(u"os_type").value_or(QString());
    if (osType.isEmpty())
        return validationFailed({{QStringLiteral("os_type"), rules({"validation.required"})}});
    const QString name = installerName(osType);
    if (name.isEmpty())
        return HttpReply::error(404, QStringLiteral("No release for this operating system."));
    const QJsonObject data{
        {QStringLiteral("os_type"), osType},
        {QStringLiteral("App_Version"), m_settings.appVersion},
        {QStringLiteral("App_Path"), m_settings.siteUrl + QStringLiteral("/downloads/") + name},
        {QStringLiteral("App_Size"), MediaLibrary::installerSize()},
        {QStringLiteral("Version_Description"),
         QStringLiteral("الإصدار %1: تحسينات في مشغل الفيديو وأوراق العمل.\n"
                        "Version %1: a smoother video player and faster worksheets.")
             .arg(m_settings.appVersion)}};
    return HttpReply::json({{QStringLiteral("data"), data}});
}

// ---------------------------------------------------------------------------------------------
// Subscriptions and payments

namespace {

// The plan of a payment path, or the answer that refuses the request.
std::variant<const EnrolmentMethod *, HttpReply> planOf(const Catalogue &catalogue, int courseId,
                                                        int methodId, QLatin1String channel)
{
    const EnrolmentMethod *method = catalogue.method(courseId, methodId);
    if (!method || method->enrolType != channel)
        return HttpReply::error(404, QStringLiteral("This course has no such %1 plan.").arg(channel));
    if (method->status != 1)
        return HttpReply::error(422, QStringLiteral("This plan is no longer offered."));
    return method;
}

void cancel(Enrolment *enrolment)
{
    enrolment->status = 2;
    enrolment->isEnrolled = false;
}

// The running enrolment of the course that a channel's cancellation ends.
Enrolment *runningOnChannel(Account *account, int courseId, const QString &channel)
{
    if (!account)
        return nullptr;
    Enrolment *running = account->runningEnrolment(courseId);
    return running && running->type == channel ? running : nullptr;
}

} // namespace

HttpReply Api::freeEnrolment(const Request &request, int courseId, int methodId) const
{
    Account *account = caller(request);
    if (!account)
        return unauthenticated();
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("free"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    const EnrolmentMethod *method = std::get<const EnrolmentMethod *>(plan);
    if (account->hasUsedFreeTrial(courseId) || account->runningEnrolment(courseId)) {
        return HttpReply::json(
            {{QStringLiteral("status"), 0},
             {QStringLiteral("message"), QStringLiteral("The free trial of this course was used.")}});
    }
    m_accounts.enrol(*account, QStringLiteral("free"), courseId, methodId, method->duration, true);
    return HttpReply::json(
        {{QStringLiteral("status"), 1}, {QStringLiteral("message"), QStringLiteral("Enrolled for free.")}});
}

HttpReply Api::mbokSubscribe(const Request &request, int courseId, int methodId) const
{
    Account *account = caller(request);
    if (!account)
        return unauthenticated();
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("mbok"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    const EnrolmentMethod *method = std::get<const EnrolmentMethod *>(plan);
    auto answer = [](int code, const QString &message) {
        return HttpReply::json({{QStringLiteral("error_code"), code}, {QStringLiteral("message"), message}});
    };
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    if (account->phone.isEmpty() || phone.isEmpty())
        return answer(14, QStringLiteral("mBok needs the account's phone number."));
    if (phone != account->phone)
        return answer(15, QStringLiteral("The phone number is not the account's."));
    if (AccountStore::isOutagePhone(account->phone))
        return HttpReply::error(500, QStringLiteral("Server Error"));
    if (account->runningEnrolment(courseId))
        return answer(13, QStringLiteral("Already subscribed to this course."));
    if (account->balance < method->cost)
        return answer(12, QStringLiteral("Not enough balance in the mBok wallet."));
    account->balance -= method->cost;
    m_accounts.enrol(*account, QStringLiteral("mbok"), courseId, methodId, method->duration, true);
    return HttpReply::json({{QStringLiteral("error_code"), 0},
                            {QStringLiteral("message"), QStringLiteral("Subscribed.")},
                            {QStringLiteral("balance"), account->balance}});
}

HttpReply Api::mbokTransactions(const Request &request) const
{
    const Account *account = caller(request);
    if (!account)
        return unauthenticated();
    QJsonArray data;
    // Most recent first, as a statement is read.
    for (auto it = account->transactions.crbegin(); it != account->transactions.crend(); ++it) {
        data.append(QJsonObject{{QStringLiteral("identifier"), it->id},
                                {QStringLiteral("type"), QStringLiteral("deposit")},
                                {QStringLiteral("Amount"), it->amount},
                                {QStringLiteral("creationDate"), it->creationDate}});
    }
    return HttpReply::json({{QStringLiteral("data"), data}});
}

HttpReply Api::mtnInitPayment(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("mtn"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    const EnrolmentMethod *method = std::get<const EnrolmentMethod *>(plan);
    // The operator decides from the network the phone is on, which nothing typed can show; a
    // setting of the server stands for it.
    if (m_settings.mtnStartCode != 0) {
        return HttpReply::json(
            {{QStringLiteral("responseCode"), m_settings.mtnStartCode},
             {QStringLiteral("message"), QStringLiteral("The MTN service refused to start the payment.")}});
    }
    // MTN payments also serve students who are not signed in: the validation signs them in.
    const Account *account = caller(request);
    if (account && account->runningEnrolment(courseId)) {
        return HttpReply::json(
            {{QStringLiteral("responseCode"), 111},
             {QStringLiteral("message"), QStringLiteral("Already subscribed to this course.")}});
    }
    if (account && !account->phone.isEmpty() &&
        AccountStore::operatorOf(account->phone) != QLatin1String("mtn")) {
        return HttpReply::json(
            {{QStringLiteral("responseCode"), 601},
             {QStringLiteral("message"), QStringLiteral("The account's number is not an MTN number.")}});
    }
    const PendingPayment &payment =
        m_accounts.startPayment(QStringLiteral("mtn"), account ? account->phone : QString(), courseId,
                                methodId, account ? account->id : 0);
    return HttpReply::json({{QStringLiteral("responseCode"), 0},
                            {QStringLiteral("message"), QStringLiteral("Transaction created.")},
                            {QStringLiteral("transactionDetails"),
                             QJsonObject{{QStringLiteral("id"), payment.id},
                                         {QStringLiteral("amount"), method->cost},
                                         {QStringLiteral("currency"), QStringLiteral("SDG")},
                                         {QStringLiteral("status"), QStringLiteral("PENDING")}}}});
}

HttpReply Api::mtnValidatePayment(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("mtn"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    const EnrolmentMethod *method = std::get<const EnrolmentMethod *>(plan);
    auto answer = [](int code, const QString &message) {
        return HttpReply::json(
            {{QStringLiteral("mtn_data"),
              QJsonObject{{QStringLiteral("responseCode"), code}, {QStringLiteral("message"), message}}}});
    };
    bool ok = false;
    const qint64 transactionId =
        request.queryValue(u"MTN_transaction_id").value_or(QString()).toLongLong(&ok);
    PendingPayment *payment = ok ? m_accounts.payment(QStringLiteral("mtn"), transactionId) : nullptr;
    if (!payment || payment->courseId != courseId || payment->methodId != methodId)
        return answer(404, QStringLiteral("Unknown transaction."));
    const QString phone =
        AccountStore::canonicalPhone(request.queryValue(u"phone_number").value_or(QString()));
    if (phone.isEmpty() || AccountStore::operatorOf(phone) != QLatin1String("mtn"))
        return answer(602, QStringLiteral("This is not an MTN number."));
    if (AccountStore::isOutagePhone(phone))
        return HttpReply::error(500, QStringLiteral("Server Error"));
    Account &account = m_accounts.findOrCreateByPhone(phone);
    if (!account.runningEnrolment(courseId))
        m_accounts.enrol(account, QStringLiteral("mtn"), courseId, methodId, method->duration, true);
    payment->phone = phone;
    payment->accountId = account.id;
    payment->completed = true;
    return HttpReply::json({{QStringLiteral("mtn_data"),
                             QJsonObject{{QStringLiteral("responseCode"), 0},
                                         {QStringLiteral("message"), QStringLiteral("Payment approved.")}}},
                            {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                            {QStringLiteral("access_token"), m_accounts.issueToken(account.id)}});
}

HttpReply Api::mtnUnsubscribe(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("mtn"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    auto answer = [](const char *resultCode, const char *errorCode) {
        return HttpReply::json(
            {{QStringLiteral("SBody"),
              QJsonObject{{QStringLiteral("ns2RemoveUserDistributionListResponse"),
                           QJsonObject{{QStringLiteral("resultCode"), QString::fromLatin1(resultCode)},
                                       {QStringLiteral("errorCode"), QString::fromLatin1(errorCode)}}}}}});
    };
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    if (AccountStore::isOutagePhone(phone))
        return answer("1", "ERR-500");
    Enrolment *running = runningOnChannel(m_accounts.byPhone(phone), courseId, QStringLiteral("mtn"));
    if (!running)
        return answer("1", "ERR-104");
    cancel(running);
    return answer("0", "");
}

HttpReply Api::zainInitPayment(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("zain"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    auto answer = [](int code, const QString &message) {
        return HttpReply::json({{QStringLiteral("error_code"), code}, {QStringLiteral("message"), message}});
    };
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    if (phone.isEmpty())
        return answer(2, QStringLiteral("The phone number is not valid."));
    if (AccountStore::operatorOf(phone) != QLatin1String("zain"))
        return answer(3, QStringLiteral("This is not a Zain number."));
    if (AccountStore::isOutagePhone(phone))
        return HttpReply::error(500, QStringLiteral("Server Error"));
    if (phone.endsWith(QLatin1String("0119")))
        return answer(119, QStringLiteral("Too many PIN requests; try again later."));
    if (runningOnChannel(m_accounts.byPhone(phone), courseId, QStringLiteral("zain"))) {
        return answer(
            113,
            QStringLiteral("This number already holds the subscription; sign in with the PIN sent by SMS."));
    }
    const Account *account = caller(request);
    const PendingPayment &payment =
        m_accounts.startPayment(QStringLiteral("zain"), phone, courseId, methodId, account ? account->id : 0);
    return HttpReply::json({{QStringLiteral("error_code"), 0},
                            {QStringLiteral("message"), QStringLiteral("A PIN was sent by SMS.")},
                            {QStringLiteral("subscribe_request_id"), payment.id}});
}

HttpReply Api::zainConfirmPayment(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("zain"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    const EnrolmentMethod *method = std::get<const EnrolmentMethod *>(plan);
    auto answer = [](int code, const QString &message, const QString &token = QString()) {
        QJsonObject body{{QStringLiteral("zain_data"), QJsonObject{{QStringLiteral("error_code"), code},
                                                                   {QStringLiteral("message"), message}}}};
        if (!token.isEmpty()) {
            body.insert(QStringLiteral("token_type"), QStringLiteral("Bearer"));
            body.insert(QStringLiteral("access_token"), token);
        }
        return HttpReply::json(body);
    };
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    bool ok = false;
    const qint64 requestId = request.queryValue(u"zain_srid").value_or(QString()).toLongLong(&ok);
    PendingPayment *payment = ok ? m_accounts.payment(QStringLiteral("zain"), requestId) : nullptr;
    if (!payment || payment->phone != phone || payment->courseId != courseId || payment->methodId != methodId)
        return answer(1001, QStringLiteral("The phone number does not match the request."));

    const QString otp = request.queryValue(u"otp").value_or(QString());
    if (otp == QLatin1String("5000"))
        return HttpReply::error(500, QStringLiteral("Server Error"));
    if (otp == QLatin1String("1170"))
        return answer(117, QStringLiteral("Not enough balance on the Zain account."));
    if (otp == QLatin1String("1190"))
        return answer(119, QStringLiteral("Too many PIN attempts; try again later."));
    if (otp == QLatin1String("0000"))
        return answer(1, QStringLiteral("The Zain service could not complete the payment."));
    const bool alreadyPaid = payment->completed || otp == QLatin1String("1180");
    if (otp != QLatin1String(AccountStore::kSmsPin) && otp != QLatin1String("1180"))
        return answer(110, QStringLiteral("The PIN is not correct."));

    Account &account = m_accounts.findOrCreateByPhone(phone);
    if (!runningOnChannel(&account, courseId, QStringLiteral("zain")))
        m_accounts.enrol(account, QStringLiteral("zain"), courseId, methodId, method->duration, true);
    payment->accountId = account.id;
    payment->completed = true;
    const QString token = m_accounts.issueToken(account.id);
    if (alreadyPaid)
        return answer(118, QStringLiteral("This number already holds the subscription."), token);
    return answer(0, QStringLiteral("Subscribed."), token);
}

HttpReply Api::zainUnsubscribe(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("zain"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    auto answer = [](bool success, int code, const QString &message) {
        return HttpReply::json({{QStringLiteral("success"), success},
                                {QStringLiteral("error_code"), code},
                                {QStringLiteral("message"), message}});
    };
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    if (AccountStore::isOutagePhone(phone))
        return answer(true, 5, QStringLiteral("The Zain service could not cancel the subscription."));
    Enrolment *running = runningOnChannel(m_accounts.byPhone(phone), courseId, QStringLiteral("zain"));
    if (!running)
        return answer(false, 111, QStringLiteral("This number holds no such subscription."));
    cancel(running);
    return answer(true, 0, QStringLiteral("Unsubscribed."));
}

HttpReply Api::spayInitPayment(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("spay"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    auto answer = [](int code, qint64 requestId, const QString &message) {
        return HttpReply::json({{QStringLiteral("responseCode"), code},
                                {QStringLiteral("requestId"), requestId},
                                {QStringLiteral("message"), message}});
    };
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    if (phone.isEmpty())
        return answer(2, 0, QStringLiteral("The phone number is not valid."));
    if (AccountStore::operatorOf(phone) != QLatin1String("spay"))
        return answer(3, 0, QStringLiteral("This is not a Sudani number."));
    if (AccountStore::isOutagePhone(phone))
        return HttpReply::error(500, QStringLiteral("Server Error"));
    const Account *account = caller(request);
    const PendingPayment &payment =
        m_accounts.startPayment(QStringLiteral("spay"), phone, courseId, methodId, account ? account->id : 0);
    // Numbers ending in 0111 and 0121 give these answers whoever holds what.
    if (phone.endsWith(QLatin1String("0111")))
        return answer(111, payment.id, QStringLiteral("Already subscribed."));
    if (phone.endsWith(QLatin1String("0121")))
        return answer(
            121, payment.id,
            QStringLiteral("This number already holds the subscription; sign in with the PIN sent by SMS."));
    Account *owner = m_accounts.byPhone(phone);
    if (runningOnChannel(owner, courseId, QStringLiteral("spay"))) {
        // Signed in as the number's owner: nothing to do. Anyone else signs in with the PIN.
        if (account && account == owner)
            return answer(111, payment.id, QStringLiteral("Already subscribed."));
        return answer(
            121, payment.id,
            QStringLiteral("This number already holds the subscription; sign in with the PIN sent by SMS."));
    }
    return answer(1, payment.id, QStringLiteral("A PIN was sent by SMS."));
}

HttpReply Api::spayConfirmPayment(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("spay"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    const EnrolmentMethod *method = std::get<const EnrolmentMethod *>(plan);
    bool ok = false;
    const qint64 requestId = request.queryValue(u"srid").value_or(QString()).toLongLong(&ok);
    auto answer = [requestId](bool status, int code, const QString &message,
                              const QString &token = QString()) {
        QJsonObject body{{QStringLiteral("spay_data"), QJsonObject{{QStringLiteral("status"), status},
                                                                   {QStringLiteral("responseCode"), code},
                                                                   {QStringLiteral("message"), message}}},
                         {QStringLiteral("requestId"), requestId}};
        if (!token.isEmpty()) {
            body.insert(QStringLiteral("token_type"), QStringLiteral("Bearer"));
            body.insert(QStringLiteral("access_token"), token);
        }
        return HttpReply::json(body);
    };
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    PendingPayment *payment = ok ? m_accounts.payment(QStringLiteral("spay"), requestId) : nullptr;
    if (!payment || payment->phone != phone || payment->courseId != courseId || payment->methodId != methodId)
        return answer(false, 404, QStringLiteral("Unknown request."));

    const QString pin = request.queryValue(u"pin_code").value_or(QString());
    if (pin == QLatin1String("5000"))
        return HttpReply::error(500, QStringLiteral("Server Error"));
    if (pin == QLatin1String("0000"))
        return answer(false, 1, QStringLiteral("The Sudani service could not complete the payment."));
    const bool success = pin == QLatin1String(AccountStore::kSmsPin) || pin == QLatin1String("1051");
    const bool already = pin == QLatin1String("1110");
    const bool noBalance = pin == QLatin1String("1200");
    if (!success && !already && !noBalance)
        return answer(false, 105, QStringLiteral("The PIN is not correct."));

    Account &account = m_accounts.findOrCreateByPhone(phone);
    if (!runningOnChannel(&account, courseId, QStringLiteral("spay")))
        m_accounts.enrol(account, QStringLiteral("spay"), courseId, methodId, method->duration, !noBalance);
    payment->accountId = account.id;
    payment->completed = true;
    const QString token = m_accounts.issueToken(account.id);
    if (already)
        return answer(false, 111, QStringLiteral("This number already holds the subscription."), token);
    if (noBalance)
        return answer(false, 120, QStringLiteral("Subscribed; the first charge waits for credit."), token);
    // "1051" is the operator's odd success: status true with the wrong-PIN code.
    return answer(true, pin == QLatin1String("1051") ? 105 : 0, QStringLiteral("Subscribed."), token);
}

HttpReply Api::spayUnsubscribe(const Request &request, int courseId, int methodId) const
{
    const auto plan = planOf(m_catalogue, courseId, methodId, QLatin1String("spay"));
    if (const auto *refused = std::get_if<HttpReply>(&plan))
        return *refused;
    auto answer = [](bool status, int code, const QString &message) {
        return HttpReply::json({{QStringLiteral("status"), status},
                                {QStringLiteral("responseCode"), code},
                                {QStringLiteral("message"), message}});
    };
    const QString phone = AccountStore::canonicalPhone(request.queryValue(u"phone").value_or(QString()));
    if (AccountStore::isOutagePhone(phone))
        return answer(false, 500, QStringLiteral("The Sudani service could not cancel the subscription."));
    Enrolment *running = runningOnChannel(m_accounts.byPhone(phone), courseId, QStringLiteral("spay"));
    if (!running)
        return answer(false, 117, QStringLiteral("This number holds no such subscription."));
    cancel(running);
    return answer(true, 0, QStringLiteral("Unsubscribed."));
}

// ---------------------------------------------------------------------------------------------
// Pages and files

HttpReply Api::mtnLandingPage(const Request &request) const
{
    pages::LandingDetails details;
    details.transactionId = request.queryValue(u"id").value_or(QString());
    details.successLink = successLink();
    bool ok = false;
    const qint64 id = details.transactionId.toLongLong(&ok);
    const PendingPayment *payment = ok ? m_accounts.payment(QStringLiteral("mtn"), id) : nullptr;
    if (!payment)
        return HttpReply::html(pages::mtnLanding(details), 404);
    details.found = true;
    details.validated = payment->completed;
    details.phone = payment->phone;
    if (const Course *course = m_catalogue.course(payment->courseId))
        details.courseName = m_catalogue.courseName(*course);
    return HttpReply::html(pages::mtnLanding(details));
}

HttpReply Api::video(const Request &request, const QString &quality) const
{
    const Blob found = m_mediaLibrary.video(quality);
    if (!found.isNull())
        return serveBlob(request, found);
    if (m_mediaLibrary.videoState() == MediaLibrary::VideoState::Generating) {
        HttpReply reply =
            HttpReply::text("The lesson videos are still being made; try again in a few seconds.\n", 503);
        reply.setHeader("Retry-After", "2");
        return reply;
    }
    return HttpReply::text(m_mediaLibrary.videoStatus().toUtf8() + '\n', 404);
}

} // namespace qiro::devserver
