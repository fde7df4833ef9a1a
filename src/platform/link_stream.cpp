#include "platform/link_stream.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>

#if defined(Q_OS_WIN)
#include "platform/win32/user_identity.h"
#else
#include <unistd.h>
#endif

namespace qiro {

namespace {
// A link is a short text; anything longer is not one of ours and is not read further.
constexpr qint64 kMaxLinkBytes = 4096;

#if !defined(Q_OS_WIN)
constexpr QFileDevice::Permissions kOthersBits = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;

// A folder that is this user's and that no one else may enter or write in.
bool isPrivateFolder(const QString &path)
{
    const QFileInfo folder(path);
    return folder.isDir() && !folder.isSymLink() && folder.ownerId() == uint(geteuid()) &&
           !(folder.permissions() & kOthersBits);
}

// Where the socket lies: the session's runtime folder ($XDG_RUNTIME_DIR, which only the user can
// enter; Qt makes one in the temporary folder, checked the same way, where the session has none),
// else a folder of the program's own under the user's data folder. Never the shared temporary
// folder itself, where anyone could take the name first. Empty when there is no private folder.
QString privateSocketFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
    const QString own = data + QStringLiteral("/qiro/run");
    if (!QDir().mkpath(own))
        return {};
    QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return isPrivateFolder(own) ? own : QString();
}
#endif
} // namespace

LinkStream::LinkStream(QString serverName, QObject *parent)
    : QObject(parent), m_serverName(std::move(serverName))
{
}

LinkStream::~LinkStream() = default;

QString LinkStream::defaultServerName()
{
    // Per user: two people on one machine each get their own instance.
#if defined(Q_OS_WIN)
    // Pipe names are one namespace for the whole machine; the user's SID keeps them apart.
    // Anyone may know a SID, so a pipe of that name is also checked to be this user's before a
    // link is handed to it (forwardToRunningInstance).
    const std::wstring sid = win32::currentUserSid();
    return sid.empty() ? QString() : QStringLiteral("qiro-links-") + QString::fromStdWString(sid);
#else
    const QString folder = privateSocketFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/qiro-links");
#endif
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
    if (m_serverName.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
#if defined(Q_OS_WIN)
    // A pipe another account made first under this user's name is not ours.
    if (!win32::pipeServerIsCurrentUser(reinterpret_cast<void *>(socket.socketDescriptor())))
        return false;
#endif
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
    // No private place for the socket: this instance runs on its own.
    if (m_serverName.isEmpty())
        return false;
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
