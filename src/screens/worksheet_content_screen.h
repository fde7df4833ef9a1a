#pragma once

#include "app/screen.h"
#include "services/networking.h"

#include <QString>
#include <QVariantList>
#include <qcoro/qcorotask.h>

namespace qiro {

class ContentPager;
class MyApp;

// The worksheets of one worksheet section, 50 at a time; a worksheet opens as a PDF document.
// Every student may open every worksheet: nothing here looks at subscriptions.
class WorksheetContentPage final : public Screen
{
    Q_OBJECT
    Q_PROPERTY(QString courseName READ courseName CONSTANT)
    Q_PROPERTY(QString sectionName READ sectionName CONSTANT)
    Q_PROPERTY(int listState READ listState NOTIFY listChanged)
    // [{sectionName, details, file}], in list order.
    Q_PROPERTY(QVariantList worksheets READ worksheets NOTIFY listChanged)
    Q_PROPERTY(bool spinnerShown READ spinnerShown NOTIFY barsChanged)
    Q_PROPERTY(bool errorShown READ errorShown NOTIFY barsChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    enum ListState
    {
        Waiting = 0,
        Failed = 1,
        Loaded = 2
    };
    Q_ENUM(ListState)

    // How long the refresh indicator stays after a pull.
    static constexpr int kRefreshHoldMs = 20'000;

    WorksheetContentPage(MyApp &app, int courseId, int sectionId, QString courseName, QString sectionName,
                         QObject *parent = nullptr);
    ~WorksheetContentPage() override;

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::FullScreenDialog; }

    [[nodiscard]] int courseId() const { return m_courseId; }
    [[nodiscard]] int sectionId() const { return m_sectionId; }
    [[nodiscard]] QString courseName() const { return m_courseName; }
    [[nodiscard]] QString sectionName() const { return m_sectionName; }
    [[nodiscard]] int listState() const { return m_listState; }
    [[nodiscard]] QVariantList worksheets() const { return m_worksheets; }
    [[nodiscard]] bool spinnerShown() const;
    [[nodiscard]] bool errorShown() const;
    [[nodiscard]] bool refreshing() const { return m_refreshing; }
    [[nodiscard]] ContentPager &pager() { return *m_pager; }

    // The first page: empties the shared worksheet list, fills it from the answer and yields
    // the answer (a failure when it holds no worksheet list).
    QCoro::Task<RequestResult> getWorksheetContents(int courseId, int sectionId);
    // A further page, by the "next" link of the last one, unchanged.
    QCoro::Task<RequestResult> getWorksheetContentsByPagination(const QString &nextPageUrl);

    // The view's actions.
    Q_INVOKABLE void scrollListener(bool atEnd, bool outOfRange);
    Q_INVOKABLE void loadPageContents();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openWorksheet(int index);
    Q_INVOKABLE void goBack();

    void setRefreshHoldMs(int ms) { m_refreshHoldMs = ms; }

Q_SIGNALS:
    void listChanged();
    void barsChanged();
    void refreshingChanged();

private:
    // Requests the first page and takes its paging data (the list request, then initPagination).
    QCoro::Task<> loadFirstPage();
    bool appendPage(const QJsonValue &answer);
    void rebuildEntries();
    void setRefreshing(bool refreshing);

    MyApp &m_app;
    int m_courseId;
    int m_sectionId;
    QString m_courseName;
    QString m_sectionName;
    ContentPager *m_pager = nullptr;
    ListState m_listState = Waiting;
    QVariantList m_worksheets;
    bool m_refreshing = false;
    bool m_closed = false;
    int m_refreshHoldMs = kRefreshHoldMs;
    quint64 m_generation = 0;
};

} // namespace qiro
