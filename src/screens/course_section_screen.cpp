/*
 * Loads the video and worksheet sections of one course and opens the screen of a chosen section.
 * Each tab has its own coroutine, which goes from Waiting to Loaded or Failed, so one list can
 * fail while the other shows. The parsed sections go into the record lists held by the app, and a
 * copy as QVariantMap entries is kept here for the view. The open methods take their index into
 * that copy, never into the shared lists. The first load starts from the event loop after
 * construction, and a pull to refresh repeats both.
 */
#include "screens/course_section_screen.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "services/qiro_restfulapi.h"

#include <QTimer>
#include <QVariantMap>

namespace qiro {

namespace {

// A template because the two tabs have different record types with the same three optional fields.
// A missing number becomes 0 and a missing name an empty string, so no entry is dropped and index
// n here is record n of the list.
template <typename Section> QVariantList sectionEntries(const QList<Section> &sections)
{
    QVariantList entries;
    entries.reserve(sections.size());
    for (const Section &section : sections) {
        entries.append(QVariantMap{{QStringLiteral("identifier"), section.identifier.value_or(0)},
                                   {QStringLiteral("sectionName"), section.sectionName.value_or(QString())},
                                   {QStringLiteral("sectionContent"), section.sectionContent.value_or(0)}});
    }
    return entries;
}

} // namespace

// Out-of-range arguments are corrected, not refused: a section count of -3 becomes 0, and a
// firstTab of 5 becomes VideoTab. m_currentTab is initialised from m_firstTab, which works only
// while it is declared after it in the class.
CourseSectionPage::CourseSectionPage(MyApp &app, Course course, int sectionCount, int worksheetSectionCount,
                                     int firstTab, QObject *parent)
    : Screen(parent), m_app(app), m_course(std::move(course)), m_sectionCount(std::max(0, sectionCount)),
      m_worksheetSectionCount(std::max(0, worksheetSectionCount)),
      m_firstTab(firstTab == WorksheetTab ? WorksheetTab : VideoTab), m_currentTab(m_firstTab)
{
    // No earlier course's sections may show, not even while this one's load.
    m_app.records().sectionList.clear();
    // A zero delay runs redraw() once control is back in the event loop, after construction has
    // finished. With the page as context object, the call is dropped if the page is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { redraw(); });
}

CourseSectionPage::CourseSectionPage(MyApp &app, int courseId, int sectionCount, int worksheetSectionCount,
                                     QString courseName, bool userSubscribed, QJsonValue enrolmentMethods,
                                     QJsonValue userEnrolmentInfo, int firstTab, QObject *parent)
    : CourseSectionPage(app,
                        CourseContext::make(courseId, std::move(courseName), userSubscribed,
                                            std::move(enrolmentMethods), std::move(userEnrolmentInfo)),
                        sectionCount, worksheetSectionCount, firstTab, parent)
{
}

CourseSectionPage::~CourseSectionPage() = default;

QUrl CourseSectionPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/CourseSectionPage.qml"));
}

void CourseSectionPage::setCurrentTab(int tab)
{
    // The value is normalised before the comparison, so setting 7 while the video tab shows
    // changes nothing and emits nothing.
    tab = tab == WorksheetTab ? WorksheetTab : VideoTab;
    if (tab == m_currentTab)
        return;
    m_currentTab = tab;
    Q_EMIT currentTabChanged();
}

void CourseSectionPage::setRefreshing(bool refreshing)
{
    if (refreshing == m_refreshing)
        return;
    m_refreshing = refreshing;
    Q_EMIT refreshingChanged();
}

void CourseSectionPage::redraw()
{
    loadVideoSections();
    loadWorksheetSections();
}

// The old entries go and the state turns to Waiting before the request, so during the wait
// openVideoSection() refuses every index. An answer that is not JSON is handed to the parser as a
// null value.
QCoro::Task<> CourseSectionPage::loadVideoSections()
{
    const Flow flow = startFlow(VideoFlow);
    m_videoState = LoadStatus::Waiting;
    m_videoSections.clear();
    Q_EMIT videoChanged();
    const std::optional<RequestResult> answer =
        co_await flow.request([this] { return ApiModel().getCourseSections(m_course->id); });
    if (!answer)
        co_return;
    // The shared list takes the sections (and is emptied by an answer that holds none).
    const bool filled = static_cast<bool>(CourseSectionListData::sectionData(
        m_app.records().sectionList, answer->isJson() ? answer->json() : QJsonValue()));
    if (filled)
        m_videoSections = sectionEntries(m_app.records().sectionList);
    // List and state are both set before the one signal, because both properties are re-read on
    // videoChanged.
    m_videoState = filled ? LoadStatus::Loaded : LoadStatus::Failed;
    Q_EMIT videoChanged();
}

// Works as loadVideoSections() does, but with its own flow key, state, shared list and signal, so
// that neither load waits for the other.
QCoro::Task<> CourseSectionPage::loadWorksheetSections()
{
    const Flow flow = startFlow(WorksheetFlow);
    m_worksheetState = LoadStatus::Waiting;
    m_worksheetSections.clear();
    Q_EMIT worksheetChanged();
    const std::optional<RequestResult> answer =
        co_await flow.request([this] { return ApiModel().getWorksheetSections(m_course->id); });
    if (!answer)
        co_return;
    const bool filled = static_cast<bool>(WorksheetSectionListData::sectionData(
        m_app.records().worksheetSectionList, answer->isJson() ? answer->json() : QJsonValue()));
    if (filled)
        m_worksheetSections = sectionEntries(m_app.records().worksheetSectionList);
    m_worksheetState = filled ? LoadStatus::Loaded : LoadStatus::Failed;
    Q_EMIT worksheetChanged();
}

void CourseSectionPage::refresh()
{
    // The indicator stays for its full hold whatever the requests do; a pull during it is
    // taken by the refresh already under way.
    if (m_refreshing)
        return;
    setRefreshing(true);
    redraw();
    // The timer is bound to the page, so it cannot fire on a destroyed one.
    QTimer::singleShot(m_refreshHoldMs, this, [this] { setRefreshing(false); });
}

void CourseSectionPage::openVideoSection(int index)
{
    // With three loaded sections only 0 to 2 pass; while loading or after a failure the list is
    // empty and nothing opens.
    if (index < 0 || index >= m_videoSections.size() || !navigator())
        return;
    const QVariantMap section = m_videoSections.at(index).toMap();
    const LessonsRoute route{m_course, section.value(QStringLiteral("identifier")).toInt(),
                             section.value(QStringLiteral("sectionName")).toString(), std::nullopt};
    // The route table may give no screen, and then nothing is pushed.
    if (Screen *screen = m_app.routes().make(m_app, route))
        navigator()->push(screen, QStringLiteral("course-section-content"));
}

void CourseSectionPage::openWorksheetSection(int index)
{
    if (index < 0 || index >= m_worksheetSections.size() || !navigator())
        return;
    const QVariantMap section = m_worksheetSections.at(index).toMap();
    const WorksheetsRoute route{m_course, section.value(QStringLiteral("identifier")).toInt(),
                                section.value(QStringLiteral("sectionName")).toString()};
    if (Screen *screen = m_app.routes().make(m_app, route))
        navigator()->push(screen, QStringLiteral("worksheet-content"));
}

void CourseSectionPage::goBack()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
