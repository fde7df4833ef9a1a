#pragma once

// The stand-in service with its lesson videos ready, for the tests that play them. Header-only:
// only those tests link the stand-in.

#include "devserver.h"
#include "media.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QString>
#include <memory>

namespace qiro::test {

// Starts the stand-in with a fresh account state. Its videos are kept beside the tests, so only
// the first test of a build makes them; `error` says why nothing was started.
inline std::unique_ptr<devserver::DevServer> startVideoService(QString &error)
{
    devserver::DevServerOptions options;
    options.stateDir = QCoreApplication::applicationDirPath() + QStringLiteral("/player-test-state");
    auto server = std::make_unique<devserver::DevServer>(options);
    if (!server->start(&error))
        return nullptr;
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

} // namespace qiro::test
