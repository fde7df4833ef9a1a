#include "app/paged_list_model.h"

#include "model/page_position.h"

namespace qiro {

PagedListModel::PagedListModel(Screen &screen)
    : QAbstractListModel(&screen), m_screen(screen), m_firstPageFlow(screen.reserveFlowIds(2)),
      m_nextPageFlow(m_firstPageFlow + 1)
{
    m_refreshHold.setSingleShot(true);
    connect(&m_refreshHold, &QTimer::timeout, this, [this] { setRefreshing(false); });
    // Rows come and go through the model's own signals; the count follows them.
    connect(this, &QAbstractItemModel::rowsInserted, this, &PagedListModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &PagedListModel::countChanged);
    connect(&screen, &Screen::closed, this, [this] {
        m_refreshHold.stop();
        resetPaging();
    });
}

PagedListModel::~PagedListModel() = default;

void PagedListModel::setStatus(LoadStatus::Value status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void PagedListModel::setBars(bool loadingMore, bool pageFailed)
{
    if (loadingMore == m_loadingMore && pageFailed == m_pageFailed)
        return;
    m_loadingMore = loadingMore;
    m_pageFailed = pageFailed;
    Q_EMIT barsChanged();
}

void PagedListModel::setRefreshing(bool refreshing)
{
    if (refreshing == m_refreshing)
        return;
    m_refreshing = refreshing;
    Q_EMIT refreshingChanged();
}

void PagedListModel::resetPaging()
{
    // A further page still on its way belongs to the list that was: it is dropped.
    m_screen.supersede(m_nextPageFlow);
    m_nextPageUrl.clear();
    m_currentPage.reset();
    m_totalPages.reset();
    setBars(false, false);
}

void PagedListModel::takePosition(const QJsonValue &answer)
{
    const PagePosition position = PagePosition::read(answer);
    m_currentPage = position.currentPage;
    m_nextPageUrl = position.nextPageUrl;
}

QCoro::Task<bool> PagedListModel::load()
{
    const Flow flow = m_screen.startFlow(m_firstPageFlow);
    const std::optional<RequestResult> answer = co_await flow.request([this] { return requestFirstPage(); });
    if (!answer)
        co_return false;
    resetPaging();
    if (answer->isJson() && takePage(answer->json(), true)) {
        takePosition(answer->json());
        m_totalPages = PagePosition::read(answer->json()).totalPages;
        setStatus(LoadStatus::Loaded);
    } else {
        setStatus(LoadStatus::Failed);
    }
    Q_EMIT firstPageTaken();
    co_return true;
}

void PagedListModel::refresh()
{
    if (m_screen.isClosed() || m_refreshing)
        return;
    setRefreshing(true);
    load();
    m_refreshHold.start(m_refreshHoldMs);
}

void PagedListModel::scrollListener(bool atEnd, bool outOfRange)
{
    if (atEnd && !outOfRange)
        loadPageContents();
}

bool PagedListModel::hasNextPage() const
{
    // Without paging data (a first page that had none, or none yet) the list is complete.
    return m_status == LoadStatus::Loaded && m_currentPage && m_totalPages &&
           *m_currentPage != *m_totalPages && !m_nextPageUrl.isEmpty();
}

bool PagedListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_loadingMore && !m_pageFailed && hasNextPage();
}

void PagedListModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        loadPageContents();
}

void PagedListModel::loadPageContents()
{
    if (m_loadingMore || !hasNextPage())
        return;
    setBars(true, false);
    loadNextPage(m_nextPageUrl);
}

QCoro::Task<bool> PagedListModel::loadUntil(int rows)
{
    while (rowCount() < rows) {
        if (!hasNextPage())
            co_return false;
        // A page the student's scroll asked for is the same page: this request takes its place.
        setBars(true, false);
        const bool taken = co_await loadNextPage(m_nextPageUrl);
        if (!taken)
            co_return false;
    }
    co_return true;
}

QCoro::Task<bool> PagedListModel::loadNextPage(QString url)
{
    const Flow flow = m_screen.startFlow(m_nextPageFlow);
    const std::optional<RequestResult> answer =
        co_await flow.request([this, &url] { return requestPage(url); });
    if (!answer)
        co_return false;
    if (!answer->isJson() || !takePage(answer->json(), false)) {
        setBars(false, true);
        co_return false;
    }
    takePosition(answer->json());
    setBars(false, false);
    co_return true;
}

} // namespace qiro
