#pragma once

#include "services/json_decoding.h"
#include "services/request_result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QObject;
class QNetworkReply;
class QNetworkRequest;

namespace qiro {

// One HTTP request to a complete URL. Make one per request; the request keeps its own copy of
// the URL and the token, so the helper may go away before the request completes.
class NetworkHelper
{
public:
    explicit NetworkHelper(QString url, std::optional<QString> token = std::nullopt);

    // GET with "Content-Type"/"Accept": application/json and "Authorization": "Bearer " + token.
    [[nodiscard]] QCoro::Task<RequestResult> getByToken() const;
    // POST, empty body, the same three headers.
    [[nodiscard]] QCoro::Task<RequestResult> postByToken() const;
    // POST, empty body, no headers of ours; any non-200 answer is absent.
    [[nodiscard]] QCoro::Task<RequestResult> postData() const;

    [[nodiscard]] const QString &url() const { return m_url; }
    [[nodiscard]] const std::optional<QString> &token() const { return m_token; }

private:
    QString m_url;
    std::optional<QString> m_token;
};

namespace network {

enum class Method
{
    Get,
    Post
};

// Sends one request through the process-wide manager and waits for the whole answer.
// `decodeBody` false skips reading the body (status only). Used by NetworkHelper and by
// the plain requests of ApiModel.
[[nodiscard]] QCoro::Task<RawResponse> send(Method method, QUrl url,
                                            QList<QPair<QByteArray, QByteArray>> headers, bool decodeBody);

// decodeJsonBody() (services/json_decoding.h), on a worker thread when the body is large.
[[nodiscard]] QCoro::Task<std::optional<QJsonValue>> decodeJsonBodyOffThread(QByteArray body,
                                                                             QByteArray contentType);

// The headers of the authorised requests.
[[nodiscard]] QList<QPair<QByteArray, QByteArray>> jsonHeaders(const std::optional<QString> &bearerToken);

// While one lives, every request started on this thread belongs to `owner`: deleting the owner
// aborts the requests still under way. Scopes nest; a null owner starts requests that belong
// to nobody.
class RequestScope
{
public:
    explicit RequestScope(QObject *owner);
    ~RequestScope();
    RequestScope(const RequestScope &) = delete;
    RequestScope &operator=(const RequestScope &) = delete;

    [[nodiscard]] static QObject *currentOwner();

private:
    QObject *m_previous;
};

// The largest answer of each kind the program takes in; anything larger is a failure, stopped
// as soon as it is announced or has grown past the cap, so a hostile or broken answer cannot
// fill the memory of an old PC.
inline constexpr qint64 kMaxApiAnswerBytes = 16 * 1024 * 1024;
inline constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;

// Whether the program fetches from `url` at all: pictures, worksheets and the installer come
// over https from a named host, like every request of the program; no other scheme (a local
// file, a network share, plain http) is ever fetched from an address an answer names.
[[nodiscard]] bool isFetchableUrl(const QUrl &url);

// Why a reply under limitReply() was stopped.
enum class Limit
{
    None,
    TooLarge, // announced or grew beyond its cap
    TooSlow,  // not whole within the answer deadline
};

// Stops `reply` once its answer is larger than `maxBytes` or not whole within `deadlineMs`
// (none when 0); limitOf() then says which.
void limitReply(QNetworkReply *reply, qint64 maxBytes, int deadlineMs);

// Long downloads (worksheets, the installer) may take minutes on a slow link, so they get no
// deadline; instead one that brings fewer than this many bytes in a rate window fails.
inline constexpr qint64 kMinimumBytesPerWindow = 1024;

// Stops `reply` as TooSlow when fewer than `minBytes` arrive in any window of `windowMs`
// (MyHttpOverrides::rateWindow() unless given) from its start.
void limitRate(QNetworkReply *reply, qint64 minBytes = kMinimumBytesPerWindow, int windowMs = 0);
[[nodiscard]] Limit limitOf(const QNetworkReply *reply);
// For a reply that hands on another's answer: limitOf(reply) says `why` from now on.
void setLimitOf(QNetworkReply *reply, Limit why);

// The process-wide manager keeps no answer in its disk cache and takes none from it, except for
// requests marked with this (pictures): API answers, documents, videos and the installer always
// come from the network and are never written to the disk.
void keepInDiskCache(QNetworkRequest &request);
[[nodiscard]] bool isKeptInDiskCache(const QNetworkRequest &request);

} // namespace network

// The process-wide HTTP client: one QNetworkAccessManager (keep-alive, connection and TLS
// session reuse, pictures included) with standard certificate verification. There is deliberately no way to
// turn verification off; development and tests add roots instead (QIRO_EXTRA_CA_CERTS in a build with
// development overrides, or addTrustedRoots for an in-process fake service).
class MyHttpOverrides
{
public:
    // Creates the manager (parented to the application object) and makes our TLS configuration
    // the process default, so every other client (images, downloads) verifies the same way.
    // Needs a QCoreApplication; calling it again does nothing.
    static void install();
    [[nodiscard]] static QNetworkAccessManager *networkAccessManager();
    // Ends the requests still under way (each completes as a failure of kind Other) and deletes
    // the manager. Runs by itself while the application object is being destroyed; the next
    // networkAccessManager() makes a new manager.
    static void shutdown();

    // The system's roots plus those of the PEM file named by QIRO_EXTRA_CA_CERTS (development
    // builds only) plus those added with addTrustedRoots; peer verification on.
    [[nodiscard]] static QSslConfiguration sslConfiguration();
    static void addTrustedRoots(const QList<QSslCertificate> &roots);

    // The disk cache of the manager, for the requests marked with network::keepInDiskCache()
    // (pictures): a folder and its upper bound in bytes. The manager made now or later uses it;
    // none until this is called.
    static void setPictureCache(const QString &directory, qint64 maximumBytes);

    // Inactivity limit of a transfer, in milliseconds (QNetworkRequest::DefaultTransferTimeoutConstant
    // unless changed). 0 disables it.
    static void setTransferTimeout(int ms);
    [[nodiscard]] static int transferTimeout();

    // The time within which a whole API answer or picture must have arrived, in milliseconds
    // (60 s unless changed): the transfer timeout counts only silence, so an answer that drips a
    // byte every few seconds would otherwise keep a spinner up for ever.
    static void setAnswerDeadline(int ms);
    [[nodiscard]] static int answerDeadline();

    // The window of network::limitRate(), in milliseconds (30 s unless changed).
    static void setRateWindow(int ms);
    [[nodiscard]] static int rateWindow();

    // A request for a file's own bytes (a video, a download, its size): our certificates, the
    // transfer timeout, at most 5 redirects and never to a less safe scheme, no transparent
    // decompression, so that sizes and ranges count the file's bytes.
    [[nodiscard]] static QNetworkRequest fileRequest(const QUrl &url);
};

} // namespace qiro
