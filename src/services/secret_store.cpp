#include "services/secret_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace qiro {

namespace {

const QString kKeychainService = QStringLiteral("Qiro");

// Runs a prepared job to its end and hands it back, still alive, for its result to be read.
// The job must never be deleted while it runs: QtKeychain's Secret Service callbacks point into
// it. It therefore has no parent and is deleted only once finished.
template <typename Job> QCoro::Task<Job *> runJob(Job *job, const QString &key)
{
    job->setAutoDelete(false);
    // Without this a Linux machine without a credential store would get the token in a
    // plain-text file; the caller keeps it in memory instead.
    job->setInsecureFallback(false);
    job->setKey(key);
    // The task starts at once, so the connection exists before the job can finish.
    auto finished = qCoro(static_cast<QKeychain::Job *>(job), &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
    co_return job;
}

} // namespace

SecretBackend::~SecretBackend() = default;

QCoro::Task<std::optional<QString>> KeychainSecretBackend::read(QString key)
{
    auto *job = co_await runJob(new QKeychain::ReadPasswordJob(kKeychainService), key);
    std::optional<QString> result;
    if (job->error() == QKeychain::NoError) {
        result = job->textData();
    }
    job->deleteLater();
    co_return result;
}

QCoro::Task<bool> KeychainSecretBackend::write(QString key, QString value)
{
    auto *prepared = new QKeychain::WritePasswordJob(kKeychainService);
    prepared->setTextData(value);
    auto *job = co_await runJob(prepared, key);
    const bool stored = job->error() == QKeychain::NoError;
    job->deleteLater();
    co_return stored;
}

QCoro::Task<bool> KeychainSecretBackend::remove(QString key)
{
    auto *job = co_await runJob(new QKeychain::DeletePasswordJob(kKeychainService), key);
    const bool gone = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
    job->deleteLater();
    co_return gone;
}

QCoro::Task<std::optional<QString>> UnavailableSecretBackend::read(QString key)
{
    Q_UNUSED(key)
    co_return std::nullopt;
}

QCoro::Task<bool> UnavailableSecretBackend::write(QString key, QString value)
{
    Q_UNUSED(key)
    Q_UNUSED(value)
    co_return false;
}

QCoro::Task<bool> UnavailableSecretBackend::remove(QString key)
{
    Q_UNUSED(key)
    co_return false;
}

} // namespace qiro
