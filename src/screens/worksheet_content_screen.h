#pragma once

#include "app/paged_list_model.h"
#include "app/routes.h"
#include "app/screen.h"
#include "model/worksheet_content_list_data.h"
#include "services/networking.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace qiro {

class MyApp;

// The worksheets of a section, as rows with the roles sectionName, details and file.
class WorksheetListModel final : public RecordPagedListModel<WorksheetContentListData>
{
    Q_OBJECT

public:
    enum Role
    {
        SectionNameRole = Qt::UserRole + 1,
        DetailsRole,
        FileRole,
    };

    WorksheetListModel(Screen &screen, QList<WorksheetContentListData> &records, int courseId, int sectionId);

    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

protected:
    [[nodiscard]] QVariant roleData(const WorksheetContentListData &record, int role) const override;
    [[nodiscard]] QCoro::Task<RequestResult> requestFirstPage() override;
    [[nodiscard]] QCoro::Task<RequestResult> requestPage(const QString &nextPageUrl) override;

private:
    int m_courseId;
    int m_sectionId;
};

// The worksheets of one worksheet section, 50 at a time; a worksheet opens as a PDF document.
// Every student may open every worksheet: nothing here looks at subscriptions.
class WorksheetContentPage final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WorksheetContentPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(QString courseName READ courseName CONSTANT)
    Q_PROPERTY(QString sectionName READ sectionName CONSTANT)
    Q_PROPERTY(qiro::PagedListModel *worksheets READ worksheetList CONSTANT)
    // A subscribed student may keep worksheets on the disk.
    Q_PROPERTY(bool canDownload READ canDownload CONSTANT)

public:
    WorksheetContentPage(MyApp &app, Course course, int sectionId, QString sectionName,
                         QObject *parent = nullptr);
    WorksheetContentPage(MyApp &app, int courseId, int sectionId, QString courseName, QString sectionName,
                         QObject *parent = nullptr);
    ~WorksheetContentPage() override;

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::FullScreenDialog; }

    [[nodiscard]] int courseId() const { return m_course->id; }
    [[nodiscard]] int sectionId() const { return m_sectionId; }
    [[nodiscard]] QString courseName() const { return m_course->name; }
    [[nodiscard]] QString sectionName() const { return m_sectionName; }
    [[nodiscard]] WorksheetListModel *worksheets() const { return m_worksheets; }
    [[nodiscard]] bool canDownload() const { return m_course->subscribed; }

    // The view's actions.
    Q_INVOKABLE void openWorksheet(int index);
    Q_INVOKABLE void goBack();
    // Offers the worksheet at `index` for download.
    Q_INVOKABLE void downloadWorksheet(int index);

private:
    [[nodiscard]] PagedListModel *worksheetList() const { return m_worksheets; }

    Course m_course;
    int m_sectionId;
    QString m_sectionName;
    WorksheetListModel *m_worksheets;
};

} // namespace qiro
