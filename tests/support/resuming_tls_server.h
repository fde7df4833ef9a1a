#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <thread>

namespace qiro::test {

// A TLS server on 127.0.0.1 that can resume sessions: one OpenSSL context for all its
// connections, session tickets on, as a real service's front has. Qt's own server sockets cannot
// stand in for it (each has a context of its own, so nothing they hand out can be resumed).
// Every request is answered, on a connection closed after it, with the body "resumed" or "new":
// whether that connection's handshake resumed a session. One connection at a time, on a thread
// of its own.
class ResumingTlsServer
{
public:
    enum class Protocol
    {
        Tls12,
        Tls13,
    };

    ResumingTlsServer(QByteArray certificatePem, QByteArray privateKeyPem, Protocol protocol);
    ~ResumingTlsServer();
    ResumingTlsServer(const ResumingTlsServer &) = delete;
    ResumingTlsServer &operator=(const ResumingTlsServer &) = delete;

    // Listens on an ephemeral port; false when the certificate or the socket cannot be had.
    bool start();
    [[nodiscard]] quint16 port() const { return m_port; }
    // Handshakes completed so far, and how many of them resumed a session.
    [[nodiscard]] int handshakes() const { return m_handshakes; }
    [[nodiscard]] int resumed() const { return m_resumed; }

private:
    void serve();
    void answer(int socket);

    QByteArray m_certificatePem;
    QByteArray m_privateKeyPem;
    Protocol m_protocol;
    struct Context;
    std::unique_ptr<Context> m_context;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_handshakes{0};
    std::atomic<int> m_resumed{0};
    std::thread m_thread;
};

} // namespace qiro::test
