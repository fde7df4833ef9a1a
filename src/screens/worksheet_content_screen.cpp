#include "screens/worksheet_content_screen.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "screens/downloads/download_offer.h"
#include "screens/worksheet_pdf_view_screen.h"
#include "services/downloads.h"
#include "services/qiro_restfulapi.h"

namespace qiro {

WorksheetListModel::WorksheetListModel(Screen &screen, QList<WorksheetContentListData> &records, int courseId,
                                       int sectionId)
    : RecordPagedListModel(screen, records, &WorksheetContentListData::contentData), m_courseId(courseId),
      m_sectionId(sectionId)
{
}

QHash<int, QByteArray> WorksheetListModel::roleNames() const
{
    return {{SectionNameRole, "sectionName"}, {DetailsRole, "details"}, {FileRole, "file"}};
}

QVariant WorksheetListModel::roleData(const WorksheetContentListData &record, int role) const
{
    switch (role) {
    case SectionNameRole:
        return record.sectionName.value_or(QString());
    case DetailsRole:
        return record.details.value_or(QString());
    case FileRole:
        return record.file.value_or(QString());
    default:
        return {};
    }
}

QCoro::Task<RequestResult> WorksheetListModel::requestFirstPage()
{
    return ApiModel().getWorksheetContents(m_courseId, m_sectionId);
}

QCoro::Task<RequestResult> WorksheetListModel::requestPage(const QString &nextPageUrl)
{
    return ApiModel().getWorksheetContentsByPagination(nextPageUrl);
}

WorksheetContentPage::WorksheetContentPage(MyApp &app, Course course, int sectionId, QString sectionName,
                                           QObject *parent)
    : Screen(parent), m_course(std::move(course)), m_sectionId(sectionId),
      m_sectionName(std::move(sectionName)),
      m_worksheets(new WorksheetListModel(*this, app.records().contentList, m_course->id, sectionId))
{
    m_worksheets->load();
}

WorksheetContentPage::WorksheetContentPage(MyApp &app, int courseId, int sectionId, QString courseName,
                                           QString sectionName, QObject *parent)
    : WorksheetContentPage(app, CourseContext::make(courseId, std::move(courseName), false, {}), sectionId,
                           std::move(sectionName), parent)
{
}

WorksheetContentPage::~WorksheetContentPage() = default;

QUrl WorksheetContentPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/WorksheetContentPage.qml"));
}

void WorksheetContentPage::openWorksheet(int index)
{
    const QList<WorksheetContentListData> &sheets = m_worksheets->records();
    if (isClosed() || index < 0 || index >= sheets.size() || !navigator())
        return;
    const WorksheetContentListData &sheet = sheets.at(index);
    navigator()->push(new WorksheetPdfViewPage(m_course->name, sheet.sectionName.value_or(QString()),
                                               sheet.file.value_or(QString())),
                      QStringLiteral("worksheet-pdf"));
}

void WorksheetContentPage::downloadWorksheet(int index)
{
    const QList<WorksheetContentListData> &sheets = m_worksheets->records();
    Navigator *nav = navigator();
    if (isClosed() || !nav || !canDownload() || index < 0 || index >= sheets.size())
        return;
    const WorksheetContentListData &sheet = sheets.at(index);
    const QUrl url(sheet.file.value_or(QString()), QUrl::StrictMode);
    if (!network::isFetchableUrl(url))
        return;
    // Every argument a named value: this compiler destroys a temporary handed to a coroutine's
    // by-value parameter twice.
    Flow flow = startFlow();
    QString title = sheet.sectionName.value_or(QString());
    QString course = m_course->name;
    QList<DownloadChoice> choices{DownloadChoice{QString(), QString(), url}};
    offerDownload(std::move(flow), *nav, Downloads::instance(), Downloads::Kind::Worksheet, std::move(title),
                  std::move(course), std::move(choices), 0, sheet.identifier.value_or(0));
}

void WorksheetContentPage::goBack()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
