/*
 * Pages through a list by following the link each answer gives for the next page, one request at a
 * time. A first page sets the position and the page total, and a scroll to the end then starts a
 * request whose answer goes to the append callback before the position moves on. A generation
 * number, raised by each first page and each reset, ties a request to the list it was sent for.
 */
#include "screens/content_pager.h"

#include <QJsonObject>
#include <QPointer>

namespace qiro {

namespace {

QJsonObject pagination(const QJsonValue &answer)
{
    return answer.toObject()
        .value(QStringLiteral("meta"))
        .toObject()
        .value(QStringLiteral("pagination"))
        .toObject();
}

// Accepts whole JSON numbers only: 2.0 gives 2, while 2.5 is cut to 2, differs from it and gives
// nothing, as does the text "2".
std::optional<int> pageNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != static_cast<double>(static_cast<int>(number)))
        return std::nullopt;
    return static_cast<int>(number);
}

} // namespace

ContentPager::ContentPager(Request request, Append append, QObject *parent)
    : QObject(parent), m_request(std::move(request)), m_append(std::move(append))
{
}

ContentPager::~ContentPager() = default;

// The page total is not taken here, so the one from the first page holds for the whole list.
void ContentPager::takePosition(const QJsonValue &answer)
{
    const QJsonObject page = pagination(answer);
    m_currentPage = pageNumber(page.value(QStringLiteral("current_page")));
    m_nextPageUrl = page.value(QStringLiteral("links")).toObject().value(QStringLiteral("next")).toString();
}

void ContentPager::initPagination(const QJsonValue &firstPage)
{
    ++m_generation;
    m_loadingMore = false;
    takePosition(firstPage);
    m_totalPages = pageNumber(pagination(firstPage).value(QStringLiteral("total_pages")));
    setBars(false, false);
}

void ContentPager::reset()
{
    ++m_generation;
    m_loadingMore = false;
    m_nextPageUrl.clear();
    m_currentPage.reset();
    m_totalPages.reset();
    setBars(false, false);
}

void ContentPager::setBars(bool spinner, bool error)
{
    if (spinner == m_spinnerShown && error == m_errorShown)
        return;
    m_spinnerShown = spinner;
    m_errorShown = error;
    Q_EMIT barsChanged();
}

void ContentPager::scrollListener(bool atEnd, bool outOfRange)
{
    if (atEnd && !outOfRange)
        loadPageContents();
}

void ContentPager::loadPageContents()
{
    // Without paging data (a first page that had none, or none yet) the list is complete.
    if (!m_currentPage || !m_totalPages || *m_currentPage == *m_totalPages || m_loadingMore ||
        m_nextPageUrl.isEmpty())
        return;
    m_loadingMore = true;
    setBars(true, false);
    loadNextPage(m_nextPageUrl, m_generation);
}

QCoro::Task<> ContentPager::loadNextPage(QString url, quint64 generation)
{
    QPointer<ContentPager> self(this);
    const RequestResult answer = co_await m_request(url);
    // The pager may be gone after the wait, so self is tested before any member is read. A stale
    // run leaves m_loadingMore alone, because the flag now belongs to the newer list.
    if (!self || generation != m_generation)
        co_return;
    m_loadingMore = false;
    // A failed page leaves the position and the link as they were, so the next call asks for the
    // same page again.
    if (!answer.isJson() || !m_append(answer.json())) {
        setBars(false, true);
        co_return;
    }
    takePosition(answer.json());
    setBars(false, false);
    Q_EMIT pageAppended();
}

} // namespace qiro
