#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Where the two access tokens are kept: the operating system's protected per-user store for
// credentials. The settings store reaches it only through this interface, so tests can put a
// fake in its place (SettingsStore::resetForTests).
namespace qiro {

class SecretBackend
{
public:
    SecretBackend() = default;
    SecretBackend(const SecretBackend &) = delete;
    SecretBackend &operator=(const SecretBackend &) = delete;
    virtual ~SecretBackend();

    // The secret stored under key; absent when none is stored or the protected store does not
    // answer.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Whether the protected store now holds value under key.
    [[nodiscard]] virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // Whether the protected store now holds nothing under key (also true when it held nothing).
    [[nodiscard]] virtual QCoro::Task<bool> remove(QString key) = 0;
};

// The platform's credential store through QtKeychain (Windows Credential Manager, the Secret
// Service or KWallet on Linux), under the service name "Qiro". QtKeychain's plaintext fallback
// is switched off: where no credential store answers, every operation fails and nothing is
// written anywhere.
class KeychainSecretBackend final : public SecretBackend
{
public:
    [[nodiscard]] QCoro::Task<std::optional<QString>> read(QString key) override;
    [[nodiscard]] QCoro::Task<bool> write(QString key, QString value) override;
    [[nodiscard]] QCoro::Task<bool> remove(QString key) override;
};

// A machine without any protected store: every operation fails, so the settings store keeps
// the tokens in memory for the run only. Also the safe choice for tests that must never reach
// the developer's own keyring.
class UnavailableSecretBackend final : public SecretBackend
{
public:
    [[nodiscard]] QCoro::Task<std::optional<QString>> read(QString key) override;
    [[nodiscard]] QCoro::Task<bool> write(QString key, QString value) override;
    [[nodiscard]] QCoro::Task<bool> remove(QString key) override;
};

} // namespace qiro
