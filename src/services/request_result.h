#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>
#include <variant>

namespace qiro {

// Why a request produced no HTTP answer we could use.
struct TransportFailure
{
    enum class Kind
    {
        Connection,  // no connection: refused, unreachable, name not found, closed by the peer
        Tls,         // the server's certificate or the TLS handshake was refused
        Timeout,     // no byte arrived for the transfer timeout
        InvalidJson, // an answer arrived but its body is not JSON
        Other,       // anything else (malformed URL, unsupported scheme, ...)
    };
    Kind kind = Kind::Other;
    QString detail; // for people reading a test failure; never shown or logged by the program
};

// The outcome of one NetworkHelper request, as a value:
//  - the decoded JSON body of an HTTP 200 answer (any JSON value, scalars included);
//  - the HTTP status code of any other answer (authorised requests);
//  - absent, for any non-200 answer of an unauthorised request;
//  - a transport failure.
class RequestResult
{
public:
    [[nodiscard]] static RequestResult fromJson(QJsonValue value);
    [[nodiscard]] static RequestResult fromStatus(int status);
    [[nodiscard]] static RequestResult absent();
    [[nodiscard]] static RequestResult fromFailure(TransportFailure failure);

    [[nodiscard]] bool isJson() const { return std::holds_alternative<QJsonValue>(m_value); }
    [[nodiscard]] bool isStatus() const { return std::holds_alternative<int>(m_value); }
    [[nodiscard]] bool isAbsent() const { return std::holds_alternative<std::monostate>(m_value); }
    [[nodiscard]] bool isFailure() const { return std::holds_alternative<TransportFailure>(m_value); }

    // Each accessor requires the matching is...() to be true.
    [[nodiscard]] const QJsonValue &json() const { return std::get<QJsonValue>(m_value); }
    [[nodiscard]] int status() const { return std::get<int>(m_value); }
    [[nodiscard]] const TransportFailure &failure() const { return std::get<TransportFailure>(m_value); }

private:
    std::variant<std::monostate, QJsonValue, int, TransportFailure> m_value;
};

// The outcome of the few requests screens send themselves: the status and the body decoded
// as JSON whatever the status. `failure` is set when no answer arrived, or when a body that
// had to be decoded is not JSON (then `status` still holds the status that came with it).
struct RawResponse
{
    int status = 0;
    QJsonValue body{QJsonValue::Undefined}; // Undefined when not decoded
    std::optional<TransportFailure> failure;
};

} // namespace qiro
