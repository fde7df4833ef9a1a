/*
 * Shows the kept downloads as list rows and opens the finished ones. The row model holds just the
 * ids and looks up the rest when a view asks, so the Downloads object stays the one source of the
 * data. Its itemsChanged signal makes the model compare ids and tell views which rows went or
 * came, while progressed touches a single row. The page passes the view's actions on to Downloads.
 * A lesson opens on its own screen, whose player may read the file until that screen closes.
 */
#include "screens/downloads/downloads_page.h"

#include "app/my_app.h"
#include "app/navigator.h"
#include "app/url_guard.h"
#include "app/view_url.h"
#include "language/translations.h"
#include "screens/worksheet_pdf_view_screen.h"

#include <QLocale>
#include <algorithm>

namespace qiro {

namespace {

QString stateName(Downloads::State state)
{
    switch (state) {
    case Downloads::State::Queued:
        return QStringLiteral("queued");
    case Downloads::State::Running:
        return QStringLiteral("running");
    case Downloads::State::Retrying:
        return QStringLiteral("retrying");
    case Downloads::State::Done:
        return QStringLiteral("done");
    case Downloads::State::Failed:
        return QStringLiteral("failed");
    }
    return {};
}

} // namespace

DownloadListModel::DownloadListModel(Downloads &downloads, QObject *parent)
    : QAbstractListModel(parent), m_downloads(downloads)
{
    for (const Downloads::Item &item : downloads.items())
        m_ids.append(item.id);
    connect(&downloads, &Downloads::itemsChanged, this, &DownloadListModel::follow);
    connect(&downloads, &Downloads::progressed, this, [this](const QString &id) {
        // An id without a row gives -1 and is passed over. Naming the two roles spares views from
        // rereading the others at each step of progress.
        const int row = int(m_ids.indexOf(id));
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {ProgressRole, SizeTextRole});
    });
}

void DownloadListModel::follow()
{
    // With rows a, b, c and downloads a, c, d, row 1 goes first, leaving a, c; then d comes in as
    // row 2. Each change of m_ids sits between its begin and end call, as Qt's views require.
    QStringList now;
    for (const Downloads::Item &item : m_downloads.items())
        now.append(item.id);
    // Rows gone, from the last, so that the rows before keep their numbers.
    for (int row = int(m_ids.size()) - 1; row >= 0; --row) {
        if (now.contains(m_ids.at(row)))
            continue;
        beginRemoveRows({}, row, row);
        m_ids.removeAt(row);
        endRemoveRows();
    }
    // Rows come in where the downloads have them; the downloads never reorder their items.
    for (int row = 0; row < now.size(); ++row) {
        if (row < m_ids.size() && m_ids.at(row) == now.at(row))
            continue;
        // The id already has a row elsewhere, so inserting it would make a duplicate. Such a
        // change of order is met with a reset, which costs the view its place.
        if (m_ids.contains(now.at(row))) {
            beginResetModel();
            m_ids = now;
            endResetModel();
            return;
        }
        beginInsertRows({}, row, row);
        m_ids.insert(row, now.at(row));
        endInsertRows();
    }
    // A state changed, or the room the downloads may take.
    if (!m_ids.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_ids.size()) - 1));
}

// Searches by id, not by row, since the downloads' list can have changed before follow() has run.
// Null means a row out of range or an id already gone.
const Downloads::Item *DownloadListModel::itemAt(int row) const
{
    if (row < 0 || row >= m_ids.size())
        return nullptr;
    const QString &id = m_ids.at(row);
    const QList<Downloads::Item> &items = m_downloads.items();
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&id](const Downloads::Item &item) { return item.id == id; });
    return found == items.end() ? nullptr : &*found;
}

int DownloadListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

QString DownloadListModel::megabytes(qint64 bytes)
{
    // A worksheet is often well under a megabyte: it shows two decimals, not "0.0".
    const double value = double(qMax<qint64>(0, bytes)) / (1024.0 * 1024.0);
    // The C locale keeps the decimal point in every language: 524288 bytes give "0.50" and 3565158
    // give "3.4". Negative counts were raised to 0 above.
    return QLocale::c().toString(value, 'f', value < 1.0 ? 2 : 1);
}

QVariant DownloadListModel::data(const QModelIndex &index, int role) const
{
    const Downloads::Item *found = index.isValid() ? itemAt(index.row()) : nullptr;
    if (!found)
        return {};
    const Downloads::Item &item = *found;
    switch (role) {
    case IdRole:
        return item.id;
    case TitleRole:
        return item.title;
    case CourseRole:
        return item.course;
    case QualityRole:
        return item.quality;
    case IsLessonRole:
        return item.kind == Downloads::Kind::Lesson;
    case StateRole:
        return stateName(item.state);
    case StateKeyRole:
        return QStringLiteral("downloads_state_") + stateName(item.state);
    case ProgressRole:
        // A finished item is full whatever its byte counts say. Otherwise 256 of 1024 bytes give
        // 0.25, and a total of 0 or less gives -1, which also avoids dividing by zero.
        if (item.state == Downloads::State::Done)
            return 1.0;
        return item.totalBytes > 0 ? double(item.receivedBytes) / double(item.totalBytes) : -1.0;
    case SizeTextRole: {
        const QString unit = Translations::text(QStringLiteral("downloads_megabytes"));
        // One number when the item is done, or when the total is unknown and only the received
        // bytes can be told; otherwise both.
        if (item.state == Downloads::State::Done || item.totalBytes < 0)
            return unit.arg(
                megabytes(item.state == Downloads::State::Done ? item.totalBytes : item.receivedBytes));
        return unit.arg(megabytes(item.receivedBytes) + QStringLiteral(" / ") + megabytes(item.totalBytes));
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> DownloadListModel::roleNames() const
{
    return {{IdRole, "itemId"},         {TitleRole, "title"},       {CourseRole, "course"},
            {QualityRole, "quality"},   {IsLessonRole, "isLesson"}, {StateRole, "state"},
            {ProgressRole, "progress"}, {SizeTextRole, "sizeText"}, {StateKeyRole, "stateKey"}};
}

// ---------------------------------------------------------------------------------------------

DownloadsPage::DownloadsPage(MyApp &app, Downloads &downloads, QObject *parent)
    : Screen(parent), m_app(app), m_downloads(downloads), m_items(new DownloadListModel(downloads, this))
{
    // The model connected in its own constructor, before these lines, so its rows are up to date
    // when changed reaches the view.
    connect(&downloads, &Downloads::itemsChanged, this, &DownloadsPage::changed);
    connect(&downloads, &Downloads::progressed, this, &DownloadsPage::changed);
}

QUrl DownloadsPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/downloads/DownloadsPage.qml"));
}

QString DownloadsPage::usedText() const
{
    return Translations::text(QStringLiteral("downloads_used"))
        .arg(DownloadListModel::megabytes(m_downloads.usedBytes()), QString::number(m_downloads.capMb()));
}

void DownloadsPage::openItem(const QString &id)
{
    const std::optional<Downloads::Item> item = m_downloads.item(id);
    if (!item || isClosed())
        return;
    const QString path = m_downloads.completedFile(item->url);
    if (path.isEmpty())
        return;
    Navigator *nav = m_app.navigator();
    // The worksheet screen takes the item's URL and the lesson screen the path, so for a worksheet
    // the path served only as the check above.
    if (item->kind == Downloads::Kind::Worksheet)
        nav->push(new WorksheetPdfViewPage(item->course, item->title, item->url.toString()),
                  QStringLiteral("worksheet-pdf"));
    else
        nav->push(new DownloadedLessonPage(m_app, item->title, item->course, path),
                  QStringLiteral("downloaded-lesson"));
}

void DownloadsPage::removeItem(const QString &id)
{
    if (!isClosed())
        m_downloads.remove(id);
}

void DownloadsPage::setCapMb(int megabytes)
{
    if (isClosed() || megabytes == m_downloads.capMb())
        return;
    m_downloads.setCapMb(megabytes);
}

void DownloadsPage::goBack()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

// ---------------------------------------------------------------------------------------------

DownloadedLessonPage::DownloadedLessonPage(MyApp &app, QString title, QString courseName, QString filePath,
                                           QObject *parent)
    : Screen(parent), m_title(std::move(title)), m_courseName(std::move(courseName)),
      m_filePath(std::move(filePath)), m_player(app.makeLessonPlayer(this))
{
    // Playback ends on closing, without waiting for the object to be deleted.
    connect(this, &Screen::closed, this, &DownloadedLessonPage::stopPlayer);
    // The player reads the file the program wrote, as it reads a lesson from the service.
    UrlGuard::allowLocalFile(m_filePath);
    m_player->playSingle(QUrl::fromLocalFile(m_filePath));
}

DownloadedLessonPage::~DownloadedLessonPage()
{
    stopPlayer();
}

// Runs on closing and again from the destructor, which covers a screen destroyed without being
// closed. m_player is not cleared in between, so whatever is done here has to bear being repeated.
void DownloadedLessonPage::stopPlayer()
{
    if (m_player) {
        m_player->pause();
        m_player->release();
    }
    UrlGuard::forgetLocalFile(m_filePath);
}

QUrl DownloadedLessonPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/downloads/DownloadedLessonPage.qml"));
}

void DownloadedLessonPage::goBack()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
