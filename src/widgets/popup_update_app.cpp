#include "widgets/popup_update_app.h"

#include "app/my_app.h"
#include "app/view_url.h"
#include "language/translations.h"
#include "platform/desktop_services.h"
#include "platform/installer_signature.h"
#include "services/networking.h"
#include "widgets/update_answers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>

namespace qiro {

InstallerDownload::InstallerDownload(QString appPath, qint64 appSize, QObject *parent)
    : QObject(parent), m_appPath(std::move(appPath)), m_appSize(appSize)
{
    // The reason of a refusal is shown in the language of the moment.
    connect(Translations::notifier(), &TranslationsNotifier::changed, this, [this] {
        if (m_verdict)
            Q_EMIT changed();
    });
}

InstallerDownload::~InstallerDownload()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    // An unfinished QSaveFile removes its temporary file: nothing partial stays behind.
}

QString InstallerDownload::safeFileName(const QString &appPath)
{
    return update::installerFileName(appPath);
}

QString InstallerDownload::percentText(qint64 received, qint64 total)
{
    if (total <= 0)
        return QStringLiteral("0");
    // Integer arithmetic: 999999 of 1000000 is 99, never rounded up to 100.
    return QString::number(std::clamp<qint64>(received, 0, total) * 100 / total);
}

void InstallerDownload::start()
{
    if (!InstallerSignature::instance().updatesByInstaller()) {
        m_verdict = InstallerVerdict::UpdatedByPackageManager;
        m_downloading = false;
        m_progressText = QStringLiteral("Completed");
        m_progressFraction = 1;
        Q_EMIT changed();
        Q_EMIT finished(false);
        return;
    }
    const QString name = safeFileName(m_appPath);
    const QString folder = DesktopServices::instance().documentsFolder();
    if (name.isEmpty() || folder.isEmpty() || !QDir().mkpath(folder)) {
        fail();
        return;
    }
    m_filePath = folder + QLatin1Char('/') + name;
    Q_EMIT changed();

    const QFileInfo existing(m_filePath);
    if (existing.exists() && existing.isFile() && existing.size() == m_appSize) {
        // The complete installer of an earlier run.
        m_downloading = false;
        m_progressText = QStringLiteral("Completed");
        m_progressFraction = 1;
        Q_EMIT changed();
        openInstaller();
        Q_EMIT finished(true);
        return;
    }

    m_file = std::make_unique<QSaveFile>(m_filePath);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_file.reset();
        fail();
        return;
    }
    QNetworkRequest request{QUrl(m_appPath, QUrl::StrictMode)};
    request.setSslConfiguration(MyHttpOverrides::sslConfiguration());
    request.setTransferTimeout(MyHttpOverrides::transferTimeout());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = MyHttpOverrides::networkAccessManager()->get(request);
    network::limitRate(m_reply);
    // Qt's HTTP thread would otherwise read on as fast as the link goes, far ahead of the file:
    // an answer much longer than the installer could be in memory before the check below saw it.
    m_reply->setReadBufferSize(kReadAheadBytes);
    // An answer announced as longer than the installer cannot be it, and fails before any of it
    // comes in.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        bool known = false;
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > m_appSize)
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &InstallerDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &InstallerDownload::onFinished);
}

bool InstallerDownload::isSuccessfulAnswer() const
{
    return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

void InstallerDownload::onReadyRead()
{
    const QByteArray chunk = m_reply->readAll();
    // An error page is not the installer: its bytes are dropped, and the answer fails when it
    // has ended.
    if (chunk.isEmpty() || !isSuccessfulAnswer())
        return;
    // An answer that says it is longer than the installer cannot be it.
    bool lengthKnown = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthKnown);
    // Nor can bytes beyond the announced size: never more than 100 %.
    if (!m_file || (lengthKnown && length > m_appSize) || m_received + chunk.size() > m_appSize ||
        m_file->write(chunk) != chunk.size()) {
        m_reply->abort();
        return;
    }
    m_received += chunk.size();
    m_downloading = true;
    m_progressFraction = m_appSize > 0 ? double(m_received) / double(m_appSize) : 0;
    m_progressText = percentText(m_received, m_appSize);
    Q_EMIT changed();
}

void InstallerDownload::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > 0 && m_file)
        onReadyRead();
    m_reply.clear();
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200 || !m_file || m_received != m_appSize ||
        !m_file->commit()) {
        m_file.reset();
        fail();
        return;
    }
    m_file.reset();
    complete();
}

void InstallerDownload::fail()
{
    // The view says it failed instead of showing a progress that no longer moves.
    m_failed = true;
    m_downloading = false;
    Q_EMIT changed();
    Q_EMIT finished(false);
}

void InstallerDownload::retry()
{
    if (!m_failed)
        return;
    m_failed = false;
    m_downloading = true;
    m_received = 0;
    m_progressFraction = 0;
    m_progressText = QStringLiteral("0");
    m_filePath.clear();
    Q_EMIT changed();
    start();
}

void InstallerDownload::complete()
{
    m_downloading = false;
    m_progressText = QStringLiteral("Completed");
    Q_EMIT changed();
    openInstaller();
    Q_EMIT finished(true);
}

void InstallerDownload::openInstaller()
{
    if (m_filePath.isEmpty() || m_downloading || m_failed)
        return;
    InstallerSignature &signature = InstallerSignature::instance();
    // The mark goes on before anything else, so the file in the documents folder says it came
    // from the internet whatever the check finds and whoever opens it later. A volume that cannot
    // hold the mark (FAT) does not stop the update: the signature check below is what decides.
    signature.markFromInternet(m_filePath, QUrl(m_appPath, QUrl::StrictMode));
    m_verdict = signature.check(m_filePath);
    // A file refused for what it is would be refused again: it goes, so that the next update
    // downloads afresh instead of finding it complete and stopping there for ever. One whose
    // check could not be finished stays, to be checked again.
    if (*m_verdict == InstallerVerdict::Untrusted || *m_verdict == InstallerVerdict::PublisherNotPinned ||
        *m_verdict == InstallerVerdict::Revoked || *m_verdict == InstallerVerdict::UpdatedByPackageManager)
        QFile::remove(m_filePath);
    Q_EMIT changed();
    if (*m_verdict != InstallerVerdict::Trusted)
        return;
    DesktopServices::instance().openUrl(QUrl::fromLocalFile(m_filePath));
}

QString InstallerDownload::refusalText() const
{
    if (!m_verdict)
        return {};
    switch (*m_verdict) {
    case InstallerVerdict::Trusted:
        return {};
    case InstallerVerdict::Untrusted:
        return Translations::text(QStringLiteral("update_not_verified"));
    case InstallerVerdict::PublisherNotPinned:
        return Translations::text(QStringLiteral("update_not_our_publisher"));
    case InstallerVerdict::NoPublisherConfigured:
        return Translations::text(QStringLiteral("update_no_publisher"));
    case InstallerVerdict::Revoked:
        return Translations::text(QStringLiteral("update_certificate_revoked"));
    case InstallerVerdict::RevocationUnchecked:
        return Translations::text(QStringLiteral("update_revocation_unchecked"));
    case InstallerVerdict::UpdatedByPackageManager:
        // Linux: the program comes as a Debian package, which the system's package manager
        // updates (apt checks the signature of a repository it installs from). A file downloaded
        // here would have no signature this program could check: none is downloaded.
        return Translations::text(QStringLiteral("update_through_package_manager"));
    }
    return Translations::text(QStringLiteral("update_not_verified"));
}

PopupUpdateAppWidget::PopupUpdateAppWidget(MyApp &app, const QJsonValue &updateResponse, QObject *parent)
    : Screen(parent), m_app(app)
{
    const update::UpdateRecord record = update::UpdateRecord::read(updateResponse);
    m_versionDescription = record.description;
    m_appPath = record.appPath;
    m_appSize = record.appSize;
}

QUrl PopupUpdateAppWidget::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("widgets/PopupUpdateAppWidget.qml"));
}

void PopupUpdateAppWidget::updateNow()
{
    if (!navigator())
        return;
    // A download still running is shown again rather than started twice; a failed one starts
    // again.
    if (!m_download) {
        m_download = new InstallerDownload(m_appPath, m_appSize, this);
        Q_EMIT downloadChanged();
        navigator()->push(new UpdateDownloadView(m_download, this), QStringLiteral("update-download"));
        m_download->start();
        return;
    }
    navigator()->push(new UpdateDownloadView(m_download, this), QStringLiteral("update-download"));
    m_download->retry();
}

UpdateDownloadView::UpdateDownloadView(InstallerDownload *download, Screen *origin, QObject *parent)
    : Screen(parent), m_download(download), m_origin(origin)
{
}

void UpdateDownloadView::closeUpdate()
{
    Navigator *nav = navigator();
    if (!nav)
        return;
    const QPointer<Screen> origin = m_origin;
    nav->close(this);
    if (origin && origin->navigator() == nav)
        nav->close(origin);
}

QUrl UpdateDownloadView::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("widgets/UpdateDownloadView.qml"));
}

} // namespace qiro
