/*
 * Keeps a persistent queue of files and fetches them one at a time, resuming broken transfers from
 * the bytes already on disk. add() puts an item in m_items, scheduleNext() and startNext() pick
 * the first waiting one, and startItem() sends the request whose signals drive onMetaData(),
 * onReadyRead() and onFinished(). Each attempt ends in retryLater(), which keeps the item current
 * and arms the timer, or in finishRunning(), which releases it and moves the queue on.
 * m_runningId, m_reply and m_part together describe the current transfer, so a reply has to be
 * stopped or released before either of those two is called.
 */
#include "services/downloads.h"

#include "services/networking.h"
#include "services/rendition_sizes.h"
#include "services/settings_store.h"
#include "utilities/services.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <algorithm>

namespace qiro {

namespace {

// Does not match fileNamePattern(), so the sweep at the end of load() leaves the index alone.
const QString kIndexName = QStringLiteral("downloads.json");
// What the index may hold at most; anything larger is not ours.
constexpr qint64 kMaxIndexBytes = 4 * 1024 * 1024;
// How far the network may read ahead of the writing to the disk.
constexpr qint64 kReadAheadBytes = 256 * 1024;
constexpr int kMaxRetryDelayMs = 60'000;

// The names of our files: an id of ours, then the kind's extension, then ".part" while partial.
const QRegularExpression &fileNamePattern()
{
    // Group 1 is the id and group 3 is ".part" or empty; load() relies on both. The 24 digits and
    // the two extensions have to agree with idFor() and extensionOf(), or the sweep would no
    // longer recognise the files.
    static const QRegularExpression pattern(QStringLiteral("^([lw]-[0-9a-f]{24})\\.(mp4|pdf)(\\.part)?$"));
    return pattern;
}

QString kindName(Downloads::Kind kind)
{
    // Goes into the index as text. load() reads "worksheet" back as a worksheet and any other text
    // as a lesson, so changing this word changes how existing entries are read.
    return kind == Downloads::Kind::Worksheet ? QStringLiteral("worksheet") : QStringLiteral("lesson");
}

QString extensionOf(Downloads::Kind kind)
{
    return kind == Downloads::Kind::Worksheet ? QStringLiteral("pdf") : QStringLiteral("mp4");
}

QString idFor(Downloads::Kind kind, const QUrl &url)
{
    // The id depends on nothing but the kind and the encoded address, so load() can compute it
    // again to check an entry. With another hash or length, the entries of an existing index would
    // be dropped and their files swept away.
    const QByteArray digest =
        QCryptographicHash::hash(url.toString(QUrl::FullyEncoded).toUtf8(), QCryptographicHash::Sha256);
    return (kind == Downloads::Kind::Worksheet ? QStringLiteral("w-") : QStringLiteral("l-")) +
           QString::fromLatin1(digest.toHex().left(24));
}

// "bytes FIRST-LAST/TOTAL" of a 206 answer.
struct ContentRange
{
    qint64 first = -1;
    qint64 last = -1;
    qint64 total = -1;
};

std::optional<ContentRange> parseContentRange(const QByteArray &header)
{
    // At most 18 digits, so that toLongLong() cannot overflow. A total given as "*" does not match
    // and counts as no range at all.
    static const QRegularExpression pattern(QStringLiteral("^bytes (\\d{1,18})-(\\d{1,18})/(\\d{1,18})$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(header.trimmed()));
    if (!match.hasMatch())
        return std::nullopt;
    ContentRange range{match.captured(1).toLongLong(), match.captured(2).toLongLong(),
                       match.captured(3).toLongLong()};
    // The last position is inclusive: "bytes 500-999/1000" is accepted, while "bytes
    // 500-1000/1000" points past the end and is refused.
    if (range.last < range.first || range.last >= range.total)
        return std::nullopt;
    return range;
}

bool isStrongTag(const QByteArray &tag)
{
    // A weak tag starts with W/ and so fails here; If-Range needs a strong one. The size test
    // refuses a lone quote, which both starts and ends with itself.
    return tag.startsWith('"') && tag.endsWith('"') && tag.size() >= 2;
}

// Whether `bytes` (the start of a whole file) are of the kind the student asked for.
bool looksLikeKind(Downloads::Kind kind, const QByteArray &start)
{
    // The PDF mark may stand a little way into the file, so it is searched for in the first 1024
    // bytes. The MP4 mark has a fixed place, after the four bytes of the box's size. A file too
    // short to hold its mark fails.
    if (kind == Downloads::Kind::Worksheet)
        return start.left(1024).contains("%PDF-");
    // An MP4 (ISO media) file opens with its "ftyp" box.
    return start.mid(4, 4) == "ftyp";
}

// Starts out empty, so that instance() can build the object with its folder on first use.
struct DownloadsSlot
{
    std::unique_ptr<Downloads> downloads;
};

} // namespace

Downloads::Downloads(QString folder, QObject *parent) : QObject(parent), m_folder(std::move(folder))
{
    QDir().mkpath(m_folder);
    m_retryTimer.setSingleShot(true);
    // The item is looked up by id because its index may have moved during the pause. It goes
    // straight to startItem(), since startNext() would set m_attempt back to 0 and the pauses
    // would stop growing.
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        const int index = indexOf(m_runningId);
        if (index >= 0)
            startItem(index);
        else
            startNext();
    });
    // The list has to be complete before anything starts, and the start itself waits for the event
    // loop, so the creator can connect to the signals first.
    load();
    scheduleNext();
}

Downloads::~Downloads()
{
    // What came in stays as a part for the next run.
    stopRunning();
}

Downloads &Downloads::instance()
{
    DownloadsSlot &slot = Services::current().get<DownloadsSlot>();
    if (!slot.downloads)
        slot.downloads = std::make_unique<Downloads>(defaultFolder());
    return *slot.downloads;
}

QString Downloads::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("downloads"));
}

int Downloads::indexOf(const QString &id) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id)
            return i;
    }
    // Callers test for -1, as an item can be removed between the start of a transfer and a later
    // signal or timeout.
    return -1;
}

std::optional<Downloads::Item> Downloads::item(const QString &id) const
{
    const int index = indexOf(id);
    return index >= 0 ? std::optional<Item>(m_items.at(index)) : std::nullopt;
}

std::optional<Downloads::Item> Downloads::itemForUrl(const QUrl &url) const
{
    for (const Item &item : m_items) {
        if (item.url == url)
            return item;
    }
    return std::nullopt;
}

QString Downloads::completedFile(const QUrl &url) const
{
    const std::optional<Item> found = itemForUrl(url);
    if (!found || found->state != State::Done)
        return {};
    // A missing file has size 0 here and so does not match the size of a kept one.
    const QString path = filePath(*found);
    // Only a file still of the size it had when it was complete.
    return QFileInfo(path).size() == found->totalBytes ? path : QString();
}

QString Downloads::filePath(const Item &item) const
{
    return QDir(m_folder).filePath(item.id + u'.' + extensionOf(item.kind));
}

QString Downloads::partPath(const Item &item) const
{
    return filePath(item) + QStringLiteral(".part");
}

qint64 Downloads::usedBytes() const
{
    qint64 used = 0;
    // Summed from the list, not from the disk. A failed item still counts with the bytes it
    // received.
    for (const Item &item : m_items)
        used += item.state == State::Done ? item.totalBytes : item.receivedBytes;
    return used;
}

qint64 Downloads::reservedBytes() const
{
    qint64 reserved = 0;
    // An item of 1000 bytes with 300 received adds 300 to usedBytes() and 700 here, so the two
    // together make up its full size. An unknown total (-1) is not above the received bytes and
    // reserves nothing, and a failed item gives its reservation back.
    for (const Item &item : m_items) {
        if (item.state != State::Done && item.state != State::Failed && item.totalBytes > item.receivedBytes)
            reserved += item.totalBytes - item.receivedBytes;
    }
    return reserved;
}

int Downloads::capMb() const
{
    // Clamped on reading too, so a stored value outside the range cannot get through.
    return std::clamp(getDownloadsCapMb().value_or(kDefaultCapMb), kMinCapMb, kMaxCapMb);
}

qint64 Downloads::capBytes() const
{
    return qint64(capMb()) * 1024 * 1024;
}

void Downloads::setCapMb(int megabytes)
{
    // A smaller room neither stops nor deletes anything already in the list; it is add() that
    // compares against it. The signal lets views show the new figure although no item changed.
    saveDownloadsCapMb(std::clamp(megabytes, kMinCapMb, kMaxCapMb));
    Q_EMIT itemsChanged();
}

int Downloads::retryDelayMs(int attempt) const
{
    // With a base of 1000 ms, attempts 1, 2 and 3 wait 1, 2 and 4 seconds; attempt 7 reaches 64000
    // and is cut to 60000. The loop stops doubling once past the limit, so a large attempt number
    // cannot overflow.
    qint64 delay = m_retryBaseMs;
    for (int i = 1; i < attempt && delay < kMaxRetryDelayMs; ++i)
        delay *= 2;
    return int(std::min<qint64>(delay, kMaxRetryDelayMs));
}

Downloads::Refusal Downloads::add(Kind kind, const QUrl &url, qint64 expectedBytes, const QString &title,
                                  const QString &course, const QString &quality, int lessonId, QString *id)
{
    if (!network::isFetchableUrl(url))
        return Refusal::NotFetchable;
    // The kind plays no part: one address cannot be kept both as a lesson and as a worksheet. A
    // failed item also blocks its address until it is removed.
    if (itemForUrl(url))
        return Refusal::AlreadyThere;
    if (expectedBytes < 0)
        return Refusal::SizeUnknown;
    if (expectedBytes > kMaxFileBytes)
        return Refusal::TooLarge;
    // With a room of 2048 MB, 1500 used and 500 reserved, a file of 100 MB would make 2100 and is
    // refused.
    if (usedBytes() + reservedBytes() + expectedBytes > capBytes())
        return Refusal::OverCap;
    Item item;
    item.id = idFor(kind, url);
    item.kind = kind;
    item.url = url;
    item.title = title;
    item.course = course;
    item.quality = quality;
    item.lessonId = lessonId;
    // Sets the reservation at once, before any request; the size in the server's answer replaces
    // it later.
    item.totalBytes = expectedBytes;
    item.added = QDateTime::currentDateTimeUtc();
    // A part left by an item removed while the program was not running is not this file's.
    QFile::remove(partPath(item));
    QFile::remove(filePath(item));
    m_items.append(item);
    if (id)
        *id = item.id;
    save();
    Q_EMIT itemsChanged();
    scheduleNext();
    return Refusal::None;
}

void Downloads::remove(const QString &id)
{
    const int index = indexOf(id);
    if (index < 0)
        return;
    // Also true while the item waits for its retry, as m_runningId is kept during the pause. The
    // part has to be closed before it is deleted, because Windows refuses to delete an open file.
    // The timer has to stop because startNext() does nothing while it is active.
    if (m_runningId == id) {
        stopRunning();
        m_retryTimer.stop();
        m_runningId.clear();
    }
    // Shifts the index of the items behind it, which is why the running item is remembered by id.
    // The copy is still needed for the two paths below.
    const Item item = m_items.takeAt(index);
    QFile::remove(partPath(item));
    QFile::remove(filePath(item));
    save();
    Q_EMIT itemsChanged();
    scheduleNext();
}

// ---------------------------------------------------------------------------------------------
// The index beside the files.

void Downloads::load()
{
    // A missing, oversized or unreadable index yields no entries. The list then starts empty, and
    // the sweep below removes the files that carry our names.
    QFile file(QDir(m_folder).filePath(kIndexName));
    QJsonArray entries;
    if (file.size() <= kMaxIndexBytes && file.open(QIODevice::ReadOnly))
        entries = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("items")).toArray();
    for (const QJsonValue &value : std::as_const(entries)) {
        const QJsonObject entry = value.toObject();
        Item item;
        item.id = entry.value(QStringLiteral("id")).toString();
        const QString kind = entry.value(QStringLiteral("kind")).toString();
        item.kind = kind == QLatin1String("worksheet") ? Kind::Worksheet : Kind::Lesson;
        item.url = QUrl(entry.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
        // An entry that is not one we wrote (another id, an address we would not fetch) is dropped.
        if (item.id != idFor(item.kind, item.url) || !network::isFetchableUrl(item.url) ||
            indexOf(item.id) >= 0)
            continue;
        item.title = entry.value(QStringLiteral("title")).toString();
        item.course = entry.value(QStringLiteral("course")).toString();
        item.quality = entry.value(QStringLiteral("quality")).toString();
        item.lessonId = entry.value(QStringLiteral("lessonId")).toInt();
        // A missing size becomes -1, the mark for unknown; 0 would claim an empty file.
        item.totalBytes = entry.value(QStringLiteral("totalBytes")).toInteger(-1);
        item.etag = entry.value(QStringLiteral("etag")).toString().toLatin1();
        item.lastModified = entry.value(QStringLiteral("lastModified")).toString().toLatin1();
        item.added = QDateTime::fromString(entry.value(QStringLiteral("added")).toString(), Qt::ISODate);
        const bool done = entry.value(QStringLiteral("done")).toBool();
        const bool failed = entry.value(QStringLiteral("failed")).toBool();
        if (done) {
            // A whole file that is no longer there, or no longer whole, is gone.
            if (item.totalBytes < 0 || QFileInfo(filePath(item)).size() != item.totalBytes) {
                QFile::remove(filePath(item));
                continue;
            }
            item.state = State::Done;
            item.receivedBytes = item.totalBytes;
        } else {
            // Running and Retrying are not stored, so a transfer cut off by the end of the program
            // comes back as Queued. Failed items stay failed, and startNext() passes over them.
            // The received bytes come from the part's real size, which is 0 when there is none.
            item.state = failed ? State::Failed : State::Queued;
            item.receivedBytes = QFileInfo(partPath(item)).size();
        }
        m_items.append(item);
    }
    // Files of ours that the index does not name cannot be checked against anything.
    const QStringList names = QDir(m_folder).entryList(QDir::Files);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = fileNamePattern().match(name);
        if (!match.hasMatch())
            continue;
        const int index = indexOf(match.captured(1));
        const bool part = !match.captured(3).isEmpty();
        // A part belongs to an unfinished item and a whole file to a finished one. If the program
        // dies after onFinished() renamed the file but before the index was saved, the item loads
        // as queued, its whole file is removed here and it is fetched again.
        const bool wanted = index >= 0 && (part ? m_items.at(index).state != State::Done
                                                : m_items.at(index).state == State::Done);
        if (!wanted)
            QFile::remove(QDir(m_folder).filePath(name));
    }
}

void Downloads::save() const
{
    QJsonArray entries;
    for (const Item &item : m_items) {
        // receivedBytes is left out on purpose of this list: load() takes it from the part on the
        // disk, which may have grown since the last save.
        entries.append(QJsonObject{
            {QStringLiteral("id"), item.id},
            {QStringLiteral("kind"), kindName(item.kind)},
            {QStringLiteral("url"), item.url.toString(QUrl::FullyEncoded)},
            {QStringLiteral("title"), item.title},
            {QStringLiteral("course"), item.course},
            {QStringLiteral("quality"), item.quality},
            {QStringLiteral("lessonId"), item.lessonId},
            {QStringLiteral("totalBytes"), item.totalBytes},
            {QStringLiteral("etag"), QString::fromLatin1(item.etag)},
            {QStringLiteral("lastModified"), QString::fromLatin1(item.lastModified)},
            {QStringLiteral("added"), item.added.toString(Qt::ISODate)},
            {QStringLiteral("done"), item.state == State::Done},
            {QStringLiteral("failed"), item.state == State::Failed},
        });
    }
    // QSaveFile writes to a temporary file and replaces the index on commit(), so an interrupted
    // or failed write leaves the previous index in place.
    QSaveFile file(QDir(m_folder).filePath(kIndexName));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("items"), entries}}).toJson(QJsonDocument::Compact));
    file.commit();
}

// ---------------------------------------------------------------------------------------------
// One file at a time.

void Downloads::scheduleNext()
{
    // Runs from the event loop, not from the caller's stack. A row of items whose parts cannot be
    // opened would otherwise recurse from finishRunning() into startItem() again and again. The
    // call is dropped if this object is gone by then.
    QTimer::singleShot(0, this, &Downloads::startNext);
}

void Downloads::startNext()
{
    // This keeps it to one file at a time, and makes extra calls from scheduleNext() harmless. An
    // item waiting for its retry holds the queue too, so later items wait with it.
    if (m_reply || m_retryTimer.isActive())
        return;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).state == State::Queued || m_items.at(i).state == State::Retrying) {
            // A newly picked item begins with the shortest pause, whatever the one before it went
            // through.
            m_attempt = 0;
            startItem(i);
            return;
        }
    }
}

bool Downloads::restartFromZero(Item &item)
{
    // The validators described the bytes being thrown away; kept, they could vouch for a part they
    // do not belong to. totalBytes stays, so the reservation holds. m_part has to be open, and the
    // seek is needed because shrinking a file need not move the write position.
    item.receivedBytes = 0;
    item.etag.clear();
    item.lastModified.clear();
    if (!m_part || !m_part->resize(0) || !m_part->seek(0))
        return false;
    return true;
}

void Downloads::startItem(int index)
{
    stopRunning();
    Item &item = m_items[index];
    m_runningId = item.id;
    m_part = std::make_unique<QFile>(partPath(item));
    // ReadWrite keeps the existing bytes, which WriteOnly would truncate, and lets onFinished()
    // read the beginning back.
    if (!m_part->open(QIODevice::ReadWrite)) {
        finishRunning(State::Failed);
        return;
    }
    qint64 have = m_part->size();
    // Without a validator nobody can say the part is of the file the server has now.
    const bool validated = isStrongTag(item.etag) || !item.lastModified.isEmpty();
    // A part longer than the known size, say 700 bytes of a 500-byte file, cannot belong to it and
    // is dropped as well.
    if (have > 0 && (!validated || (item.totalBytes >= 0 && have > item.totalBytes))) {
        if (!restartFromZero(item)) {
            finishRunning(State::Failed);
            return;
        }
        have = 0;
    }
    item.receivedBytes = have;
    // onFinished() compares against this to tell whether the attempt brought anything new.
    m_receivedAtStart = have;
    m_headChecked = false;
    // The file opens at position 0, so without this the resumed bytes would overwrite the
    // beginning of the part.
    m_part->seek(have);

    QNetworkRequest request = MyHttpOverrides::fileRequest(item.url);
    if (have > 0) {
        // With 700 bytes on disk this asks for "bytes=700-", everything from the 701st byte on. If
        // the validator still holds, the server answers 206 with the rest, otherwise 200 with the
        // whole file; onMetaData() handles both.
        request.setRawHeader(QByteArrayLiteral("Range"), "bytes=" + QByteArray::number(have) + '-');
        request.setRawHeader(QByteArrayLiteral("If-Range"),
                             isStrongTag(item.etag) ? item.etag : item.lastModified);
    }
    item.state = State::Running;
    QNetworkReply *reply = MyHttpOverrides::networkAccessManager()->get(request);
    network::limitRate(reply);
    reply->setReadBufferSize(kReadAheadBytes);
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, &Downloads::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &Downloads::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &Downloads::onFinished);
    Q_EMIT itemsChanged();
}

void Downloads::stopRunning()
{
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        // Cleared and disconnected before abort(), because abort() emits finished() right away and
        // onFinished() would schedule a retry for a transfer stopped on purpose. deleteLater() is
        // needed as this may run inside one of the reply's own signals. State and m_runningId are
        // left to the caller.
        m_reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_part) {
        m_part->flush();
        m_part.reset();
    }
}

void Downloads::onMetaData()
{
    const int index = indexOf(m_runningId);
    // The head is judged once per request. The signal can come again, and a second pass through
    // the 200 branch would wipe bytes already written.
    if (!m_reply || index < 0 || m_headChecked)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0 || (status >= 300 && status < 400))
        return; // no answer's head yet, or a redirect being followed
    m_headChecked = true;
    Item &item = m_items[index];
    const QByteArray etag = m_reply->rawHeader(QByteArrayLiteral("ETag"));
    const QByteArray lastModified = m_reply->rawHeader(QByteArrayLiteral("Last-Modified"));
    if (status == 206) {
        // With 700 of 1000 bytes held, "bytes 700-999/1000" fits; a range starting at 0 or a total
        // of 1200 does not. A tag missing on either side is no objection.
        const std::optional<ContentRange> range =
            parseContentRange(m_reply->rawHeader(QByteArrayLiteral("Content-Range")));
        // The rest of the same file, or nothing: a range elsewhere, another size or another tag
        // means the part cannot be trusted, and the file comes again from its start.
        const bool sameFile = range && range->first == item.receivedBytes &&
                              (item.totalBytes < 0 || range->total == item.totalBytes) &&
                              (item.etag.isEmpty() || etag.isEmpty() || etag == item.etag);
        if (!sameFile) {
            // This closes the part, so it is opened again just to be emptied. startItem() then
            // finds 0 bytes and asks without a Range, which keeps this branch from repeating
            // itself.
            stopRunning();
            m_part = std::make_unique<QFile>(partPath(item));
            if (!m_part->open(QIODevice::ReadWrite) || !restartFromZero(item)) {
                finishRunning(State::Failed);
                return;
            }
            m_part.reset();
            startItem(index);
            return;
        }
        item.totalBytes = range->total;
    } else if (status == 200) {
        // The whole file: new, or changed since the part was fetched.
        if (!restartFromZero(item)) {
            stopRunning();
            finishRunning(State::Failed);
            return;
        }
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // Without a length the size stays unknown, and onFinished() takes what arrived as the full
        // size.
        item.totalBytes = length.isValid() ? length.toLongLong() : -1;
        // A weak tag is not kept, so a later resume falls back on the modification date.
        item.etag = isStrongTag(etag) ? etag : QByteArray();
        item.lastModified = lastModified;
    } else if (status == 416) {
        // What we hold runs past the file the server has now.
        if (restartFromZero(item)) {
            stopRunning();
            m_part.reset();
            // Counts as a try without progress, so the pause grows. The next request finds an
            // empty part and asks for the whole file.
            retryLater(false);
            return;
        }
        stopRunning();
        finishRunning(State::Failed);
        return;
    } else {
        stopRunning();
        // Server errors, a timeout (408) and too many requests (429) may pass, so they are tried
        // again. Other answers, such as 404, would come back the same and end the item.
        if (status >= 500 || status == 408 || status == 429)
            retryLater(false);
        else
            finishRunning(State::Failed);
        return;
    }
    if (item.totalBytes > kMaxFileBytes) {
        stopRunning();
        finishRunning(State::Failed);
        return;
    }
    // Puts the size and validators on disk before the first body bytes are written, so a part left
    // by a crash can be resumed.
    save();
}

void Downloads::onReadyRead()
{
    const int index = indexOf(m_runningId);
    if (!m_reply || !m_part || index < 0)
        return;
    // Body bytes can be announced before the head was judged, and the write position depends on
    // that judgement.
    if (!m_headChecked)
        onMetaData();
    // onMetaData() may have ended the transfer. If it began a new one instead, that reply has no
    // bytes yet and the empty read below returns.
    if (!m_reply)
        return;
    Item &item = m_items[index];
    const QByteArray bytes = m_reply->readAll();
    if (bytes.isEmpty())
        return;
    // More than the file has, or more than any file may have: not the file asked for.
    const qint64 after = item.receivedBytes + bytes.size();
    // With 990 of 1000 bytes held, 20 more would make 1010 and are not written, since the size
    // tests come before write(). A short write, as on a full disk, ends here too; the part is
    // deleted and the item fails without a retry.
    if ((item.totalBytes >= 0 && after > item.totalBytes) || after > kMaxFileBytes ||
        m_part->write(bytes) != bytes.size()) {
        stopRunning();
        QFile::remove(partPath(item));
        item.receivedBytes = 0;
        finishRunning(State::Failed);
        return;
    }
    item.receivedBytes = after;
    Q_EMIT progressed(item.id, item.receivedBytes, item.totalBytes);
}

void Downloads::onFinished()
{
    const int index = indexOf(m_runningId);
    if (!m_reply || index < 0)
        return;
    // Bytes may still wait in the reply when it finishes, and a reply whose head was not judged
    // yet gets that done here. Either can end the transfer, hence the second test of m_reply.
    onReadyRead();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // Frees the reply on each of the returns below. m_reply is cleared first, because startNext()
    // does nothing while it is set.
    const auto release = qScopeGuard([reply] { reply->deleteLater(); });
    m_reply.clear();
    Item &item = m_items[index];
    const bool madeProgress = item.receivedBytes > m_receivedAtStart;
    const bool whole =
        reply->error() == QNetworkReply::NoError && network::limitOf(reply) == network::Limit::None;
    if (!whole || !m_part) {
        // A broken link, a silent one or one slower than the floor: the part stays, and the
        // rest is asked for later.
        if (m_part)
            m_part->flush();
        m_part.reset();
        retryLater(madeProgress);
        return;
    }
    if (item.totalBytes < 0)
        item.totalBytes = item.receivedBytes;
    // The reply ended without an error but short of the announced size, so the part is kept and
    // the rest is asked for.
    if (item.receivedBytes != item.totalBytes) {
        m_part->flush();
        m_part.reset();
        retryLater(madeProgress);
        return;
    }
    m_part->flush();
    m_part->seek(0);
    const QByteArray start = m_part->read(1024);
    // Closed before the rename, which Windows refuses for an open file.
    m_part->close();
    m_part.reset();
    // Catches an answer of the right length but the wrong content, such as a web page sent with
    // status 200. Asking again would not help, so the item fails.
    if (!looksLikeKind(item.kind, start)) {
        QFile::remove(partPath(item));
        item.receivedBytes = 0;
        finishRunning(State::Failed);
        return;
    }
    // Under its own name only now that it is whole.
    QFile::remove(filePath(item));
    // QFile::rename() does not overwrite, which is why the target is removed first. If it fails,
    // the part stays under its own name.
    if (!QFile::rename(partPath(item), filePath(item))) {
        finishRunning(State::Failed);
        return;
    }
    finishRunning(State::Done);
}

void Downloads::retryLater(bool madeProgress)
{
    const int index = indexOf(m_runningId);
    if (index < 0)
        return;
    // Three breaks in a row without new bytes wait 1, 2 and 4 seconds at the default base; a break
    // after new bytes goes back to 1 second. The number of tries has no limit, so a poor link gets
    // there in the end as long as some bytes arrive.
    m_attempt = madeProgress ? 1 : m_attempt + 1;
    m_items[index].state = State::Retrying;
    save();
    Q_EMIT itemsChanged();
    m_retryTimer.start(retryDelayMs(m_attempt));
}

void Downloads::finishRunning(State state)
{
    // Looked up before the id is cleared, and -1 when the item has been removed. The reply has to
    // be gone already, as this closes nothing but the part.
    const int index = indexOf(m_runningId);
    m_part.reset();
    m_runningId.clear();
    m_attempt = 0;
    if (index >= 0)
        m_items[index].state = state;
    save();
    Q_EMIT itemsChanged();
    scheduleNext();
}

// Takes the address by value: a reference could dangle while the coroutine is suspended.
QCoro::Task<std::optional<qint64>> Downloads::headSize(QUrl url)
{
    // Asked afresh each time: the file may have changed since the player's menu asked.
    const std::optional<RenditionSizes::Known> answer = co_await RenditionSizes::askService(url);
    if (!answer.has_value())
        co_return std::nullopt;
    // Can be empty even when the service answered, so a caller sees the same nothing for no answer
    // and for an answer without a size.
    const std::optional<qint64> bytes = answer->bytes;
    co_return bytes;
}

} // namespace qiro
