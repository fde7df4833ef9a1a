#pragma once

#include "services/secret_store.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>

class QSettings;

// The program's persisted per-user settings. Reads come from an in-memory view filled when the
// store opens, so a read after a save sees the new value at once, before it reaches the disk.
// Plain keys live in QSettings; the two access tokens live only in the operating system's
// protected credential store (or, where none answers, in memory for this run).
//
// Start-up: once the QCoreApplication exists, `main` awaits SettingsStore::open() before any
// screen. The store also opens by itself on the first operation (reading the settings file at
// once), but only open() brings the tokens in from the protected store, because that store
// answers asynchronously and reads here never wait. The store belongs to the current services
// object (see utilities/services.h) and goes with it, writing the last plain keys to disk.
//
// Saves and removes return false when, as far as the store knows on return, the value will not
// outlive this run: the settings file has reported a write error, or (for the two tokens) the
// protected store failed to take the last token write. The value is in the in-memory view
// either way; callers need not look at the result.
//
// Tests:
//  1. Before the QCoreApplication exists, point HOME and XDG_CONFIG_HOME (XDG_DATA_HOME,
//     XDG_CACHE_HOME) at a temporary directory, or call QStandardPaths::setTestModeEnabled(true).
//     QSettings fixes its per-user directory on first use, so this must come first.
//  2. Before each case, give it a fresh settings file and a backend that cannot reach the
//     developer's own keyring:
//         QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, freshDir);
//         SettingsStore::resetForTests(std::make_unique<UnavailableSecretBackend>());
//     (or a fake SecretBackend). A case that needs keys present beforehand, such as "pathId",
//     writes them with QSettings(QSettings::NativeFormat, QSettings::UserScope, "Qiro", "qiro")
//     and syncs it (or writes that file's bytes) before its first store operation after the
//     reset. The file holds plain keys only, as "[General]\npathId=3\n".
//  3. Optionally QCoro::waitFor(SettingsStore::open()) to load tokens from the fake backend, and
//     QCoro::waitFor(SettingsStore::flushed()) before looking at the disk or the backend, and
//     before the next reset (a reset while open() or flushed() is awaited leaves them waiting).
namespace qiro {

class SettingsStore final : public QObject
{
    Q_OBJECT

public:
    ~SettingsStore() override;

    // Opens the store (if no operation has yet) and reads both tokens from the protected store
    // into memory. Completes with the tokens absent when the protected store does not answer
    // within the read bound, so start-up never hangs on a dead session bus. A second call
    // completes once the first has.
    static QCoro::Task<> open();

    // Hands the plain keys to the disk now; false when the settings file cannot be written.
    static bool sync();

    // Completes once the plain keys are on disk and no token write to the protected store is
    // still under way (each such write ends on its own, successful or not).
    static QCoro::Task<> flushed();

    // Whether the tokens outlive this run: false once the protected store has refused or failed
    // to answer a write, in which case they are kept in memory only.
    [[nodiscard]] static bool tokensPersist();

    // Removes the access token, here and in the protected store. Completes with false when the
    // protected store still holds it (it refused or did not answer): the token is gone for this
    // run, and the next open() drops it and tries the removal again before anything reads it.
    static QCoro::Task<bool> signOut();

    // Drops the in-memory view (and the open settings file) so that the next operation opens
    // the store afresh, with backend in place of the platform's credential store. Writes already
    // under way finish against the backend they started with. For tests only.
    static void resetForTests(std::unique_ptr<SecretBackend> backend,
                              std::chrono::milliseconds secretReadBound = kSecretReadBound);

    static constexpr std::chrono::milliseconds kSecretReadBound{5000};

Q_SIGNALS:
    // The store's own notices behind open() and flushed(); await those instead.
    void secretsLoaded();
    void secretWritesSettled();

private:
    friend struct SettingsStoreAccess;

    struct Secret
    {
        std::optional<QString> value;
        quint64 revision = 0;
        bool writing = false;
        // Whether the protected store holds a value of this key, as far as this run has seen.
        bool stored = false;
    };

    SettingsStore(std::shared_ptr<SecretBackend> backend, std::chrono::milliseconds secretReadBound);
    static SettingsStore &instance();

    [[nodiscard]] std::optional<QVariant> plain(const QString &key) const;
    bool savePlain(const QString &key, const QVariant &value);
    bool removePlain(const QString &key);

    [[nodiscard]] Secret &secret(const QString &key);
    bool saveSecret(const QString &key, std::optional<QString> value);
    QCoro::Task<> writeSecret(QString key);
    QCoro::Task<> loadSecrets();
    [[nodiscard]] bool writingSecrets() const;

    enum class SecretsState
    {
        NotLoaded,
        Loading,
        Loaded
    };

    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QVariant> m_plain;
    Secret m_authToken;
    Secret m_mtnAuthToken;
    std::shared_ptr<SecretBackend> m_backend;
    std::chrono::milliseconds m_secretReadBound;
    SecretsState m_secretsState = SecretsState::NotLoaded;
    bool m_tokensPersist = true;
};

bool saveAuthToken(const QString &value);
[[nodiscard]] std::optional<QString> getAuthToken();
[[nodiscard]] bool checkAuthToken();
bool removeAuthToken();

bool saveLang(const QString &value);
[[nodiscard]] std::optional<QString> getLang();
[[nodiscard]] bool checkLang();

bool savePhoneNumber(const QString &value);
[[nodiscard]] std::optional<QString> getPhoneNumber();
[[nodiscard]] bool checkPhoneNumber();
bool removePhoneNumber();

bool saveVideoQuality(const QString &value);
[[nodiscard]] std::optional<QString> getVideoQuality();
[[nodiscard]] bool checkVideoQuality();

bool savePopupAds(bool value);
[[nodiscard]] std::optional<bool> getPopupAds();

// The data saver of the profile screen; absent reads as off.
bool saveDataSaverMode(bool value);
[[nodiscard]] bool getDataSaverMode();

bool saveMtnAuthToken(const QString &value);
[[nodiscard]] std::optional<QString> getMtnAuthToken();

bool saveMtnRequestId(const QString &value);
[[nodiscard]] std::optional<QString> getMtnRequestId();

bool saveZainPhoneNumber(const QString &value);
[[nodiscard]] std::optional<QString> getZainPhoneNumber();

bool saveZainRequestId(const QString &value);
[[nodiscard]] std::optional<QString> getZainRequestId();

bool saveSpayPhoneNumber(const QString &value);
[[nodiscard]] std::optional<QString> getSpayPhoneNumber();

bool saveSpayRequestId(const QString &value);
[[nodiscard]] std::optional<QString> getSpayRequestId();

[[nodiscard]] std::optional<int> getPathId();
[[nodiscard]] bool checkPathId();

[[nodiscard]] std::optional<int> getClassId();
[[nodiscard]] bool checkClassId();

// The splash screen's first-run flag ("seen"); absent reads as false.
bool saveSeen(bool value);
[[nodiscard]] bool getSeen();

// How much room the student gives downloaded lessons and worksheets, in megabytes.
bool saveDownloadsCapMb(int value);
[[nodiscard]] std::optional<int> getDownloadsCapMb();

} // namespace qiro
