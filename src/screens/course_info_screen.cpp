#include "screens/course_info_screen.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "language/bidi_text.h"
#include "language/translations.h"
#include "screens/course_section_screen.h"
#include "services/qiro_restfulapi.h"

#include <QTimer>

namespace qiro {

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

void CourseInfoPage::takeDetails(const CourseDetails &details)
{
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
    if (!answer)
        co_return;
    const std::optional<CourseDetails> details =
        answer->isJson() ? readCourseDetails(answer->json()) : std::nullopt;
    if (details)
        takeDetails(*details);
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
