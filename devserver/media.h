#pragma once

#include "catalogue.h"
#include "http.h"

#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <functional>

namespace qiro::devserver {

// Everything the service serves that is not JSON: images drawn with QPainter, worksheets written
// with QPdfWriter, the lesson video in five renditions made by ffmpeg, and the installer file.
// Images and PDFs are drawn when first asked for and kept in a bounded cache.
class MediaLibrary : public QObject
{
    Q_OBJECT

public:
    enum class VideoState
    {
        NotStarted,
        Disabled,
        ToolMissing,
        Generating,
        Ready,
        Failed
    };
    Q_ENUM(VideoState)

    MediaLibrary(const Catalogue &catalogue, QString stateDir, QObject *parent = nullptr);
    ~MediaLibrary() override;

    [[nodiscard]] static const QStringList &videoQualities(); // "240p" … "1080p"

    [[nodiscard]] Blob courseImage(int courseId);
    [[nodiscard]] Blob teacherImage(int teacherId);
    [[nodiscard]] Blob lessonThumbnail(int lessonId);
    [[nodiscard]] Blob adImage(int adId);
    [[nodiscard]] Blob worksheetPdf(int worksheetId);
    // A few MB of fixed bytes, different for every version.
    [[nodiscard]] Blob installer(int version);
    [[nodiscard]] static qint64 installerSize();

    // Makes the videos in the background (or reuses those of an earlier run in the state
    // directory); videosFinished() tells when they are there or why not.
    void startVideos(const QString &ffmpegProgram);
    void disableVideos();
    [[nodiscard]] VideoState videoState() const { return m_videoState; }
    [[nodiscard]] QString videoStatus() const { return m_videoStatus; }
    [[nodiscard]] Blob video(const QString &quality) const
    {
        return edited(videoFilePath(quality), m_videos.value(quality));
    }

    // The worksheets and lesson videos are the files a student may keep; the fault options of the
    // service (a dropped connection, a file changed while it runs) apply to these paths only.
    [[nodiscard]] static bool isStudentFilePath(const QString &path);
    [[nodiscard]] static QString videoFilePath(const QString &quality);
    [[nodiscard]] static QString worksheetFilePath(int worksheetId);
    // The file served at `path` as it is now; null when none is served there.
    [[nodiscard]] Blob studentFile(const QString &path);
    // The file at `path` becomes a new edition: other bytes (a few more), so another size and
    // another ETag, and a later Last-Modified. False when no file is served there.
    bool changeStudentFile(const QString &path);

Q_SIGNALS:
    void videosFinished(bool ok);

private:
    struct VideoJob
    {
        QString quality;
        QSize size;
        bool withText = true;
    };

    Blob cached(const QString &key, const std::function<Blob()> &make);
    [[nodiscard]] Blob edited(const QString &path, Blob blob) const;
    [[nodiscard]] Blob drawnWorksheetPdf(int worksheetId);
    [[nodiscard]] Blob png(const QImage &image) const;
    [[nodiscard]] Blob jpeg(const QImage &image) const;
    void runNextVideoJob();
    void videoJobFinished(int exitCode, QProcess::ExitStatus status);
    bool loadVideo(const QString &quality);
    [[nodiscard]] QString videoPath(const QString &quality) const;
    void finishVideos(VideoState state, const QString &status);

    const Catalogue &m_catalogue;
    QString m_stateDir;
    QString m_ffmpeg;
    QDateTime m_lastModified;
    QCache<QString, Blob> m_cache;
    QHash<QString, Blob> m_videos;
    QHash<QString, int> m_editions; // path -> how often changeStudentFile() changed it
    QList<VideoJob> m_videoJobs;
    QPointer<QProcess> m_process;
    VideoJob m_currentJob;
    VideoState m_videoState = VideoState::NotStarted;
    QString m_videoStatus;
};

} // namespace qiro::devserver
