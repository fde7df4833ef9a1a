#pragma once

#include "http.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QHttpServerRequest;
class QTcpSocket;
class QTemporaryDir;

namespace qiro::devserver {

class AccountStore;
class Api;
class Catalogue;
class ConnectionLog;
class HttpFront;
class MediaLibrary;
class RequestLog;

struct DevServerOptions
{
    quint16 port = 0;      // HTTPS listener; 0 picks a free port
    quint16 mediaPort = 0; // plain HTTP listener for the lesson videos; 0 picks a free port
    QString stateDir;      // generated files; empty: a temporary directory removed at the end
    QString caCertFile;    // an authority of one's own (both files, PEM) instead of a fresh one
    QString caKeyFile;
    QString caOutFile;       // where the authority's certificate is written; empty: <stateDir>/ca.pem
    QString logFile;         // the request log; empty: none
    int appVersion = 0;      // "App_Version" of the update record; 0: the client's own version
    int latencyMs = 0;       // every answer waits this long
    QString schemeAuthority; // of the "qiro:" success link; empty: the client's build setting
    int mtnStartCode = 0;    // when not 0, every MTN start answers this "responseCode" (601: wrong SIM)
    bool videos = true;      // make the lesson videos with ffmpeg
    QString ffmpeg = QStringLiteral("ffmpeg");
    int courses = 0;           // size of the catalogue; 0: the standard 57 courses
    QString connectionLogFile; // one line per connection (ConnectionLog); empty: none
    // The origin clients reach the service at ("https://HOST[:PORT]"), when a front (a TLS proxy)
    // stands before the HTTPS listener; every absolute URL the service writes names it. Empty:
    // the HTTPS listener's own.
    QString publicOrigin;
    // When above 0, every answer that carries a lesson video or a worksheet ends its connection
    // after this many bytes of the file (a broken link); changeable while the service runs.
    qint64 dropAfterBytes = 0;
};

// The stand-in learning service: HTTPS on 127.0.0.1 with the REST API and the generated files,
// and plain HTTP on 127.0.0.1 for the lesson videos. All state lives in memory for one run.
class DevServer : public QObject
{
    Q_OBJECT

public:
    explicit DevServer(DevServerOptions options, QObject *parent = nullptr);
    ~DevServer() override;

    [[nodiscard]] static int defaultAppVersion();
    [[nodiscard]] static QString defaultSchemeAuthority();

    // Whether `origin` can be a public origin: an https URL with a host and nothing after the
    // port (a single "/" aside). Says why not in `why`.
    [[nodiscard]] static bool isValidOrigin(const QString &origin, QString *why = nullptr);

    // Makes the certificates, writes the authority's certificate, opens the log and both
    // listeners, and starts making the videos. On failure says why and listens on nothing.
    bool start(QString *error);

    [[nodiscard]] QUrl apiUrl() const;    // siteUrl() + "/api"
    [[nodiscard]] QUrl siteUrl() const;   // the public origin, else listenUrl()
    [[nodiscard]] QUrl listenUrl() const; // "https://127.0.0.1:PORT", the HTTPS listener itself
    [[nodiscard]] QUrl mediaUrl() const;  // "http://127.0.0.1:PORT"
    [[nodiscard]] QString caCertificatePath() const { return m_caPath; }
    [[nodiscard]] QByteArray caCertificatePem() const { return m_caPem; }
    [[nodiscard]] QString stateDir() const { return m_stateDir; }
    [[nodiscard]] const DevServerOptions &options() const { return m_options; }

    [[nodiscard]] const Catalogue &catalogue() const { return *m_catalogue; }
    [[nodiscard]] AccountStore &accounts() { return *m_accounts; }
    [[nodiscard]] MediaLibrary &media() { return *m_media; }

    // The faults a test or a tester asks for while the service runs; also reachable by the
    // control requests under /devserver/ on the HTTPS listener (devserver/README.md).
    void setDropAfterBytes(qint64 bytes) { m_dropAfterBytes = qMax<qint64>(0, bytes); }
    [[nodiscard]] qint64 dropAfterBytes() const { return m_dropAfterBytes; }

Q_SIGNALS:
    // The lesson videos are ready (true), or cannot be made (false; media().videoStatus() says why).
    void videosFinished(bool ok);

private:
    void handle(const QHttpServerRequest &request, QTcpSocket *socket, bool secure);
    [[nodiscard]] HttpReply control(const Request &request);

    DevServerOptions m_options;
    std::unique_ptr<QTemporaryDir> m_temporaryDir;
    std::unique_ptr<Catalogue> m_catalogue;
    std::unique_ptr<AccountStore> m_accounts;
    std::unique_ptr<RequestLog> m_log;
    std::unique_ptr<ConnectionLog> m_connectionLog;
    std::unique_ptr<Api> m_api;
    MediaLibrary *m_media = nullptr;
    HttpFront *m_secureFront = nullptr;
    HttpFront *m_mediaFront = nullptr;
    QString m_stateDir;
    QString m_caPath;
    QByteArray m_caPem;
    quint16 m_port = 0;
    quint16 m_mediaPort = 0;
    qint64 m_dropAfterBytes = 0;
};

} // namespace qiro::devserver
