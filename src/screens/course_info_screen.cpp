/*
 * Requests one course's details, checks the answer as a whole and publishes it to the view. Each
 * run goes from redraw() through requestDetails() to readDetails(), and only an answer that passes
 * there reaches takeDetails(), which fills the members and builds the course context. The view
 * state is set last and gates openSections(), which hands that context to the sections screen.
 * Runs start once after construction and twice for each press of the retry button.
 */
#include "screens/course_info_screen.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "language/bidi_text.h"
#include "language/translations.h"
#include "screens/course_section_screen.h"
#include "services/qiro_restfulapi.h"
#include "utilities/json_number.h"

#include <QJsonObject>
#include <QTimer>

namespace qiro {

namespace {

// Reads one member that must be text or null (or missing). False for any other type.
bool readText(const QJsonObject &object, const QString &member, QString &field)
{
    const QJsonValue value = object.value(member);
    // The field keeps what the caller put in it, so a missing name stays the empty string of a
    // fresh Details.
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    field = value.toString();
    return true;
}

// Works as readText does, but an absent member leaves the optional empty, which lets takeDetails()
// tell "no image sent" from an empty text.
bool readOptionalText(const QJsonObject &object, const QString &member, std::optional<QString> &field)
{
    const QJsonValue value = object.value(member);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    field = value.toString();
    return true;
}

// An absent count stays 0, but a negative one such as -1 makes the read fail, and with it the
// whole answer.
bool readCount(const QJsonObject &object, const QString &member, int &field)
{
    const QJsonValue value = object.value(member);
    if (value.isUndefined() || value.isNull())
        return true;
    const std::optional<int> number = wholeNumber<int>(value);
    if (!number || *number < 0)
        return false;
    field = *number;
    return true;
}

} // namespace

// The given image stands in until the details bring one. The app is held by reference, so it must
// outlive the screen.
CourseInfoPage::CourseInfoPage(MyApp &app, int courseId, std::optional<QString> courseImage, QObject *parent)
    : Screen(parent), m_app(app), m_courseId(courseId), m_courseImage(std::move(courseImage))
{
    // First shown: the details are requested. Deferred, so the navigator has the screen first.
    QTimer::singleShot(0, this, [this] { redraw(); });
    // The joined texts depend on the language's direction, and the teacher label is translated, so
    // they must be read again although no course data has changed.
    connect(&m_app, &MyApp::languageChanged, this, &CourseInfoPage::joinedTextsChanged);
}

CourseInfoPage::~CourseInfoPage() = default;

QUrl CourseInfoPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/CourseInfoPage.qml"));
}

QStringList CourseInfoPage::detailParagraphs() const
{
    return bidi::paragraphs(m_details);
}

QString CourseInfoPage::breadcrumb() const
{
    // Names of either script may stand side by side (an Arabic path, an English course name);
    // joined plainly, their digits, punctuation and the arrows between them would be reordered
    // with their neighbours.
    return bidi::joinIsolated({m_pathName, m_className, m_courseName}, QStringLiteral("  \u203A  "),
                              m_app.rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
}

// The label is looked up on every read, so the line follows the current language without being
// stored.
QString CourseInfoPage::teacherLine() const
{
    return bidi::joinIsolated({Translations::text(QStringLiteral("teacher")), m_teacherName},
                              QStringLiteral(": "), m_app.rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
}

void CourseInfoPage::setViewState(LoadStatus::Value state)
{
    if (state == m_viewState)
        return;
    m_viewState = state;
    Q_EMIT viewStateChanged();
}

void CourseInfoPage::setRetryState(RetryState::Value state)
{
    if (state == m_retryState)
        return;
    m_retryState = state;
    Q_EMIT retryStateChanged();
}

// It is all or nothing: one member of the wrong type, such as a number for "courseName", rejects
// the answer, so the screen never takes over half of one. Absent or null members are fine and
// leave the defaults.
std::optional<CourseInfoPage::Details> CourseInfoPage::readDetails(const QJsonValue &answer)
{
    if (!answer.isObject())
        return std::nullopt;
    const QJsonValue dataValue = answer.toObject().value(QStringLiteral("data"));
    if (!dataValue.isObject())
        return std::nullopt;
    const QJsonObject data = dataValue.toObject();
    Details details;
    bool ok = readOptionalText(data, QStringLiteral("courseImage"), details.courseImage) &&
              readText(data, QStringLiteral("courseName"), details.courseName) &&
              readText(data, QStringLiteral("className"), details.className) &&
              readText(data, QStringLiteral("pathName"), details.pathName) &&
              readText(data, QStringLiteral("details"), details.details) &&
              readText(data, QStringLiteral("teacherImage"), details.teacherImage) &&
              readCount(data, QStringLiteral("sectionCount"), details.sectionCount) &&
              readCount(data, QStringLiteral("sectionContentCount"), details.sectionContentCount) &&
              readCount(data, QStringLiteral("worksheetSectionCount"), details.worksheetSectionCount) &&
              readCount(data, QStringLiteral("worksheetContentCount"), details.worksheetContentCount);
    if (!ok)
        return std::nullopt;
    const QJsonValue teacher = data.value(QStringLiteral("teacherData"));
    if (teacher.isObject()) {
        const QJsonObject teacherData = teacher.toObject();
        // Subject and description are not kept, yet a wrong type in either still rejects the
        // answer.
        QString unused;
        if (!readText(teacherData, QStringLiteral("name"), details.teacherName) ||
            !readText(teacherData, QStringLiteral("subject"), unused) ||
            !readText(teacherData, QStringLiteral("description"), unused))
            return std::nullopt;
    } else if (!teacher.isNull() && !teacher.isUndefined()) {
        return std::nullopt;
    }
    const QJsonValue subscribed = data.value(QStringLiteral("isUserSubscribe"));
    if (subscribed.isBool())
        details.userSubscribed = subscribed.toBool();
    else if (!subscribed.isNull() && !subscribed.isUndefined())
        return std::nullopt;
    // Both members are passed on without a type check, so their form cannot make the details fail.
    details.enrolmentMethods = data.value(QStringLiteral("courseEnrolmentMethods"));
    details.userEnrolmentInfo = data.value(QStringLiteral("userEnrolmentInfo"));
    return details;
}

void CourseInfoPage::takeDetails(const Details &details)
{
    // An answer without an image keeps the one the screen already has, whether it came from the
    // constructor or from an earlier answer.
    if (details.courseImage)
        m_courseImage = details.courseImage;
    m_courseName = details.courseName;
    m_className = details.className;
    m_pathName = details.pathName;
    m_details = details.details;
    m_teacherName = details.teacherName;
    m_teacherImage = details.teacherImage;
    m_sectionCount = details.sectionCount;
    m_sectionContentCount = details.sectionContentCount;
    m_worksheetSectionCount = details.worksheetSectionCount;
    m_worksheetContentCount = details.worksheetContentCount;
    // userSubscribed() reads from this context, so it has to be built before detailsChanged makes
    // the view read the properties again.
    m_course = CourseContext::make(m_courseId, details.courseName, details.userSubscribed,
                                   details.enrolmentMethods, details.userEnrolmentInfo);
    Q_EMIT detailsChanged();
    Q_EMIT joinedTextsChanged();
}

void CourseInfoPage::redraw()
{
    requestDetails();
}

QCoro::Task<> CourseInfoPage::requestDetails()
{
    // Only the newest request decides what shows; an older answer that arrives late is dropped.
    const Flow flow = startFlow();
    const std::optional<RequestResult> answer =
        co_await flow.request([this] { return ApiModel().getCourseInfo(m_courseId); });
    // This run has no say any more, so it leaves the details and the view state as they are and
    // does not announce an answer.
    if (!answer)
        co_return;
    const std::optional<Details> details = answer->isJson() ? readDetails(answer->json()) : std::nullopt;
    if (details)
        takeDetails(*details);
    // The state follows the details, so a view that turns to Loaded finds them in place. After a
    // failed repeat the earlier details stay in the members, but the state is Failed.
    setViewState(details ? LoadStatus::Loaded : LoadStatus::Failed);
    Q_EMIT courseInfoAnswered();
}

// The view state does not go back to Waiting here, so an error view stays up with its spinner
// until an answer changes the state.
void CourseInfoPage::animateButton()
{
    setRetryState(RetryState::Busy);
    // The hold is read at the press, so a later setRetryHoldMs() does not alter a timer already
    // running.
    redraw();
    // Each press has a timer of its own; a timer belongs to the screen, so it dies with it.
    QTimer::singleShot(m_retryHoldMs, this, [this] {
        setRetryState(RetryState::Idle);
        redraw();
    });
}

void CourseInfoPage::openSections(int tab)
{
    // After a failed repeat m_course may still be set, so the view state is tested as well as the
    // pointer.
    if (m_viewState != LoadStatus::Loaded || !m_course || !navigator())
        return;
    // The tab comes from the view as a plain int; any value other than WorksheetTab opens the
    // video tab.
    navigator()->push(new CourseSectionPage(m_app, m_course, m_sectionCount, m_worksheetSectionCount,
                                            tab == CourseSectionPage::WorksheetTab
                                                ? CourseSectionPage::WorksheetTab
                                                : CourseSectionPage::VideoTab),
                      QStringLiteral("course-sections"));
}

void CourseInfoPage::goBack()
{
    // A screen that has no navigator has nothing to close it, so the call then does nothing.
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
