#pragma once

#include "app/screen.h"
#include "platform/installer_trust.h"

#include <QJsonValue>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace qiro {

class MyApp;

// Downloads the installer named by the update record into the documents folder and hands it to
// the system. The file appears under its final name only once it is complete with the announced
// size (written to a temporary name and renamed), so no partial file is ever left or opened.
class InstallerDownload : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the update popup")
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY changed)
    Q_PROPERTY(QString filePath READ filePath NOTIFY changed)
    // The download could not start or ended without a complete file; it is no longer running
    // (downloading is false) until it is tried again.
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    // The file is complete but was refused by the installer check: it is not opened.
    Q_PROPERTY(bool unverified READ unverified NOTIFY changed)
    // Why it was refused, in the current language ("" while nothing was refused).
    Q_PROPERTY(QString refusalText READ refusalText NOTIFY changed)
    // The refusal may pass on another try (whether a certificate was revoked could not be learnt,
    // as without a connection): "install_update" checks again.
    Q_PROPERTY(bool checkAgainOffered READ checkAgainOffered NOTIFY changed)

public:
    // How far the network may read ahead of the file being written.
    static constexpr qint64 kReadAheadBytes = 256 * 1024;

    InstallerDownload(QString appPath, qint64 appSize, QObject *parent = nullptr);
    ~InstallerDownload() override;

    // The installer's file name: everything after the last "/" of the address. Empty when the
    // address is not https or the name could reach outside the documents folder, name a device,
    // or could not be created on Windows (a query after that "/" makes it such a name).
    [[nodiscard]] static QString safeFileName(const QString &appPath);
    // The share written as whole per cent (250000 of 1000000 is "25"), never above 100.
    [[nodiscard]] static QString percentText(qint64 received, qint64 total);

    // Opens a complete earlier download, or downloads the file.
    void start();
    // A failed download starts again from nothing ("try_again").
    Q_INVOKABLE void retry();
    // Hands the stored file to the system again ("install_update").
    Q_INVOKABLE void openInstaller();

    [[nodiscard]] bool downloading() const { return m_downloading; }
    [[nodiscard]] QString progressText() const { return m_progressText; }
    [[nodiscard]] double progressFraction() const { return m_progressFraction; }
    [[nodiscard]] QString filePath() const { return m_filePath; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] bool unverified() const { return m_verdict && *m_verdict != InstallerVerdict::Trusted; }
    [[nodiscard]] QString refusalText() const;
    [[nodiscard]] bool checkAgainOffered() const
    {
        return m_verdict == InstallerVerdict::RevocationUnchecked;
    }
    // What the last check of the file found; nothing before the first.
    [[nodiscard]] std::optional<InstallerVerdict> verdict() const { return m_verdict; }

Q_SIGNALS:
    void changed();
    // The download ended: complete (and handed over) or not.
    void finished(bool complete);

private:
    void onReadyRead();
    void onFinished();
    // Only the bytes of a successful answer are counted and written.
    [[nodiscard]] bool isSuccessfulAnswer() const;
    void fail();
    void complete();

    QString m_appPath;
    qint64 m_appSize;
    bool m_downloading = true;
    QString m_progressText = QStringLiteral("0");
    double m_progressFraction = 0;
    QString m_filePath;
    bool m_failed = false;
    std::optional<InstallerVerdict> m_verdict;
    qint64 m_received = 0;
    std::unique_ptr<QSaveFile> m_file;
    QPointer<QNetworkReply> m_reply;
};

// "A newer version exists": the description and "update_now", over the main screen.
class PopupUpdateAppWidget final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PopupUpdateAppWidgetState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(QString versionDescription READ versionDescription CONSTANT)
    Q_PROPERTY(qiro::InstallerDownload *download READ download NOTIFY downloadChanged)

public:
    PopupUpdateAppWidget(MyApp &app, const QJsonValue &updateResponse, QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::Dialog; }
    // The back action does not close it; a click outside does.
    bool onBackRequested() override { return true; }

    [[nodiscard]] QString versionDescription() const { return m_versionDescription; }
    [[nodiscard]] QString appPath() const { return m_appPath; }
    [[nodiscard]] qint64 appSize() const { return m_appSize; }
    [[nodiscard]] InstallerDownload *download() const { return m_download; }

    // Opens the download view and starts the download.
    Q_INVOKABLE void updateNow();

Q_SIGNALS:
    void downloadChanged();

private:
    MyApp &m_app;
    QString m_versionDescription;
    QString m_appPath;
    qint64 m_appSize = 0;
    QPointer<InstallerDownload> m_download;
};

// The second dialog: progress while downloading, then "install_update".
class UpdateDownloadView final : public qiro::Screen
{
    Q_OBJECT
    QML_NAMED_ELEMENT(UpdateDownloadViewState)
    QML_UNCREATABLE("a screen is opened by the program")
    Q_PROPERTY(qiro::InstallerDownload *download READ download CONSTANT)

public:
    // `origin`: the popup the download was started from, which the way out closes too.
    explicit UpdateDownloadView(InstallerDownload *download, Screen *origin = nullptr,
                                QObject *parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override;
    [[nodiscard]] RouteKind kind() const override { return RouteKind::Dialog; }
    [[nodiscard]] InstallerDownload *download() const { return m_download; }

    // The way out of a failed download: this view and the popup under it close.
    Q_INVOKABLE void closeUpdate();

private:
    QPointer<InstallerDownload> m_download;
    QPointer<Screen> m_origin;
};

} // namespace qiro
