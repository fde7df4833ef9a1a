#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

class QNetworkReply;

namespace qiro {

// Lessons and worksheets a student keeps on the disk, for a link that costs by the megabyte and
// breaks often. One file comes at a time, in the background, into "<name>.part"; a file is only
// ever under its own name once it is whole and of the size the server gave, so nothing reads a
// partial file as a complete one. A broken link is tried again after a growing pause, asking for
// the rest only ("Range" from what is on the disk, under "If-Range" with the server's validator);
// a server whose file has changed meanwhile sends all of it again, and the old part is dropped.
// What is queued and what is on the disk is written beside the files, so a new object over the
// same folder (the program started again) finds it and goes on.
//
// Every request goes through the program's one network manager under its https rule; a file
// announced or grown beyond kMaxFileBytes, or arriving slower than the program's rate floor,
// fails like a broken link.
class Downloads final : public QObject
{
    Q_OBJECT

public:
    enum class Kind
    {
        Lesson,
        Worksheet,
    };

    enum class State
    {
        Queued,   // waits its turn
        Running,  // its bytes are coming
        Retrying, // the link broke; asked again after a pause
        Done,     // whole, under its own name
        Failed,   // the server refused it (not found, not a file of its kind, too large)
    };

    struct Item
    {
        QString id; // ours: names its files, never taken from an answer
        Kind kind = Kind::Lesson;
        QUrl url;
        QString title;    // the lesson's or worksheet's name
        QString course;   // the course's name
        QString quality;  // a lesson's quality text ("" for a worksheet)
        int lessonId = 0; // the record's identifier, where it has one
        State state = State::Queued;
        qint64 totalBytes = -1; // the file's size as the server gave it; -1 while unknown
        qint64 receivedBytes = 0;
        QByteArray etag;
        QByteArray lastModified;
        QDateTime added;
    };

    // Why add() took nothing.
    enum class Refusal
    {
        None,
        NotFetchable, // not an https address of a named host
        AlreadyThere, // this file is already kept or queued
        OverCap,      // it would pass the room the student gave
        SizeUnknown,  // no size to check against the room (a size is needed before a download)
        TooLarge,     // larger than any file the program takes
    };

    // No file the program keeps is larger than this: a hostile answer cannot fill the disk.
    static constexpr qint64 kMaxFileBytes = 4LL * 1024 * 1024 * 1024;
    // The room downloads get when the student has not chosen any, in megabytes.
    static constexpr int kDefaultCapMb = 2048;
    static constexpr int kMinCapMb = 50;
    static constexpr int kMaxCapMb = 1024 * 1024;

    // Downloads kept in `folder`, which is made when missing. What an earlier object left there
    // is found again; unfinished downloads go on once the event loop runs.
    explicit Downloads(QString folder, QObject *parent = nullptr);
    ~Downloads() override;

    // The one of the current services object, over QStandardPaths::AppDataLocation/downloads.
    [[nodiscard]] static Downloads &instance();
    [[nodiscard]] static QString defaultFolder();

    [[nodiscard]] QString folder() const { return m_folder; }
    [[nodiscard]] const QList<Item> &items() const { return m_items; }
    [[nodiscard]] std::optional<Item> item(const QString &id) const;
    [[nodiscard]] std::optional<Item> itemForUrl(const QUrl &url) const;
    // The complete file of `url`, when it is kept; empty otherwise.
    [[nodiscard]] QString completedFile(const QUrl &url) const;
    [[nodiscard]] QString filePath(const Item &item) const;
    [[nodiscard]] QString partPath(const Item &item) const;

    // Bytes on the disk: whole files and parts. Bytes reserved: what the queued ones will take.
    [[nodiscard]] qint64 usedBytes() const;
    [[nodiscard]] qint64 reservedBytes() const;
    [[nodiscard]] qint64 capBytes() const;
    [[nodiscard]] int capMb() const;
    // Stored as the student's choice, within [kMinCapMb, kMaxCapMb].
    void setCapMb(int megabytes);

    // Queues a file of `expectedBytes` (from a HEAD request) and returns its id, or says why
    // not. The file counts against the room from here on.
    [[nodiscard]] Refusal add(Kind kind, const QUrl &url, qint64 expectedBytes, const QString &title,
                              const QString &course, const QString &quality = {}, int lessonId = 0,
                              QString *id = nullptr);
    // Stops it if it runs and deletes its files; the space is free at once.
    void remove(const QString &id);

    // The size of the file at `url` from a HEAD request ("Content-Length"), or nothing when
    // the server gives none, the address is refused or the request fails.
    [[nodiscard]] static QCoro::Task<std::optional<qint64>> headSize(QUrl url);

    // The pause before the n-th try after a break: base × 2^(n-1), at most 60 s.
    void setRetryBaseMs(int ms) { m_retryBaseMs = ms; }
    [[nodiscard]] int retryDelayMs(int attempt) const;

Q_SIGNALS:
    // An item was added, removed or changed its state.
    void itemsChanged();
    // Bytes of the running item came in.
    void progressed(const QString &id, qint64 received, qint64 total);

private:
    void load();
    void save() const;
    [[nodiscard]] int indexOf(const QString &id) const;
    void scheduleNext();
    void startNext();
    void startItem(int index);
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void stopRunning();
    void retryLater(bool madeProgress);
    void finishRunning(State state);
    [[nodiscard]] bool restartFromZero(Item &item);

    QString m_folder;
    QList<Item> m_items;
    QPointer<QNetworkReply> m_reply;
    QString m_runningId;
    std::unique_ptr<QFile> m_part;
    qint64 m_receivedAtStart = 0;
    bool m_headChecked = false;
    int m_attempt = 0;
    int m_retryBaseMs = 1'000;
    QTimer m_retryTimer;
};

} // namespace qiro
