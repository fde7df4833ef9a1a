#include "api.h"
#include "api_common.h"
#include "media.h"

#include <QJsonObject>

namespace qiro::devserver {

void Api::addMediaRoutes()
{
    Router &r = m_secure;
    // Generated files.
    r.add("GET", QStringLiteral("/storage/courses/(\\d{1,9})\\.png"),
          [this](const Request &q, const QStringList &c) {
              const Blob found = m_mediaLibrary.courseImage(c.at(0).toInt());
              return found.isNull() ? HttpReply::error(404, QStringLiteral("Not found"))
                                    : serveBlob(q, found);
          });
    r.add("GET", QStringLiteral("/storage/teachers/(\\d{1,9})\\.png"),
          [this](const Request &q, const QStringList &c) {
              const Blob found = m_mediaLibrary.teacherImage(c.at(0).toInt());
              return found.isNull() ? HttpReply::error(404, QStringLiteral("Not found"))
                                    : serveBlob(q, found);
          });
    r.add("GET", QStringLiteral("/storage/thumbnails/(\\d{1,9})\\.jpg"),
          [this](const Request &q, const QStringList &c) {
              const Blob found = m_mediaLibrary.lessonThumbnail(c.at(0).toInt());
              return found.isNull() ? HttpReply::error(404, QStringLiteral("Not found"))
                                    : serveBlob(q, found);
          });
    r.add("GET", QStringLiteral("/storage/ads/(\\d{1,9})\\.png"),
          [this](const Request &q, const QStringList &c) {
              const Blob found = m_mediaLibrary.adImage(c.at(0).toInt());
              return found.isNull() ? HttpReply::error(404, QStringLiteral("Not found"))
                                    : serveBlob(q, found);
          });
    r.add("GET", QStringLiteral("/storage/worksheets/(\\d{1,9})\\.pdf"),
          [this](const Request &q, const QStringList &c) {
              const Blob found = m_mediaLibrary.worksheetPdf(c.at(0).toInt());
              return found.isNull() ? HttpReply::error(404, QStringLiteral("Not found"))
                                    : serveBlob(q, found);
          });

    // The installer, and the record that announces it to the client.
    r.add("GET", QStringLiteral("/api/updater/check-updates"),
          [this](const Request &q, const QStringList &) { return checkForUpdates(q); });
    r.add("GET", QStringLiteral("/downloads/([^/]+)"), [this](const Request &q, const QStringList &c) {
        if (c.at(0) != installerName(QStringLiteral("windows")) &&
            c.at(0) != installerName(QStringLiteral("linux")))
            return HttpReply::error(404, QStringLiteral("Not found"));
        return serveBlob(q, m_mediaLibrary.installer(m_settings.appVersion));
    });

    // The lesson videos: over TLS for the client, which fetches them itself, and on the plain
    // listener for the mBok guide page in a browser that does not trust the development authority.
    for (Router *router : {&m_secure, &m_media})
        router->add("GET", QStringLiteral("/video/(240p|360p|540p|720p|1080p)\\.mp4"),
                    [this](const Request &q, const QStringList &c) { return video(q, c.at(0)); });
}

QString Api::installerName(const QString &osType) const
{
    if (osType == QLatin1String("windows"))
        return QStringLiteral("QiroSetup-%1.exe").arg(m_settings.appVersion);
    if (osType == QLatin1String("linux"))
        return QStringLiteral("QiroSetup-%1.AppImage").arg(m_settings.appVersion);
    return {};
}

HttpReply Api::checkForUpdates(const Request &request) const
{
    const QString osType = request.queryValue(u"os_type").value_or(QString());
    if (osType.isEmpty())
        return validationFailed({{QStringLiteral("os_type"), rules({"validation.required"})}});
    const QString name = installerName(osType);
    if (name.isEmpty())
        return HttpReply::error(404, QStringLiteral("No release for this operating system."));
    const QJsonObject data{
        {QStringLiteral("os_type"), osType},
        {QStringLiteral("App_Version"), m_settings.appVersion},
        {QStringLiteral("App_Path"), m_settings.siteUrl + QStringLiteral("/downloads/") + name},
        {QStringLiteral("App_Size"), MediaLibrary::installerSize()},
        {QStringLiteral("Version_Description"),
         QStringLiteral("الإصدار %1: تحسينات في مشغل الفيديو وأوراق العمل.\n"
                        "Version %1: a smoother video player and faster worksheets.")
             .arg(m_settings.appVersion)}};
    return HttpReply::json({{QStringLiteral("data"), data}});
}

HttpReply Api::video(const Request &request, const QString &quality) const
{
    const Blob found = m_mediaLibrary.video(quality);
    if (!found.isNull())
        return serveBlob(request, found);
    if (m_mediaLibrary.videoState() == MediaLibrary::VideoState::Generating) {
        HttpReply reply =
            HttpReply::text("The lesson videos are still being made; try again in a few seconds.\n", 503);
        reply.setHeader("Retry-After", "2");
        return reply;
    }
    return HttpReply::text(m_mediaLibrary.videoStatus().toUtf8() + '\n', 404);
}

} // namespace qiro::devserver
