#include "services/video_source.h"

#include "services/data_usage.h"
#include "services/networking.h"

#include <QFile>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace qiro {

namespace {

// A reader holds at most this much that the decoder has not taken yet, and Qt at most the
// reply's read buffer beyond it: a paused lesson does not go on filling the memory, it stops
// the transfer until the decoder wants more.
constexpr qint64 kBufferCap = 2 * 1024 * 1024;
constexpr qint64 kRefillBelow = kBufferCap / 2;
constexpr qint64 kReplyBufferBytes = 256 * 1024;
constexpr qint64 kPiece = 64 * 1024;
// A seek this little ahead of what has arrived reads on and drops the bytes in between: cheaper
// than a new request, which on HTTP/1.1 costs a new connection and TLS handshake. Decoders jump
// over a file's header like this right after opening it.
constexpr quint64 kReadOnBytes = 512 * 1024;

// ---------------------------------------------------------------------------------------------
// Files the program wrote.

class FileSource final : public VideoSource
{
    class FileReader final : public Reader
    {
    public:
        FileReader(std::unique_ptr<QFile> file, std::shared_ptr<std::atomic<bool>> cancelled)
            : m_file(std::move(file)), m_cancelled(std::move(cancelled))
        {
        }
        [[nodiscard]] std::optional<quint64> size() const override { return quint64(m_file->size()); }
        qint64 read(char *buffer, qint64 maximum) override
        {
            if (*m_cancelled)
                return -1;
            const qint64 got = m_file->read(buffer, maximum);
            return got < 0 ? -1 : got;
        }
        bool seek(quint64 offset) override
        {
            return !*m_cancelled && offset <= quint64(m_file->size()) && m_file->seek(qint64(offset));
        }

    private:
        std::unique_ptr<QFile> m_file;
        std::shared_ptr<std::atomic<bool>> m_cancelled;
    };

public:
    explicit FileSource(QString path) : m_path(std::move(path)) {}

    void cancel() override { *m_cancelled = true; }
    std::unique_ptr<Reader> open() override
    {
        if (*m_cancelled)
            return nullptr;
        auto file = std::make_unique<QFile>(m_path);
        if (!file->open(QIODevice::ReadOnly))
            return nullptr;
        return std::make_unique<FileReader>(std::move(file), m_cancelled);
    }

private:
    QString m_path;
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
};

// ---------------------------------------------------------------------------------------------
// Videos of the service.

class FeedHost;
class Fetcher;

// One reading (one open()), filled by its fetcher on the user-interface thread and emptied by
// its reader. Guarded by the source's mutex.
struct Channel
{
    enum class Phase
    {
        Requesting,  // a request for `fetchAt` is out; nothing of its answer has come yet
        Streaming,   // its answer's bytes are coming
        Interrupted, // the connection ended early: the next read asks again from `fetchAt`
        Ended,       // every byte up to the end is in the buffer (or taken)
        Failed,
    };

    Phase phase = Phase::Requesting;
    bool headSeen = false; // the first answer's head has come: size() is known
    int generation = 0;    // bumped by every new request, so a late answer of an old one is dropped
    quint64 readAt = 0;    // offset of the next byte the reader takes
    quint64 fetchAt = 0;   // offset of the next byte to arrive (readAt + buffered)
    std::deque<QByteArray> pieces;
    qsizetype frontTaken = 0; // bytes of pieces.front() already taken
    qint64 buffered = 0;
    quint64 discardUntil = 0;   // bytes before this offset are dropped as they arrive (a seek ahead)
    bool refillWanted = false;  // the fetcher left bytes in its reply: the reader asks for them
    Fetcher *fetcher = nullptr; // the user-interface thread's side; read and written only there

    void clear()
    {
        pieces.clear();
        frontTaken = 0;
        buffered = 0;
        fetchAt = readAt;
        discardUntil = 0;
    }
};

// What the source, its host and every channel share.
struct SharedState
{
    std::mutex mutex;
    std::condition_variable changed;
    FeedHost *host = nullptr;          // null once it is gone: nothing is fetched any more
    QThread *fetchingThread = nullptr; // the host's; a reader there would wait for itself
    bool cancelled = false;
    QUrl url;
    // The first answer's size and validator: a later range of another version of the file
    // would splice two videos together, so it is refused.
    bool described = false;
    std::optional<quint64> size;
    QByteArray validator;

    // Runs `work` on the user-interface thread, unless the host is gone. Called under the lock.
    template <typename Work> void post(Work work);
};

// Lives on the user-interface thread, where the network manager is; every fetcher is its child.
class FeedHost final : public QObject
{
public:
    explicit FeedHost(std::shared_ptr<SharedState> state, QObject *parent)
        : QObject(parent), m_state(std::move(state))
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->host = this;
        m_state->fetchingThread = thread();
    }
    ~FeedHost() override
    {
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->host = nullptr;
        }
        m_state->changed.notify_all();
    }

    [[nodiscard]] const std::shared_ptr<SharedState> &state() const { return m_state; }

private:
    std::shared_ptr<SharedState> m_state;
};

template <typename Work> void SharedState::post(Work work)
{
    if (host)
        QMetaObject::invokeMethod(host, std::move(work), Qt::QueuedConnection);
}

// Fetches the bytes of one channel: one request at a time, from the channel's fetchAt.
class Fetcher final : public QObject
{
public:
    Fetcher(std::shared_ptr<Channel> channel, FeedHost *host)
        : QObject(host), m_state(host->state()), m_channel(std::move(channel))
    {
        m_channel->fetcher = this;
    }

    ~Fetcher() override
    {
        dropReply();
        m_channel->fetcher = nullptr;
        {
            const std::lock_guard lock(m_state->mutex);
            if (m_channel->phase != Channel::Phase::Ended)
                m_channel->phase = Channel::Phase::Failed;
        }
        m_state->changed.notify_all();
    }

    // Asks for the channel's bytes from its fetchAt, unless a newer request was asked for since.
    void start(int generation)
    {
        quint64 from = 0;
        {
            const std::lock_guard lock(m_state->mutex);
            if (generation != m_channel->generation || m_state->cancelled)
                return;
            from = m_channel->fetchAt;
            m_requestedFrom = from;
            m_skip = 0;
            m_receivedSinceStart = 0;
            m_channel->refillWanted = false;
        }
        dropReply();
        m_generation = generation;
        // Offsets count the bytes of the file itself.
        QNetworkRequest request = MyHttpOverrides::fileRequest(m_state->url);
        request.setRawHeader("Range", "bytes=" + QByteArray::number(from) + '-');
        // What the player fetches is counted as video in the month's data use.
        request.setAttribute(DataUsage::kKindAttribute, int(DataUsage::Kind::Video));
        QNetworkReply *reply = MyHttpOverrides::networkAccessManager()->get(request);
        reply->setParent(this);
        reply->setReadBufferSize(kReplyBufferBytes);
        m_reply = reply;
        connect(reply, &QNetworkReply::metaDataChanged, this, &Fetcher::onHead);
        connect(reply, &QNetworkReply::readyRead, this, &Fetcher::pull);
        connect(reply, &QNetworkReply::finished, this, &Fetcher::onFinished);
    }

    // Moves what the reply holds into the channel, as far as the channel has room.
    void pull()
    {
        QNetworkReply *reply = m_reply;
        if (!reply || !m_headTaken)
            return;
        bool moved = false;
        {
            const std::lock_guard lock(m_state->mutex);
            if (m_generation != m_channel->generation)
                return;
            while (reply->bytesAvailable() > 0 && m_channel->buffered < kBufferCap) {
                if (m_skip > 0) {
                    // The service sent the file from its start: what lies before the offset
                    // asked for is read and dropped.
                    m_skip -= reply->skip(std::min(m_skip, reply->bytesAvailable()));
                    continue;
                }
                if (m_channel->fetchAt < m_channel->discardUntil) {
                    const qint64 dropped = reply->skip(std::min<qint64>(
                        qint64(m_channel->discardUntil - m_channel->fetchAt), reply->bytesAvailable()));
                    if (dropped <= 0)
                        break;
                    m_channel->fetchAt += quint64(dropped);
                    m_receivedSinceStart += dropped;
                    continue;
                }
                const qint64 room = std::min(kBufferCap - m_channel->buffered, kPiece);
                QByteArray piece = reply->read(std::min(room, reply->bytesAvailable()));
                if (piece.isEmpty())
                    break;
                m_channel->buffered += piece.size();
                m_channel->fetchAt += quint64(piece.size());
                m_receivedSinceStart += piece.size();
                m_channel->pieces.push_back(std::move(piece));
                moved = true;
            }
            m_channel->refillWanted = reply->bytesAvailable() > 0;
            if (m_channel->phase == Channel::Phase::Requesting && moved)
                m_channel->phase = Channel::Phase::Streaming;
        }
        if (moved)
            m_state->changed.notify_all();
        if (reply->isFinished() && reply->bytesAvailable() == 0)
            conclude();
    }

    // Stops the answer under way; the channel keeps what it has.
    void halt() { dropReply(); }

    // Stops fetching for a cancelled source.
    void stop()
    {
        dropReply();
        {
            const std::lock_guard lock(m_state->mutex);
            if (m_channel->phase != Channel::Phase::Ended)
                m_channel->phase = Channel::Phase::Failed;
        }
        m_state->changed.notify_all();
    }

private:
    void dropReply()
    {
        if (!m_reply)
            return;
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        m_headTaken = false;
        reply->disconnect(this);
        // Deleting a reply ends its transfer. It is not aborted here: this may run inside one of
        // its own signals, where an abort would report a second error.
        reply->deleteLater();
    }

    void fail()
    {
        dropReply();
        {
            const std::lock_guard lock(m_state->mutex);
            m_channel->phase = Channel::Phase::Failed;
        }
        m_state->changed.notify_all();
    }

    // Whether this fetcher's request is still the one its channel wants: a seek since makes the
    // answer under way stale, and nothing of it may reach the channel.
    [[nodiscard]] bool current() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_generation == m_channel->generation;
    }

    void onHead()
    {
        QNetworkReply *reply = m_reply;
        if (!reply || m_headTaken || !current())
            return;
        const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statusValue.isValid())
            return; // no answer yet (a redirect is being followed)
        const int status = statusValue.toInt();
        if (status >= 300 && status < 400)
            return; // a redirect that is followed: its target's head comes next
        // The redirects followed stayed on https; anything else is no video of ours.
        if (!network::isFetchableUrl(reply->url())) {
            fail();
            return;
        }
        std::optional<quint64> total;
        quint64 skip = 0;
        bool atEnd = false;
        if (status == 206) {
            // "bytes FIRST-LAST/TOTAL" (TOTAL may be "*"): the answer must start where we asked.
            static const QRegularExpression range(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+|\\*)$"));
            const QRegularExpressionMatch match =
                range.match(QString::fromLatin1(reply->rawHeader("Content-Range")).trimmed());
            bool firstOk = false;
            const quint64 first = match.hasMatch() ? match.captured(1).toULongLong(&firstOk) : 0;
            if (!firstOk || first != m_requestedFrom) {
                fail();
                return;
            }
            if (match.captured(3) != QLatin1String("*")) {
                bool ok = false;
                const quint64 whole = match.captured(3).toULongLong(&ok);
                if (!ok) {
                    fail();
                    return;
                }
                total = whole;
            }
        } else if (status == 200) {
            // The whole file, whatever was asked: skip to the offset wanted.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() >= 0)
                total = quint64(length.toLongLong());
            skip = m_requestedFrom;
        } else if (status == 416) {
            // Nothing from this offset on: a read or seek past the end.
            const std::lock_guard lock(m_state->mutex);
            atEnd = m_state->described && m_state->size && m_requestedFrom >= *m_state->size;
        }
        if (status != 200 && status != 206 && !atEnd) {
            fail();
            return;
        }
        QByteArray validator = reply->rawHeader("ETag");
        if (validator.isEmpty())
            validator = reply->rawHeader("Last-Modified");
        {
            const std::lock_guard lock(m_state->mutex);
            if (!atEnd) {
                if (!m_state->described) {
                    m_state->described = true;
                    m_state->size = total;
                    m_state->validator = validator;
                } else if (total != m_state->size || (!validator.isEmpty() && !m_state->validator.isEmpty() &&
                                                      validator != m_state->validator)) {
                    // Another version of the file than the one being played.
                    m_channel->phase = Channel::Phase::Failed;
                    m_channel->headSeen = true;
                    m_state->changed.notify_all();
                    dropReply();
                    return;
                }
            }
            m_channel->headSeen = true;
            if (atEnd)
                m_channel->phase = Channel::Phase::Ended;
        }
        m_state->changed.notify_all();
        if (atEnd) {
            dropReply();
            return;
        }
        m_skip = qint64(skip);
        m_headTaken = true;
        pull();
    }

    void onFinished()
    {
        QNetworkReply *reply = m_reply;
        if (!reply || !current())
            return;
        if (!m_headTaken) {
            // Finished without a head of a video: refused redirect, TLS failure, no connection.
            if (reply->error() != QNetworkReply::NoError) {
                fail();
                return;
            }
            onHead();
            if (!m_headTaken)
                return;
        }
        pull();
    }

    // The reply is finished and drained: the end of the video, or a connection that broke off.
    void conclude()
    {
        QNetworkReply *reply = m_reply;
        if (!reply)
            return;
        const bool clean = reply->error() == QNetworkReply::NoError;
        dropReply();
        {
            const std::lock_guard lock(m_state->mutex);
            const bool whole = !m_state->size || m_channel->fetchAt >= *m_state->size;
            if (clean && whole)
                m_channel->phase = Channel::Phase::Ended;
            else if (m_receivedSinceStart > 0)
                m_channel->phase = Channel::Phase::Interrupted; // asked again when needed
            else
                m_channel->phase = Channel::Phase::Failed; // nothing came: asking again won't help
        }
        m_state->changed.notify_all();
    }

    std::shared_ptr<SharedState> m_state;
    std::shared_ptr<Channel> m_channel;
    QPointer<QNetworkReply> m_reply;
    int m_generation = -1;
    bool m_headTaken = false;
    quint64 m_requestedFrom = 0;
    qint64 m_skip = 0;
    qint64 m_receivedSinceStart = 0;
};

class HttpReader final : public VideoSource::Reader
{
public:
    HttpReader(std::shared_ptr<SharedState> state, std::shared_ptr<Channel> channel)
        : m_state(std::move(state)), m_channel(std::move(channel))
    {
    }

    ~HttpReader() override
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->post([channel = m_channel] { delete channel->fetcher; });
    }

    [[nodiscard]] std::optional<quint64> size() const override
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->size;
    }

    qint64 read(char *buffer, qint64 maximum) override
    {
        if (maximum <= 0)
            return 0;
        std::unique_lock lock(m_state->mutex);
        if (QThread::currentThread() == m_state->fetchingThread)
            return -1;
        Channel &channel = *m_channel;
        for (;;) {
            if (m_state->cancelled || channel.phase == Channel::Phase::Failed || !m_state->host)
                return -1;
            if (channel.buffered > 0)
                return take(channel, buffer, maximum);
            if (channel.phase == Channel::Phase::Ended)
                return 0;
            if (channel.phase == Channel::Phase::Interrupted)
                request(channel);
            else if (channel.refillWanted)
                refill(channel);
            m_state->changed.wait(lock);
        }
    }

    bool seek(quint64 offset) override
    {
        const std::lock_guard lock(m_state->mutex);
        Channel &channel = *m_channel;
        if (m_state->cancelled || channel.phase == Channel::Phase::Failed)
            return false;
        if (offset == channel.readAt)
            return true;
        if (offset > channel.readAt && offset < channel.fetchAt) {
            // Ahead, but already here: drop what lies before it.
            drop(channel, qint64(offset - channel.readAt));
            return true;
        }
        const bool live =
            channel.phase == Channel::Phase::Requesting || channel.phase == Channel::Phase::Streaming;
        if (live && offset > channel.readAt && offset >= channel.fetchAt &&
            offset - channel.fetchAt <= kReadOnBytes && (!m_state->size || offset < *m_state->size)) {
            // A little ahead of what has come: the answer under way brings it soon.
            drop(channel, channel.buffered);
            channel.readAt = offset;
            channel.discardUntil = offset;
            return true;
        }
        channel.readAt = offset;
        channel.clear();
        if (m_state->size && offset >= *m_state->size) {
            // Nothing lies beyond: the answer under way is of no use any more, and none of it
            // may reach the buffer now.
            channel.phase = Channel::Phase::Ended;
            channel.refillWanted = false;
            ++channel.generation;
            m_state->post([channel = m_channel] {
                if (channel->fetcher)
                    channel->fetcher->halt();
            });
            return true;
        }
        request(channel);
        return true;
    }

private:
    qint64 take(Channel &channel, char *buffer, qint64 maximum)
    {
        qint64 copied = 0;
        while (copied < maximum && !channel.pieces.empty()) {
            const QByteArray &front = channel.pieces.front();
            const qint64 n = std::min(maximum - copied, qint64(front.size() - channel.frontTaken));
            std::copy_n(front.constData() + channel.frontTaken, n, buffer + copied);
            copied += n;
            advance(channel, n);
        }
        if (channel.refillWanted && channel.buffered < kRefillBelow)
            refill(channel);
        return copied;
    }

    static void drop(Channel &channel, qint64 count)
    {
        while (count > 0 && !channel.pieces.empty()) {
            const qint64 n = std::min(count, qint64(channel.pieces.front().size() - channel.frontTaken));
            advance(channel, n);
            count -= n;
        }
    }

    static void advance(Channel &channel, qint64 n)
    {
        channel.frontTaken += n;
        channel.buffered -= n;
        channel.readAt += quint64(n);
        if (channel.frontTaken == channel.pieces.front().size()) {
            channel.pieces.pop_front();
            channel.frontTaken = 0;
        }
    }

    // A new request from the channel's fetchAt; an answer of the one before is dropped.
    void request(Channel &channel)
    {
        channel.phase = Channel::Phase::Requesting;
        channel.refillWanted = false;
        const int generation = ++channel.generation;
        m_state->post([channel = m_channel, generation] {
            if (channel->fetcher)
                channel->fetcher->start(generation);
        });
    }

    void refill(Channel &channel)
    {
        channel.refillWanted = false;
        m_state->post([channel = m_channel] {
            if (channel->fetcher)
                channel->fetcher->pull();
        });
    }

    std::shared_ptr<SharedState> m_state;
    std::shared_ptr<Channel> m_channel;
};

class HttpSource final : public VideoSource
{
public:
    explicit HttpSource(const QUrl &url) : m_state(std::make_shared<SharedState>())
    {
        m_state->url = url;
        if (network::isFetchableUrl(url))
            new FeedHost(m_state, MyHttpOverrides::networkAccessManager());
    }

    ~HttpSource() override
    {
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->cancelled = true;
            if (m_state->host)
                m_state->host->deleteLater();
        }
        m_state->changed.notify_all();
    }

    void cancel() override
    {
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->cancelled = true;
            m_state->post([host = m_state->host] {
                for (Fetcher *fetcher : host->findChildren<Fetcher *>(Qt::FindDirectChildrenOnly))
                    fetcher->stop();
            });
        }
        m_state->changed.notify_all();
    }

    std::unique_ptr<Reader> open() override
    {
        auto channel = std::make_shared<Channel>();
        std::unique_lock lock(m_state->mutex);
        if (m_state->cancelled || !m_state->host || QThread::currentThread() == m_state->fetchingThread)
            return nullptr;
        const int generation = ++channel->generation;
        m_state->post([host = m_state->host, channel, generation] {
            auto *fetcher = new Fetcher(channel, host);
            fetcher->start(generation);
        });
        auto reader = std::make_unique<HttpReader>(m_state, channel);
        m_state->changed.wait(lock, [&] {
            return channel->headSeen || channel->phase == Channel::Phase::Failed || m_state->cancelled ||
                   !m_state->host;
        });
        if (channel->phase == Channel::Phase::Failed || m_state->cancelled || !m_state->host) {
            lock.unlock();
            return nullptr; // the reader's end asks the fetcher to go
        }
        return reader;
    }

private:
    std::shared_ptr<SharedState> m_state;
};

} // namespace

std::shared_ptr<VideoSource> VideoSource::fromUrl(const QUrl &url)
{
    return std::make_shared<HttpSource>(url);
}

std::shared_ptr<VideoSource> VideoSource::fromFile(const QString &path)
{
    return std::make_shared<FileSource>(path);
}

} // namespace qiro
