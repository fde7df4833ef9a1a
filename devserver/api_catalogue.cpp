/*
 * Turns the course catalogue into the JSON answers of the API: courses, study paths and classes,
 * sections, lessons, worksheets and ads. addCatalogueRoutes binds the paths to the handlers; a
 * handler finds its entry in m_catalogue, answers 404 when there is none, and shapes what it found
 * with the record helpers. The two contents handlers also run readPaging, slice and pagination, in
 * that order, so that the reported numbers and links match the items sent. The signed-in account
 * matters just to the course list and the course details, which report whether the caller may
 * watch a course.
 */
#include "accounts.h"
#include "api.h"
#include "api_common.h"
#include "catalogue.h"

#include <QJsonArray>
#include <QSize>

namespace qiro::devserver {
namespace {

// Page size when the request has no "per_page".
constexpr int kDefaultPerPage = 50;
// A larger "per_page" is lowered to this, not refused.
constexpr int kMaxPerPage = 100;

// Keeps a real 0 apart from text that is no number: "0" gives 0, while "", "abc" and "3000000000"
// (too large for an int) give nullopt. Range checks are left to the callers.
std::optional<int> toInt(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Arabic first, then English on a line of its own.
QString bilingualText(const Bilingual &text)
{
    // With one language missing, the sum is simply the other one, without a stray line break; with
    // both missing it is empty.
    if (text.ar.isEmpty() || text.en.isEmpty())
        return text.ar + text.en;
    return text.ar + u'\n' + text.en;
}

// Minutes and two-digit seconds: 605 becomes "10:05". Minutes are not carried into hours, so 3661
// becomes "61:01".
QString durationText(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Both values must be at least 1: pagination divides by perPage, and slice counts pages from 1.
// readPaging refuses smaller numbers, and the defaults hold for a parameter that is absent.
struct Paging
{
    int perPage = kDefaultPerPage;
    int page = 1;
};

// Returns the refusal to send, or nullopt when the paging may be used; the sense is easy to turn
// round at the call. It stops at the first bad parameter, so a request with two bad ones hears
// about "per_page" alone.
std::optional<HttpReply> readPaging(const Request &request, Paging *paging)
{
    if (const std::optional<QString> perPage = request.queryValue(u"per_page")) {
        const std::optional<int> value = toInt(*perPage);
        // Text that is not a number, an empty value included, is refused here along with 0 and
        // negative numbers; the course filters of allCourses treat an empty value as absent
        // instead.
        if (!value || *value < 1)
            return validationFailed({{QStringLiteral("per_page"), rules({"validation.integer"})}});
        // "per_page=500" becomes 100. pagination later reports and links with the lowered value,
        // so the following pages continue where this one stopped.
        paging->perPage = qMin(*value, kMaxPerPage);
    }
    if (const std::optional<QString> page = request.queryValue(u"page")) {
        const std::optional<int> value = toInt(*page);
        if (!value || *value < 1)
            return validationFailed({{QStringLiteral("page"), rules({"validation.integer"})}});
        // There is no upper limit here, because the total is not known yet; slice deals with a
        // page beyond the end.
        paging->page = *value;
    }
    return std::nullopt;
}

// The paging members of a list answer; "next" is a complete URL that the client requests unchanged.
QJsonObject pagination(qsizetype total, qsizetype count, const Paging &paging, const QString &listUrl)
{
    // Division rounded up: 101 items at 50 per page give 150 / 50 = 3 pages. An empty list gives
    // 49 / 50 = 0, which is raised to 1 so that page 1 of 1 is reported.
    const int totalPages = qMax(1, static_cast<int>((total + paging.perPage - 1) / paging.perPage));
    // Repeats the page size in effect, since a link without it would fall back to the default size
    // and skip or repeat items.
    auto pageUrl = [&](int page) {
        return QStringLiteral("%1?per_page=%2&page=%3").arg(listUrl).arg(paging.perPage).arg(page);
    };
    // The two links differ in how they say "none": "previous" is left out on page 1, while "next"
    // is always there and is null on the last page. A page past the end, such as 9 of 3, gets a
    // null "next" and a "previous" that names page 8.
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

// The items of one page, as a new list; the list passed in stays as it is.
template <typename T> QList<T> slice(const QList<T> &items, const Paging &paging)
{
    // The cast comes before the multiplication so that the product is computed in qsizetype: page
    // 2147483647 at 100 per page would overflow an int.
    const qsizetype first = static_cast<qsizetype>(paging.page - 1) * paging.perPage;
    // A page past the end is an empty answer, not an error.
    if (first >= items.size())
        return {};
    // mid stops at the end of the list: with 101 items at 50 per page, page 3 starts at index 100
    // and holds one item.
    return items.mid(first, paging.perPage);
}

// Frame sizes in the 16:9 shape; 240p is 426 wide because 240 × 16 / 9 is not a whole number.
// "1080p" has no test of its own: it takes the last return, as does a name not listed here.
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

// The captured identifiers have one to nine digits, at most 999999999, so toInt on them cannot
// fail or overflow and its result is used unchecked. Captures are numbered in path order: 0 is the
// course, 1 the section. The handlers hold "this", so the Api object has to stay in place for as
// long as its router is used.
void Api::addCatalogueRoutes()
{
    const QString id = idPattern();
    const QString course = coursePattern();

    Router &r = m_secure;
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
    // The three e's in "worksheeet" belong to the path that is matched, here and in the contents
    // route below. Changing them means changing the clients and the link base in worksheetContents
    // too.
    r.add("GET", course + QStringLiteral("/worksheeet-sections"),
          [this](const Request &, const QStringList &c) { return worksheetSections(c.at(0).toInt()); });
    r.add("GET", course + QStringLiteral("/section/") + id + QStringLiteral("/worksheeet-contents"),
          [this](const Request &q, const QStringList &c) {
              return worksheetContents(q, c.at(0).toInt(), c.at(1).toInt());
          });
    r.add("GET", QStringLiteral("/api/ads"), [this](const Request &, const QStringList &) { return ads(); });
}

// The path has to match the "/storage/courses/" route in api_media.cpp; the picture is made or
// looked up when it is requested, not here.
QString Api::courseImageUrl(int courseId) const
{
    return m_settings.siteUrl + QStringLiteral("/storage/courses/%1.png").arg(courseId);
}

QString Api::teacherImageUrl(int teacherId) const
{
    return m_settings.siteUrl + QStringLiteral("/storage/teachers/%1.png").arg(teacherId);
}

// Serves the course list as it stands, and courseDetails as the base of a longer record. A null
// account means a caller who is not signed in and gives "isUserSubscribe" false; otherwise
// canWatch decides. The teacher is used without a check, so a course must name a teacher that the
// catalogue knows, whereas a missing class just leaves an empty name.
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

// Lists one file for each quality of the lesson, in the lesson's own order. A quality should be
// one of the names that the "/video/" route accepts, or its link matches no route.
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
        // The link depends on the quality alone, not on the lesson, so two lessons that both offer
        // "720p" point to the same video.
        files.append(QJsonObject{
            {QStringLiteral("type"), QStringLiteral("video/mp4")},
            {QStringLiteral("video_link"), m_settings.siteUrl + QStringLiteral("/video/%1.mp4").arg(quality)},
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

// The worksheet's own title goes out under "sectionName". "isFree" is passed on as information:
// the "File" link is in the record whatever its value.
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

// Filters by text, study path and study class, each optional. The answer is not paged.
HttpReply Api::allCourses(const Request &request) const
{
    // An empty value, like the empty item the client's "&&" makes, narrows nothing.
    QJsonObject errors;
    // nullopt has two meanings here: no filter was given, or the value was no number. Only the
    // second adds to errors, so errors must be looked at before the result is used.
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
    // Checked after both identifiers are read, so one answer can name both. Without this check
    // "studypath=abc" would pass as no filter at all and list courses of every path.
    if (!errors.isEmpty())
        return validationFailed(errors);
    // Looked up once for the whole list, since the caller is the same for each record.
    const Account *account = caller(request);
    QJsonArray data;
    const QList<const Course *> courses = m_catalogue.filter(request.queryValue(u"course"), pathId, classId);
    for (const Course *course : courses)
        data.append(courseRecord(*course, account));
    return HttpReply::json({{QStringLiteral("data"), data}});
}

// Nests the classes inside their path, while studyClasses gives the same relation as a flat list
// with a "studyPathId".
HttpReply Api::studyPaths() const
{
    QJsonArray data;
    for (const StudyPath &path : m_catalogue.paths()) {
        QJsonArray classes;
        for (int classId : path.classIds) {
            // The result is used without a check, so each identifier in classIds must belong to a
            // class in the catalogue.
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

// Extends courseRecord with names, counts, the ways to enrol and the caller's own enrolment, so a
// field added to courseRecord shows up here as well.
HttpReply Api::courseDetails(const Request &request, int courseId) const
{
    const Course *course = m_catalogue.course(courseId);
    if (!course)
        return HttpReply::error(404, QStringLiteral("No course has this identifier."));
    const Account *account = caller(request);
    QJsonObject data = courseRecord(*course, account);
    // A course must name an existing class and path: both are used below without a check.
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
    // The list sits in a "data" object of its own, one level deeper than the other fields.
    data.insert(QStringLiteral("courseEnrolmentMethods"), QJsonObject{{QStringLiteral("data"), methods}});

    // 401 when there is no enrolment record for this student (signed out, or never enrolled: the
    // free entry is then offered); 0 when nothing runs and the one enrolment was the free trial;
    // else the latest enrolment, whose status 0 says that it no longer runs, so that the student
    // may subscribe again.
    QJsonValue enrolmentInfo = 401;
    // For a signed-out caller the value stays 401. That is a number inside the body; the reply
    // itself is still an ordinary successful one.
    if (account) {
        const Enrolment *running = account->runningEnrolment(course->id);
        // A running enrolment wins over a more recent one that has stopped. If "spay" runs and a
        // later "zain" was cancelled, "spay" is reported with status 1.
        const Enrolment *latest = running ? running : account->latestEnrolment(course->id);
        // A free trial that still runs does not come here; it is reported below as an object with
        // type "free" and status 1. An ended trial followed by an ended "zain" enrolment also goes
        // below, because the latest type is then "zain".
        if (latest && !running && latest->type == QLatin1String("free")) {
            enrolmentInfo = 0;
        } else if (latest) {
            // The status is narrowed to 1 or 0, so a cancelled enrolment, stored as 2, goes out as
            // 0. Status 1 can come with "isEnrolled" false, while a renewal is unpaid.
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

// An unknown course is a 404, but a course without sections is a normal answer with an empty list.
// "sectionContent" is the number of lessons, not the lessons themselves.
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

// The section is looked up by both identifiers together. No account is consulted, so the lessons
// are listed alike for signed-in and signed-out callers.
HttpReply Api::sectionContents(const Request &request, int courseId, int sectionId) const
{
    const Section *section = m_catalogue.section(courseId, sectionId);
    if (!section)
        return HttpReply::error(404, QStringLiteral("This course has no such section."));
    Paging paging;
    // Must come before slice, which relies on the checked values.
    if (std::optional<HttpReply> refused = readPaging(request, &paging))
        return *refused;
    QJsonArray data;
    const QList<Lesson> page = slice(section->lessons, paging);
    for (const Lesson &lesson : page)
        data.append(lessonRecord(lesson));
    // Has to spell the same path as the route in addCatalogueRoutes, because the client follows
    // "next" unchanged. For "per_page=500" on a section of 130 lessons, "next" ends in
    // "?per_page=100&page=2".
    const QString listUrl =
        apiUrl() + QStringLiteral("/course/%1/section/%2/contents").arg(courseId).arg(sectionId);
    // "total" counts the whole section and "count" just this page: page 2 of those 130 lessons has
    // total 130 and count 30.
    return HttpReply::json(
        {{QStringLiteral("data"), data},
         {QStringLiteral("meta"), pagination(section->lessons.size(), page.size(), paging, listUrl)}});
}

// The worksheet side of courseSections, with the same fields; here "sectionContent" counts
// worksheets.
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

// Works as sectionContents does, with worksheets in place of lessons and the same paging rules.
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
    // Carries the route's spelling "worksheeet"; any other spelling would break the link to the
    // second page.
    const QString listUrl =
        apiUrl() + QStringLiteral("/course/%1/section/%2/worksheeet-contents").arg(courseId).arg(sectionId);
    return HttpReply::json(
        {{QStringLiteral("data"), data},
         {QStringLiteral("meta"), pagination(section->worksheets.size(), page.size(), paging, listUrl)}});
}

// Sends ads that are not visible too, with "Visible" telling them apart; nothing is filtered out
// here.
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

} // namespace qiro::devserver
