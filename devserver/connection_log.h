#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

class QSslSocket;
class QTcpSocket;

namespace qiro::devserver {

// One JSON object a line for every connection, written when it closes (or when the server stops):
// how a client uses its connections, which the request log cannot show. Per connection: the
// listener, whether a TLS handshake completed and its protocol, the requests it carried, the bytes of the
// answers' bodies, and the bytes the kernel counted on the connection in each direction (TCP payload: TLS
// records and HTTP headers included; acknowledged bytes for what the server sent).
class ConnectionLog : public QObject
{
    Q_OBJECT

public:
    explicit ConnectionLog(QObject *parent = nullptr);
    ~ConnectionLog() override;

    // Truncates the file. Without a successful open, nothing is recorded.
    bool open(const QString &path, QString *error);
    [[nodiscard]] bool isOpen() const { return m_file.isOpen(); }

    // A TLS connection was accepted; its handshake starts now.
    void tlsAccepted(QSslSocket *socket, const QString &listener);
    // A request arrived on a connection (registered on first sight for plain listeners).
    void requestArrived(QTcpSocket *socket, const QString &listener);
    // The answer to the last request carried this many body bytes.
    void answered(QTcpSocket *socket, qint64 bodyBytes);

    // Writes the connections still open; later events are ignored.
    void finish();

private:
    struct Record
    {
        quint64 id = 0;
        QString listener;
        QString remote;
        bool tls = false;
        QString handshake; // "pending", "completed" or "failed"; "none" without TLS
        QString protocol;
        QDateTime opened;
        qint64 openedMs = 0;
        int requests = 0;
        qint64 bodyBytes = 0;
        quint64 bytesSent = 0;     // acknowledged TCP payload from the server
        quint64 bytesReceived = 0; // TCP payload from the client
        quint32 segmentsOut = 0;
        quint32 segmentsIn = 0;
    };

    Record &track(QTcpSocket *socket, const QString &listener, bool tls);
    void sample(QTcpSocket *socket);
    void sampleAll();
    void write(const Record &record, bool stillOpen);

    QFile m_file;
    QHash<QTcpSocket *, Record> m_open;
    QElapsedTimer m_clock;
    QTimer m_sampler;
    quint64 m_nextId = 1;
    bool m_finished = false;
};

} // namespace qiro::devserver
