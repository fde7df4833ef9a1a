#pragma once

// The stand-in service with its lesson videos ready, for the tests that play them. Header-only:
// only those tests link the stand-in.

#include "devserver.h"
#include "media.h"
#include "services/networking.h"
#include "services/qiro_restfulapi.h"
#include "services/settings_store.h"
#include "utilities/constant.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QString>
#include <memory>

namespace qiro::test {

// Starts the stand-in with a fresh account state. Its videos are kept beside the tests (unless
// `options` names another state folder), so only the first test of a build makes them; `error`
// says why nothing was started, and `toolMissing`, where asked, whether that is for want of ffmpeg.
inline std::unique_ptr<devserver::DevServer>
startVideoService(QString &error, devserver::DevServerOptions options = {}, bool *toolMissing = nullptr)
{
    if (options.stateDir.isEmpty())
        options.stateDir = QCoreApplication::applicationDirPath() + QStringLiteral("/player-test-state");
    auto server = std::make_unique<devserver::DevServer>(options);
    if (!server->start(&error))
        return nullptr;
    if (server->media().videoState() == devserver::MediaLibrary::VideoState::ToolMissing) {
        error = server->media().videoStatus();
        if (toolMissing)
            *toolMissing = true;
        return nullptr;
    }
    if (server->media().videoState() != devserver::MediaLibrary::VideoState::Ready) {
        QSignalSpy finished(server.get(), &devserver::DevServer::videosFinished);
        finished.wait(300000);
    }
    if (server->media().videoState() != devserver::MediaLibrary::VideoState::Ready) {
        error = server->media().videoStatus();
        return nullptr;
    }
    return server;
}

// What a test's start of the stand-in came to: ffmpeg missing is a skip, not a failure.
enum class VideoServiceStart
{
    Started,
    ToolMissing,
    Failed,
};

// startVideoService, then the program's requests go to it and trust its authority.
inline VideoServiceStart startServingVideos(std::unique_ptr<devserver::DevServer> &server,
                                            devserver::DevServerOptions options = {})
{
    QString error;
    bool toolMissing = false;
    server = startVideoService(error, std::move(options), &toolMissing);
    if (!server) {
        if (toolMissing)
            return VideoServiceStart::ToolMissing;
        qWarning("%s", qPrintable(error));
        return VideoServiceStart::Failed;
    }
    MyHttpOverrides::addTrustedRoots(QSslCertificate::fromData(server->caCertificatePem(), QSsl::Pem));
    setQiroRestFulApiURL(server->apiUrl().toString());
    return VideoServiceStart::Started;
}

// Signed in with the e-mail and password of a stand-in account, its token stored as a sign-in
// stores it.
inline bool signInByEmail(const QString &email, const QString &password)
{
    const RequestResult login = QCoro::waitFor(ApiModel().emailLogin(email, password));
    if (!login.isJson())
        return false;
    const QString token = login.json().toObject().value(QStringLiteral("access_token")).toString();
    if (token.isEmpty())
        return false;
    saveAuthToken(token);
    authToken() = token;
    return true;
}

} // namespace qiro::test
