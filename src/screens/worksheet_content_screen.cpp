#include "screens/worksheet_content_screen.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "screens/content_pager.h"
#include "screens/worksheet_pdf_view_screen.h"
#include "services/qiro_restfulapi.h"

#include <QPointer>
#include <QTimer>
#include <QVariantMap>

namespace qiro {

namespace {

RequestResult notAWorksheetList()
{
    return RequestResult::fromFailure(
        {TransportFailure::Kind::Other, QStringLiteral("not a worksheet list")});
}

} // namespace

WorksheetContentPage::WorksheetContentPage(MyApp &app, int courseId, int sectionId, QString courseName,
                                           QString sectionName, QObject *parent)
    : Screen(parent), m_app(app), m_courseId(courseId), m_sectionId(sectionId),
      m_courseName(std::move(courseName)), m_sectionName(std::move(sectionName))
{
    m_pager = new ContentPager([this](const QString &url) { return getWorksheetContentsByPagination(url); },
                               [this](const QJsonValue &answer) { return appendPage(answer); }, this);
    connect(m_pager, &ContentPager::barsChanged, this, &WorksheetContentPage::barsChanged);
    connect(m_pager, &ContentPager::pageAppended, this, [this] {
        rebuildEntries();
        Q_EMIT listChanged();
    });
    // A closed screen takes no answer any more: the shared list is left as it is.
    connect(this, &Screen::closed, this, [this] {
        m_closed = true;
        m_pager->reset();
    });
    loadFirstPage();
}

WorksheetContentPage::~WorksheetContentPage() = default;

QUrl WorksheetContentPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/WorksheetContentPage.qml"));
}

bool WorksheetContentPage::spinnerShown() const
{
    return m_pager->spinnerShown();
}

bool WorksheetContentPage::errorShown() const
{
    return m_pager->errorShown();
}

QCoro::Task<RequestResult> WorksheetContentPage::getWorksheetContents(int courseId, int sectionId)
{
    QPointer<WorksheetContentPage> self(this);
    RequestResult answer = co_await ApiModel().getWorksheetContents(courseId, sectionId);
    if (!self || m_closed)
        co_return answer;
    QList<WorksheetContentListData> page;
    if (!answer.isJson() || !WorksheetContentListData::contentData(page, answer.json()))
        co_return notAWorksheetList();
    m_app.records().contentList = std::move(page);
    co_return answer;
}

QCoro::Task<RequestResult> WorksheetContentPage::getWorksheetContentsByPagination(const QString &nextPageUrl)
{
    return ApiModel().getWorksheetContentsByPagination(nextPageUrl);
}

bool WorksheetContentPage::appendPage(const QJsonValue &answer)
{
    if (m_closed)
        return false;
    // Read into a list of its own first, so a faulty page adds nothing.
    QList<WorksheetContentListData> page;
    if (!WorksheetContentListData::contentData(page, answer))
        return false;
    m_app.records().contentList.append(page);
    return true;
}

QCoro::Task<> WorksheetContentPage::loadFirstPage()
{
    QPointer<WorksheetContentPage> self(this);
    const quint64 generation = ++m_generation;
    const RequestResult answer = co_await getWorksheetContents(m_courseId, m_sectionId);
    if (!self || m_closed || generation != m_generation)
        co_return;
    if (answer.isJson()) {
        m_pager->initPagination(answer.json());
        rebuildEntries();
        m_listState = Loaded;
    } else {
        m_pager->reset();
        m_worksheets.clear();
        m_listState = Failed;
    }
    Q_EMIT listChanged();
}

void WorksheetContentPage::rebuildEntries()
{
    const QList<WorksheetContentListData> &list = m_app.records().contentList;
    m_worksheets.clear();
    m_worksheets.reserve(list.size());
    for (const WorksheetContentListData &sheet : list) {
        m_worksheets.append(
            QVariantMap{{QStringLiteral("sectionName"), sheet.sectionName.value_or(QString())},
                        {QStringLiteral("details"), sheet.details.value_or(QString())},
                        {QStringLiteral("file"), sheet.file.value_or(QString())}});
    }
}

void WorksheetContentPage::scrollListener(bool atEnd, bool outOfRange)
{
    if (m_listState == Loaded)
        m_pager->scrollListener(atEnd, outOfRange);
}

void WorksheetContentPage::loadPageContents()
{
    if (m_listState == Loaded)
        m_pager->loadPageContents();
}

void WorksheetContentPage::setRefreshing(bool refreshing)
{
    if (refreshing == m_refreshing)
        return;
    m_refreshing = refreshing;
    Q_EMIT refreshingChanged();
}

void WorksheetContentPage::refresh()
{
    // A pull while the indicator shows is taken by the refresh already under way.
    if (m_closed || m_refreshing)
        return;
    setRefreshing(true);
    // The list keeps its entries until the new first page replaces them.
    loadFirstPage();
    QTimer::singleShot(m_refreshHoldMs, this, [this] { setRefreshing(false); });
}

void WorksheetContentPage::openWorksheet(int index)
{
    if (index < 0 || index >= m_worksheets.size() || !navigator())
        return;
    const QVariantMap sheet = m_worksheets.at(index).toMap();
    navigator()->push(new WorksheetPdfViewPage(m_courseName,
                                               sheet.value(QStringLiteral("sectionName")).toString(),
                                               sheet.value(QStringLiteral("file")).toString()),
                      QStringLiteral("worksheet-pdf"));
}

void WorksheetContentPage::goBack()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
