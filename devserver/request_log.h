#pragma once

#include "http.h"

#include <QFile>
#include <QString>

namespace qiro::devserver {

// Writes every request, one JSON object a line, so that tests and people can see exactly what the
// client sent: method, target (path and query as they arrived), headers and the status answered.
// Credentials are masked: the "Authorization" value keeps its scheme only ("Bearer ***"), and the
// values of the query keys that carry passwords, PINs and one-time codes become "***".
class RequestLog
{
public:
    // Truncates the file. Without a successful open, record() does nothing.
    bool open(const QString &path, QString *error);
    [[nodiscard]] bool isOpen() const { return m_file.isOpen(); }

    void record(const Request &request, QStringView listener, int status, qint64 bodyBytes);

    [[nodiscard]] static QByteArray maskTarget(const QByteArray &target);
    [[nodiscard]] static QByteArray maskHeader(const QByteArray &name, const QByteArray &value);
    [[nodiscard]] static bool isSecretQueryKey(QStringView key);

private:
    QFile m_file;
    quint64 m_sequence = 0;
};

} // namespace qiro::devserver
