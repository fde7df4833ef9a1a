#pragma once

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <mutex>

class QNetworkReply;

namespace qiro {

// How many bytes this program took in over the network in the current calendar month (local
// time), so that a student who pays for every megabyte sees what it cost: the lesson videos the
// player fetched, and everything else our HTTP client received (API answers, pictures,
// worksheets, the installer). Bodies only: headers and TLS are below what Qt tells us.
//
// The tally lives in a small file of its own (JSON) and is written now and then and when the
// object goes, never per packet. A tally from an earlier month is dropped as soon as the clock
// says a new month has begun.
//
// add() may be called from any thread (pictures are fetched on the QML engine's loader thread);
// everything else runs on the thread that made the object.
class DataUsage final : public QObject
{
    Q_OBJECT

public:
    enum class Kind
    {
        Video, // bytes of lesson videos, fetched for the player
        Http,  // every other answer of our HTTP client
    };

    using Clock = std::function<QDateTime()>;

    // How often a changed tally goes to disk.
    static constexpr int kWriteIntervalMs = 30'000;

    // Reads the tally kept in `filePath`, if any. `clock` tells the local time (the system's
    // unless given).
    explicit DataUsage(QString filePath, Clock clock = {}, QObject *parent = nullptr);
    ~DataUsage() override;

    // The tally of the current services object, kept in defaultFilePath().
    [[nodiscard]] static DataUsage &current();
    [[nodiscard]] static std::shared_ptr<DataUsage> currentShared();
    // Puts `usage` in place of the current services object's tally (tests: another file, another
    // clock).
    static void replaceCurrent(std::shared_ptr<DataUsage> usage);
    // "<AppDataLocation>/data_usage.json".
    [[nodiscard]] static QString defaultFilePath();

    void add(Kind kind, qint64 bytes);

    // This month's bytes (0 once a new month has begun).
    [[nodiscard]] qint64 monthBytes() const;
    [[nodiscard]] qint64 bytesOf(Kind kind) const;
    // The month the tally counts, "yyyy-MM".
    [[nodiscard]] QString month() const;

    // Writes the tally now (atomically: a crash leaves the old file or the new one, never half of
    // one). False when the file could not be written.
    bool save();

    // The request attribute that says which kind a request's answer counts as (an int of Kind);
    // requests without it count as Http.
    static constexpr QNetworkRequest::Attribute kKindAttribute =
        static_cast<QNetworkRequest::Attribute>(QNetworkRequest::User + 71);

    // Counts what `reply` takes in from the network (not what a cache serves) as `kind`, into
    // `usage` while it lives.
    static void count(QNetworkReply *reply, Kind kind, const std::weak_ptr<DataUsage> &usage);
    // Counts an answer of the process-wide HTTP client, which carries every request of the
    // program (pictures too), in the current tally: as video where `request` says so.
    static void countAnswer(QNetworkReply *reply, const QNetworkRequest &request);

Q_SIGNALS:
    void changed();

private:
    struct Tally
    {
        QString month;
        qint64 video = 0;
        qint64 http = 0;
    };

    // Drops the tally of a month that is over. Call with m_mutex held.
    void rollOver() const;
    [[nodiscard]] QString monthOf(const QDateTime &time) const;
    void load();

    QString m_filePath;
    Clock m_clock;
    mutable std::mutex m_mutex;
    mutable Tally m_tally;
    mutable bool m_dirty = false;
    QTimer m_writeTimer;
};

// A number of bytes as the student reads it, in the current language: "41.2 MB", "1.25 GB".
// Megabytes of a million bytes, as operators bill them.
[[nodiscard]] QString formatDataSize(qint64 bytes);

} // namespace qiro
