/*
 * Follows sockets from first sight to their end and turns each into one line of JSON. A record in
 * m_open, keyed by the socket's address, is made on a TLS accept or a first request, then filled
 * from socket signals, request calls and the TCP counters that a timer reads while connections are
 * open. The socket's destruction writes and removes its record; finish does the same for those
 * left. Before a successful open, and again after finish, the handshake and request calls do
 * nothing.
 */
#include "connection_log.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>

#ifdef Q_OS_LINUX
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace qiro::devserver {

namespace {
constexpr int kSampleIntervalMs = 200;
constexpr int kAfterWriteMs = 20;
} // namespace

ConnectionLog::ConnectionLog(QObject *parent) : QObject(parent)
{
    m_clock.start();
    // The kernel's counters are read while the connection is open; a connection closed by the
    // client is read once more as it starts closing, so the interval only matters for a
    // connection that vanishes without that (the server stopping).
    m_sampler.setInterval(kSampleIntervalMs);
    connect(&m_sampler, &QTimer::timeout, this, &ConnectionLog::sampleAll);
}

ConnectionLog::~ConnectionLog()
{
    finish();
}

bool ConnectionLog::open(const QString &path, QString *error)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    return true;
}

// Returns the socket's record, making it on first sight. For a known socket the other arguments
// are ignored and its signals are not connected a second time. The reference points into m_open,
// so it holds only until the hash is next changed.
ConnectionLog::Record &ConnectionLog::track(QTcpSocket *socket, const QString &listener, bool tls)
{
    auto it = m_open.find(socket);
    if (it != m_open.end())
        return *it;
    Record record;
    record.id = m_nextId++;
    record.listener = listener;
    record.remote = socket->peerAddress().toString() + u':' + QString::number(socket->peerPort());
    record.tls = tls;
    record.handshake = tls ? QStringLiteral("pending") : QStringLiteral("none");
    record.opened = QDateTime::currentDateTimeUtc();
    record.openedMs = m_clock.elapsed();
    it = m_open.insert(socket, record);

    connect(socket, &QAbstractSocket::stateChanged, this,
            [this, socket](QAbstractSocket::SocketState) { sample(socket); });
    // What was just written counts once the client has acknowledged it, a moment later on the
    // loopback; read again then, so that a connection that vanishes at once is still counted whole.
    connect(socket, &QIODevice::bytesWritten, this, [this, socket](qint64) {
        // With the socket as context, the pending read is dropped if the socket is destroyed
        // first.
        QTimer::singleShot(kAfterWriteMs, socket, [this, socket] { sample(socket); });
    });
    // By now the object is no longer a QTcpSocket, so its address serves only as a key and no last
    // sample is taken. Removing the record also lets a later socket at the same address start a
    // new one.
    connect(socket, &QObject::destroyed, this, [this, socket] {
        const auto found = m_open.find(socket);
        if (found == m_open.end())
            return;
        const Record closed = *found;
        m_open.erase(found);
        if (m_open.isEmpty())
            m_sampler.stop();
        if (!m_finished)
            write(closed, false);
    });
    if (!m_sampler.isActive())
        m_sampler.start();
    return *it;
}

// The handshake stays "pending" if neither signal below arrives before the connection ends.
void ConnectionLog::tlsAccepted(QSslSocket *socket, const QString &listener)
{
    if (!isOpen() || m_finished || !socket)
        return;
    track(socket, listener, true);
    connect(socket, &QSslSocket::encrypted, this, [this, socket] {
        // The record may be gone when the signal comes, as finish empties the hash, so it is
        // looked up again rather than captured.
        const auto it = m_open.find(socket);
        if (it == m_open.end())
            return;
        it->handshake = QStringLiteral("completed");
        switch (socket->sessionProtocol()) {
        case QSsl::TlsV1_3:
            it->protocol = QStringLiteral("TLSv1.3");
            break;
        case QSsl::TlsV1_2:
            it->protocol = QStringLiteral("TLSv1.2");
            break;
        default:
            it->protocol = QStringLiteral("other");
            break;
        }
    });
    connect(socket, &QSslSocket::handshakeInterruptedOnError, this, [this, socket] {
        const auto it = m_open.find(socket);
        if (it != m_open.end())
            it->handshake = QStringLiteral("failed");
    });
}

void ConnectionLog::requestArrived(QTcpSocket *socket, const QString &listener)
{
    if (!isOpen() || m_finished || !socket)
        return;
    Record &record = track(socket, listener, qobject_cast<QSslSocket *>(socket) != nullptr);
    ++record.requests;
    sample(socket);
}

void ConnectionLog::answered(QTcpSocket *socket, qint64 bodyBytes)
{
    if (!isOpen() || m_finished)
        return;
    const auto it = m_open.find(socket);
    if (it != m_open.end())
        it->bodyBytes += bodyBytes;
}

void ConnectionLog::sample(QTcpSocket *socket)
{
#ifdef Q_OS_LINUX
    const auto it = m_open.find(socket);
    if (it == m_open.end())
        return;
    // A closed socket has descriptor -1; the record then keeps the last figures read.
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0)
        return;
    // Zeroed first, because an older kernel may fill in less of the structure; fields it leaves
    // out then read as 0 and change nothing below.
    tcp_info info{};
    socklen_t length = sizeof(info);
    if (::getsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return;
    // The counters only grow; a later read of a half-closed socket must not lower them.
    it->bytesSent = std::max<quint64>(it->bytesSent, info.tcpi_bytes_acked);
    it->bytesReceived = std::max<quint64>(it->bytesReceived, info.tcpi_bytes_received);
    it->segmentsOut = std::max(it->segmentsOut, info.tcpi_segs_out);
    it->segmentsIn = std::max(it->segmentsIn, info.tcpi_segs_in);
#else
    Q_UNUSED(socket);
#endif
}

void ConnectionLog::sampleAll()
{
    const QList<QTcpSocket *> sockets = m_open.keys();
    for (QTcpSocket *socket : sockets)
        sample(socket);
}

// Takes a last sample while the sockets still exist, then writes their records. A second call,
// such as the destructor's, returns at once, and sockets destroyed later find no record, so none
// is written twice.
void ConnectionLog::finish()
{
    if (m_finished)
        return;
    sampleAll();
    m_finished = true;
    m_sampler.stop();
    for (const Record &record : std::as_const(m_open))
        write(record, true);
    m_open.clear();
    if (m_file.isOpen())
        m_file.flush();
}

// closedMs is the moment of writing, so closedMs minus openedMs is the lifetime: 1200 and 1850
// give 650 ms. With stillOpen true it is the lifetime so far.
void ConnectionLog::write(const Record &record, bool stillOpen)
{
    if (!m_file.isOpen())
        return;
    const QJsonObject line{
        {QStringLiteral("id"), static_cast<qint64>(record.id)},
        {QStringLiteral("listener"), record.listener},
        {QStringLiteral("remote"), record.remote},
        {QStringLiteral("opened"), record.opened.toString(Qt::ISODateWithMs)},
        {QStringLiteral("openedMs"), record.openedMs},
        {QStringLiteral("closedMs"), m_clock.elapsed()},
        {QStringLiteral("stillOpen"), stillOpen},
        {QStringLiteral("tls"), record.tls},
        {QStringLiteral("handshake"), record.handshake},
        {QStringLiteral("protocol"), record.protocol},
        {QStringLiteral("requests"), record.requests},
        {QStringLiteral("responseBodyBytes"), record.bodyBytes},
        {QStringLiteral("bytesSent"), static_cast<qint64>(record.bytesSent)},
        {QStringLiteral("bytesReceived"), static_cast<qint64>(record.bytesReceived)},
        {QStringLiteral("segmentsOut"), static_cast<qint64>(record.segmentsOut)},
        {QStringLiteral("segmentsIn"), static_cast<qint64>(record.segmentsIn)},
    };
    // Compact JSON has no line breaks, which keeps one object to a line; the flush after each lets
    // the file be read while the server runs.
    m_file.write(QJsonDocument(line).toJson(QJsonDocument::Compact));
    m_file.write("\n");
    m_file.flush();
}

} // namespace qiro::devserver
