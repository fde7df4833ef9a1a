// qiro-devserver: the stand-in learning service for development and end-to-end tests.
// It prints, on stdout, one NAME=VALUE line per setting a script needs, then QIRO_DEVSERVER_READY=1;
// everything else it has to say goes to stderr.

#include "catalogue.h"
#include "devserver.h"
#include "media.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so that the temporary state directory is removed.
void quitOnSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}
#else
void quitOnSignals(QCoreApplication &) {}
#endif

bool readNumber(const QCommandLineParser &parser, const QString &name, int minimum, int maximum, int *value,
                QString *error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int number = parser.value(name).toInt(&ok);
    if (!ok || number < minimum || number > maximum) {
        *error =
            QStringLiteral("--%1 takes a whole number from %2 to %3").arg(name).arg(minimum).arg(maximum);
        return false;
    }
    *value = number;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Images and PDFs are drawn with QPainter, which needs a GUI application but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qiro-devserver"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The stand-in Qiro learning service: HTTPS on 127.0.0.1 with the REST API, plain HTTP on 127.0.0.1 "
        "for the lesson videos.\nOn stdout it prints QIRO_API_URL, QIRO_EXTRA_CA_CERTS, QIRO_MEDIA_URL, "
        "QIRO_MTN_LANDING_HOST, QIRO_URL_SCHEME_AUTHORITY, QIRO_DEVSERVER_STATE_DIR and "
        "QIRO_DEVSERVER_LISTEN_URL as "
        "NAME=VALUE lines, "
        "then QIRO_DEVSERVER_READY=1."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("HTTPS port (0: any free port)."), QStringLiteral("N"),
         QStringLiteral("0")},
        {QStringLiteral("media-port"),
         QStringLiteral("Plain HTTP port of the lesson videos (0: any free port)."), QStringLiteral("N"),
         QStringLiteral("0")},
        {QStringLiteral("ca-cert"),
         QStringLiteral("Use this certificate authority (PEM) instead of a fresh one."),
         QStringLiteral("FILE")},
        {QStringLiteral("ca-key"), QStringLiteral("The private key (PEM) of --ca-cert."),
         QStringLiteral("FILE")},
        {QStringLiteral("ca-out"),
         QStringLiteral("Write the authority's certificate here (default: <state-dir>/ca.pem)."),
         QStringLiteral("FILE")},
        {QStringLiteral("state-dir"),
         QStringLiteral(
             "Directory for generated files; videos made there are reused by later runs (default: a "
             "temporary directory, removed at exit)."),
         QStringLiteral("DIR")},
        {QStringLiteral("log"),
         QStringLiteral("Log every request, one JSON object a line, credentials masked."),
         QStringLiteral("FILE")},
        {QStringLiteral("app-version"),
         QStringLiteral("\"App_Version\" of the update record (default: %1).")
             .arg(qiro::devserver::DevServer::defaultAppVersion()),
         QStringLiteral("N")},
        {QStringLiteral("latency-ms"), QStringLiteral("Delay every answer by N milliseconds."),
         QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("scheme-authority"),
         QStringLiteral("Authority of the qiro: success link of the MTN landing page (default: %1).")
             .arg(qiro::devserver::DevServer::defaultSchemeAuthority()),
         QStringLiteral("NAME")},
        {QStringLiteral("mtn-start-code"),
         QStringLiteral(
             "Every MTN payment start answers this responseCode (601: wrong SIM; any other: a failure)."),
         QStringLiteral("N")},
        {QStringLiteral("no-videos"), QStringLiteral("Do not make the lesson videos (no ffmpeg run).")},
        {QStringLiteral("ffmpeg"), QStringLiteral("The ffmpeg program (default: ffmpeg from PATH)."),
         QStringLiteral("PROGRAM"), QStringLiteral("ffmpeg")},
        {QStringLiteral("courses"),
         QStringLiteral("Serve a catalogue of N courses instead of the standard %1 (from 1 to %2).")
             .arg(qiro::devserver::Catalogue::kStandardCourseCount)
             .arg(qiro::devserver::Catalogue::kMaximumCourseCount),
         QStringLiteral("N")},
        {QStringLiteral("public-origin"),
         QStringLiteral(
             "The origin clients reach the service at, when a TLS front stands before it "
             "(https://HOST[:PORT]): every absolute URL in the answers names it. Default: the HTTPS "
             "listener's own."),
         QStringLiteral("URL")},
        {QStringLiteral("connection-log"),
         QStringLiteral("Write one JSON object a line per connection when it closes: TLS handshake, "
                        "requests, body bytes and the bytes on the wire."),
         QStringLiteral("FILE")},
        {QStringLiteral("drop-after-bytes"),
         QStringLiteral("End the connection of every answer carrying a lesson video or a worksheet after N "
                        "bytes of the file (a broken link; 0: never)."),
         QStringLiteral("N")},
    });
    parser.process(app);

    QTextStream err(stderr);
    qiro::devserver::DevServerOptions options;
    QString problem;
    int port = 0;
    int mediaPort = 0;
    if (!readNumber(parser, QStringLiteral("port"), 0, 65535, &port, &problem) ||
        !readNumber(parser, QStringLiteral("media-port"), 0, 65535, &mediaPort, &problem) ||
        !readNumber(parser, QStringLiteral("app-version"), 1, 999999999, &options.appVersion, &problem) ||
        !readNumber(parser, QStringLiteral("latency-ms"), 0, 600000, &options.latencyMs, &problem) ||
        !readNumber(parser, QStringLiteral("mtn-start-code"), 1, 999999, &options.mtnStartCode, &problem) ||
        !readNumber(parser, QStringLiteral("courses"), 1, qiro::devserver::Catalogue::kMaximumCourseCount,
                    &options.courses, &problem)) {
        err << "qiro-devserver: " << problem << Qt::endl;
        return 2;
    }
    int dropAfterBytes = 0;
    if (!readNumber(parser, QStringLiteral("drop-after-bytes"), 0, 2'000'000'000, &dropAfterBytes,
                    &problem)) {
        err << "qiro-devserver: " << problem << Qt::endl;
        return 2;
    }
    options.dropAfterBytes = dropAfterBytes;
    options.port = static_cast<quint16>(port);
    options.mediaPort = static_cast<quint16>(mediaPort);
    options.caCertFile = parser.value(QStringLiteral("ca-cert"));
    options.caKeyFile = parser.value(QStringLiteral("ca-key"));
    options.caOutFile = parser.value(QStringLiteral("ca-out"));
    options.stateDir = parser.value(QStringLiteral("state-dir"));
    options.logFile = parser.value(QStringLiteral("log"));
    options.schemeAuthority = parser.value(QStringLiteral("scheme-authority"));
    options.videos = !parser.isSet(QStringLiteral("no-videos"));
    options.ffmpeg = parser.value(QStringLiteral("ffmpeg"));
    options.connectionLogFile = parser.value(QStringLiteral("connection-log"));
    options.publicOrigin = parser.value(QStringLiteral("public-origin"));

    qiro::devserver::DevServer server(options);
    QObject::connect(&server, &qiro::devserver::DevServer::videosFinished, &app, [&server, &err](bool ok) {
        const bool wanted =
            server.media().videoState() != qiro::devserver::MediaLibrary::VideoState::Disabled;
        err << "qiro-devserver: " << (ok || !wanted ? "" : "WARNING: ") << server.media().videoStatus()
            << Qt::endl;
    });
    if (!server.start(&problem)) {
        err << "qiro-devserver: " << problem << Qt::endl;
        return 1;
    }
    quitOnSignals(app);

    const QUrl site = server.siteUrl();
    QTextStream out(stdout);
    out << "QIRO_API_URL=" << server.apiUrl().toString() << '\n'
        << "QIRO_EXTRA_CA_CERTS=" << server.caCertificatePath() << '\n'
        << "QIRO_MEDIA_URL=" << server.mediaUrl().toString() << '\n'
        << "QIRO_MTN_LANDING_HOST=" << site.authority() << '\n'
        << "QIRO_URL_SCHEME_AUTHORITY=" << server.options().schemeAuthority << '\n'
        << "QIRO_DEVSERVER_STATE_DIR=" << server.stateDir() << '\n'
        << "QIRO_DEVSERVER_LISTEN_URL=" << server.listenUrl().toString() << '\n'
        << "QIRO_DEVSERVER_READY=1" << '\n';
    out.flush();
    std::fflush(stdout);

    err << "qiro-devserver: serving " << server.apiUrl().toString();
    if (server.siteUrl() != server.listenUrl())
        err << " (through the front, listening at " << server.listenUrl().toString() << ')';
    err << " and " << server.mediaUrl().toString()
        << "; demo accounts and scenarios are listed in devserver/README.md" << Qt::endl;
    if (server.media().videoState() == qiro::devserver::MediaLibrary::VideoState::Generating)
        err << "qiro-devserver: " << server.media().videoStatus() << Qt::endl;
    return app.exec();
}
