#include "support/resuming_tls_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace qiro::test {

struct ResumingTlsServer::Context
{
    SSL_CTX *ctx = nullptr;
    ~Context()
    {
        if (ctx)
            SSL_CTX_free(ctx);
    }
};

ResumingTlsServer::ResumingTlsServer(QByteArray certificatePem, QByteArray privateKeyPem, Protocol protocol)
    : m_certificatePem(std::move(certificatePem)), m_privateKeyPem(std::move(privateKeyPem)),
      m_protocol(protocol), m_context(std::make_unique<Context>())
{
}

ResumingTlsServer::~ResumingTlsServer()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

bool ResumingTlsServer::start()
{
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx)
        return false;
    m_context->ctx = ctx;
    const int version = m_protocol == Protocol::Tls13 ? TLS1_3_VERSION : TLS1_2_VERSION;
    SSL_CTX_set_min_proto_version(ctx, version);
    SSL_CTX_set_max_proto_version(ctx, version);
    // Sessions kept by the server (TLS 1.2 session ids) and handed out as tickets alike.
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_SERVER);
    static const unsigned char kSessionContext[] = "qiro-test";
    SSL_CTX_set_session_id_context(ctx, kSessionContext, sizeof kSessionContext - 1);

    BIO *certificateBio = BIO_new_mem_buf(m_certificatePem.constData(), int(m_certificatePem.size()));
    X509 *certificate = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
    BIO_free(certificateBio);
    BIO *keyBio = BIO_new_mem_buf(m_privateKeyPem.constData(), int(m_privateKeyPem.size()));
    EVP_PKEY *key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    BIO_free(keyBio);
    const bool loaded = certificate && key && SSL_CTX_use_certificate(ctx, certificate) == 1 &&
                        SSL_CTX_use_PrivateKey(ctx, key) == 1;
    X509_free(certificate);
    EVP_PKEY_free(key);
    if (!loaded)
        return false;

    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
    return true;
}

void ResumingTlsServer::serve()
{
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int socket = ::accept(m_listener, nullptr, nullptr);
        if (socket < 0)
            continue;
        // A client that goes quiet cannot hold the server for long.
        timeval limit{5, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        answer(socket);
        ::close(socket);
    }
}

void ResumingTlsServer::answer(int socket)
{
    SSL *ssl = SSL_new(m_context->ctx);
    SSL_set_fd(ssl, socket);
    if (SSL_accept(ssl) == 1) {
        const bool resumed = SSL_session_reused(ssl) == 1;
        ++m_handshakes;
        if (resumed)
            ++m_resumed;
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            const int read = SSL_read(ssl, buffer, sizeof buffer);
            if (read <= 0)
                break;
            request.append(buffer, read);
        }
        if (request.contains("\r\n\r\n")) {
            const QByteArray body = resumed ? "resumed" : "new";
            const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                     QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            SSL_write(ssl, reply.constData(), int(reply.size()));
        }
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
}

} // namespace qiro::test
