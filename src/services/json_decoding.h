#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <optional>

// How an answer's body becomes JSON. Plain functions of bytes: no network, no event loop, so the
// same code that reads the service's answers can be fed any bytes at all in a test.
namespace qiro::network {

// Parses a JSON text of any top-level kind (object, array, string, number, true, false, null).
[[nodiscard]] std::optional<QJsonValue> parseJson(const QByteArray &utf8);

// Decodes a body with the charset named in `contentType`, or as UTF-8 when it names none or
// one we do not know (JSON's own rule), then parses it.
[[nodiscard]] std::optional<QJsonValue> decodeJsonBody(const QByteArray &body, const QByteArray &contentType);

} // namespace qiro::network
