#include "services/json_decoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringDecoder>

namespace qiro::network {

namespace {

// The value of the "charset" parameter of a Content-Type header, unquoted; empty when none.
QByteArray charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0)
            continue;
        if (parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2).trimmed();
        return value;
    }
    return {};
}

} // namespace

std::optional<QJsonValue> parseJson(const QByteArray &utf8)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return QJsonValue(document.object());
        if (document.isArray())
            return QJsonValue(document.array());
    }
    // QJsonDocument holds only objects and arrays; a scalar at the top level ("x", 3, true,
    // null) is parsed as the one element of an array around it.
    QByteArray wrapped;
    wrapped.reserve(utf8.size() + 2);
    wrapped.append('[').append(utf8).append(']');
    const QJsonDocument around = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !around.isArray() || around.array().size() != 1)
        return std::nullopt;
    return around.array().at(0);
}

std::optional<QJsonValue> decodeJsonBody(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    std::optional<QStringConverter::Encoding> encoding;
    if (!charset.isEmpty())
        encoding = QStringConverter::encodingForName(charset.constData());
    if (!encoding || *encoding == QStringConverter::Utf8)
        return parseJson(body); // JSON's own encoding: no conversion needed
    QStringDecoder decoder(*encoding);
    const QString text = decoder.decode(body);
    return parseJson(text.toUtf8());
}

} // namespace qiro::network
