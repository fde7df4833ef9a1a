#include "platform/link_stream.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>

namespace qiro {

namespace {
// A link is a short text; anything longer is not one of ours and is not read further.
constexpr qint64 kMaxLinkBytes = 4096;
} // namespace

LinkStream::LinkStream(QString serverName, QObject *parent)
    : QObject(parent), m_serverName(std::move(serverName))
{
}

LinkStream::~LinkStream() = default;

QString LinkStream::defaultServerName()
{
    // Per user: two people on one machine each get their own instance.
    const QByteArray user = QDir::homePath().toUtf8();
    return QStringLiteral("qiro-links-") +
           QString::fromLatin1(QCryptographicHash::hash(user, QCryptographicHash::Sha256).toHex().left(16));
}

bool LinkStream::isQiroLink(const QString &text)
{
    if (!text.startsWith(QStringLiteral("qiro:"), Qt::CaseInsensitive) || text.size() > kMaxLinkBytes)
        return false;
    // A line break (or any other control character) would let one link pass for several lines.
    return std::none_of(text.cbegin(), text.cend(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString LinkStream::linkFromArguments(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return {};
    const QString &first = arguments.at(1);
    return isQiroLink(first) ? first : QString();
}

bool LinkStream::forwardToRunningInstance(const QString &link, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(link.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool LinkStream::listen()
{
    if (m_server)
        return true;
    {
        // Ask first: listening would silently take the name over from a running instance.
        QLocalSocket probe;
        probe.connectToServer(m_serverName);
        if (probe.waitForConnected(200))
            return false;
    }
    // Nobody answers: whatever is left under the name belongs to an instance that is gone.
    QLocalServer::removeServer(m_serverName);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_serverName)) {
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &LinkStream::onNewConnection);
    m_server = server;
    return true;
}

void LinkStream::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                const QString line = QString::fromUtf8(socket->readLine(kMaxLinkBytes + 2)).trimmed();
                if (isQiroLink(line))
                    addLink(line);
            }
            if (socket->bytesAvailable() > kMaxLinkBytes)
                socket->abort();
        });
        // A peer that never finishes its line is not kept waiting for ever.
        QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
    }
}

void LinkStream::addLink(const QString &link)
{
    if (!isQiroLink(link))
        return;
    if (m_ready)
        Q_EMIT linkReceived(link);
    else
        m_pending << link;
}

void LinkStream::setReady()
{
    m_ready = true;
    const QStringList pending = std::exchange(m_pending, {});
    for (const QString &link : pending)
        Q_EMIT linkReceived(link);
}

} // namespace qiro
