// A lesson's bytes as the decoder reads them on its own thread: fetched by the program's client
// with Range requests, resumed over a broken link, and never from anywhere an answer or a
// redirect points that the program would not fetch from itself.

#include "services/networking.h"
#include "services/video_source.h"
#include "support/fake_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>

using namespace qiro;
using qiro::test::FakeResponse;
using qiro::test::FakeService;
using qiro::test::RecordedRequest;

namespace {

// A file whose every offset can be told from every other: 4-byte big-endian counters.
QByteArray countingBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i / 4) >> (8 * (3 - i % 4)));
    return bytes;
}

// What a file server answers to a request with or without "Range: bytes=N-".
FakeResponse ranged(const QByteArray &file, const RecordedRequest &request, const QByteArray &etag = "\"v1\"")
{
    static const QRegularExpression open(QStringLiteral("^bytes=(\\d+)-$"));
    const QRegularExpressionMatch match = open.match(QString::fromLatin1(request.header("Range")));
    FakeResponse response = FakeResponse::raw(file, "video/mp4");
    response.headers = {{"Accept-Ranges", "bytes"}, {"ETag", etag}};
    if (!match.hasMatch())
        return response;
    const qsizetype from = match.captured(1).toLongLong();
    if (from >= file.size()) {
        response = FakeResponse::raw({}, "video/mp4", 416);
        response.headers = {{"Content-Range", "bytes */" + QByteArray::number(file.size())}};
        return response;
    }
    response.status = 206;
    response.body = file.mid(from);
    response.headers.append({"Content-Range", "bytes " + QByteArray::number(from) + '-' +
                                                  QByteArray::number(file.size() - 1) + '/' +
                                                  QByteArray::number(file.size())});
    return response;
}

// Runs `work` on a thread of its own, as libVLC's threads read, while this thread's event loop
// does the fetching.
template <typename Work> auto offThread(Work work) -> decltype(work())
{
    auto future = std::async(std::launch::async, std::move(work));
    const bool done = QTest::qWaitFor(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000);
    if (!done)
        qFatal("a reader did not come back");
    return future.get();
}

struct ReadOutcome
{
    bool opened = false;
    std::optional<quint64> size;
    QByteArray bytes;
    bool failed = false; // a read gave -1
};

// Opens the source, optionally seeks, and reads to the end in pieces of `piece` bytes.
ReadOutcome readAll(VideoSource &source, std::optional<quint64> seekTo = std::nullopt, qint64 piece = 10000)
{
    return offThread([&] {
        ReadOutcome outcome;
        std::unique_ptr<VideoSource::Reader> reader = source.open();
        if (!reader)
            return outcome;
        outcome.opened = true;
        outcome.size = reader->size();
        if (seekTo && !reader->seek(*seekTo)) {
            outcome.failed = true;
            return outcome;
        }
        QByteArray buffer(int(piece), '\0');
        for (;;) {
            const qint64 got = reader->read(buffer.data(), piece);
            if (got < 0) {
                outcome.failed = true;
                break;
            }
            if (got == 0)
                break;
            outcome.bytes.append(buffer.constData(), got);
        }
        return outcome;
    });
}

} // namespace

class TestVideoSource : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_service;
    const QByteArray m_file = countingBytes(3 * 1024 * 1024 + 123);

    [[nodiscard]] QUrl url(const QString &path) const { return QUrl(m_service->url(path)); }

    void serveFile(const QString &path)
    {
        m_service->on("GET", path,
                      [this](const RecordedRequest &request) { return ranged(m_file, request); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_service = std::make_unique<FakeService>();
        QVERIFY(m_service->start());
        m_service->trustInClient();
    }

    void init()
    {
        m_service->clearRoutes();
        m_service->clearRequests();
    }

    // Larger than the reader's buffer, so the transfer is paused and resumed as it is read.
    void readsTheWholeVideo()
    {
        serveFile(QStringLiteral("/v.mp4"));
        auto source = VideoSource::fromUrl(url(QStringLiteral("/v.mp4")));
        const ReadOutcome outcome = readAll(*source);
        QVERIFY(outcome.opened);
        QVERIFY(!outcome.failed);
        QCOMPARE(outcome.size, std::optional<quint64>(m_file.size()));
        QCOMPARE(outcome.bytes.size(), m_file.size());
        QVERIFY(outcome.bytes == m_file);
        // Asked as a range, and without compression, so that offsets are the file's own.
        const RecordedRequest first = m_service->requests().first();
        QCOMPARE(first.header("Range"), QByteArray("bytes=0-"));
        QCOMPARE(first.header("Accept-Encoding"), QByteArray("identity"));
        QVERIFY(!first.hasHeader("Authorization"));
    }

    void seeking_data()
    {
        QTest::addColumn<bool>("honoursRanges");
        QTest::addColumn<quint64>("offset");
        QTest::newRow("to the middle") << true << quint64(1'500'001);
        QTest::newRow("near the end") << true << quint64(m_file.size() - 5);
        QTest::newRow("to the end") << true << quint64(m_file.size());
        // A server that always sends the whole file: the bytes before the offset are skipped.
        QTest::newRow("server ignores ranges") << false << quint64(2'000'003);
    }
    void seeking()
    {
        QFETCH(bool, honoursRanges);
        QFETCH(quint64, offset);
        m_service->on("GET", QStringLiteral("/v.mp4"), [this, honoursRanges](const RecordedRequest &request) {
            if (honoursRanges)
                return ranged(m_file, request);
            FakeResponse whole = FakeResponse::raw(m_file, "video/mp4");
            return whole;
        });
        auto source = VideoSource::fromUrl(url(QStringLiteral("/v.mp4")));
        const ReadOutcome outcome = readAll(*source, offset);
        QVERIFY(outcome.opened);
        QVERIFY(!outcome.failed);
        QVERIFY2(outcome.bytes == m_file.mid(qsizetype(offset)),
                 qPrintable(QStringLiteral("%1 bytes").arg(outcome.bytes.size())));
        // A seek beyond what has arrived asks for the rest from there.
        if (honoursRanges && m_service->requestCount() > 1)
            QCOMPARE(m_service->requests().last().header("Range"),
                     "bytes=" + QByteArray::number(offset) + '-');
    }

    // A decoder jumps over a file's header right after opening it: the answer under way reads on
    // to the offset instead of a second request (a new connection and handshake on HTTP/1.1).
    void aShortSeekAheadReadsOn()
    {
        m_service->on("GET", QStringLiteral("/v.mp4"), [this](const RecordedRequest &request) {
            FakeResponse response = ranged(m_file, request);
            response.dripBytes = 32 * 1024; // still arriving when the decoder seeks
            response.dripIntervalMs = 5;
            return response;
        });
        auto source = VideoSource::fromUrl(url(QStringLiteral("/v.mp4")));
        const ReadOutcome outcome = readAll(*source, quint64(300'007));
        QVERIFY(!outcome.failed);
        QVERIFY(outcome.bytes == m_file.mid(300'007));
        QCOMPARE(m_service->requestCount(), 1);
    }

    // Back and forth as a decoder does (its index at the end, then the start again).
    void seeksBackAndForth()
    {
        serveFile(QStringLiteral("/v.mp4"));
        auto source = VideoSource::fromUrl(url(QStringLiteral("/v.mp4")));
        const bool ok = offThread([&] {
            std::unique_ptr<VideoSource::Reader> reader = source->open();
            if (!reader)
                return false;
            char piece[256];
            for (const quint64 offset :
                 {quint64(3'000'000), quint64(10), quint64(3'000'000), quint64(100'000)}) {
                if (!reader->seek(offset) || reader->read(piece, sizeof piece) != qint64(sizeof piece))
                    return false;
                if (QByteArray(piece, sizeof piece) != m_file.mid(qsizetype(offset), sizeof piece))
                    return false;
            }
            return true;
        });
        QVERIFY(ok);
    }

    // The link breaks twice in the middle of the video: the reader asks again from where it was
    // and the decoder sees one unbroken video.
    void resumesOverABrokenLink()
    {
        int answered = 0;
        m_service->on("GET", QStringLiteral("/v.mp4"), [this, &answered](const RecordedRequest &request) {
            FakeResponse response = ranged(m_file, request);
            if (++answered <= 2)
                response.cutAfterBytes = 700'000;
            return response;
        });
        auto source = VideoSource::fromUrl(url(QStringLiteral("/v.mp4")));
        const ReadOutcome outcome = readAll(*source);
        QVERIFY(!outcome.failed);
        QVERIFY(outcome.bytes == m_file);
        // Each time from where the bytes that arrived end (bytes still in flight when the link
        // broke are lost with it), never from the start again.
        QCOMPARE(m_service->requestCount(), 3);
        auto from = [this](int index) {
            const QByteArray range = m_service->requests().at(index).header("Range");
            return range.mid(6, range.size() - 7).toLongLong();
        };
        QCOMPARE(from(0), 0);
        QVERIFY2(from(1) > 0 && from(1) <= 700'000, qPrintable(QString::number(from(1))));
        QVERIFY2(from(2) > from(1) && from(2) <= from(1) + 700'000, qPrintable(QString::number(from(2))));
    }

    // Between two ranges the file was replaced: splicing the two would feed the decoder a
    // video that never existed.
    void aChangedFileIsNotSpliced()
    {
        const QByteArray other = countingBytes(m_file.size()).replace(0, 8, "XXXXXXXX");
        int answered = 0;
        m_service->on("GET", QStringLiteral("/v.mp4"), [&](const RecordedRequest &request) {
            ++answered;
            FakeResponse response =
                answered == 1 ? ranged(m_file, request) : ranged(other, request, "\"v2\"");
            if (answered == 1)
                response.cutAfterBytes = 500'000;
            return response;
        });
        auto source = VideoSource::fromUrl(url(QStringLiteral("/v.mp4")));
        const ReadOutcome outcome = readAll(*source);
        QVERIFY(outcome.opened);
        QVERIFY(outcome.failed);
        QCOMPARE(outcome.bytes, m_file.left(500'000));
    }

    void refusedAnswers_data()
    {
        QTest::addColumn<QString>("location"); // where the lesson's address redirects; empty: no redirect
        QTest::addColumn<int>("status");
        QTest::newRow("redirect to a local file")
            << QStringLiteral("file://%1").arg(QCoreApplication::applicationFilePath()) << 302;
        QTest::newRow("redirect to a capture device") << QStringLiteral("v4l2:///dev/video0") << 302;
        QTest::newRow("redirect to plain http") << QStringLiteral("http://127.0.0.1:%1/v.mp4") << 302;
        QTest::newRow("not found") << QString() << 404;
        QTest::newRow("service busy") << QString() << 503;
    }
    void refusedAnswers()
    {
        QFETCH(QString, location);
        QFETCH(int, status);
        serveFile(QStringLiteral("/v.mp4"));
        if (location.contains(QLatin1String("%1")))
            location = location.arg(m_service->port());
        FakeResponse answer = FakeResponse::raw("nothing here", "text/plain", status);
        if (!location.isEmpty())
            answer.headers = {{"Location", location.toUtf8()}};
        m_service->on("GET", QStringLiteral("/lesson.mp4"), answer);
        auto source = VideoSource::fromUrl(url(QStringLiteral("/lesson.mp4")));
        const ReadOutcome outcome = readAll(*source);
        QVERIFY(!outcome.opened);
        QVERIFY(outcome.bytes.isEmpty());
    }

    // An https redirect is followed like any other request's, under the same certificate rules.
    void followsAnHttpsRedirect()
    {
        serveFile(QStringLiteral("/v.mp4"));
        FakeResponse moved = FakeResponse::raw({}, "text/plain", 302);
        moved.headers = {{"Location", m_service->url(QStringLiteral("/v.mp4")).toUtf8()}};
        m_service->on("GET", QStringLiteral("/lesson.mp4"), moved);
        auto source = VideoSource::fromUrl(url(QStringLiteral("/lesson.mp4")));
        const ReadOutcome outcome = readAll(*source, quint64(1'000'000));
        QVERIFY(!outcome.failed);
        QVERIFY(outcome.bytes == m_file.mid(1'000'000));
    }

    void refusedAddresses_data()
    {
        QTest::addColumn<QUrl>("address");
        QTest::newRow("plain http") << QUrl(QStringLiteral("http://127.0.0.1:1/v.mp4"));
        QTest::newRow("local file") << QUrl::fromLocalFile(QCoreApplication::applicationFilePath());
        QTest::newRow("capture device") << QUrl(QStringLiteral("v4l2:///dev/video0"));
        QTest::newRow("no host") << QUrl(QStringLiteral("https:///v.mp4"));
    }
    void refusedAddresses()
    {
        QFETCH(QUrl, address);
        auto source = VideoSource::fromUrl(address);
        QVERIFY(!readAll(*source).opened);
    }

    // The decoder is being stopped: a read waiting for a silent service comes back at once,
    // instead of holding the player (and the window) until the transfer times out.
    void cancelEndsAWaitingRead()
    {
        m_service->on("GET", QStringLiteral("/v.mp4"), [this](const RecordedRequest &request) {
            FakeResponse response = ranged(m_file, request);
            response.body = response.body.left(1000);
            response.stall = true; // the head and nothing more
            return response;
        });
        auto source = VideoSource::fromUrl(url(QStringLiteral("/v.mp4")));
        std::atomic<bool> opened = false;
        auto future = std::async(std::launch::async, [&] {
            std::unique_ptr<VideoSource::Reader> reader = source->open();
            if (!reader)
                return qint64(-2);
            opened = true;
            char piece[4096];
            return reader->read(piece, sizeof piece);
        });
        // The head has come; the read is waiting for bytes that never come, or about to.
        QVERIFY(QTest::qWaitFor([&] { return opened.load(); }, 10000));
        source->cancel();
        QVERIFY(QTest::qWaitFor(
            [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000));
        QCOMPARE(future.get(), qint64(-1));
        // Opening again after the cancel fetches nothing.
        const qsizetype before = m_service->requestCount();
        QVERIFY(!readAll(*source).opened);
        QCOMPARE(m_service->requestCount(), before);
    }

    // The user-interface thread does the fetching: a read there would wait for itself.
    void noReadOnTheFetchingThread()
    {
        serveFile(QStringLiteral("/v.mp4"));
        auto source = VideoSource::fromUrl(url(QStringLiteral("/v.mp4")));
        QVERIFY(!source->open());
    }

    void readsAFileTheProgramWrote()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lesson.mp4"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_file);
        file.close();
        auto source = VideoSource::fromFile(path);
        const ReadOutcome outcome = readAll(*source, quint64(12345));
        QVERIFY(!outcome.failed);
        QCOMPARE(outcome.size, std::optional<quint64>(m_file.size()));
        QVERIFY(outcome.bytes == m_file.mid(12345));
        QVERIFY(!readAll(*VideoSource::fromFile(dir.filePath(QStringLiteral("missing.mp4")))).opened);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    MyHttpOverrides::install();
    TestVideoSource test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_videosource.moc"
