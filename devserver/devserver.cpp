/*
 * Runs a local learning service on two loopback listeners, HTTPS for the API and plain HTTP for
 * videos, both answering from one in-memory catalogue and account store. The constructor fills in
 * defaults; start() then prepares the state directory, certificates and logs, binds both ports and
 * finally builds the media library and the Api. Both listeners lead into handle(), which gets an
 * HttpReply from control() or the Api, logs it and writes it at once or after a delay. The drop
 * limit is shared state: control() sets it and handle() reads it for the answers that follow.
 */
#include "devserver.h"

#include "accounts.h"
#include "api.h"
#include "catalogue.h"
#include "certificate_authority.h"
#include "connection_log.h"
#include "http.h"
#include "media.h"
#include "request_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace qiro::devserver {
namespace {

// Returns false so that start() can report and leave in one statement; with a null `error` the
// message is dropped.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Sets `problem` when the file cannot be opened and leaves it alone otherwise. The caller must
// pass an empty string and test that, because an empty result may also be an empty file.
QByteArray readFile(const QString &path, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    return file.readAll();
}

} // namespace

// The catalogue is sized from m_options, not from the parameter, which has been moved from by
// then. This relies on m_options being declared before m_catalogue, since members are initialised
// in declaration order.
DevServer::DevServer(DevServerOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)),
      m_catalogue(std::make_unique<Catalogue>(m_options.courses)),
      m_accounts(std::make_unique<AccountStore>())
{
    // The defaults are stored back into m_options, so options() and the Api settings see the
    // values in force.
    if (m_options.appVersion <= 0)
        m_options.appVersion = defaultAppVersion();
    if (m_options.schemeAuthority.isEmpty())
        m_options.schemeAuthority = defaultSchemeAuthority();
    // The limit is kept apart from m_options because it changes during the run; options() still
    // shows the value given at the start. A negative value becomes 0, which turns the fault off.
    m_dropAfterBytes = qMax<qint64>(0, m_options.dropAfterBytes);
}

DevServer::~DevServer()
{
    // Connections still open are written as such before the listeners take them away.
    if (m_connectionLog)
        m_connectionLog->finish();
    // Listeners and the video maker go first: they refer to the data members below.
    delete m_secureFront;
    // As children of this object these would otherwise be deleted by ~QObject, after the catalogue
    // and the accounts are gone. Deleting a child here also takes it off the parent's list, and
    // the pointers are null if start() did not succeed.
    delete m_mediaFront;
    delete m_media;
}

int DevServer::defaultAppVersion()
{
    return QIRO_DEVSERVER_DEFAULT_APP_VERSION;
}

QString DevServer::defaultSchemeAuthority()
{
    return QStringLiteral(QIRO_DEVSERVER_DEFAULT_SCHEME_AUTHORITY);
}

// The verdict is whether `problem` stayed empty, so `why` is also cleared for a valid origin. A
// host with a port and a lone slash passes; a path such as /app, a user name, a query or a
// fragment does not.
bool DevServer::isValidOrigin(const QString &origin, QString *why)
{
    const QUrl url(origin, QUrl::StrictMode);
    QString problem;
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        problem = QStringLiteral("it must be an https URL with a host");
    else if (!url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != QLatin1String("/")) ||
             url.hasQuery() || url.hasFragment())
        problem = QStringLiteral("it must name an origin only (https://HOST[:PORT])");
    if (why)
        *why = problem;
    return problem.isEmpty();
}

// m_port is 0 until start() has bound both listeners, so the URL is of use only after that.
QUrl DevServer::listenUrl() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_port));
}

QUrl DevServer::siteUrl() const
{
    if (m_options.publicOrigin.isEmpty())
        return listenUrl();
    QUrl origin(m_options.publicOrigin);
    // isValidOrigin() lets a lone slash through. Dropping it gives the same form as listenUrl(),
    // with no trailing slash.
    origin.setPath(QString());
    return origin;
}

QUrl DevServer::apiUrl() const
{
    QUrl api = siteUrl();
    api.setPath(QStringLiteral("/api"));
    return api;
}

// The public origin has no effect here: this URL names the loopback listener even when a proxy
// stands before the HTTPS one.
QUrl DevServer::mediaUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_mediaPort));
}

// The order matters: the state directory must exist before the CA certificate is written to it,
// and both ports must be known before the Api is given its URLs. m_api is set near the end and
// doubles as the "started" mark, so a start that failed can be tried again.
bool DevServer::start(QString *error)
{
    if (m_api)
        return fail(error, QStringLiteral("the server is already started"));
    if (QString why; !m_options.publicOrigin.isEmpty() && !isValidOrigin(m_options.publicOrigin, &why))
        return fail(
            error,
            QStringLiteral("the public origin %1 cannot be used: %2").arg(m_options.publicOrigin, why));

    // Generated files.
    if (m_options.stateDir.isEmpty()) {
        // QTemporaryDir removes its directory when destroyed, so it is held in a member for as
        // long as the server lives.
        m_temporaryDir =
            std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("qiro-devserver-XXXXXX")));
        if (!m_temporaryDir->isValid())
            return fail(
                error,
                QStringLiteral("cannot make a temporary directory: %1").arg(m_temporaryDir->errorString()));
        m_stateDir = m_temporaryDir->path();
    } else {
        if (!QDir().mkpath(m_options.stateDir))
            return fail(error, QStringLiteral("cannot make the state directory %1").arg(m_options.stateDir));
        // Made absolute so that later use does not depend on the working directory.
        m_stateDir = QFileInfo(m_options.stateDir).absoluteFilePath();
    }

    // Certificates: an authority (fresh, or given), and a server certificate for the loopback.
    devtls::CertificateAuthority authority;
    if (!m_options.caCertFile.isEmpty() || !m_options.caKeyFile.isEmpty()) {
        if (m_options.caCertFile.isEmpty() || m_options.caKeyFile.isEmpty())
            return fail(error, QStringLiteral("--ca-cert and --ca-key go together"));
        QString problem;
        const QByteArray certificate = readFile(m_options.caCertFile, &problem);
        // The key is read only if the certificate was, so the first failure is the one reported.
        const QByteArray key = problem.isEmpty() ? readFile(m_options.caKeyFile, &problem) : QByteArray();
        if (!problem.isEmpty())
            return fail(error, problem);
        authority = devtls::CertificateAuthority::fromPem(certificate, key);
    } else {
        authority = devtls::CertificateAuthority::create(QStringLiteral("Qiro devserver CA"));
    }
    if (!authority.isValid())
        return fail(error, QStringLiteral("no certificate authority"));
    const devtls::CertifiedKey issued = authority.issueServerCertificate(
        {QStringLiteral("localhost")}, {QHostAddress(QHostAddress::LocalHost)});
    const QSslCertificate certificate(issued.certificatePem, QSsl::Pem);
    // The key is parsed as an elliptic-curve key; another kind gives a null key and ends the start
    // just below.
    const QSslKey key(issued.privateKeyPem, QSsl::Ec, QSsl::Pem);
    if (certificate.isNull() || key.isNull())
        return fail(error,
                    QStringLiteral("the authority could not issue the server certificate (is the key the "
                                   "authority certificate's own, and are both PEM?)"));
    m_caPem = authority.authority().certificatePem;
    m_caPath = m_options.caOutFile.isEmpty() ? QDir(m_stateDir).filePath(QStringLiteral("ca.pem"))
                                             : QFileInfo(m_options.caOutFile).absoluteFilePath();
    {
        // QSaveFile puts the file in place on commit(), so a reader does not meet half a
        // certificate and a failed write leaves an earlier file as it was.
        QSaveFile out(m_caPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(m_caPem) != m_caPem.size() || !out.commit())
            return fail(
                error,
                QStringLiteral("cannot write the CA certificate to %1: %2").arg(m_caPath, out.errorString()));
    }

    if (!m_options.logFile.isEmpty()) {
        auto log = std::make_unique<RequestLog>();
        QString problem;
        if (!log->open(m_options.logFile, &problem))
            return fail(error,
                        QStringLiteral("cannot open the request log %1: %2").arg(m_options.logFile, problem));
        // Set only after a successful open, as is m_connectionLog below, so handle() can take a
        // non-null pointer to mean that the log is ready.
        m_log = std::move(log);
    }
    if (!m_options.connectionLogFile.isEmpty()) {
        auto log = std::make_unique<ConnectionLog>();
        QString problem;
        if (!log->open(m_options.connectionLogFile, &problem))
            return fail(error, QStringLiteral("cannot open the connection log %1: %2")
                                   .arg(m_options.connectionLogFile, problem));
        m_connectionLog = std::move(log);
    }

    // Listeners, on the loopback only.
    auto secure = std::make_unique<HttpFront>(
        [this](const QHttpServerRequest &request, QTcpSocket *socket) { handle(request, socket, true); });
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    // This concerns client certificates: the server requests none. Clients can still check the
    // server's own against the CA file written above.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    secure->sslSetup(tls);
    // With port 0 the system chooses. The bound port comes back, or 0 for a failure, so this
    // result is kept and not the option.
    const quint16 port = secure->listen(QHostAddress::LocalHost, m_options.port);
    if (port == 0)
        return fail(error, QStringLiteral("cannot listen on 127.0.0.1:%1 (HTTPS)").arg(m_options.port));
    // Until both ports are bound the listeners belong to local pointers. If this one fails,
    // leaving the function destroys `secure` too, so neither stays open.
    auto plain = std::make_unique<HttpFront>(
        [this](const QHttpServerRequest &request, QTcpSocket *socket) { handle(request, socket, false); });
    const quint16 mediaPort = plain->listen(QHostAddress::LocalHost, m_options.mediaPort);
    if (mediaPort == 0)
        return fail(error,
                    QStringLiteral("cannot listen on 127.0.0.1:%1 (HTTP, videos)").arg(m_options.mediaPort));
    if (m_connectionLog) {
        // Every accepted connection counts, also one that never carries a request.
        for (QTcpServer *server : secure->servers()) {
            // The plain listener has no handshake to hook into; its connections enter the log with
            // their first request, through requestArrived().
            if (auto *tlsServer = qobject_cast<QSslServer *>(server))
                connect(tlsServer, &QSslServer::startedEncryptionHandshake, m_connectionLog.get(),
                        [log = m_connectionLog.get()](QSslSocket *socket) {
                            log->tlsAccepted(socket, QStringLiteral("api"));
                        });
        }
    }
    // No failure return follows, so the members are filled now. The ports come first because
    // siteUrl() and mediaUrl() read them below.
    m_port = port;
    m_mediaPort = mediaPort;
    m_secureFront = secure.release();
    m_secureFront->setParent(this);
    m_mediaFront = plain.release();
    m_mediaFront->setParent(this);

    m_media = new MediaLibrary(*m_catalogue, m_stateDir, this);
    // Connected before the videos are started or disabled, so that a signal sent during those
    // calls is not missed.
    connect(m_media, &MediaLibrary::videosFinished, this, &DevServer::videosFinished);
    ApiSettings settings;
    settings.siteUrl = siteUrl().toString();
    settings.mediaUrl = mediaUrl().toString();
    settings.appVersion = m_options.appVersion;
    settings.schemeAuthority = m_options.schemeAuthority;
    settings.mtnStartCode = m_options.mtnStartCode;
    // handle() uses m_api without a null check, so it must be in place before the event loop
    // delivers a first request.
    m_api = std::make_unique<Api>(*m_catalogue, *m_accounts, *m_media, settings);

    if (m_options.videos)
        m_media->startVideos(m_options.ffmpeg);
    else
        m_media->disableVideos();
    return true;
}

// The method is checked before the path, so a GET of an unknown control path answers 405, not 404.
HttpReply DevServer::control(const Request &request)
{
    if (request.method != "POST")
        return HttpReply::error(405, QStringLiteral("Control requests are POST."));
    if (request.path == QLatin1String("/devserver/drop-after-bytes")) {
        bool ok = false;
        // A missing parameter becomes an empty string, which fails to parse and gives 422 just as
        // "abc" does.
        const qint64 bytes = request.queryValue(u"bytes").value_or(QString()).toLongLong(&ok);
        if (!ok || bytes < 0)
            return HttpReply::error(422, QStringLiteral("bytes: a whole number, 0 or more"));
        setDropAfterBytes(bytes);
        return HttpReply::json({{QStringLiteral("dropAfterBytes"), m_dropAfterBytes}});
    }
    if (request.path == QLatin1String("/devserver/change-file")) {
        const QString path = request.queryValue(u"path").value_or(QString());
        if (!MediaLibrary::isStudentFilePath(path) || !m_media->changeStudentFile(path))
            return HttpReply::error(404, QStringLiteral("No lesson video or worksheet is served there."));
        // Fetched after the change, so the reply gives the new tag, size and date.
        const Blob now = m_media->studentFile(path);
        return HttpReply::json(
            {{QStringLiteral("path"), path},
             {QStringLiteral("etag"), QString::fromLatin1(now.etag)},
             {QStringLiteral("size"), qint64(now.data.size())},
             {QStringLiteral("lastModified"), QString::fromLatin1(httpDate(now.lastModified))}});
    }
    return HttpReply::error(404, QStringLiteral("Not found"));
}

// The reply is complete and logged before it is written, so a log entry does not wait for the
// latency.
void DevServer::handle(const QHttpServerRequest &request, QTcpSocket *socket, bool secure)
{
    Request parsed = Request::from(request);
    if (m_connectionLog)
        m_connectionLog->requestArrived(socket, secure ? QStringLiteral("api") : QStringLiteral("media"));
    HttpReply reply;
    if (secure && parsed.path.startsWith(QLatin1String("/devserver/")))
        reply = control(parsed);
    else
        reply = secure ? m_api->secure(parsed) : m_api->media(parsed);
    if (m_log)
        m_log->record(parsed, secure ? u"api" : u"media", reply.status, reply.body.size());
    if (m_connectionLog) {
        // These answers go out without a body even if reply.body is filled, as it can be for HEAD,
        // so 0 is counted.
        const bool bodyless = reply.status == 304 || reply.status == 204 || parsed.method == "HEAD";
        m_connectionLog->answered(socket, bodyless ? 0 : reply.body.size());
    }
    // A broken link: the file's answer stops after so many bytes, and its connection with it.
    const qint64 cut =
        (m_dropAfterBytes > 0 && parsed.method == "GET" && (reply.status == 200 || reply.status == 206) &&
         MediaLibrary::isStudentFilePath(parsed.path) && reply.body.size() > m_dropAfterBytes)
            ? m_dropAfterBytes
            : -1;
    // `cut` is captured by value, so a limit changed while this answer waits does not touch it. It
    // counts bytes of this answer's body, also for a range: with a limit of 1000, a body of 1000
    // bytes goes out whole and one of 1001 stops after 1000.
    auto deliver = [cut](QTcpSocket *to, const Request &asked, const HttpReply &answer) {
        if (cut >= 0)
            writeBrokenReply(to, asked, answer, cut);
        else
            writeReply(to, asked, answer);
    };
    if (m_options.latencyMs <= 0) {
        deliver(socket, parsed, reply);
        return;
    }
    // QtHttpServer 6.4 has no asynchronous responder, but the connection is ours to write to:
    // the answer is written when the timer fires, unless the client has gone by then.
    QTimer::singleShot(m_options.latencyMs, this,
                       [socket = QPointer<QTcpSocket>(socket), parsed = std::move(parsed),
                        reply = std::move(reply), deliver] {
                           // The pointer is null once the socket is deleted; one that exists but
                           // has disconnected is caught in writeHeadAndBody(). With `this` as the
                           // timer's context, destroying the server cancels answers still waiting.
                           if (socket)
                               deliver(socket, parsed, reply);
                       });
}

} // namespace qiro::devserver
