#include "screens/all_courses_screen.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "language/translations.h"
#include "screens/course_info_screen.h"
#include "screens/filters_screen.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "widgets/popup_ads.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

namespace qiro {

namespace {

// The service answered with an HTTP error (a status instead of a course list): nothing to show.
bool isHttpError(const RequestResult &answer)
{
    return answer.isStatus() || answer.isAbsent();
}

} // namespace

QUrl SearchingDialog::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/SearchingDialog.qml"));
}

AllCoursePage::AllCoursePage(MyApp &app, const RequestResult &initialResponse, Screen &host)
    : TabPage(&host), m_app(app), m_host(&host), m_firstFlow(host.reserveFlowIds(FlowCount)),
      m_courses(app.records().courseList)
{
    for (const StudyClassFilterListBar &entry : app.records().studyClassBarList) {
        m_classChips.append(QVariantMap{{QStringLiteral("identifier"), entry.identifier.value_or(0)},
                                        {QStringLiteral("className"), entry.className.value_or(QString())}});
    }
    connect(&m_courses, &CourseListModel::countChanged, this, &AllCoursePage::courseCountChanged);
    getCourseData(initialResponse);
}

AllCoursePage::~AllCoursePage()
{
    // A page that goes before its host takes its runs with it; the host's own end has ended them
    // already.
    if (m_host) {
        for (int flow = 0; flow < FlowCount; ++flow)
            m_host->supersede(m_firstFlow + flow);
    }
}

QUrl AllCoursePage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/AllCoursePage.qml"));
}

void AllCoursePage::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
}

void AllCoursePage::setRefreshing(bool refreshing)
{
    if (refreshing == m_refreshing)
        return;
    m_refreshing = refreshing;
    Q_EMIT refreshingChanged();
}

Flow AllCoursePage::startFlow(Flows flow)
{
    return m_host->startFlow(m_firstFlow + flow);
}

bool AllCoursePage::getCourseData(const RequestResult &response)
{
    // Shown now: an answer still being read is older than this one.
    m_host->supersede(m_firstFlow + FillFlow);
    bool parsed = false;
    RecordLists &records = m_app.records();
    m_courses.refill([&] {
        // A status number has no "data" array: the fill empties the list and reports it.
        const QJsonValue json = response.isJson() ? response.json() : QJsonValue();
        parsed = CourseListData::courseData(records.courseList, json).ok();
    });
    return parsed;
}

QCoro::Task<bool> AllCoursePage::fillCourseData(RequestResult response)
{
    const QJsonValue json = response.isJson() ? response.json() : QJsonValue();
    // Reading thousands of records takes tens of milliseconds: a large answer is read on a
    // worker thread into a list of its own, which then takes the shared list's place at once.
    if (json.toObject().value(QStringLiteral("data")).toArray().size() < kOffThreadRecords)
        co_return getCourseData(response);
    const Flow flow = startFlow(FillFlow);
    QFuture<std::pair<QList<CourseListData>, bool>> reading = QtConcurrent::run([json] {
        QList<CourseListData> read;
        const bool ok = CourseListData::courseData(read, json).ok();
        return std::pair{std::move(read), ok};
    });
    std::pair<QList<CourseListData>, bool> result = co_await reading;
    // A newer answer was shown meanwhile: this one is stale.
    if (!flow)
        co_return false;
    QList<CourseListData> &list = result.first;
    const bool parsed = result.second;
    m_courses.refill([&] { m_app.records().courseList = std::move(list); });
    co_return parsed;
}

void AllCoursePage::reportFailedLoad()
{
    m_app.navigator()->showMessage(Translations::text(QStringLiteral("course_search_failed")));
}

void AllCoursePage::selectClass(int identifier)
{
    if (identifier != m_selectedClass) {
        m_selectedClass = identifier;
        Q_EMIT selectedClassChanged();
    }
    if (identifier != 0)
        m_courses.showClass(identifier);
    else
        m_courses.showAll();
}

void AllCoursePage::search()
{
    searchFlow();
}

QCoro::Task<> AllCoursePage::searchFlow()
{
    const Flow flow = startFlow(SearchFlow);
    Navigator *nav = m_app.navigator();
    QPointer<Screen> dialog = new SearchingDialog;
    nav->push(dialog, QStringLiteral("searching"));
    const std::optional<RequestResult> answer =
        co_await flow.request([this] { return ApiModel().getCourseByName(m_searchText); });
    if (!answer)
        co_return;
    if (isHttpError(*answer)) {
        // The search has ended: the dialog goes, the courses shown before stay, and the student
        // is told the search failed.
        if (dialog && dialog->navigator())
            dialog->navigator()->close(dialog);
        reportFailedLoad();
        Q_EMIT flowFinished();
        co_return;
    }
    // No connection, or an answer that is not a course list, leaves the dialog open until the
    // student clicks outside it.
    const bool nullAnswer = answer->isJson() && answer->json().isNull();
    bool shown = !answer->isFailure() && nullAnswer;
    if (!answer->isFailure() && !nullAnswer) {
        shown = co_await fillCourseData(*answer);
        if (!flow)
            co_return;
    }
    if (shown) {
        if (dialog && dialog->navigator())
            dialog->navigator()->close(dialog);
    }
    Q_EMIT flowFinished();
}

void AllCoursePage::openFilters()
{
    filterFlow();
}

QCoro::Task<> AllCoursePage::filterFlow()
{
    const Flow flow = startFlow(FilterFlow);
    const QVariant result =
        co_await m_app.navigator()->pushForResult(new FiltersScreen(m_app), QStringLiteral("filters"));
    if (!flow)
        co_return;
    if (const std::optional<RequestResult> response = FiltersScreen::responseFromResult(result)) {
        if (isHttpError(*response)) {
            reportFailedLoad();
        } else {
            co_await fillCourseData(*response);
            if (!flow)
                co_return;
        }
    }
    Q_EMIT flowFinished();
}

void AllCoursePage::refresh()
{
    refreshFlow();
}

QCoro::Task<> AllCoursePage::refreshFlow()
{
    // A pull while the indicator shows is taken by the refresh already under way.
    if (m_refreshing)
        co_return;
    const Flow flow = startFlow(RefreshFlow);
    setRefreshing(true);
    const std::optional<RequestResult> answer =
        co_await flow.request([] { return ApiModel().getAllCourse(); });
    if (!answer)
        co_return;
    // No connection changes nothing; an HTTP error keeps the courses shown and says so.
    if (isHttpError(*answer)) {
        reportFailedLoad();
    } else if (!answer->isFailure()) {
        co_await fillCourseData(*answer);
        if (!flow)
            co_return;
    }
    QTimer::singleShot(m_refreshHoldMs, this, [this] { setRefreshing(false); });
    Q_EMIT flowFinished();
}

void AllCoursePage::openCourse(int row)
{
    const CourseListData *course = m_courses.courseAt(row);
    if (!course || !course->identifier)
        return;
    m_app.navigator()->push(new CourseInfoPage(m_app, *course->identifier, course->courseImage),
                            QStringLiteral("course-info"));
}

void AllCoursePage::viewShown()
{
    if (m_adsChecked)
        return;
    m_adsChecked = true;
    // Deferred: the catalogue is drawn while the main screen is being opened, and the
    // advertisement goes on top of it only once that has finished, and only if it is still open.
    QTimer::singleShot(0, this, [this, flow = startFlow(AdsFlow)] {
        if (flow)
            popupAds();
    });
}

bool AllCoursePage::popupAds()
{
    const QList<AdsListData> &ads = m_app.records().adsList;
    const auto first = std::find_if(ads.cbegin(), ads.cend(),
                                    [](const AdsListData &ad) { return ad.type == QStringLiteral("1"); });
    if (first == ads.cend())
        return false;
    const bool armed = getPopupAds().value_or(false);
    bool shown = false;
    if (first->visible.value_or(false) && armed) {
        m_app.navigator()->push(new PopupAdsWidget(first->text1.value_or(QString()),
                                                   first->text2.value_or(QString()),
                                                   first->adsImage.value_or(QString())),
                                QStringLiteral("ads-popup"));
        shown = true;
    }
    savePopupAds(false);
    return shown;
}

void AllCoursePage::markEntranceStarted()
{
    if (m_entranceStarted)
        return;
    m_entranceStarted = true;
    Q_EMIT entranceStartedChanged();
}

double AllCoursePage::entranceStart(int index, int count)
{
    const int staggered = std::min(count, kEntranceStagger);
    if (index < 0 || index >= staggered)
        return -1;
    return double(index) / double(staggered);
}

} // namespace qiro
