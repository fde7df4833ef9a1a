// Where each lesson was left, whether it was watched, and the chosen speed: kept per student in
// a file of our own, across restarts, whatever the file holds.
#include "services/watch_store.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>

using namespace qiro;

// Exercises a store that keeps lesson progress and playback speed per student in a JSON file,
// along with the helpers that build student keys, lesson keys and clock texts. The tests that save
// point a store at a path of their own, choose a student where that matters, save, then read back.
// To prove that something reached the disk, a second store is opened on the same path, since the
// first could answer from memory. Table-driven tests take their rows from the function of the same
// name ending in _data.
Q_DECLARE_METATYPE(qiro::LessonMark)

namespace {

// Builds an answer with code 200 and the identifier nested under userInfo and data. Passing
// QJsonValue::Undefined leaves the identifier key out altogether, because a QJsonObject does not
// hold undefined values.
QJsonObject signedIn(const QJsonValue &identifier)
{
    return {{"code", 200},
            {"userInfo",
             QJsonObject{{"data", QJsonObject{{"identifier", identifier}, {"userFullName", "Amna"}}}}}};
}

// Gives false if the file cannot be opened or takes fewer bytes than offered. The QFile closes on
// return, so the bytes are flushed before a store reads the path.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The size is carried beside the pointer because the bytes may hold a zero, where a C string would
// end.
struct DamagedFile
{
    const char *name;
    const char *bytes;
    int size;
};

// Needs a string literal: sizeof then counts the whole array, and the 1 taken off is the closing
// zero. The "binary" row gives 5 - 1 = 4 bytes although its first byte is zero; a pointer passed
// here would give the size of a pointer.
#define QIRO_DAMAGED(name, text)                                                                             \
    DamagedFile                                                                                              \
    {                                                                                                        \
        name, text, int(sizeof(text)) - 1                                                                    \
    }
// The rows go from text that does not parse, through valid JSON of the wrong shape, to a right
// shape with unusable values. Where a row gets as far as a lesson, its key is "k", the one the
// test asks for; a new row needs the same key to prove anything.
const DamagedFile kDamagedFiles[] = {
    QIRO_DAMAGED("empty", ""),
    QIRO_DAMAGED("cut short", "{\"students\":{\"this-computer\":{\"lessons\":{\"k\":{\"posi"),
    QIRO_DAMAGED("an array", "[1,2]"),
    QIRO_DAMAGED("students not an object", "{\"students\":3}"),
    QIRO_DAMAGED(
        "position as text",
        "{\"students\":{\"this-computer\":{\"lessons\":{\"k\":{\"position\":\"12\",\"duration\":5}}}}}"),
    QIRO_DAMAGED("negative position",
                 "{\"students\":{\"this-computer\":{\"lessons\":{\"k\":{\"position\":-5,\"duration\":5}}}}}"),
    QIRO_DAMAGED(
        "huge position",
        "{\"students\":{\"this-computer\":{\"lessons\":{\"k\":{\"position\":1e300,\"duration\":5}}}}}"),
    QIRO_DAMAGED("lesson not an object",
                 "{\"students\":{\"this-computer\":{\"speed\":7,\"lessons\":{\"k\":true}}}}"),
    QIRO_DAMAGED("binary", "\x00\xff\xfe{"),
};
#undef QIRO_DAMAGED

} // namespace

class TestWatchStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before use, so the first path is case-1.json. It must not be reset between tests, as
    // they all share one folder.
    int m_case = 0;

    // Only names a path and creates nothing, so a store given it starts with no file. Each call
    // gives a new name, which keeps table rows from seeing each other's saves.
    [[nodiscard]] QString freshFile() { return m_dir.filePath(QStringLiteral("case-%1.json").arg(++m_case)); }

private Q_SLOTS:
    void theFileIsOurOwnInTheDataFolder()
    {
        // No useFile call here, so this is the path a store has by default.
        const WatchStore store;
        QCOMPARE(store.filePath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                       QStringLiteral("/watching.json"));
    }

    // What one run kept, the next run (a store of its own on the same file) finds.
    void progressAndSpeedSurviveARestart()
    {
        const QString path = freshFile();
        {
            // The inner scope destroys this store before the next one opens the file, so what is
            // found later can only have come from disk.
            WatchStore first;
            first.useFile(path);
            first.setStudent(QStringLiteral("student-7"));
            QVERIFY(first.saveProgress(QStringLiteral("135/2/id:11"), 754000, 1200000));
            QVERIFY(first.saveSpeed(1.5));
        }
        WatchStore next;
        next.useFile(path);
        next.setStudent(QStringLiteral("student-7"));
        // 754000 of 1200000 is about 63 %, short of the 90 % that counts as watched, hence the
        // false.
        QCOMPARE(next.progress(QStringLiteral("135/2/id:11")), (LessonProgress{754000, 1200000, false}));
        QCOMPARE(next.speed(), std::optional<double>(1.5));
        // A lesson never saved gives no value, rather than a record of zeros.
        QCOMPARE(next.progress(QStringLiteral("135/2/id:12")), std::nullopt);
    }

    void studentKeys_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<QString>("key");
        QTest::newRow("signed in, number") << QJsonValue(signedIn(7)) << QStringLiteral("student-7");
        // The spaces around the identifier are trimmed before it goes into the key.
        QTest::newRow("signed in, text")
            << QJsonValue(signedIn(QStringLiteral(" a9 "))) << QStringLiteral("student-a9");
        // A fractional number is refused, not rounded: 7.5 must not end up sharing student-7's
        // record.
        QTest::newRow("signed in, fraction") << QJsonValue(signedIn(7.5)) << QStringLiteral("this-computer");
        QTest::newRow("signed in, no identifier")
            << QJsonValue(signedIn(QJsonValue::Undefined)) << QStringLiteral("this-computer");
        // The identifier 7 is still present and only the code differs, so this row fails if the
        // key is taken without checking the code.
        QJsonObject signedOut = signedIn(7);
        signedOut.insert("code", 401);
        QTest::newRow("signed out") << QJsonValue(signedOut) << QStringLiteral("this-computer");
        // The code has to be the number 200; the text "200" does not count as signed in.
        QTest::newRow("code as text")
            << QJsonValue(QJsonObject{{"code", "200"}, {"userInfo", signedIn(7)["userInfo"]}})
            << QStringLiteral("this-computer");
        QTest::newRow("a status code") << QJsonValue(500) << QStringLiteral("this-computer");
    }
    void studentKeys()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(QString, key);
        QCOMPARE(WatchStore::studentKeyFor(answer), key);
    }

    // Two students on one computer, and the computer itself, never see each other's watching.
    void eachStudentKeepsTheirOwn()
    {
        WatchStore store;
        store.useFile(freshFile());
        const QString lesson = QStringLiteral("5/9/id:1");
        store.setStudent(QStringLiteral("student-1"));
        QVERIFY(store.saveProgress(lesson, 60000, 600000));
        QVERIFY(store.saveSpeed(2.0));
        store.setStudent(QStringLiteral("student-2"));
        QCOMPARE(store.progress(lesson), std::nullopt);
        QCOMPARE(store.speed(), std::nullopt);
        // Saved under the same lesson key as student-1's 60000, so a store that mixed students up
        // would show 300000 in the last checks.
        QVERIFY(store.saveProgress(lesson, 300000, 600000));
        store.setStudent(QString::fromLatin1(WatchStore::kThisComputer));
        QCOMPARE(store.progress(lesson), std::nullopt);
        store.setStudent(QStringLiteral("student-1"));
        QCOMPARE(store.progress(lesson)->positionMs, 60000);
        QCOMPARE(store.speed(), std::optional<double>(2.0));
    }

    // The share is position over duration, 45000 / 100000 = 0.45, until 90 % is reached; from
    // there the lesson is watched and the share becomes a full 1.0, also for a position past the
    // end.
    void marks_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<LessonMark>("mark");
        QTest::addColumn<double>("share");
        // Half a second in already has a share of 0.005, yet the mark stays Unwatched: mark and
        // share are separate answers.
        QTest::newRow("the first second") << qint64(500) << qint64(100000) << LessonMark::Unwatched << 0.005;
        QTest::newRow("under half") << qint64(45000) << qint64(100000) << LessonMark::PartWatched << 0.45;
        QTest::newRow("just under 90 %")
            << qint64(89999) << qint64(100000) << LessonMark::PartWatched << 0.89999;
        QTest::newRow("90 %") << qint64(90000) << qint64(100000) << LessonMark::Watched << 1.0;
        QTest::newRow("the end") << qint64(100000) << qint64(100000) << LessonMark::Watched << 1.0;
        QTest::newRow("past the end") << qint64(150000) << qint64(100000) << LessonMark::Watched << 1.0;
        // With a duration of 0 there is nothing to divide by, so the share is 0.0, while the
        // position alone still makes the lesson part watched.
        QTest::newRow("length unknown") << qint64(30000) << qint64(0) << LessonMark::PartWatched << 0.0;
    }
    void marks()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(LessonMark, mark);
        QFETCH(double, share);
        WatchStore store;
        store.useFile(freshFile());
        const QString lesson = QStringLiteral("5/9/id:3");
        QCOMPARE(store.mark(lesson), LessonMark::Unwatched);
        QVERIFY(store.saveProgress(lesson, position, duration));
        QCOMPARE(store.mark(lesson), mark);
        // The share is a computed fraction, so it is compared within a small tolerance; on failure
        // the message prints the value the store gave.
        QVERIFY2(std::abs(store.watchedShare(lesson) - share) < 1e-9,
                 qPrintable(QString::number(store.watchedShare(lesson))));
    }

    // A lesson watched once stays watched when the student goes back to its start; one that
    // ran to its end starts over next time.
    void watchedStaysWatched()
    {
        WatchStore store;
        store.useFile(freshFile());
        const QString lesson = QStringLiteral("5/9/id:4");
        QVERIFY(store.saveProgress(lesson, 95000, 100000));
        // 95 % set the watched flag; this save at 10 % must move the position back without
        // clearing it.
        QVERIFY(store.saveProgress(lesson, 10000, 100000));
        QCOMPARE(store.progress(lesson), (LessonProgress{10000, 100000, true}));
        QCOMPARE(store.mark(lesson), LessonMark::Watched);

        const QString other = QStringLiteral("5/9/id:5");
        QVERIFY(store.saveProgress(other, 40000, 100000));
        // The last saved position was only 40 %, so the watched flag comes from saveEnded itself,
        // which also puts the position back to 0.
        QVERIFY(store.saveEnded(other, 100000));
        QCOMPARE(store.progress(other), (LessonProgress{0, 100000, true}));
        QCOMPARE(store.mark(other), LessonMark::Watched);
    }

    void speeds_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<bool>("kept");
        // Rows come from the store's own list, so a speed added there is tested without a change
        // here.
        for (const double offered : WatchStore::kSpeeds)
            QTest::addRow("%g", offered) << offered << true;
        QTest::newRow("0.5") << 0.5 << false;
        QTest::newRow("1.1") << 1.1 << false;
        QTest::newRow("3") << 3.0 << false;
        // NaN compares false with every number, so a check that only rejects values below or above
        // a range would let it through.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false;
    }
    void speeds()
    {
        QFETCH(double, speed);
        QFETCH(bool, kept);
        const QString path = freshFile();
        WatchStore store;
        store.useFile(path);
        // A known speed is saved first, so that a refused one can be shown to leave it in place:
        // after offering 3, the file must still give 1.25.
        QVERIFY(store.saveSpeed(1.25));
        QCOMPARE(store.saveSpeed(speed), kept);
        WatchStore again;
        again.useFile(path);
        QCOMPARE(again.speed(), std::optional<double>(kept ? speed : 1.25));
    }

    // A file someone else wrote, or one cut short, is read as empty; the next save replaces it
    // with a whole one.
    void aDamagedFileCountsAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The explicit size keeps zero bytes; built from the pointer alone, the "binary" row would
        // be empty.
        for (const DamagedFile &file : kDamagedFiles)
            QTest::newRow(file.name) << QByteArray(file.bytes, file.size);
    }
    void aDamagedFileCountsAsEmpty()
    {
        QFETCH(QByteArray, bytes);
        const QString path = freshFile();
        QVERIFY(writeFile(path, bytes));
        WatchStore store;
        store.useFile(path);
        QCOMPARE(store.progress(QStringLiteral("k")), std::nullopt);
        QCOMPARE(store.mark(QStringLiteral("k")), LessonMark::Unwatched);
        QCOMPARE(store.speed(), std::nullopt);

        QVERIFY(store.saveProgress(QStringLiteral("k"), 2000, 5000));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Parsing the raw file shows that the save left complete JSON; fromJson gives a null
        // document on broken text, for which isObject is false.
        QVERIFY(QJsonDocument::fromJson(file.readAll()).isObject());
        WatchStore again;
        again.useFile(path);
        QCOMPARE(again.progress(QStringLiteral("k")), (LessonProgress{2000, 5000, false}));
    }

    // A file that cannot be written says so, and the run still knows what it was told.
    void anUnwritableFileIsReported()
    {
        const QString path = freshFile();
        QVERIFY(QDir().mkpath(path)); // a folder where the file would go
        WatchStore store;
        store.useFile(path);
        QVERIFY(!store.saveProgress(QStringLiteral("k"), 3000, 5000));
        // The failed save returned false, but the position is still held in memory; 3000 of 5000
        // is 60 %, so not watched.
        QCOMPARE(store.progress(QStringLiteral("k")), (LessonProgress{3000, 5000, false}));
    }

    // Milliseconds are cut down to whole seconds, so 59999 gives 00:59. Hours appear only from
    // 3600000 on, without a leading zero: 3725000 is 3725 s = 3600 + 2 * 60 + 5, or 1:02:05.
    // Negative times read as 00:00.
    void clockTexts_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << QStringLiteral("00:00");
        QTest::newRow("under a second") << qint64(999) << QStringLiteral("00:00");
        QTest::newRow("59 s") << qint64(59999) << QStringLiteral("00:59");
        QTest::newRow("12:34") << qint64(754000) << QStringLiteral("12:34");
        QTest::newRow("an hour") << qint64(3600000) << QStringLiteral("1:00:00");
        QTest::newRow("1:02:05") << qint64(3725000) << QStringLiteral("1:02:05");
        QTest::newRow("negative") << qint64(-5000) << QStringLiteral("00:00");
    }
    void clockTexts()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(clockText(ms), text);
    }

    // The identifier is used when there is one, and the name only without it. The section is part
    // of the key, so two lessons named A in sections 9 and 10 stay apart.
    void lessonKeys_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QJsonValue>("identifier");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("number") << 9 << QJsonValue(7) << QStringLiteral("A") << QStringLiteral("5/9/id:7");
        QTest::newRow("text") << 9 << QJsonValue(QStringLiteral("x1")) << QStringLiteral("A")
                              << QStringLiteral("5/9/id:x1");
        QTest::newRow("none") << 9 << QJsonValue(QJsonValue::Undefined) << QStringLiteral("A")
                              << QStringLiteral("5/9/name:A");
        QTest::newRow("same name, other section") << 10 << QJsonValue(QJsonValue::Undefined)
                                                  << QStringLiteral("A") << QStringLiteral("5/10/name:A");
    }
    void lessonKeys()
    {
        QFETCH(int, section);
        QFETCH(QJsonValue, identifier);
        QFETCH(QString, name);
        QFETCH(QString, key);
        // A table column cannot leave a cell out, so an undefined value stands for no identifier
        // and is turned into an empty optional here.
        const std::optional<QJsonValue> id =
            identifier.isUndefined() ? std::nullopt : std::optional<QJsonValue>(identifier);
        QCOMPARE(lessonKey(5, section, id, name), key);
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestWatchStore)
#include "tst_watchstore.moc"
