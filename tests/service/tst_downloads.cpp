// Lessons and worksheets kept on the disk, against the stand-in service over HTTPS: a link that
// breaks in the middle, a program started again in the middle, a file changed on the server.

#include "devserver.h"
#include "media.h"
#include "screens/downloads/downloads_page.h"
#include "services/downloads.h"
#include "services/networking.h"
#include "support/app_fixture.h"
#include "utilities/services.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace qiro;

namespace {

constexpr int kWaitMs = 30'000;
const QString kWorksheetPath = QStringLiteral("/storage/worksheets/10151001.pdf");

// What the service answered to the requests for one path, in order: the "Range" and "If-Range"
// each carried ("" when none) and the status.
struct Asked
{
    QByteArray range;
    QByteArray ifRange;
    int status = 0;
};

} // namespace

class TestDownloads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void brokenLinkResumesWhereItStopped_data();
    void brokenLinkResumesWhereItStopped();
    void changedFileStartsAgain();
    void deletingFreesTheSpace();
    void theListKeepsItsPlaceWhileItChanges();
    void refusals_data();
    void refusals();
    void capIsTheStudentsChoice();
    void headSizeIsTheFilesSize();
    void foreignFilesAndEntriesAreDropped();

private:
    [[nodiscard]] QUrl url(const QString &path) const { return QUrl(m_server->siteUrl().toString() + path); }
    [[nodiscard]] QList<Asked> asked(const QString &path) const;
    [[nodiscard]] std::unique_ptr<Downloads> downloads(int retryBaseMs = 1);
    [[nodiscard]] static QByteArray fileBytes(const QString &path);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<devserver::DevServer> m_server;
};

void TestDownloads::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_services = std::make_unique<Services>();
    test::resetSettings();
    devserver::DevServerOptions options;
    options.stateDir = m_dir->filePath(QStringLiteral("state"));
    options.logFile = m_dir->filePath(QStringLiteral("requests.jsonl"));
    options.videos = false;
    m_server = std::make_unique<devserver::DevServer>(options);
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    MyHttpOverrides::install();
    MyHttpOverrides::addTrustedRoots(QSslCertificate::fromData(m_server->caCertificatePem(), QSsl::Pem));
}

void TestDownloads::cleanup()
{
    MyHttpOverrides::shutdown();
    m_server.reset();
    m_services.reset();
    m_dir.reset();
}

std::unique_ptr<Downloads> TestDownloads::downloads(int retryBaseMs)
{
    auto made = std::make_unique<Downloads>(m_dir->filePath(QStringLiteral("downloads")));
    made->setRetryBaseMs(retryBaseMs);
    return made;
}

QByteArray TestDownloads::fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<Asked> TestDownloads::asked(const QString &path) const
{
    QList<Asked> found;
    QFile log(m_dir->filePath(QStringLiteral("requests.jsonl")));
    if (!log.open(QIODevice::ReadOnly))
        return found;
    const QList<QByteArray> lines = log.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (entry.value(QStringLiteral("target")).toString() != path ||
            entry.value(QStringLiteral("method")).toString() != QLatin1String("GET"))
            continue;
        Asked one;
        one.status = entry.value(QStringLiteral("status")).toInt();
        const QJsonArray headers = entry.value(QStringLiteral("headers")).toArray();
        for (const QJsonValue &header : headers) {
            const QString name = header.toArray().at(0).toString();
            const QByteArray value = header.toArray().at(1).toString().toLatin1();
            if (name.compare(QLatin1String("Range"), Qt::CaseInsensitive) == 0)
                one.range = value;
            else if (name.compare(QLatin1String("If-Range"), Qt::CaseInsensitive) == 0)
                one.ifRange = value;
        }
        found.append(one);
    }
    return found;
}

// ---------------------------------------------------------------------------------------------

void TestDownloads::brokenLinkResumesWhereItStopped_data()
{
    QTest::addColumn<bool>("restart");
    QTest::newRow("link broken, program running") << false;
    QTest::newRow("link broken, program started again") << true;
}

void TestDownloads::brokenLinkResumesWhereItStopped()
{
    QFETCH(bool, restart);
    const QByteArray file = m_server->media().studentFile(kWorksheetPath).data;
    const QByteArray etag = m_server->media().studentFile(kWorksheetPath).etag;
    constexpr qint64 kPiece = 8'000;
    QVERIFY(file.size() > 3 * kPiece);
    m_server->setDropAfterBytes(kPiece);

    // Started again, the first object waits long before a retry: the next object does it.
    std::unique_ptr<Downloads> kept = downloads(restart ? 3'600'000 : 1);
    QString id;
    QCOMPARE(kept->add(Downloads::Kind::Worksheet, url(kWorksheetPath), file.size(),
                       QStringLiteral("Sheet 1"), QStringLiteral("Mathematics"), {}, 10151001, &id),
             Downloads::Refusal::None);
    const QString finalPath = kept->filePath(*kept->item(id));
    // Nothing is ever under the file's own name before it is whole.
    bool partialSeen = false;
    connect(kept.get(), &Downloads::progressed, this, [&] {
        partialSeen =
            partialSeen || QFile::exists(finalPath) || !kept->completedFile(url(kWorksheetPath)).isEmpty();
    });

    if (restart) {
        QTRY_VERIFY_WITH_TIMEOUT(kept->item(id)->state == Downloads::State::Retrying, kWaitMs);
        QCOMPARE(kept->item(id)->receivedBytes, kPiece);
        kept.reset();
        m_server->setDropAfterBytes(0);
        kept = downloads();
        QVERIFY(kept->item(id));
        QCOMPARE(kept->item(id)->receivedBytes, kPiece);
    }
    QTRY_VERIFY_WITH_TIMEOUT(kept->item(id)->state == Downloads::State::Done, kWaitMs);
    QVERIFY(!partialSeen);

    QCOMPARE(fileBytes(kept->completedFile(url(kWorksheetPath))), file);
    QCOMPARE(kept->completedFile(url(kWorksheetPath)), finalPath);
    QVERIFY(!QFile::exists(kept->partPath(*kept->item(id))));
    QCOMPARE(kept->usedBytes(), qint64(file.size()));

    // Each try asked for the rest only, under the file's tag, from where the one before stopped.
    const QList<Asked> requests = asked(kWorksheetPath);
    const qsizetype expectedTries = restart ? 2 : (file.size() + kPiece - 1) / kPiece;
    QCOMPARE(requests.size(), expectedTries);
    QCOMPARE(requests.first().range, QByteArray());
    QCOMPARE(requests.first().status, 200);
    for (qsizetype i = 1; i < requests.size(); ++i) {
        QCOMPARE(requests.at(i).range, "bytes=" + QByteArray::number(i * kPiece) + '-');
        QCOMPARE(requests.at(i).ifRange, etag);
        QCOMPARE(requests.at(i).status, 206);
    }
}

void TestDownloads::changedFileStartsAgain()
{
    const QByteArray before = m_server->media().studentFile(kWorksheetPath).data;
    m_server->setDropAfterBytes(8'000);
    std::unique_ptr<Downloads> kept = downloads(3'600'000);
    QString id;
    QCOMPARE(kept->add(Downloads::Kind::Worksheet, url(kWorksheetPath), before.size(),
                       QStringLiteral("Sheet 1"), QStringLiteral("Mathematics"), {}, 0, &id),
             Downloads::Refusal::None);
    QTRY_VERIFY_WITH_TIMEOUT(kept->item(id)->state == Downloads::State::Retrying, kWaitMs);
    kept.reset();

    // Meanwhile the worksheet changed on the server: what is on the disk is of another file.
    QVERIFY(m_server->media().changeStudentFile(kWorksheetPath));
    const QByteArray after = m_server->media().studentFile(kWorksheetPath).data;
    QVERIFY(after.size() != before.size());
    m_server->setDropAfterBytes(0);
    kept = downloads();
    QTRY_VERIFY_WITH_TIMEOUT(kept->item(id)->state == Downloads::State::Done, kWaitMs);
    QCOMPARE(fileBytes(kept->completedFile(url(kWorksheetPath))), after);
    QCOMPARE(kept->item(id)->totalBytes, qint64(after.size()));

    // The resumed try named the old tag; the server sent the whole new file instead of a range.
    const QList<Asked> requests = asked(kWorksheetPath);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1).range, QByteArray("bytes=8000-"));
    QCOMPARE(requests.at(1).status, 200);
}

void TestDownloads::deletingFreesTheSpace()
{
    const QByteArray file = m_server->media().studentFile(kWorksheetPath).data;
    const QString other = QStringLiteral("/storage/worksheets/10151002.pdf");
    std::unique_ptr<Downloads> kept = downloads();
    QString id;
    QString otherId;
    QCOMPARE(kept->add(Downloads::Kind::Worksheet, url(kWorksheetPath), file.size(),
                       QStringLiteral("Sheet 1"), QStringLiteral("Mathematics"), {}, 0, &id),
             Downloads::Refusal::None);
    QCOMPARE(kept->add(Downloads::Kind::Worksheet, url(other),
                       m_server->media().studentFile(other).data.size(), QStringLiteral("Sheet 2"),
                       QStringLiteral("Mathematics"), {}, 0, &otherId),
             Downloads::Refusal::None);
    QTRY_VERIFY_WITH_TIMEOUT(kept->item(id)->state == Downloads::State::Done &&
                                 kept->item(otherId)->state == Downloads::State::Done,
                             kWaitMs);
    const QString path = kept->completedFile(url(kWorksheetPath));
    QVERIFY(QFile::exists(path));
    const qint64 usedBefore = kept->usedBytes();

    kept->remove(id);
    QVERIFY(!QFile::exists(path));
    QVERIFY(kept->completedFile(url(kWorksheetPath)).isEmpty());
    QCOMPARE(kept->usedBytes(), usedBefore - file.size());
    // Gone for the next run too; the other stays.
    kept = downloads();
    QVERIFY(!kept->item(id));
    QVERIFY(!kept->completedFile(url(other)).isEmpty());
    QCOMPARE(kept->usedBytes(), usedBefore - file.size());
    // Its room can be taken again.
    QCOMPARE(kept->add(Downloads::Kind::Worksheet, url(kWorksheetPath), file.size(),
                       QStringLiteral("Sheet 1"), QStringLiteral("Mathematics")),
             Downloads::Refusal::None);
}

// The Downloads screen's list: a download that comes in, ends or goes moves only its own row,
// so a student scrolled down the list stays where they are.
void TestDownloads::theListKeepsItsPlaceWhileItChanges()
{
    const QString other = QStringLiteral("/storage/worksheets/10151002.pdf");
    std::unique_ptr<Downloads> kept = downloads();
    DownloadListModel rows(*kept);
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QString id;
    QString otherId;
    QCOMPARE(kept->add(Downloads::Kind::Worksheet, url(kWorksheetPath),
                       m_server->media().studentFile(kWorksheetPath).data.size(), QStringLiteral("Sheet 1"),
                       QStringLiteral("Mathematics"), {}, 0, &id),
             Downloads::Refusal::None);
    QCOMPARE(kept->add(Downloads::Kind::Worksheet, url(other),
                       m_server->media().studentFile(other).data.size(), QStringLiteral("Sheet 2"),
                       QStringLiteral("Mathematics"), {}, 0, &otherId),
             Downloads::Refusal::None);
    QTRY_VERIFY_WITH_TIMEOUT(kept->item(id)->state == Downloads::State::Done &&
                                 kept->item(otherId)->state == Downloads::State::Done,
                             kWaitMs);
    QCOMPARE(rows.rowCount(), 2);
    QCOMPARE(rows.index(1).data(DownloadListModel::TitleRole).toString(), QStringLiteral("Sheet 2"));
    QCOMPARE(rows.index(1).data(DownloadListModel::StateRole).toString(), QStringLiteral("done"));

    kept->remove(id);
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.index(0).data(DownloadListModel::IdRole).toString(), otherId);
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().at(1).toInt(), 0);
    QCOMPARE(resets.size(), 0);
}

void TestDownloads::refusals_data()
{
    QTest::addColumn<QString>("address"); // "<site>" stands for the service's own address
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<int>("refusal");
    const qint64 cap = qint64(Downloads::kDefaultCapMb) * 1024 * 1024;
    QTest::newRow("plain http") << "http://127.0.0.1/storage/worksheets/1.pdf" << qint64(1000)
                                << int(Downloads::Refusal::NotFetchable);
    QTest::newRow("a local file") << "file:///etc/passwd" << qint64(1000)
                                  << int(Downloads::Refusal::NotFetchable);
    QTest::newRow("no size") << "<site>/storage/worksheets/10151003.pdf" << qint64(-1)
                             << int(Downloads::Refusal::SizeUnknown);
    QTest::newRow("over the room") << "<site>/storage/worksheets/10151003.pdf" << cap + 1
                                   << int(Downloads::Refusal::OverCap);
    QTest::newRow("larger than any file")
        << "<site>/storage/worksheets/10151003.pdf" << Downloads::kMaxFileBytes + 1
        << int(Downloads::Refusal::TooLarge);
    QTest::newRow("already kept") << "<site>" + kWorksheetPath << qint64(1000)
                                  << int(Downloads::Refusal::AlreadyThere);
    QTest::newRow("just fits") << "<site>/storage/worksheets/10151003.pdf" << cap - 1000
                               << int(Downloads::Refusal::None);
}

void TestDownloads::refusals()
{
    QFETCH(QString, address);
    QFETCH(qint64, expected);
    QFETCH(int, refusal);
    std::unique_ptr<Downloads> kept = downloads(3'600'000);
    // One queued already, counting 1000 bytes against the room.
    QCOMPARE(kept->add(Downloads::Kind::Worksheet, url(kWorksheetPath), 1000, QStringLiteral("Sheet 1"),
                       QStringLiteral("Mathematics")),
             Downloads::Refusal::None);
    address.replace(QStringLiteral("<site>"), m_server->siteUrl().toString());
    const qsizetype count = kept->items().size();
    QCOMPARE(int(kept->add(Downloads::Kind::Worksheet, QUrl(address), expected, QStringLiteral("Sheet"),
                           QStringLiteral("Mathematics"))),
             refusal);
    QCOMPARE(kept->items().size(), refusal == int(Downloads::Refusal::None) ? count + 1 : count);
}

void TestDownloads::capIsTheStudentsChoice()
{
    std::unique_ptr<Downloads> kept = downloads();
    QCOMPARE(kept->capMb(), Downloads::kDefaultCapMb);
    kept->setCapMb(100);
    QCOMPARE(kept->capBytes(), qint64(100) * 1024 * 1024);
    QCOMPARE(kept->add(Downloads::Kind::Worksheet, url(kWorksheetPath), 101LL * 1024 * 1024,
                       QStringLiteral("S"), QStringLiteral("M")),
             Downloads::Refusal::OverCap);
    // Kept for the next run; out of range is brought within it.
    QCOMPARE(downloads()->capMb(), 100);
    kept->setCapMb(1);
    QCOMPARE(kept->capMb(), Downloads::kMinCapMb);
}

void TestDownloads::headSizeIsTheFilesSize()
{
    const qint64 size = m_server->media().studentFile(kWorksheetPath).data.size();
    QCOMPARE(QCoro::waitFor(Downloads::headSize(url(kWorksheetPath))), std::optional<qint64>(size));
    // A changed file tells its new size; a missing one and a refused address tell none.
    QVERIFY(m_server->media().changeStudentFile(kWorksheetPath));
    QCOMPARE(QCoro::waitFor(Downloads::headSize(url(kWorksheetPath))),
             std::optional<qint64>(m_server->media().studentFile(kWorksheetPath).data.size()));
    QCOMPARE(QCoro::waitFor(Downloads::headSize(url(QStringLiteral("/storage/worksheets/1.pdf")))),
             std::nullopt);
    QCOMPARE(QCoro::waitFor(Downloads::headSize(QUrl(QStringLiteral("http://127.0.0.1/x.pdf")))),
             std::nullopt);
}

void TestDownloads::foreignFilesAndEntriesAreDropped()
{
    const QString folder = m_dir->filePath(QStringLiteral("downloads"));
    QDir().mkpath(folder);
    // An index naming a file outside the folder and an address we never fetch, and files of our
    // naming that no entry names.
    QFile index(QDir(folder).filePath(QStringLiteral("downloads.json")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(R"({"items":[{"id":"../../outside","kind":"worksheet","url":"file:///etc/passwd","done":true,
                 "totalBytes":10},{"id":"w-000000000000000000000000","kind":"worksheet",
                 "url":"http://127.0.0.1/a.pdf","done":false}]})");
    index.close();
    const QString stray = QDir(folder).filePath(QStringLiteral("w-0123456789abcdef01234567.pdf.part"));
    const QString mine = QDir(folder).filePath(QStringLiteral("notes.txt"));
    for (const QString &path : {stray, mine}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("bytes");
    }
    std::unique_ptr<Downloads> kept = downloads();
    QVERIFY(kept->items().isEmpty());
    QVERIFY(!QFile::exists(stray));
    QVERIFY(QFile::exists(mine)); // not of our naming: not ours to delete
    QCOMPARE(kept->usedBytes(), 0);
}

QIRO_GUI_TEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
