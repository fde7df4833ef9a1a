/*
 * Keeps lesson positions and the chosen speed in one JSON tree, m_root, laid out as students, then
 * the student's key, then lessons and speed. The getters go through studentObject(), which loads
 * the file on first use and afterwards answers from memory. The savers change a copy of the
 * current student's object and hand it to writeStudent(), which puts it back in the tree and
 * rewrites the file. setStudent() only switches the branch in use, so it must come before the
 * calls meant for that student. The const getters fill mutable members without a lock, so use a
 * store from one thread at a time.
 */
#include "services/watch_store.h"

#include "utilities/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace qiro {

namespace {

// Far more than any file of ours: a larger one is not read into memory.
constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
// Past any lesson's length (a week): a bigger number in the file is not ours.
constexpr qint64 kMaxPositionMs = 7LL * 24 * 3600 * 1000;

std::optional<qint64> readMs(const QJsonValue &value)
{
    // A missing key reads as undefined, not as a number, so it ends here like a value of the wrong
    // type.
    if (!value.isDouble())
        return std::nullopt;
    const double ms = value.toDouble();
    if (!std::isfinite(ms) || ms < 0 || ms > double(kMaxPositionMs))
        return std::nullopt;
    return qint64(ms);
}

bool reachesWatched(qint64 positionMs, qint64 durationMs)
{
    // A length of 0 means unknown and never counts as watched. With 600000 ms the mark is reached
    // at 540000.
    return durationMs > 0 && double(positionMs) >= WatchStore::kWatchedShare * double(durationMs);
}

} // namespace

WatchStore &WatchStore::current()
{
    return Services::current().get<WatchStore>();
}

QString WatchStore::studentKeyFor(const QJsonValue &userResponse)
{
    const QJsonObject answer = userResponse.toObject();
    const QJsonValue code = answer.value("code"_L1);
    if (!code.isDouble() || code.toDouble() != 200)
        return QString::fromLatin1(kThisComputer);
    const QJsonValue id =
        answer.value("userInfo"_L1).toObject().value("data"_L1).toObject().value("identifier"_L1);
    // Only a whole number makes a key: 42 gives "student-42", the same as the text "42", while
    // 42.5 falls through to this computer.
    if (id.isDouble() && std::isfinite(id.toDouble()) && id.toDouble() == std::trunc(id.toDouble()))
        return QStringLiteral("student-%1").arg(qint64(id.toDouble()));
    if (id.isString() && !id.toString().trimmed().isEmpty())
        return QStringLiteral("student-") + id.toString().trimmed();
    // Signed in, but the answer names nobody: nothing of another student is shown, and nothing
    // of this one is kept apart from the computer's.
    return QString::fromLatin1(kThisComputer);
}

void WatchStore::setStudent(const QString &key)
{
    // m_student is never empty. No reload is needed, since m_root holds the branches of all
    // students.
    m_student = key.isEmpty() ? QString::fromLatin1(kThisComputer) : key;
}

QString WatchStore::student() const
{
    return m_student;
}

QString WatchStore::filePath() const
{
    if (m_path.isEmpty())
        m_path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/watching.json"_L1;
    return m_path;
}

void WatchStore::useFile(const QString &path)
{
    // Clearing m_loaded makes the next access read the new file; the current student stays as set.
    m_path = path;
    m_loaded = false;
    m_root = {};
}

void WatchStore::ensureLoaded() const
{
    if (m_loaded)
        return;
    // Set before the file is opened, so a missing or refused file is tried once and then counts as
    // empty until useFile().
    m_loaded = true;
    m_root = {};
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isObject() && document.object().value("students"_L1).isObject())
        m_root = document.object();
}

QJsonObject WatchStore::studentObject() const
{
    ensureLoaded();
    return m_root.value("students"_L1).toObject().value(m_student).toObject();
}

bool WatchStore::writeStudent(const QJsonObject &student)
{
    // Loading first matters: the whole file is rewritten from m_root, and other students' entries
    // would be lost if it were still unread.
    ensureLoaded();
    QJsonObject students = m_root.value("students"_L1).toObject();
    // Qt's JSON objects are values, so a changed copy has to be inserted again at each level up to
    // the root.
    students.insert(m_student, student);
    m_root.insert("students"_L1, students);
    m_root.insert("format"_L1, 1);

    const QString path = filePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // The whole file is replaced in one step: a write cut short leaves the previous one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of write() needs no check here: QSaveFile remembers a write error, and commit()
    // then returns false and leaves the old file in place.
    file.write(QJsonDocument(m_root).toJson(QJsonDocument::Compact));
    return file.commit();
}

std::optional<LessonProgress> WatchStore::progress(const QString &lesson) const
{
    const QJsonValue kept = studentObject().value("lessons"_L1).toObject().value(lesson);
    if (!kept.isObject())
        return std::nullopt;
    const QJsonObject object = kept.toObject();
    const std::optional<qint64> position = readMs(object.value("position"_L1));
    const std::optional<qint64> duration = readMs(object.value("duration"_L1));
    if (!position || !duration)
        return std::nullopt;
    LessonProgress progress;
    progress.durationMs = *duration;
    progress.positionMs = *duration > 0 ? std::min(*position, *duration) : *position;
    // The share is worked out again from the stored numbers, so an entry at 95 of 100 counts as
    // watched even if its flag says false.
    progress.watched = object.value("watched"_L1).toBool() || reachesWatched(progress.positionMs, *duration);
    return progress;
}

LessonMark WatchStore::mark(const QString &lesson) const
{
    const std::optional<LessonProgress> kept = progress(lesson);
    if (!kept)
        return LessonMark::Unwatched;
    // Tested before the position, because saveEnded() leaves a watched lesson at 0, which would
    // otherwise read as unwatched.
    if (kept->watched)
        return LessonMark::Watched;
    return kept->positionMs >= kMinResumeMs ? LessonMark::PartWatched : LessonMark::Unwatched;
}

double WatchStore::watchedShare(const QString &lesson) const
{
    const std::optional<LessonProgress> kept = progress(lesson);
    if (!kept)
        return 0.0;
    if (kept->watched)
        return 1.0;
    if (kept->durationMs <= 0)
        return 0.0;
    return std::clamp(double(kept->positionMs) / double(kept->durationMs), 0.0, 1.0);
}

bool WatchStore::saveProgress(const QString &lesson, qint64 positionMs, qint64 durationMs)
{
    if (lesson.isEmpty())
        return false;
    // The length is bounded first because it then limits the position: 130000 in a lesson of
    // 120000 is kept as 120000. With an unknown length only the general maximum applies.
    durationMs = std::clamp<qint64>(durationMs, 0, kMaxPositionMs);
    positionMs = std::clamp<qint64>(positionMs, 0, durationMs > 0 ? durationMs : kMaxPositionMs);
    // Read before the entry is replaced, so that going back to the start of a watched lesson does
    // not clear its mark.
    const std::optional<LessonProgress> before = progress(lesson);
    const bool watched = (before && before->watched) || reachesWatched(positionMs, durationMs);

    QJsonObject student = studentObject();
    QJsonObject lessons = student.value("lessons"_L1).toObject();
    lessons.insert(lesson, QJsonObject{{"position"_L1, double(positionMs)},
                                       {"duration"_L1, double(durationMs)},
                                       {"watched"_L1, watched}});
    student.insert("lessons"_L1, lessons);
    return writeStudent(student);
}

bool WatchStore::saveEnded(const QString &lesson, qint64 durationMs)
{
    if (lesson.isEmpty())
        return false;
    QJsonObject student = studentObject();
    QJsonObject lessons = student.value("lessons"_L1).toObject();
    // The old entry is replaced without being read, as both position and mark are fixed here; a
    // later saveProgress() keeps the mark.
    lessons.insert(lesson,
                   QJsonObject{{"position"_L1, 0.0},
                               {"duration"_L1, double(std::clamp<qint64>(durationMs, 0, kMaxPositionMs))},
                               {"watched"_L1, true}});
    student.insert("lessons"_L1, lessons);
    return writeStudent(student);
}

bool WatchStore::isOfferedSpeed(double speed)
{
    // Exact comparison works because each offered speed is a binary fraction that a double holds
    // exactly; a speed such as 1.1 would need more care.
    return std::any_of(kSpeeds.begin(), kSpeeds.end(), [speed](double offered) { return offered == speed; });
}

std::optional<double> WatchStore::speed() const
{
    const QJsonValue kept = studentObject().value("speed"_L1);
    // Checked again on reading, so a speed edited in the file or no longer offered counts as none
    // chosen.
    if (!kept.isDouble() || !isOfferedSpeed(kept.toDouble()))
        return std::nullopt;
    return kept.toDouble();
}

bool WatchStore::saveSpeed(double speed)
{
    if (!isOfferedSpeed(speed))
        return false;
    QJsonObject student = studentObject();
    student.insert("speed"_L1, speed);
    return writeStudent(student);
}

QString lessonKey(int courseId, int sectionId, const std::optional<QJsonValue> &identifier,
                  const std::optional<QString> &name)
{
    const QString place = QStringLiteral("%1/%2/").arg(courseId).arg(sectionId);
    // Seventeen significant digits tell any two doubles apart, and whole numbers stay plain:
    // course 12, section 3, identifier 45 give "12/3/id:45".
    if (identifier && identifier->isDouble() && std::isfinite(identifier->toDouble()))
        return place + "id:"_L1 + QString::number(identifier->toDouble(), 'g', 17);
    if (identifier && identifier->isString() && !identifier->toString().isEmpty())
        return place + "id:"_L1 + identifier->toString();
    // The different prefix keeps a lesson named "45" apart from one whose identifier is 45.
    return place + "name:"_L1 + name.value_or(QString());
}

QString clockText(qint64 ms)
{
    // Part seconds are dropped and negative positions count as 0: 3725999 ms is 3725 s, shown as
    // 1:02:05.
    const qint64 total = std::max<qint64>(ms, 0) / 1000;
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const qint64 seconds = total % 60;
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(two(minutes), two(seconds));
    return two(minutes) + u':' + two(seconds);
}

} // namespace qiro
