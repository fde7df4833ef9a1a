#include "screens/worksheet_pdf_view_screen.h"

#include "app/navigator.h"
#include "app/url_guard.h"
#include "app/view_url.h"
#include "services/downloads.h"
#include "services/networking.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>

namespace qiro {

WorksheetPdfViewPage::WorksheetPdfViewPage(QString courseName, QString worksheetName, QString fileUrl,
                                           QObject *parent)
    : Screen(parent), m_courseName(std::move(courseName)), m_worksheetName(std::move(worksheetName)),
      m_fileUrl(std::move(fileUrl))
{
    // The document comes straight from the network manager, not through a flow's request, so
    // closing the screen aborts it here.
    connect(this, &Screen::closed, this, &WorksheetPdfViewPage::abortDownload);
    startDownload();
}

WorksheetPdfViewPage::~WorksheetPdfViewPage()
{
    abortDownload();
    releaseFile();
}

void WorksheetPdfViewPage::releaseFile()
{
    if (m_file)
        UrlGuard::forgetLocalFile(m_file->fileName());
    m_file.reset();
}

QUrl WorksheetPdfViewPage::viewUrl() const
{
    return qiro::viewUrl(QStringLiteral("screens/WorksheetPdfViewPage.qml"));
}

qreal WorksheetPdfViewPage::viewerZoom() const
{
    return std::clamp(m_zoomCounter, 1.0, 3.0);
}

bool WorksheetPdfViewPage::isFetchableUrl(const QUrl &url)
{
    // Over https only: a worksheet fetched in the clear could be swapped on the way.
    return network::isFetchableUrl(url);
}

bool WorksheetPdfViewPage::looksLikePdf(const QByteArray &bytes)
{
    return bytes.left(1024).contains("%PDF-");
}

void WorksheetPdfViewPage::setProgress(qreal progress)
{
    if (qFuzzyCompare(progress + 2.0, m_progress + 2.0))
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

void WorksheetPdfViewPage::startDownload()
{
    m_download = startFlow();
    const QUrl url(m_fileUrl, QUrl::StrictMode);
    m_received.clear();
    setProgress(-1.0);
    if (!isFetchableUrl(url)) {
        fail();
        return;
    }
    // A kept worksheet opens from the disk, with no request.
    if (const QString kept = Downloads::instance().completedFile(url); !kept.isEmpty()) {
        QFile file(kept);
        if (file.size() <= m_maxBytes && file.open(QIODevice::ReadOnly)) {
            showDocument(file.readAll());
            return;
        }
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = MyHttpOverrides::networkAccessManager()->get(request);
    network::limitRate(reply);
    // Qt's HTTP thread would otherwise read on as fast as the link goes, far ahead of the checks
    // here: a document larger than the largest could be in memory several times over before they
    // saw it.
    reply->setReadBufferSize(kReadAheadBytes);
    m_reply = reply;
    // A document announced as larger than the largest is refused before any of it comes in.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
        if (length.isValid() && length.toLongLong() > m_maxBytes) {
            abortDownload();
            fail();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, &WorksheetPdfViewPage::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &WorksheetPdfViewPage::onFinished);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (total > m_maxBytes) {
            abortDownload();
            fail();
            return;
        }
        setProgress(total > 0 ? qreal(received) / qreal(total) : -1.0);
    });
}

void WorksheetPdfViewPage::abortDownload()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply.clear();
    // Nothing of ours runs for it any more; it goes once it has wound down.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void WorksheetPdfViewPage::onReadyRead()
{
    if (!m_reply)
        return;
    m_received.append(m_reply->readAll());
    if (m_received.size() > m_maxBytes) {
        abortDownload();
        fail();
    }
}

void WorksheetPdfViewPage::onFinished()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply.clear();
    reply->deleteLater();
    // An aborted reply (too slow, too large) has nothing left to read.
    if (reply->isOpen())
        m_received.append(reply->readAll());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QByteArray bytes = std::exchange(m_received, {});
    if (!m_download)
        return;
    if (reply->error() != QNetworkReply::NoError || status != 200 || bytes.size() > m_maxBytes ||
        !looksLikePdf(bytes)) {
        fail();
        return;
    }
    showDocument(std::move(bytes));
}

void WorksheetPdfViewPage::showDocument(QByteArray bytes)
{
    if (bytes.size() > m_maxBytes || !looksLikePdf(bytes)) {
        fail();
        return;
    }
    // The viewer opens local files; the copy goes when the screen does.
    auto file =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/qiro-worksheet-XXXXXX.pdf"));
    if (!file->open() || file->write(bytes) != bytes.size() || !file->flush()) {
        fail();
        return;
    }
    file->close();
    m_file = std::move(file);
    m_bytes = std::move(bytes);
    UrlGuard::allowLocalFile(m_file->fileName());
    m_documentUrl = QUrl::fromLocalFile(m_file->fileName());
    m_loadState = LoadStatus::Loaded;
    setProgress(1.0);
    Q_EMIT loadStateChanged();
}

void WorksheetPdfViewPage::fail()
{
    m_received.clear();
    m_bytes.clear();
    m_documentUrl.clear();
    releaseFile();
    if (m_loadState == LoadStatus::Failed)
        return;
    m_loadState = LoadStatus::Failed;
    Q_EMIT loadStateChanged();
}

void WorksheetPdfViewPage::documentFailed()
{
    if (m_loadState == LoadStatus::Loaded)
        fail();
}

void WorksheetPdfViewPage::tryAgain()
{
    if (isClosed() || m_loadState != LoadStatus::Failed)
        return;
    m_loadState = LoadStatus::Waiting;
    Q_EMIT loadStateChanged();
    startDownload();
}

void WorksheetPdfViewPage::zoomIn()
{
    if (m_zoomCounter <= 5)
        m_zoomCounter += 1;
    Q_EMIT zoomChanged();
}

void WorksheetPdfViewPage::zoomOut()
{
    if (m_zoomCounter > 1)
        m_zoomCounter -= 1;
    Q_EMIT zoomChanged();
}

void WorksheetPdfViewPage::goBack()
{
    if (Navigator *nav = navigator())
        nav->close(this);
}

} // namespace qiro
