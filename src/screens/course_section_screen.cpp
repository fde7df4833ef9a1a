#include "screens/course_section_screen.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "services/qiro_restfulapi.h"

#include <QTimer>
#include <QVariantMap>

namespace qiro {

namespace {

SectionContentRoutes::LessonsFactory &lessonsFactory()
{
    static SectionContentRoutes::LessonsFactory factory;
    return factory;
}

SectionContentRoutes::WorksheetsFactory &worksheetsFactory()
{
    static SectionContentRoutes::WorksheetsFactory factory;
    return factory;
}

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

RequestResult notASectionList()
{
    return RequestResult::fromFailure({TransportFailure::Kind::Other, QStringLiteral("not a section list")});
}

} // namespace

void SectionContentRoutes::setLessonsScreen(LessonsFactory factory)
{
    lessonsFactory() = std::move(factory);
}

void SectionContentRoutes::setWorksheetsScreen(WorksheetsFactory factory)
{
    worksheetsFactory() = std::move(factory);
}

Screen *SectionContentRoutes::lessonsScreen(MyApp &app, const LessonsRoute &route)
{
    return lessonsFactory() ? lessonsFactory()(app, route) : nullptr;
}

Screen *SectionContentRoutes::worksheetsScreen(MyApp &app, const WorksheetsRoute &route)
{
    return worksheetsFactory() ? worksheetsFactory()(app, route) : nullptr;
}

CourseSectionPage::CourseSectionPage(MyApp &app, int courseId, int sectionCount, int worksheetSectionCount,
                                     QString courseName, bool userSubscribed, QJsonValue enrolmentMethods,
                                     QJsonValue userEnrolmentInfo, int firstTab, QObject *parent)
    : Screen(parent), m_app(app), m_courseId(courseId), m_sectionCount(std::max(0, sectionCount)),
      m_worksheetSectionCount(std::max(0, worksheetSectionCount)), m_courseName(std::move(courseName)),
      m_userSubscribed(userSubscribed), m_enrolmentMethods(std::move(enrolmentMethods)),
      m_userEnrolmentInfo(std::move(userEnrolmentInfo)), m_firstTab(firstTab == 1 ? 1 : 0),
      m_currentTab(m_firstTab)
{
    // No earlier course's sections may show, not even while this one's load.
    m_app.records().sectionList.clear();
    QTimer::singleShot(0, this, [this] { redraw(); });
}

CourseSectionPage::~CourseSectionPage() = default;

QUrl CourseSectionPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/CourseSectionPage.qml"));
}

void CourseSectionPage::setCurrentTab(int tab)
{
    tab = tab == 1 ? 1 : 0;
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

QCoro::Task<RequestResult> CourseSectionPage::getCourseSections(int courseId)
{
    QPointer<CourseSectionPage> self(this);
    RequestResult answer = co_await ApiModel().getCourseSections(courseId);
    if (!self)
        co_return answer;
    if (!CourseSectionListData::sectionData(m_app.records().sectionList,
                                            answer.isJson() ? answer.json() : QJsonValue()))
        co_return notASectionList();
    co_return answer;
}

QCoro::Task<RequestResult> CourseSectionPage::getWorksheetSections(int courseId)
{
    QPointer<CourseSectionPage> self(this);
    RequestResult answer = co_await ApiModel().getWorksheetSections(courseId);
    if (!self)
        co_return answer;
    if (!WorksheetSectionListData::sectionData(m_app.records().worksheetSectionList,
                                               answer.isJson() ? answer.json() : QJsonValue()))
        co_return notASectionList();
    co_return answer;
}

void CourseSectionPage::redraw()
{
    loadVideoSections();
    loadWorksheetSections();
}

QCoro::Task<> CourseSectionPage::loadVideoSections()
{
    QPointer<CourseSectionPage> self(this);
    const quint64 generation = ++m_videoGeneration;
    m_videoState = Waiting;
    m_videoSections.clear();
    Q_EMIT videoChanged();
    const RequestResult answer = co_await getCourseSections(m_courseId);
    if (!self || generation != m_videoGeneration)
        co_return;
    if (answer.isJson()) {
        m_videoSections = sectionEntries(m_app.records().sectionList);
        m_videoState = Loaded;
    } else {
        m_videoState = Failed;
    }
    Q_EMIT videoChanged();
}

QCoro::Task<> CourseSectionPage::loadWorksheetSections()
{
    QPointer<CourseSectionPage> self(this);
    const quint64 generation = ++m_worksheetGeneration;
    m_worksheetState = Waiting;
    m_worksheetSections.clear();
    Q_EMIT worksheetChanged();
    const RequestResult answer = co_await getWorksheetSections(m_courseId);
    if (!self || generation != m_worksheetGeneration)
        co_return;
    if (answer.isJson()) {
        m_worksheetSections = sectionEntries(m_app.records().worksheetSectionList);
        m_worksheetState = Loaded;
    } else {
        m_worksheetState = Failed;
    }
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
    QTimer::singleShot(m_refreshHoldMs, this, [this] { setRefreshing(false); });
}

void CourseSectionPage::openVideoSection(int index)
{
    if (index < 0 || index >= m_videoSections.size() || !navigator())
        return;
    const QVariantMap section = m_videoSections.at(index).toMap();
    LessonsRoute route;
    route.enrolmentMethods = m_enrolmentMethods;
    route.courseId = m_courseId;
    route.courseName = m_courseName;
    route.userSubscribed = m_userSubscribed;
    route.sectionId = section.value(QStringLiteral("identifier")).toInt();
    route.sectionName = section.value(QStringLiteral("sectionName")).toString();
    route.lesson = QJsonValue(QJsonValue::Null);
    route.userEnrolmentInfo = m_userEnrolmentInfo;
    if (Screen *screen = SectionContentRoutes::lessonsScreen(m_app, route))
        navigator()->push(screen, QStringLiteral("course-section-content"));
}

void CourseSectionPage::openWorksheetSection(int index)
{
    if (index < 0 || index >= m_worksheetSections.size() || !navigator())
        return;
    const QVariantMap section = m_worksheetSections.at(index).toMap();
    WorksheetsRoute route;
    route.courseId = m_courseId;
    route.sectionId = section.value(QStringLiteral("identifier")).toInt();
    route.courseName = m_courseName;
    route.sectionName = section.value(QStringLiteral("sectionName")).toString();
    if (Screen *screen = SectionContentRoutes::worksheetsScreen(m_app, route))
        navigator()->push(screen, QStringLiteral("worksheet-content"));
}

void CourseSectionPage::goBack()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
