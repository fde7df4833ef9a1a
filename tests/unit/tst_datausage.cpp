// The month's data use as the student sees it on the account tab: what the program fetched, by
// kind, kept across restarts in a file of its own, and started afresh when a new month begins.

#include "services/data_usage.h"
#include "services/networking.h"
#include "services/video_source.h"
#include "support/fake_service.h"
#include "utilities/services.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <chrono>
#include <future>
#include <memory>
#include <qcoro/qcorotask.h>

using namespace qiro;
using qiro::test::FakeResponse;
using qiro::test::FakeService;
using qiro::test::RecordedRequest;

namespace {

QDateTime local(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::systemTimeZone());
}

// A clock the test moves by hand.
struct TestClock
{
    // The clock's lambda copies the pointer, not the time, so assigning through *now also moves
    // the clock of a DataUsage already built. Pointing now at a new object would not.
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(local(2025, 3, 14));
    [[nodiscard]] DataUsage::Clock clock() const
    {
        return [now = now] { return *now; };
    }
};

// A file that is missing or does not parse gives an empty object, whose values read as empty text
// or 0, so the caller's comparison reports the failure.
QJsonObject fileObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile creates the file but not its directory, which must exist already. The bytes are
    // flushed when the object closes at the end of the function, before a caller reads them back.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestDataUsage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    [[nodiscard]] QString path() const { return m_dir->filePath(QStringLiteral("usage/data_usage.json")); }

private Q_SLOTS:
    // QtTest calls this before each test and each data row. Replacing the pointer deletes the
    // previous directory, so no row sees another's file.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void theTallyOutlivesTheProgramWithinItsMonth()
    {
        TestClock clock;
        {
            DataUsage usage(path(), clock.clock());
            usage.add(DataUsage::Kind::Video, 41'200'000);
            usage.add(DataUsage::Kind::Http, 350'000);
            QCOMPARE(usage.monthBytes(), qint64(41'550'000));
            // Not written per packet: the file comes when the object goes (or a while later).
            QVERIFY(!QFile::exists(path()));
        }
        QCOMPARE(fileObject(path()).value("month").toString(), QStringLiteral("2025-03"));
        *clock.now = local(2025, 3, 31, 23, 59);
        // One minute before April is still 2025-03, so the saved counts must load in full.
        DataUsage again(path(), clock.clock());
        QCOMPARE(again.bytesOf(DataUsage::Kind::Video), qint64(41'200'000));
        QCOMPARE(again.bytesOf(DataUsage::Kind::Http), qint64(350'000));
        QCOMPARE(again.monthBytes(), qint64(41'550'000));
    }

    void aNewMonthStartsFromNothing_data()
    {
        QTest::addColumn<QDateTime>("later");
        QTest::newRow("first of the next month, just after midnight") << local(2025, 4, 1, 0, 1);
        // The month number alone is not enough: March 2026 must not continue March 2025.
        QTest::newRow("a year on, same month") << local(2026, 3, 14);
        // The month need only differ, not be later, for the count to start again.
        QTest::newRow("a clock put back a month") << local(2025, 2, 20);
    }
    void aNewMonthStartsFromNothing()
    {
        QFETCH(QDateTime, later);
        TestClock clock;
        DataUsage usage(path(), clock.clock());
        usage.add(DataUsage::Kind::Video, 5'000'000);
        QVERIFY(usage.save());

        // While the program runs...
        *clock.now = later;
        // Reading alone must notice the new month; nothing has been added since the clock moved.
        QCOMPARE(usage.monthBytes(), qint64(0));
        usage.add(DataUsage::Kind::Http, 1234);
        QCOMPARE(usage.monthBytes(), qint64(1234));
        QCOMPARE(usage.month(), later.toString(QStringLiteral("yyyy-MM")));

        // ...and when it starts in the new month with the old month's file.
        *clock.now = local(2025, 3, 20);
        // The directory is there because save() above created it. The file is rewritten by hand so
        // that it holds March again, whatever the running object has done.
        writeFile(path(), R"({"month":"2025-03","videoBytes":5000000,"httpBytes":0})");
        *clock.now = later;
        DataUsage started(path(), clock.clock());
        QCOMPARE(started.monthBytes(), qint64(0));
        QVERIFY(started.save());
        QCOMPARE(fileObject(path()).value("month").toString(), later.toString(QStringLiteral("yyyy-MM")));
        QCOMPARE(fileObject(path()).value("videoBytes").toDouble(), 0.0);
    }

    void aFileThatIsNotOursCountsAsNothing_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // The length is given because the first byte is a NUL, at which a plain C string would end
        // and leave the array empty.
        QTest::newRow("not JSON") << QByteArray("\x00\xff garbage", 10);
        QTest::newRow("negative counts")
            << QByteArray(R"({"month":"2025-03","videoBytes":-5,"httpBytes":-1})");
        QTest::newRow("text counts") << QByteArray(R"({"month":"2025-03","videoBytes":"9","httpBytes":"9"})");
        // 1e300 is far beyond qint64, and converting such a double to an integer is undefined in
        // C++, so the range must be checked first.
        QTest::newRow("beyond any month")
            << QByteArray(R"({"month":"2025-03","videoBytes":1e300,"httpBytes":0})");
        QTest::newRow("no month") << QByteArray(R"({"videoBytes":5,"httpBytes":5})");
    }
    void aFileThatIsNotOursCountsAsNothing()
    {
        QFETCH(QByteArray, contents);
        // The fresh temporary directory has no usage folder, and here the file is written before
        // any DataUsage could make one.
        QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
        writeFile(path(), contents);
        TestClock clock;
        DataUsage usage(path(), clock.clock());
        QCOMPARE(usage.monthBytes(), qint64(0));
        // Counting must go on from 0 after a rejected file, so the total is exactly the 10 bytes
        // added.
        usage.add(DataUsage::Kind::Http, 10);
        QCOMPARE(usage.monthBytes(), qint64(10));
    }

    // What the program's client takes in is counted where it is received: API answers as HTTP,
    // the player's video as video, each by the bytes of its body.
    void theCounterGrowsByWhatWasFetched()
    {
        Services services;
        TestClock clock;
        auto usage = std::make_shared<DataUsage>(path(), clock.clock());
        // This has to come before the first request, so that the bytes land in this object. The
        // test keeps its own shared pointer to read them.
        DataUsage::replaceCurrent(usage);

        FakeService service;
        QVERIFY(service.start());
        service.trustInClient();
        const QByteArray answer = "{\"data\":\"" + QByteArray(200'000, 'x') + "\"}";
        service.on("GET", "/course/all", FakeResponse::raw(answer, "application/json"));
        QByteArray video(1'500'000, '\0');
        for (int i = 0; i < video.size(); ++i)
            video[i] = char(i * 7);
        service.on("GET", "/video/360p.mp4", FakeResponse::raw(video, "video/mp4"));

        const RequestResult result = QCoro::waitFor(NetworkHelper(service.url("/course/all")).getByToken());
        QVERIFY(result.isJson());
        QCOMPARE(usage->bytesOf(DataUsage::Kind::Http), qint64(answer.size()));
        QCOMPARE(usage->bytesOf(DataUsage::Kind::Video), qint64(0));

        const std::shared_ptr<VideoSource> source =
            VideoSource::fromUrl(QUrl(service.url("/video/360p.mp4")));
        // The blocking reads run on a second thread while this one keeps its event loop turning in
        // qWaitFor; calling get() at once would stall it. The lambda borrows source, which
        // outlives the task because the future is destroyed first and its destructor waits.
        auto reading = std::async(std::launch::async, [&source] {
            QByteArray got;
            std::unique_ptr<VideoSource::Reader> reader = source->open();
            if (!reader)
                return got;
            QByteArray buffer(65536, '\0');
            // Zero or a negative result ends the loop alike, so a read that breaks off early shows
            // up as a size mismatch below.
            for (qint64 n; (n = reader->read(buffer.data(), buffer.size())) > 0;)
                got.append(buffer.constData(), n);
            return got;
        });
        QVERIFY(QTest::qWaitFor(
            [&] { return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
        QCOMPARE(reading.get().size(), video.size());
        QCOMPARE(usage->bytesOf(DataUsage::Kind::Video), qint64(video.size()));
        // The HTTP count must still be the answer's 200,011 bytes: the video is counted once,
        // under its own kind, which makes the total 1,700,011.
        QCOMPARE(usage->bytesOf(DataUsage::Kind::Http), qint64(answer.size()));
        QCOMPARE(usage->monthBytes(), qint64(answer.size() + video.size()));
        MyHttpOverrides::shutdown();
    }
};

int main(int argc, char **argv)
{
    // The application object must exist before the tests run, since their waits need an event
    // loop. qExec's result becomes the exit code, which is nonzero when a test fails.
    QCoreApplication app(argc, argv);
    TestDataUsage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datausage.moc"
