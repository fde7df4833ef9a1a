#pragma once

#include "app/load_status.h"
#include "app/screen.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QNetworkReply;
class QTemporaryFile;

namespace qiro {

// One worksheet's PDF document, fetched through the program's own HTTP client (so the same
// certificate rules apply) and shown page under page with two zoom buttons.
class WorksheetPdfViewPage final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WorksheetPdfViewPageState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(QString courseName READ courseName CONSTANT)
    Q_PROPERTY(QString worksheetName READ worksheetName CONSTANT)
    Q_PROPERTY(qiro::LoadStatus::Value loadState READ loadState NOTIFY loadStateChanged)
    // 0..1 while the size is known, -1 while it is not.
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    // The downloaded document, as a local file the viewer opens; empty until it is ready.
    Q_PROPERTY(QUrl documentUrl READ documentUrl NOTIFY loadStateChanged)
    Q_PROPERTY(qreal zoomCounter READ zoomCounter NOTIFY zoomChanged)
    Q_PROPERTY(qreal viewerZoom READ viewerZoom NOTIFY zoomChanged)

public:
    // A worksheet larger than this is not taken.
    static constexpr qint64 kMaxDocumentBytes = 64LL * 1024 * 1024;
    // How far the network may read ahead of this screen's reading.
    static constexpr qint64 kReadAheadBytes = 256 * 1024;

    WorksheetPdfViewPage(QString courseName, QString worksheetName, QString fileUrl,
                         QObject *parent = nullptr);
    ~WorksheetPdfViewPage() override;

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::FullScreenDialog; }

    [[nodiscard]] QString courseName() const { return m_courseName; }
    [[nodiscard]] QString worksheetName() const { return m_worksheetName; }
    [[nodiscard]] QString fileUrl() const { return m_fileUrl; }
    [[nodiscard]] LoadStatus::Value loadState() const { return m_loadState; }
    [[nodiscard]] qreal progress() const { return m_progress; }
    [[nodiscard]] QUrl documentUrl() const { return m_documentUrl; }
    [[nodiscard]] qreal zoomCounter() const { return m_zoomCounter; }
    [[nodiscard]] qreal viewerZoom() const;
    // The document as it arrived; empty until it is ready.
    [[nodiscard]] QByteArray documentBytes() const { return m_bytes; }
    // A download is under way.
    [[nodiscard]] bool downloading() const { return !m_reply.isNull(); }

    // Only web documents are fetched: a link of any other kind is refused.
    [[nodiscard]] static bool isFetchableUrl(const QUrl &url);
    // A PDF file starts with "%PDF-" within its first kilobyte.
    [[nodiscard]] static bool looksLikePdf(const QByteArray &bytes);

    // The view's actions.
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    // The viewer could not read the document after all.
    Q_INVOKABLE void documentFailed();
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void goBack();

    void setMaxDocumentBytes(qint64 bytes) { m_maxBytes = bytes; }

Q_SIGNALS:
    void loadStateChanged();
    void progressChanged();
    void zoomChanged();

private:
    void startDownload();
    void abortDownload();
    void onReadyRead();
    void onFinished();
    // The document's bytes are here (from the network or a kept file): the viewer gets them.
    void showDocument(QByteArray bytes);
    void fail();
    void releaseFile();
    void setProgress(qreal progress);

    QString m_courseName;
    QString m_worksheetName;
    QString m_fileUrl;
    LoadStatus::Value m_loadState = LoadStatus::Waiting;
    qreal m_progress = -1.0;
    QUrl m_documentUrl;
    QByteArray m_bytes;
    QByteArray m_received;
    std::unique_ptr<QTemporaryFile> m_file;
    QPointer<QNetworkReply> m_reply;
    // The run of the download under way (or the last one): it ends with the screen.
    Flow m_download;
    qint64 m_maxBytes = kMaxDocumentBytes;
    qreal m_zoomCounter = 1.0;
};

} // namespace qiro
