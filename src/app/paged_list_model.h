#pragma once

#include "app/load_status.h"
#include "app/screen.h"
#include "model/fill_result.h"
#include "services/networking.h"

#include <QAbstractListModel>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qiro {

// A list the service hands out a page at a time (50 entries, with a "next" link). The model
// owns its requests and its paging: the first page fills it, each further page is appended as
// new rows, so a view keeps its scroll position while pages arrive. Every request runs as a flow
// of the screen that shows the list: nothing arrives once the screen has closed, and a new first
// page supersedes the pages of the one before.
//
// The two bars under the list follow it: a spinner while a further page loads (loadingMore),
// an error bar whose "try_again" asks for the same page again when one did not arrive
// (pageFailed).
class PagedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its screen")
    // How far the first page has come.
    Q_PROPERTY(qiro::LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY barsChanged)
    Q_PROPERTY(bool pageFailed READ pageFailed NOTIFY barsChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    // How long the refresh indicator stays after a pull; pulls meanwhile are taken by it.
    static constexpr int kRefreshHoldMs = 20'000;

    explicit PagedListModel(Screen &screen);
    ~PagedListModel() override;

    [[nodiscard]] LoadStatus::Value status() const { return m_status; }
    [[nodiscard]] int count() const { return rowCount(); }
    [[nodiscard]] bool loadingMore() const { return m_loadingMore; }
    [[nodiscard]] bool pageFailed() const { return m_pageFailed; }
    [[nodiscard]] bool refreshing() const { return m_refreshing; }
    [[nodiscard]] const QString &nextPageUrl() const { return m_nextPageUrl; }
    [[nodiscard]] std::optional<int> currentPage() const { return m_currentPage; }
    [[nodiscard]] std::optional<int> totalPages() const { return m_totalPages; }

    // Requests the first page. The rows stay until its answer replaces them; a failed first page
    // leaves no rows and the status Failed. Yields whether this first page is still the list's
    // own when it has been taken (a newer one, or a closed screen, supersedes it).
    QCoro::Task<bool> load();
    // Shows the rows already in the records as a loaded list, with nothing to load further
    // until the next first page.
    void adoptRows() { setStatus(LoadStatus::Loaded); }
    // The pull gesture: the first page again, with the indicator held for a while.
    Q_INVOKABLE void refresh();
    // The page after the last one, unless the list is complete, not loaded, or a page is on its
    // way. "try_again" of the error bar asks for the failed page here too.
    Q_INVOKABLE void loadPageContents();
    // Every scroll of the view: at (or past) its end and not out of range, the next page loads.
    Q_INVOKABLE void scrollListener(bool atEnd, bool outOfRange);
    // Further pages, one after another, until the list holds at least `rows` rows, with the
    // bars of any further page. Yields whether it does; it stops when the list ends, a page
    // fails (the error bar shows), or a newer first page or the screen's end supersedes it.
    QCoro::Task<bool> loadUntil(int rows);

    [[nodiscard]] bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    void setRefreshHoldMs(int ms) { m_refreshHoldMs = ms; }

Q_SIGNALS:
    void statusChanged();
    void countChanged();
    void barsChanged();
    void refreshingChanged();
    // A first page was taken (rows replaced) or failed.
    void firstPageTaken();

protected:
    // The request of the first page, and of a further page by the last page's "next" link, sent
    // unchanged.
    [[nodiscard]] virtual QCoro::Task<RequestResult> requestFirstPage() = 0;
    [[nodiscard]] virtual QCoro::Task<RequestResult> requestPage(const QString &nextPageUrl) = 0;
    // Reads the records of an answer: `replace` for a first page (the rows are reset), else they
    // are appended (between beginInsertRows and endInsertRows). False when the answer is not a
    // page of this list; then nothing changes: a failed first page leaves the rows (and the
    // shared records) as they were, and the view shows the failure instead of them.
    virtual bool takePage(const QJsonValue &answer, bool replace) = 0;

private:
    // Whether a page follows the last one loaded.
    [[nodiscard]] bool hasNextPage() const;
    // Yields whether the page arrived and was appended.
    QCoro::Task<bool> loadNextPage(QString url);
    void setStatus(LoadStatus::Value status);
    void setBars(bool loadingMore, bool pageFailed);
    void setRefreshing(bool refreshing);
    void resetPaging();
    // "current_page" and "links" → "next" of an answer's "meta" → "pagination".
    void takePosition(const QJsonValue &answer);

    Screen &m_screen;
    // The list's two flows: the first page, and the further pages of that first page.
    int m_firstPageFlow;
    int m_nextPageFlow;
    LoadStatus::Value m_status = LoadStatus::Waiting;
    QString m_nextPageUrl;
    std::optional<int> m_currentPage;
    std::optional<int> m_totalPages;
    bool m_loadingMore = false;
    bool m_pageFailed = false;
    bool m_refreshing = false;
    int m_refreshHoldMs = kRefreshHoldMs;
    QTimer m_refreshHold;
};

// A paged list of records of one kind, kept in a list that outlives the model (the application's
// shared record lists: a screen that replaces another starts from the rows the first one left).
template <typename Record> class RecordPagedListModel : public PagedListModel
{
public:
    using Reader = FillResult (*)(QList<Record> &, const QJsonValue &);

    RecordPagedListModel(Screen &screen, QList<Record> &records, Reader read)
        : PagedListModel(screen), m_records(records), m_read(read)
    {
    }

    [[nodiscard]] const QList<Record> &records() const { return m_records; }
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_records.size());
    }
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        return roleData(m_records.at(index.row()), role);
    }

protected:
    [[nodiscard]] virtual QVariant roleData(const Record &record, int role) const = 0;

    bool takePage(const QJsonValue &answer, bool replace) override
    {
        // Read into a list of its own first, so a faulty page adds nothing.
        QList<Record> page;
        if (!m_read(page, answer))
            return false;
        if (replace) {
            beginResetModel();
            m_records = std::move(page);
            endResetModel();
        } else if (!page.isEmpty()) {
            const int first = rowCount();
            beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
            m_records.append(page);
            endInsertRows();
        }
        return true;
    }

private:
    QList<Record> &m_records;
    Reader m_read;
};

} // namespace qiro
