#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace qiro {

// The stream of "qiro:" links. The first instance of the program listens on a per-user local
// socket; a later instance started with a link hands the link over and ends. A link given to
// the first instance at start joins the stream once someone listens.
class LinkStream : public QObject
{
    Q_OBJECT

public:
    explicit LinkStream(QString serverName = defaultServerName(), QObject *parent = nullptr);
    ~LinkStream() override;

    // The per-user socket: on Windows a pipe named after the user's SID; elsewhere the full path
    // of a socket in a folder only the user can enter (the runtime folder, $XDG_RUNTIME_DIR).
    // Empty when there is no such place: nothing is then listened on or handed over.
    [[nodiscard]] static QString defaultServerName();
    // The "qiro:" link among the program's arguments (the first after the program), if any.
    [[nodiscard]] static QString linkFromArguments(const QStringList &arguments);
    // A "qiro:" link: that scheme in any case, no control character, at most 4096 characters.
    [[nodiscard]] static bool isQiroLink(const QString &text);

    // Hands `link` to a running instance. True when one took it: this process should end.
    [[nodiscard]] bool forwardToRunningInstance(const QString &link, int timeoutMs = 1000) const;
    // Starts listening for links from later instances. False when the socket cannot be had.
    bool listen();

    // Queues a link for the stream (a link given at start).
    void addLink(const QString &link);
    // From now on, links are delivered through linkReceived(); queued ones go out first.
    void setReady();
    [[nodiscard]] QStringList pendingLinks() const { return m_pending; }

Q_SIGNALS:
    void linkReceived(const QString &link);

private:
    void onNewConnection();

    QString m_serverName;
    QPointer<QLocalServer> m_server;
    QStringList m_pending;
    bool m_ready = false;
};

} // namespace qiro
