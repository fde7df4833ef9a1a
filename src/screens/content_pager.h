#pragma once

#include "services/networking.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace qiro {

// The paging of a list the service hands out 50 entries at a time: where the next page is, how
// far the list has come, and the two bars under the list (a spinner while a further page loads,
// an error bar with "try_again" when one did not). The lessons and the worksheets lists share it;
// each gives the request to send and how to append a page to its own records.
class ContentPager final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool spinnerShown READ spinnerShown NOTIFY barsChanged)
    Q_PROPERTY(bool errorShown READ errorShown NOTIFY barsChanged)

public:
    // Sends the "next" link of the last page, unchanged.
    using Request = std::function<QCoro::Task<RequestResult>(const QString &nextPageUrl)>;
    // Appends the entries of one further page's answer; false when the answer is not a page.
    using Append = std::function<bool(const QJsonValue &answer)>;

    ContentPager(Request request, Append append, QObject *parent = nullptr);
    ~ContentPager() override;

    // Takes the paging data of a first page's answer ("meta" → "pagination"). Whatever an
    // earlier first page started is forgotten: a further page still on its way is dropped, and
    // the bars are hidden. A first page without paging data leaves nothing to load further.
    void initPagination(const QJsonValue &firstPage);
    // Forget every page: nothing more is loaded until the next first page.
    void reset();

    // Loads the page after the last one, unless the list is complete or a page is on its way.
    void loadPageContents();
    // Runs on every scroll of the list: at (or past) its end and not out of range, the next
    // page is loaded.
    void scrollListener(bool atEnd, bool outOfRange);

    [[nodiscard]] const QString &nextPageUrl() const { return m_nextPageUrl; }
    [[nodiscard]] std::optional<int> currentPage() const { return m_currentPage; }
    [[nodiscard]] std::optional<int> totalPages() const { return m_totalPages; }
    [[nodiscard]] bool loadingMore() const { return m_loadingMore; }
    [[nodiscard]] bool spinnerShown() const { return m_spinnerShown; }
    [[nodiscard]] bool errorShown() const { return m_errorShown; }

Q_SIGNALS:
    void barsChanged();
    // A further page was appended to the records.
    void pageAppended();

private:
    QCoro::Task<> loadNextPage(QString url, quint64 generation);
    void setBars(bool spinner, bool error);
    // "current_page" and "links" → "next" of an answer's "meta" → "pagination".
    void takePosition(const QJsonValue &answer);

    Request m_request;
    Append m_append;
    QString m_nextPageUrl;
    std::optional<int> m_currentPage;
    std::optional<int> m_totalPages;
    bool m_loadingMore = false;
    bool m_spinnerShown = false;
    bool m_errorShown = false;
    // Bumped by every first page, so a further page of an earlier list is never appended.
    quint64 m_generation = 0;
};

} // namespace qiro
