#include "request_log.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace qiro::devserver {

bool RequestLog::open(const QString &path, QString *error)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    return true;
}

bool RequestLog::isSecretQueryKey(QStringView key)
{
    static const QStringList keys{QStringLiteral("password"),
                                  QStringLiteral("password_confirmation"),
                                  QStringLiteral("old_password"),
                                  QStringLiteral("new_password"),
                                  QStringLiteral("new_password_confirmation"),
                                  QStringLiteral("temp_sms_pin_check"),
                                  QStringLiteral("pin_code"),
                                  QStringLiteral("otp")};
    return keys.contains(key);
}

QByteArray RequestLog::maskTarget(const QByteArray &target)
{
    const qsizetype question = target.indexOf('?');
    if (question < 0)
        return target;
    QByteArray masked = target.left(question + 1);
    const QList<QByteArray> items = target.mid(question + 1).split('&');
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            masked += '&';
        const QByteArray &item = items.at(i);
        const qsizetype equals = item.indexOf('=');
        const QByteArray rawKey = equals < 0 ? item : item.left(equals);
        QByteArray decodedKey = rawKey;
        decodedKey.replace('+', ' ');
        if (equals >= 0 && isSecretQueryKey(QString::fromUtf8(QByteArray::fromPercentEncoding(decodedKey))))
            masked += rawKey + "=***";
        else
            masked += item;
    }
    return masked;
}

QByteArray RequestLog::maskHeader(const QByteArray &name, const QByteArray &value)
{
    const bool credentials = name.compare("Authorization", Qt::CaseInsensitive) == 0 ||
                             name.compare("Proxy-Authorization", Qt::CaseInsensitive) == 0;
    if (credentials) {
        const QByteArray trimmed = value.trimmed();
        const qsizetype blank = trimmed.indexOf(' ');
        const QByteArray scheme = blank < 0 ? trimmed : trimmed.left(blank);
        const QByteArray secret = blank < 0 ? QByteArray() : trimmed.mid(blank + 1).trimmed();
        // An empty token is worth seeing: it is what a signed-out client sends.
        return scheme + (secret.isEmpty() ? QByteArray(" <empty>") : QByteArray(" ***"));
    }
    if (name.compare("Cookie", Qt::CaseInsensitive) == 0)
        return "***";
    return value;
}

void RequestLog::record(const Request &request, QStringView listener, int status, qint64 bodyBytes)
{
    if (!m_file.isOpen())
        return;
    // Keys in reading order (a QJsonObject would sort them); values escaped by QJsonDocument.
    auto value = [](const QJsonValue &v) {
        const QByteArray array = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    };
    QJsonArray headers;
    for (const auto &[name, headerValue] : request.headers)
        headers.append(
            QJsonArray{QString::fromLatin1(name), QString::fromUtf8(maskHeader(name, headerValue))});
    QByteArray line = "{\"time\":" + value(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    line += ",\"seq\":" + QByteArray::number(++m_sequence);
    line += ",\"listener\":" + value(listener.toString());
    line += ",\"method\":" + value(QString::fromLatin1(request.method));
    line += ",\"target\":" + value(QString::fromUtf8(maskTarget(request.target)));
    line += ",\"status\":" + QByteArray::number(status);
    line += ",\"responseBodyBytes\":" + QByteArray::number(bodyBytes);
    line += ",\"requestBodyBytes\":" + QByteArray::number(request.body.size());
    line += ",\"remote\":" + value(request.remoteAddress);
    line += ",\"headers\":" + QJsonDocument(headers).toJson(QJsonDocument::Compact) + "}\n";
    m_file.write(line);
    m_file.flush();
}

} // namespace qiro::devserver
