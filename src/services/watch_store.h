#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <array>
#include <optional>

namespace qiro {

// How far a student got in one lesson.
struct LessonProgress
{
    qint64 positionMs = 0; // where to resume; 0 after the lesson ran to its end
    qint64 durationMs = 0; // the lesson's length as the player last knew it
    bool watched = false;  // once 90 % of it has been seen; it stays so

    friend bool operator==(const LessonProgress &, const LessonProgress &) = default;
};

// Where a lesson stands for the lesson list.
enum class LessonMark
{
    Unwatched,
    PartWatched,
    Watched,
};

// What this program remembers of a student's watching: where each lesson was left and the
// playback speed. It is a small JSON file of our own under the user's data folder, apart from
// the settings, kept per signed-in student (by the service's identifier of the student) or, when
// nobody is signed in, for this computer. Every change is written at once and atomically, so a
// crash or a full disk leaves the previous file whole. A file that cannot be read (damaged,
// foreign) counts as empty and is replaced by the next write.
//
// The store belongs to the current services object (utilities/services.h).
class WatchStore
{
public:
    // The speeds a student can choose.
    static constexpr std::array<double, 5> kSpeeds = {0.75, 1.0, 1.25, 1.5, 2.0};
    // A lesson counts as watched once this share of it has been seen.
    static constexpr double kWatchedShare = 0.9;
    // Positions closer to the start than this are not worth resuming at.
    static constexpr qint64 kMinResumeMs = 1000;
    // The key of whoever uses the program while nobody is signed in.
    static constexpr const char *kThisComputer = "this-computer";

    [[nodiscard]] static WatchStore &current();

    // The key of the student a current-user answer names: its "userInfo" → "data" →
    // "identifier" when the answer says the student is signed in, else this computer.
    [[nodiscard]] static QString studentKeyFor(const QJsonValue &userResponse);
    // Whose positions and speed are read and written from now on.
    void setStudent(const QString &key);
    [[nodiscard]] QString student() const;

    // The kept progress of `lesson` for the current student, if any.
    [[nodiscard]] std::optional<LessonProgress> progress(const QString &lesson) const;
    [[nodiscard]] LessonMark mark(const QString &lesson) const;
    // The share of the lesson seen, 0..1 (1 once watched).
    [[nodiscard]] double watchedShare(const QString &lesson) const;
    // Keeps where the student is in a lesson of `durationMs`. A position from the last 10 %
    // marks it watched. False when the file could not be written (the value is kept for this run).
    bool saveProgress(const QString &lesson, qint64 positionMs, qint64 durationMs);
    // The lesson ran to its end: watched, and the next time it starts over.
    bool saveEnded(const QString &lesson, qint64 durationMs);

    // The speed the current student chose last, if one of kSpeeds.
    [[nodiscard]] std::optional<double> speed() const;
    // Keeps `speed` if it is one of kSpeeds; false otherwise or when the file could not be written.
    bool saveSpeed(double speed);
    [[nodiscard]] static bool isOfferedSpeed(double speed);

    // The file; by default "watching.json" in the user's application data folder.
    [[nodiscard]] QString filePath() const;
    // Reads from and writes to `path` from now on, forgetting what was read before. For tests,
    // which give each case a file of its own.
    void useFile(const QString &path);

private:
    void ensureLoaded() const;
    [[nodiscard]] QJsonObject studentObject() const;
    bool writeStudent(const QJsonObject &student);

    mutable bool m_loaded = false;
    mutable QJsonObject m_root;
    mutable QString m_path;
    QString m_student = QString::fromLatin1(kThisComputer);
};

// A lesson's key in the store: its course, its section and the service's identifier of the
// lesson, or its name where the service sends no identifier.
[[nodiscard]] QString lessonKey(int courseId, int sectionId, const std::optional<QJsonValue> &identifier,
                                const std::optional<QString> &name);

// A position as a student reads it on a clock: m:ss, or h:mm:ss from an hour on.
[[nodiscard]] QString clockText(qint64 ms);

} // namespace qiro
