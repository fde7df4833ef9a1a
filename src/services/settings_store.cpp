#include "services/settings_store.h"

#include "utilities/services.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QPointer>
#include <QSettings>
#include <array>

namespace qiro {

namespace {

const QString kAuthToken = QStringLiteral("authToken");
const QString kMtnAuthToken = QStringLiteral("mtnAuthToken");
const QString kLang = QStringLiteral("lang");
const QString kPhoneNumber = QStringLiteral("phoneNumber");
const QString kVideoQuality = QStringLiteral("videoQuality");
const QString kPopupAds = QStringLiteral("popupAds");
const QString kMtnRequestId = QStringLiteral("mtnRequestId");
const QString kZainPhoneNumber = QStringLiteral("zainPhoneNumber");
const QString kZainRequestId = QStringLiteral("zainRequestId");
const QString kSpayPhoneNumber = QStringLiteral("spayPhoneNumber");
const QString kSpayRequestId = QStringLiteral("spayRequestId");
const QString kPathId = QStringLiteral("pathId");
const QString kClassId = QStringLiteral("classId");
const QString kSeen = QStringLiteral("seen");
// Set while a signed-out token may still sit in the protected store: the next start drops it
// before anything can use it.
const QString kSignOutPending = QStringLiteral("signOutPending");
// On: a lesson without a chosen quality plays the lowest rendition offered.
const QString kDataSaver = QStringLiteral("dataSaverMode");
const QString kDownloadsCapMb = QStringLiteral("downloadsCapMb");

enum class ValueType
{
    Text,
    Truth,
    Integer
};

struct PlainKey
{
    const QString &name;
    ValueType type;
};

// Every key kept in the settings file, with the one type it holds. The tokens are not here:
// they never touch the settings file.
const std::array<PlainKey, 15> kPlainKeys{{
    {kLang, ValueType::Text},
    {kPhoneNumber, ValueType::Text},
    {kVideoQuality, ValueType::Text},
    {kPopupAds, ValueType::Truth},
    {kMtnRequestId, ValueType::Text},
    {kZainPhoneNumber, ValueType::Text},
    {kZainRequestId, ValueType::Text},
    {kSpayPhoneNumber, ValueType::Text},
    {kSpayRequestId, ValueType::Text},
    {kPathId, ValueType::Integer},
    {kClassId, ValueType::Integer},
    {kSeen, ValueType::Truth},
    {kSignOutPending, ValueType::Truth},
    {kDataSaver, ValueType::Truth},
    {kDownloadsCapMb, ValueType::Integer},
}};

// The settings file is text on Linux (every value comes back as a string) and the registry on
// Windows (where an integer entered by hand may be a number). A value that is not of the key's
// type counts as absent, so a check never promises what the get cannot deliver.
std::optional<QVariant> typed(ValueType type, const QVariant &stored)
{
    const int id = stored.typeId();
    switch (type) {
    case ValueType::Text:
        if (id == QMetaType::QStringList || !stored.canConvert<QString>()) {
            return std::nullopt;
        }
        return QVariant(stored.toString());
    case ValueType::Truth:
        if (id == QMetaType::Bool) {
            return stored;
        }
        if (id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong ||
            id == QMetaType::ULongLong) {
            return QVariant(stored.toLongLong() != 0);
        }
        if (id == QMetaType::QString || id == QMetaType::QByteArray) {
            const QString text = stored.toString().trimmed();
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1")) {
                return QVariant(true);
            }
            if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
                text == QLatin1String("0")) {
                return QVariant(false);
            }
        }
        return std::nullopt;
    case ValueType::Integer: {
        if (id == QMetaType::Bool || id == QMetaType::QStringList || !stored.canConvert<int>()) {
            return std::nullopt;
        }
        bool ok = false;
        const int value =
            id == QMetaType::QString ? stored.toString().trimmed().toInt(&ok) : stored.toInt(&ok);
        if (!ok) {
            return std::nullopt;
        }
        return QVariant(value);
    }
    }
    return std::nullopt;
}

// Both token reads of one open(); outlives it when the protected store answers too late.
class SecretLoad final : public QObject
{
    Q_OBJECT

public:
    std::array<std::optional<QString>, 2> values;
    std::array<bool, 2> done{false, false};

    [[nodiscard]] bool complete() const { return done[0] && done[1]; }

Q_SIGNALS:
    void settled();
};

QCoro::Task<> readSecretInto(std::shared_ptr<SecretBackend> backend, QString key,
                             std::shared_ptr<SecretLoad> load, std::size_t slot)
{
    std::optional<QString> value = co_await backend->read(key);
    load->values.at(slot) = std::move(value);
    load->done.at(slot) = true;
    if (load->complete()) {
        Q_EMIT load->settled();
    }
}

// The store of the current services, and what the next one opens with.
struct StoreSlot
{
    StoreSlot() = default;
    StoreSlot(const StoreSlot &) = delete;
    StoreSlot &operator=(const StoreSlot &) = delete;
    // Going with its services writes the last plain keys to disk.
    ~StoreSlot() { delete store.data(); }

    QPointer<SettingsStore> store;
    std::shared_ptr<SecretBackend> backend;
    std::chrono::milliseconds secretReadBound = SettingsStore::kSecretReadBound;
};

StoreSlot &slot()
{
    return Services::current().get<StoreSlot>();
}

} // namespace

SettingsStore::SettingsStore(std::shared_ptr<SecretBackend> backend,
                             std::chrono::milliseconds secretReadBound)
    : QObject(QCoreApplication::instance()),
      m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("Qiro"), QStringLiteral("qiro"))),
      m_backend(std::move(backend)), m_secretReadBound(secretReadBound)
{
    // Only this user's own file counts: a fresh installation starts with every key absent,
    // whatever an organisation-wide or system-wide file says.
    m_settings->setFallbacksEnabled(false);
    for (const PlainKey &key : kPlainKeys) {
        if (!m_settings->contains(key.name)) {
            continue;
        }
        if (std::optional<QVariant> value = typed(key.type, m_settings->value(key.name))) {
            m_plain.insert(key.name, *value);
        }
    }
}

SettingsStore::~SettingsStore() = default;

SettingsStore &SettingsStore::instance()
{
    StoreSlot &current = slot();
    if (current.store.isNull()) {
        std::shared_ptr<SecretBackend> backend = current.backend;
        if (!backend) {
            backend = std::make_shared<KeychainSecretBackend>();
        }
        current.store = new SettingsStore(std::move(backend), current.secretReadBound);
    }
    return *current.store;
}

QCoro::Task<> SettingsStore::open()
{
    SettingsStore &store = instance();
    switch (store.m_secretsState) {
    case SecretsState::Loaded:
        co_return;
    case SecretsState::Loading:
        co_await qCoro(&store, &SettingsStore::secretsLoaded);
        co_return;
    case SecretsState::NotLoaded:
        co_await store.loadSecrets();
        co_return;
    }
}

QCoro::Task<> SettingsStore::loadSecrets()
{
    m_secretsState = SecretsState::Loading;
    const QPointer<SettingsStore> self(this);
    const quint64 authRevision = m_authToken.revision;
    const quint64 mtnRevision = m_mtnAuthToken.revision;

    auto load = std::make_shared<SecretLoad>();
    {
        // Each read runs on by itself; one that answers after the bound is simply not used.
        auto authRead = readSecretInto(m_backend, kAuthToken, load, 0);
        auto mtnRead = readSecretInto(m_backend, kMtnAuthToken, load, 1);
    }
    if (!load->complete()) {
        co_await qCoro(load.get(), &SecretLoad::settled, m_secretReadBound);
    }
    if (self.isNull()) {
        co_return;
    }
    // A token saved or removed while the reads were under way is newer than what they found.
    // A store that did not answer may hold a token all the same.
    m_authToken.stored = !load->done[0] || load->values[0].has_value();
    if (load->done[0] && m_authToken.revision == authRevision) {
        m_authToken.value = load->values[0];
    }
    if (load->done[1] && m_mtnAuthToken.revision == mtnRevision) {
        m_mtnAuthToken.value = load->values[1];
    }
    m_secretsState = SecretsState::Loaded;
    if (m_plain.value(kSignOutPending).toBool()) {
        // The student signed out last time and the token could not be removed then: it is not
        // used, and removing it is tried again.
        saveSecret(kAuthToken, std::nullopt);
    }
    Q_EMIT secretsLoaded();
}

bool SettingsStore::sync()
{
    QSettings &settings = *instance().m_settings;
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QCoro::Task<> SettingsStore::flushed()
{
    SettingsStore &store = instance();
    store.m_settings->sync();
    while (store.writingSecrets()) {
        co_await qCoro(&store, &SettingsStore::secretWritesSettled);
    }
}

bool SettingsStore::tokensPersist()
{
    return instance().m_tokensPersist;
}

QCoro::Task<bool> SettingsStore::signOut()
{
    removeAuthToken();
    co_await flushed();
    SettingsStore &store = instance();
    if (!store.m_authToken.stored) {
        co_return true;
    }
    store.savePlain(kSignOutPending, true);
    store.m_settings->sync();
    co_return false;
}

void SettingsStore::resetForTests(std::unique_ptr<SecretBackend> backend,
                                  std::chrono::milliseconds secretReadBound)
{
    StoreSlot &current = slot();
    delete current.store.data();
    current.backend = std::move(backend);
    current.secretReadBound = secretReadBound;
}

std::optional<QVariant> SettingsStore::plain(const QString &key) const
{
    const auto found = m_plain.constFind(key);
    if (found == m_plain.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

bool SettingsStore::savePlain(const QString &key, const QVariant &value)
{
    m_plain.insert(key, value);
    // QSettings writes the file on its own shortly after, from the event loop.
    m_settings->setValue(key, value);
    return m_settings->status() == QSettings::NoError;
}

bool SettingsStore::removePlain(const QString &key)
{
    m_plain.remove(key);
    m_settings->remove(key);
    return m_settings->status() == QSettings::NoError;
}

SettingsStore::Secret &SettingsStore::secret(const QString &key)
{
    return key == kAuthToken ? m_authToken : m_mtnAuthToken;
}

bool SettingsStore::saveSecret(const QString &key, std::optional<QString> value)
{
    Secret &entry = secret(key);
    entry.value = std::move(value);
    ++entry.revision;
    if (!entry.writing) {
        entry.writing = true;
        auto writer = writeSecret(key);
    }
    return m_tokensPersist;
}

QCoro::Task<> SettingsStore::writeSecret(QString key)
{
    const QPointer<SettingsStore> self(this);
    // Held here so a write under way outlives a reset of the store.
    const std::shared_ptr<SecretBackend> backend = m_backend;
    // One write per key at a time, always of the newest value, so a save followed at once by
    // a remove ends removed whatever order the protected store would answer in.
    for (;;) {
        const quint64 revision = secret(key).revision;
        const std::optional<QString> value = secret(key).value;
        // One co_await per statement: GCC 12 mishandles awaited temporaries inside conditionals.
        bool done = false;
        if (value)
            done = co_await backend->write(key, *value);
        else
            done = co_await backend->remove(key);
        if (self.isNull()) {
            co_return;
        }
        m_tokensPersist = done;
        Secret &entry = secret(key);
        if (done) {
            entry.stored = value.has_value();
        }
        if (done && key == kAuthToken && !value) {
            removePlain(kSignOutPending);
        }
        if (entry.revision == revision) {
            entry.writing = false;
            if (!writingSecrets()) {
                Q_EMIT secretWritesSettled();
            }
            co_return;
        }
    }
}

bool SettingsStore::writingSecrets() const
{
    return m_authToken.writing || m_mtnAuthToken.writing;
}

// The free operations reach the store's private view through this one door.
struct SettingsStoreAccess
{
    static std::optional<QString> text(const QString &key)
    {
        const std::optional<QVariant> value = SettingsStore::instance().plain(key);
        return value ? std::optional<QString>(value->toString()) : std::nullopt;
    }

    static std::optional<bool> truth(const QString &key)
    {
        const std::optional<QVariant> value = SettingsStore::instance().plain(key);
        return value ? std::optional<bool>(value->toBool()) : std::nullopt;
    }

    static std::optional<int> integer(const QString &key)
    {
        const std::optional<QVariant> value = SettingsStore::instance().plain(key);
        return value ? std::optional<int>(value->toInt()) : std::nullopt;
    }

    static bool has(const QString &key) { return SettingsStore::instance().m_plain.contains(key); }

    static bool save(const QString &key, const QVariant &value)
    {
        return SettingsStore::instance().savePlain(key, value);
    }

    static bool remove(const QString &key) { return SettingsStore::instance().removePlain(key); }

    static std::optional<QString> secret(const QString &key)
    {
        return SettingsStore::instance().secret(key).value;
    }

    static bool saveSecret(const QString &key, std::optional<QString> value)
    {
        return SettingsStore::instance().saveSecret(key, std::move(value));
    }
};

using Access = SettingsStoreAccess;

bool saveAuthToken(const QString &value)
{
    // A new sign-in takes the place of a token an earlier sign-out could not remove.
    Access::remove(kSignOutPending);
    return Access::saveSecret(kAuthToken, value);
}
std::optional<QString> getAuthToken()
{
    return Access::secret(kAuthToken);
}
bool checkAuthToken()
{
    return Access::secret(kAuthToken).has_value();
}
bool removeAuthToken()
{
    return Access::saveSecret(kAuthToken, std::nullopt);
}

bool saveLang(const QString &value)
{
    return Access::save(kLang, value);
}
std::optional<QString> getLang()
{
    return Access::text(kLang);
}
bool checkLang()
{
    return Access::has(kLang);
}

bool savePhoneNumber(const QString &value)
{
    return Access::save(kPhoneNumber, value);
}
std::optional<QString> getPhoneNumber()
{
    return Access::text(kPhoneNumber);
}
bool checkPhoneNumber()
{
    return Access::has(kPhoneNumber);
}
bool removePhoneNumber()
{
    return Access::remove(kPhoneNumber);
}

bool saveVideoQuality(const QString &value)
{
    return Access::save(kVideoQuality, value);
}
std::optional<QString> getVideoQuality()
{
    return Access::text(kVideoQuality);
}
bool checkVideoQuality()
{
    return Access::has(kVideoQuality);
}

bool savePopupAds(bool value)
{
    return Access::save(kPopupAds, value);
}
std::optional<bool> getPopupAds()
{
    return Access::truth(kPopupAds);
}

bool saveDataSaverMode(bool value)
{
    return Access::save(kDataSaver, value);
}
bool getDataSaverMode()
{
    return Access::truth(kDataSaver).value_or(false);
}

bool saveMtnAuthToken(const QString &value)
{
    return Access::saveSecret(kMtnAuthToken, value);
}
std::optional<QString> getMtnAuthToken()
{
    return Access::secret(kMtnAuthToken);
}

bool saveMtnRequestId(const QString &value)
{
    return Access::save(kMtnRequestId, value);
}
std::optional<QString> getMtnRequestId()
{
    return Access::text(kMtnRequestId);
}

bool saveZainPhoneNumber(const QString &value)
{
    return Access::save(kZainPhoneNumber, value);
}
std::optional<QString> getZainPhoneNumber()
{
    return Access::text(kZainPhoneNumber);
}

bool saveZainRequestId(const QString &value)
{
    return Access::save(kZainRequestId, value);
}
std::optional<QString> getZainRequestId()
{
    return Access::text(kZainRequestId);
}

bool saveSpayPhoneNumber(const QString &value)
{
    return Access::save(kSpayPhoneNumber, value);
}
std::optional<QString> getSpayPhoneNumber()
{
    return Access::text(kSpayPhoneNumber);
}

bool saveSpayRequestId(const QString &value)
{
    return Access::save(kSpayRequestId, value);
}
std::optional<QString> getSpayRequestId()
{
    return Access::text(kSpayRequestId);
}

std::optional<int> getPathId()
{
    return Access::integer(kPathId);
}
bool checkPathId()
{
    return Access::has(kPathId);
}

std::optional<int> getClassId()
{
    return Access::integer(kClassId);
}
bool checkClassId()
{
    return Access::has(kClassId);
}

bool saveSeen(bool value)
{
    return Access::save(kSeen, value);
}
bool getSeen()
{
    return Access::truth(kSeen).value_or(false);
}

bool saveDownloadsCapMb(int value)
{
    return Access::save(kDownloadsCapMb, value);
}
std::optional<int> getDownloadsCapMb()
{
    return Access::integer(kDownloadsCapMb);
}

} // namespace qiro

#include "settings_store.moc"
