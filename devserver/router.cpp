/*
 * Routes are tried in the order add() registered them, and the first whose pattern and method both
 * fit makes the reply. Methods of routes that fit the path alone are collected on the way and
 * decide, once the loop ends, between a 405 and a 404.
 */
#include "router.h"

#include <QJsonObject>

namespace qiro::devserver {

void Router::add(const QByteArray &method, const QString &pattern, Handler handler)
{
    QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    Q_ASSERT_X(expression.isValid(), "Router::add", qPrintable(pattern));
    m_routes.push_back({method, std::move(expression), std::move(handler)});
}

HttpReply Router::dispatch(const Request &request) const
{
    // HEAD is looked up as GET, but the handler still receives the request with its own method.
    const QByteArray method = request.method == "HEAD" ? QByteArray("GET") : request.method;
    QList<QByteArray> allowed;
    for (const Route &route : m_routes) {
        const QRegularExpressionMatch match = route.pattern.match(request.path);
        if (!match.hasMatch())
            continue;
        if (route.method != method) {
            if (!allowed.contains(route.method))
                allowed.append(route.method);
            continue;
        }
        QStringList captures = match.capturedTexts();
        // The first entry is the whole match: for "/items/(\d+)" and "/items/7" the list is
        // "/items/7", "7", and the handler gets "7".
        captures.removeFirst();
        return route.handler(request, captures);
    }
    if (!allowed.isEmpty()) {
        if (allowed.contains("GET"))
            allowed.append("HEAD");
        HttpReply reply =
            HttpReply::error(405, QStringLiteral("The %1 method is not supported for this route.")
                                      .arg(QString::fromLatin1(request.method)));
        reply.setHeader("Allow", allowed.join(", "));
        return reply;
    }
    return HttpReply::error(404, QStringLiteral("Not found"));
}

} // namespace qiro::devserver
