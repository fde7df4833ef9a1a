#pragma once

#include "http.h"

#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <vector>

namespace qiro::devserver {

// Matches a request's method and decoded path against the registered routes. A path that
// matches with another method answers 405 with "Allow"; no match answers 404.
class Router
{
public:
    // captures holds the pattern's capture groups, in order.
    using Handler = std::function<HttpReply(const Request &request, const QStringList &captures)>;

    // pattern is anchored at both ends. A GET route also answers HEAD.
    void add(const QByteArray &method, const QString &pattern, Handler handler);

    [[nodiscard]] HttpReply dispatch(const Request &request) const;

private:
    struct Route
    {
        QByteArray method;
        QRegularExpression pattern;
        Handler handler;
    };
    std::vector<Route> m_routes;
};

} // namespace qiro::devserver
