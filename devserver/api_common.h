#pragma once

#include "http.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <initializer_list>

// What the route files of the API share: the parts of the paths that name a course, and the
// answers that every area gives in the same words.
namespace qiro::devserver {

// An identifier in a route's path, captured.
inline QString idPattern()
{
    return QStringLiteral("(\\d{1,9})");
}

// "/api/course/<c>", where the routes of one course start.
inline QString coursePattern()
{
    return QStringLiteral("/api/course/") + idPattern();
}

inline HttpReply unauthenticated()
{
    return HttpReply::error(401, QStringLiteral("Unauthenticated."));
}

inline HttpReply validationFailed(const QJsonObject &errors)
{
    return HttpReply::json({{QStringLiteral("message"), QStringLiteral("The given data was invalid.")},
                            {QStringLiteral("error"), errors}},
                           422);
}

inline QJsonArray rules(std::initializer_list<const char *> codes)
{
    QJsonArray array;
    for (const char *code : codes)
        array.append(QString::fromLatin1(code));
    return array;
}

} // namespace qiro::devserver
