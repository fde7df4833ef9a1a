/*
 * Checks a settings store that keeps plain values in a settings file, two tokens in a protected
 * store behind SecretBackend, and a view in memory that answers reads at once. Most token cases
 * put a FakeSecretBackend over a FakeVault; the vault outlives the backend, so resetting and
 * opening the store again over it acts like the next start of the program. Token writes finish
 * later, so a test waits for flushed() before it looks at the vault or reopens. main() moves the
 * per-user folders into a temporary one before the application object exists, and init() gives
 * each case a settings folder of its own. Cases that need another environment run this executable
 * again as a child process.
 */
#include "services/secret_store.h"
#include "services/settings_store.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace qiro;
using namespace std::chrono_literals;

namespace {

// Set when this executable runs again inside a private session bus with a Secret Service.
constexpr char kInSessionVariable[] = "QIRO_TST_SETTINGSSTORE_IN_SESSION";

// The protected store as a test sees it: what it holds, what it was asked, and how it answers.
class FakeVault : public QObject
{
    Q_OBJECT

public:
    // The stored tokens by key. A test can fill this before opening the store, or look at it after
    // flushed().
    QHash<QString, QString> entries;
    // Each call is logged as it arrives, before any delay, as in "read authToken".
    QStringList requests;
    // While this is set, reads wait for releaseReads() and readDelay is not used.
    bool holdReads = false;
    // Counts reads that have answered, including those whose answer came too late for the store to
    // use.
    int readsFinished = 0;
    // Writes and removals that have begun but not ended; it has to be 0 once flushed() is done.
    int writesUnderWay = 0;
    // A delay of zero makes the call answer without suspending at all.
    std::chrono::milliseconds readDelay{0};
    std::chrono::milliseconds writeDelay{0};
    std::chrono::milliseconds removeDelay{0};
    bool refuseRemovals = false; // a locked or broken keyring

Q_SIGNALS:
    // Emitted by a test on the vault's behalf; it resumes every read being held at that moment.
    void releaseReads();
};

// Holds no state but its share of the vault. The store owns the backend and drops it on a reset,
// while the test keeps the vault and hands it to the next backend.
class FakeSecretBackend final : public SecretBackend
{
public:
    explicit FakeSecretBackend(std::shared_ptr<FakeVault> vault) : m_vault(std::move(vault)) {}

    // The key is taken by value: the coroutine may resume after the caller's string is gone, and a
    // reference would then dangle.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // This copy lives in the coroutine's frame. After a suspension the backend itself may have
        // been destroyed, so the code below works on the local pointer and no longer on m_vault.
        const std::shared_ptr<FakeVault> vault = m_vault;
        vault->requests << QStringLiteral("read ") + key;
        if (vault->holdReads) {
            co_await qCoro(vault.get(), &FakeVault::releaseReads);
        } else if (vault->readDelay.count() > 0) {
            co_await QCoro::sleepFor(vault->readDelay);
        }
        // Counted after the wait, so a read still being held does not show up here.
        ++vault->readsFinished;
        // A missing key gives no value, which is different from a stored empty text.
        if (!vault->entries.contains(key)) {
            co_return std::nullopt;
        }
        co_return vault->entries.value(key);
    }

    QCoro::Task<bool> write(QString key, QString value) override
    {
        const std::shared_ptr<FakeVault> vault = m_vault;
        vault->requests << QStringLiteral("write ") + key;
        ++vault->writesUnderWay;
        if (vault->writeDelay.count() > 0) {
            co_await QCoro::sleepFor(vault->writeDelay);
        }
        --vault->writesUnderWay;
        // The value lands only after the delay. Were two operations on one key allowed to overlap,
        // the slower would win, not the later; tokenWritesEndWithLastOperation depends on this.
        vault->entries.insert(key, value);
        co_return true;
    }

    QCoro::Task<bool> remove(QString key) override
    {
        const std::shared_ptr<FakeVault> vault = m_vault;
        vault->requests << QStringLiteral("remove ") + key;
        ++vault->writesUnderWay;
        if (vault->removeDelay.count() > 0) {
            co_await QCoro::sleepFor(vault->removeDelay);
        }
        --vault->writesUnderWay;
        // A refused removal leaves the entry in place and reports false. It is no longer counted
        // as under way, so flushed() need not hang on it.
        if (vault->refuseRemovals) {
            co_return false;
        }
        // Removing a key that is not there also succeeds.
        vault->entries.remove(key);
        co_return true;
    }

private:
    std::shared_ptr<FakeVault> m_vault;
};

// The functions of one text key, so that one test body can run over every key. A null pointer
// marks an operation the key does not offer, and callers have to test for it before the call.
struct TextOperations
{
    bool (*save)(const QString &);
    std::optional<QString> (*get)();
    bool (*check)();  // null where the key has no check operation
    bool (*remove)(); // null where the key has no remove operation
};

// Built on the first call and shared afterwards. The hash keys are also the names under which the
// values lie in the settings file or the vault, as textKeys() checks. The order of a QHash is not
// fixed, so the rows made from it may come in any order.
const QHash<QString, TextOperations> &textOperations()
{
    static const QHash<QString, TextOperations> operations{
        {QStringLiteral("authToken"), {saveAuthToken, getAuthToken, checkAuthToken, removeAuthToken}},
        {QStringLiteral("lang"), {saveLang, getLang, checkLang, nullptr}},
        {QStringLiteral("phoneNumber"),
         {savePhoneNumber, getPhoneNumber, checkPhoneNumber, removePhoneNumber}},
        {QStringLiteral("videoQuality"), {saveVideoQuality, getVideoQuality, checkVideoQuality, nullptr}},
        {QStringLiteral("mtnAuthToken"), {saveMtnAuthToken, getMtnAuthToken, nullptr, nullptr}},
        {QStringLiteral("mtnRequestId"), {saveMtnRequestId, getMtnRequestId, nullptr, nullptr}},
        {QStringLiteral("zainPhoneNumber"), {saveZainPhoneNumber, getZainPhoneNumber, nullptr, nullptr}},
        {QStringLiteral("zainRequestId"), {saveZainRequestId, getZainRequestId, nullptr, nullptr}},
        {QStringLiteral("spayPhoneNumber"), {saveSpayPhoneNumber, getSpayPhoneNumber, nullptr, nullptr}},
        {QStringLiteral("spayRequestId"), {saveSpayRequestId, getSpayRequestId, nullptr, nullptr}},
    };
    return operations;
}

// The store's file, as any other program of this user would open it.
std::unique_ptr<QSettings> settingsFile()
{
    // The file is looked up through the path last given to QSettings::setPath(), so this opens the
    // file of the case now running.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Qiro"),
                                       QStringLiteral("qiro"));
}

// Every file under root whose bytes hold text, in the encodings a careless writer might use.
QStringList filesContaining(const QString &root, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // A QChar takes two bytes, hence size() * 2; the bytes are in the machine's own order, as a
    // raw dump of a QString would be.
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // Without the closing equals signs the pattern matches both padded and unpadded base64.
    const QByteArray base64 = utf8.toBase64(QByteArray::OmitTrailingEquals);
    QStringList found;
    // Hidden files have to be asked for, or a token in a dot file would go unnoticed.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // Entries that cannot be opened for reading, such as sockets, are passed over.
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray bytes = file.readAll();
        if (bytes.contains(utf8) || bytes.contains(utf16) || bytes.contains(base64)) {
            found << path;
        }
    }
    return found;
}

// Names the backend a data row wants. The row holds the name and not an object because the test
// builds a new backend for each opening.
enum class Backend
{
    Unavailable,
    Keychain
};

struct ChildRun
{
    // Stays false if the child did not start, ran out of time or crashed; exitCode means something
    // only when this is true.
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

// Runs test functions of this executable in a process of their own: QtKeychain picks its
// backend once per process, from the environment.
ChildRun runThisTest(const QStringList &functions, const QHash<QString, QString> &environment,
                     const QString &wrapper = QString())
{
    QProcess child;
    // Starts from this process's environment, which already has the folders set by main(); the
    // child's own main() then replaces them with its own. The entries passed in win over inherited
    // ones.
    QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
        childEnvironment.insert(it.key(), it.value());
    }
    child.setProcessEnvironment(childEnvironment);
    // Both output channels go into one, so the Qt Test report and any warnings can be searched and
    // shown together.
    child.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QCoreApplication::applicationFilePath()};
    arguments << functions;
    if (wrapper.isEmpty()) {
        // takeFirst() removes the program's path from the list. The list is passed by reference,
        // so the child receives only the function names.
        child.start(arguments.takeFirst(), arguments);
    } else {
        // The double dash ends the wrapper's own options; what follows is the command it runs:
        // this executable's path, then the test functions.
        child.start(wrapper, QStringList{QStringLiteral("--")} + arguments);
    }
    ChildRun run;
    // The waits stop at the first failure, and the child gets up to 120000 ms, two minutes, to
    // end. A crash does not count as finished.
    run.finished =
        child.waitForStarted() && child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit;
    run.exitCode = child.exitCode();
    run.output = child.readAll();
    return run;
}

} // namespace

// Lets the enum be stored in a QVariant, which test data columns need. The macro specialises a
// template of Qt's and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Backend)

class TestSettingsStore : public QObject
{
    Q_OBJECT

public:
    explicit TestSettingsStore(QString root) : m_root(std::move(root)) {}

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function, and around each row where
    // there is data.
    void init();
    void cleanup();

    void freshStoreHoldsNothing();
    void textKeys_data();
    void textKeys();
    void truthKeys();
    void valuesSurviveReopening();
    void studyPathAndClassFromSettingsFile_data();
    void studyPathAndClassFromSettingsFile();
    void removeAuthTokenKeepsEverythingElse();
    void tokensNeverReachAFile_data();
    void tokensNeverReachAFile();
    void tokensNeverReachAFileOnKWalletPath();
    void openLoadsTokensFromProtectedStore();
    void tokenWritesEndWithLastOperation_data();
    void tokenWritesEndWithLastOperation();
    void openIsBoundedWhenProtectedStoreHangs();
    void tokenSavedWhileOpeningWins();
    void signOutRemovesTheToken_data();
    void signOutRemovesTheToken();
    void signOutTheKeyringRefusedEndsAtTheNextStart();
    void signInAfterAnUnfinishedSignOutStays();
    void realSecretService();
    // Skips itself in an ordinary run; realSecretService() starts it in a child process.
    void realSecretServiceInSession();

private:
    void useFreshSettingsLocation();
    void reopen(std::unique_ptr<SecretBackend> backend,
                std::chrono::milliseconds bound = SettingsStore::kSecretReadBound);

    // The temporary folder made by main(). Everything per user lies below it, so searching it
    // covers the whole run.
    QString m_root;
    // Number of the latest settings folder. It goes up with each init() and also makes the markers
    // in tokensNeverReachAFile() differ from row to row.
    int m_case = 0;
};

void TestSettingsStore::useFreshSettingsLocation()
{
    // QSettings caches files by name, so each case gets a directory of its own.
    const QString dir = m_root + QStringLiteral("/config/case-%1").arg(++m_case);
    QVERIFY(QDir().mkpath(dir));
    // Qt honours this path for NativeFormat only where that is a file, as on Linux; on Windows and
    // macOS the call has no effect.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);
}

// Plays a restart of the program: the store is replaced and loads again from the settings file and
// the given backend. It does not wait for earlier token writes, so a test that expects those in
// the vault calls flushed() first.
void TestSettingsStore::reopen(std::unique_ptr<SecretBackend> backend, std::chrono::milliseconds bound)
{
    SettingsStore::resetForTests(std::move(backend), bound);
    // waitFor() runs the event loop until open() is done, which the delayed answers of the fake
    // backend need.
    QCoro::waitFor(SettingsStore::open());
}

void TestSettingsStore::init()
{
    useFreshSettingsLocation();
    // The store is reset but not opened, so a test can choose its own backend or act before
    // open().
    SettingsStore::resetForTests(std::make_unique<UnavailableSecretBackend>());
}

void TestSettingsStore::cleanup()
{
    // Waits for token writes still under way before the store is replaced, so none of them runs on
    // into the next case. Qt Test calls this also after a failed check has left the test early.
    QCoro::waitFor(SettingsStore::flushed());
    SettingsStore::resetForTests(std::make_unique<UnavailableSecretBackend>());
}

void TestSettingsStore::freshStoreHoldsNothing()
{
    QCoro::waitFor(SettingsStore::open());
    for (auto it = textOperations().cbegin(); it != textOperations().cend(); ++it) {
        QVERIFY2(!it->get().has_value(), qPrintable(it.key()));
        if (it->check) {
            QVERIFY2(!it->check(), qPrintable(it.key()));
        }
    }
    QVERIFY(!getPopupAds().has_value());
    // getSeen() returns a plain bool, so a missing value reads as false; the getters that return
    // an optional can tell missing from false.
    QVERIFY(!getSeen());
    QVERIFY(!checkPathId());
    QVERIFY(!getPathId().has_value());
    QVERIFY(!checkClassId());
    QVERIFY(!getClassId().has_value());
}

void TestSettingsStore::textKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("token");
    for (auto it = textOperations().cbegin(); it != textOperations().cend(); ++it) {
        // The comparison ignores case because one of the two tokens is spelled "authToken" and the
        // other "mtnAuthToken"; a strict match on "AuthToken" would find only the second.
        QTest::newRow(qPrintable(it.key()))
            << it.key() << it.key().endsWith(QLatin1String("AuthToken"), Qt::CaseInsensitive);
    }
}

void TestSettingsStore::textKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, token);
    // value() returns a copy, and binding it to a const reference keeps that copy alive to the end
    // of the function.
    const TextOperations &op = textOperations().value(key);
    const auto vault = std::make_shared<FakeVault>();
    // Token writes answer late, so what a read sees can only come from the in-memory view.
    vault->writeDelay = 30ms;
    vault->removeDelay = 30ms;
    reopen(std::make_unique<FakeSecretBackend>(vault));

    // Plain text, Arabic, the empty text, and characters with a meaning in the settings file's
    // syntax.
    const QStringList values{QStringLiteral("first"), QStringLiteral("مرحبا بالعالم"), QString(),
                             QStringLiteral("a,b=c; \"d\" @e\n")};
    for (const QString &value : values) {
        op.save(value);
        // No event loop has run since the save, so a value that comes back here was not fetched
        // from the vault.
        QCOMPARE(op.get(), std::optional<QString>(value));
        if (op.check) {
            // The empty text counts as set.
            QVERIFY(op.check());
        }
    }

    if (op.remove) {
        op.remove();
        QVERIFY(!op.get().has_value());
        QVERIFY(op.check && !op.check());
    }

    QCoro::waitFor(SettingsStore::flushed());
    const auto file = settingsFile();
    if (token) {
        // A token must not be in the settings file under its key, whether or not it was removed.
        QVERIFY(!file->contains(key));
        // The last value saved is still in the vault if the key has no remove operation:
        // mtnAuthToken stays, authToken is gone.
        QCOMPARE(vault->entries.contains(key), op.remove == nullptr);
    } else {
        // The same rule for the file: lang stays in it, while phoneNumber has been removed.
        QCOMPARE(file->contains(key), op.remove == nullptr);
    }
}

void TestSettingsStore::truthKeys()
{
    // A stored false is a value of its own, not the same as nothing stored, so the getter has to
    // return an optional that holds false.
    QVERIFY(savePopupAds(false));
    QCOMPARE(getPopupAds(), std::optional<bool>(false));
    savePopupAds(true);
    QCOMPARE(getPopupAds(), std::optional<bool>(true));
    savePopupAds(false);
    QCOMPARE(getPopupAds(), std::optional<bool>(false));

    QVERIFY(!getSeen());
    saveSeen(true);
    QVERIFY(getSeen());
    // Brings the file up to date before a separate QSettings object reads it.
    QVERIFY(SettingsStore::sync());
    // The file holds the word "true", and other code that opens it relies on that form.
    QCOMPARE(settingsFile()->value(QStringLiteral("seen")).toString(), QStringLiteral("true"));

    // This backend keeps nothing, so the two values can only have come back from the settings
    // file.
    reopen(std::make_unique<UnavailableSecretBackend>());
    QCOMPARE(getPopupAds(), std::optional<bool>(false));
    QVERIFY(getSeen());
}

void TestSettingsStore::valuesSurviveReopening()
{
    const auto vault = std::make_shared<FakeVault>();
    reopen(std::make_unique<FakeSecretBackend>(vault));
    saveLang(QStringLiteral("ar"));
    // Saved as the empty text on purpose: after reopening it has to count as set, not as missing.
    savePhoneNumber(QString());
    saveVideoQuality(QStringLiteral("720p"));
    savePopupAds(false);
    // Commas, equals signs, quotes, "@" and line breaks all mean something in the file's syntax.
    saveMtnRequestId(QStringLiteral("a,b=c; \"d\" @e\nمرحبا"));
    saveZainPhoneNumber(QStringLiteral("0912345678"));
    saveZainRequestId(QStringLiteral("zain-2"));
    saveSpayPhoneNumber(QStringLiteral("0123456789"));
    saveSpayRequestId(QStringLiteral("spay-3"));
    saveAuthToken(QStringLiteral("token-a"));
    saveMtnAuthToken(QStringLiteral("token-m"));
    saveSeen(true);
    // The two tokens reach the vault only after their saves have returned; without this wait the
    // next store could open before they are there.
    QCoro::waitFor(SettingsStore::flushed());

    // A new process: a new store over the same file and the same protected store.
    reopen(std::make_unique<FakeSecretBackend>(vault));
    QCOMPARE(getLang(), std::optional<QString>(QStringLiteral("ar")));
    QVERIFY(checkPhoneNumber());
    QCOMPARE(getPhoneNumber(), std::optional<QString>(QString()));
    QCOMPARE(getVideoQuality(), std::optional<QString>(QStringLiteral("720p")));
    QCOMPARE(getPopupAds(), std::optional<bool>(false));
    QCOMPARE(getMtnRequestId(), std::optional<QString>(QStringLiteral("a,b=c; \"d\" @e\nمرحبا")));
    QCOMPARE(getZainPhoneNumber(), std::optional<QString>(QStringLiteral("0912345678")));
    QCOMPARE(getZainRequestId(), std::optional<QString>(QStringLiteral("zain-2")));
    QCOMPARE(getSpayPhoneNumber(), std::optional<QString>(QStringLiteral("0123456789")));
    QCOMPARE(getSpayRequestId(), std::optional<QString>(QStringLiteral("spay-3")));
    QCOMPARE(getAuthToken(), std::optional<QString>(QStringLiteral("token-a")));
    QCOMPARE(getMtnAuthToken(), std::optional<QString>(QStringLiteral("token-m")));
    QVERIFY(getSeen());

    // A removal persists too.
    removePhoneNumber();
    // Only the sign-in token and the phone number are removed; the language is checked at the end
    // to show that the rest of the file was kept.
    removeAuthToken();
    QCoro::waitFor(SettingsStore::flushed());
    reopen(std::make_unique<FakeSecretBackend>(vault));
    QVERIFY(!checkPhoneNumber());
    QVERIFY(!checkAuthToken());
    QCOMPARE(getLang(), std::optional<QString>(QStringLiteral("ar")));
}

void TestSettingsStore::studyPathAndClassFromSettingsFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<std::optional<int>>("pathId");
    QTest::addColumn<std::optional<int>>("classId");

    // An empty array means that no file is written at all.
    QTest::newRow("no file") << QByteArray() << std::optional<int>() << std::optional<int>();
    QTest::newRow("both") << QByteArray("[General]\npathId=3\nclassId=12\n") << std::optional<int>(3)
                          << std::optional<int>(12);
    QTest::newRow("path only") << QByteArray("[General]\npathId=7\nlang=en\n") << std::optional<int>(7)
                               << std::optional<int>();
    // Zero must not be taken for "not set", so the check has to ask whether the key is there and
    // not whether the number is non-zero.
    QTest::newRow("zero is a value") << QByteArray("[General]\nclassId=0\n") << std::optional<int>()
                                     << std::optional<int>(0);
    // Text that is no whole number counts as not set: neither abc nor 1.5 becomes 0 or 1.
    QTest::newRow("not integers") << QByteArray("[General]\npathId=abc\nclassId=1.5\n")
                                  << std::optional<int>() << std::optional<int>();
    // QSettings reads keys under [General] as top-level ones. Under [Other] the same name becomes
    // Other/pathId, which the store must not pick up.
    QTest::newRow("other group") << QByteArray("[Other]\npathId=3\n") << std::optional<int>()
                                 << std::optional<int>();
}

void TestSettingsStore::studyPathAndClassFromSettingsFile()
{
    QFETCH(QByteArray, file);
    QFETCH(std::optional<int>, pathId);
    QFETCH(std::optional<int>, classId);

    if (!file.isEmpty()) {
        // The QSettings object is used only to learn the path and is gone after this statement, so
        // the file is then written by hand, byte for byte.
        const QString path = settingsFile()->fileName();
        // The folder for the file may not exist yet, and QFile does not create folders.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        out.close();
    }
    // Opens a new store after the file is in place, so the values are read from it.
    reopen(std::make_unique<UnavailableSecretBackend>());

    // The check and the getter have to agree: a value the getter cannot deliver must not be
    // reported as present.
    QCOMPARE(checkPathId(), pathId.has_value());
    QCOMPARE(getPathId(), pathId);
    QCOMPARE(checkClassId(), classId.has_value());
    QCOMPARE(getClassId(), classId);
}

void TestSettingsStore::removeAuthTokenKeepsEverythingElse()
{
    const auto vault = std::make_shared<FakeVault>();
    reopen(std::make_unique<FakeSecretBackend>(vault));
    saveAuthToken(QStringLiteral("signed-in"));
    saveMtnAuthToken(QStringLiteral("mtn-token"));
    saveLang(QStringLiteral("en"));
    savePhoneNumber(QStringLiteral("0911111111"));
    saveVideoQuality(QStringLiteral("360p"));
    savePopupAds(true);
    saveMtnRequestId(QStringLiteral("m"));
    saveZainPhoneNumber(QStringLiteral("0922222222"));
    saveZainRequestId(QStringLiteral("z"));
    saveSpayPhoneNumber(QStringLiteral("0123333333"));
    saveSpayRequestId(QStringLiteral("s"));
    saveSeen(true);

    // Signing out this way takes one token only. The result is checked twice, first in memory and
    // then after reopening, so a removal that cleared more in the file or the vault would show.
    removeAuthToken();
    QVERIFY(!checkAuthToken());
    QVERIFY(!getAuthToken().has_value());

    QCoro::waitFor(SettingsStore::flushed());
    reopen(std::make_unique<FakeSecretBackend>(vault));
    QVERIFY(!checkAuthToken());
    QCOMPARE(getMtnAuthToken(), std::optional<QString>(QStringLiteral("mtn-token")));
    QCOMPARE(getLang(), std::optional<QString>(QStringLiteral("en")));
    QCOMPARE(getPhoneNumber(), std::optional<QString>(QStringLiteral("0911111111")));
    QCOMPARE(getVideoQuality(), std::optional<QString>(QStringLiteral("360p")));
    QCOMPARE(getPopupAds(), std::optional<bool>(true));
    QCOMPARE(getMtnRequestId(), std::optional<QString>(QStringLiteral("m")));
    QCOMPARE(getZainPhoneNumber(), std::optional<QString>(QStringLiteral("0922222222")));
    QCOMPARE(getZainRequestId(), std::optional<QString>(QStringLiteral("z")));
    QCOMPARE(getSpayPhoneNumber(), std::optional<QString>(QStringLiteral("0123333333")));
    QCOMPARE(getSpayRequestId(), std::optional<QString>(QStringLiteral("s")));
    QVERIFY(getSeen());
}

void TestSettingsStore::tokensNeverReachAFile_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::newRow("no protected store") << Backend::Unavailable;
    // The real QtKeychain with the session bus pointing nowhere, as on a Linux session
    // without a Secret Service.
    QTest::newRow("QtKeychain without a session bus") << Backend::Keychain;
}

void TestSettingsStore::tokensNeverReachAFile()
{
    QFETCH(Backend, backend);
    // Builds a new backend for each opening, because the store takes ownership of the one it is
    // given. The return type is spelled out since the two branches return different types.
    const auto makeBackend = [backend]() -> std::unique_ptr<SecretBackend> {
        if (backend == Backend::Keychain) {
            return std::make_unique<KeychainSecretBackend>();
        }
        return std::make_unique<UnavailableSecretBackend>();
    };
    // Markers of this row only: the rows before left their files under the same root.
    const QString token = QStringLiteral("tok-4f1c9e2b7a-secret-%1").arg(m_case);
    const QString mtnToken = QStringLiteral("mtn-8d3a6b0c5e-secret-%1").arg(m_case);
    const QString phone = QStringLiteral("phone-2b7e4d9a1c-%1").arg(m_case);

    reopen(makeBackend());
    QVERIFY(!checkAuthToken());
    saveAuthToken(token);
    saveMtnAuthToken(mtnToken);
    savePhoneNumber(phone);
    QCOMPARE(getAuthToken(), std::optional<QString>(token));
    QCOMPARE(getMtnAuthToken(), std::optional<QString>(mtnToken));

    QCoro::waitFor(SettingsStore::flushed());
    // Still there for the rest of the run, though nothing could keep it.
    QVERIFY(!SettingsStore::tokensPersist());
    QCOMPARE(getAuthToken(), std::optional<QString>(token));
    QCOMPARE(getMtnAuthToken(), std::optional<QString>(mtnToken));

    // The search does see what was written: the phone number is in the settings file.
    QCOMPARE(filesContaining(m_root, phone), QStringList{settingsFile()->fileName()});
    QCOMPARE(filesContaining(m_root, token), QStringList());
    QCOMPARE(filesContaining(m_root, mtnToken), QStringList());

    // The next run starts signed out, and closing the store wrote no token either.
    reopen(makeBackend());
    QVERIFY(!checkAuthToken());
    QVERIFY(!getMtnAuthToken().has_value());
    QCOMPARE(getPhoneNumber(), std::optional<QString>(phone));
    QCOMPARE(filesContaining(m_root, token), QStringList());
    QCOMPARE(filesContaining(m_root, mtnToken), QStringList());
}

void TestSettingsStore::tokensNeverReachAFileOnKWalletPath()
{
    // In a KDE 4 session QtKeychain goes to KWallet, the one path where its plain-text fallback
    // would take over when nothing answers; the default path above goes through libsecret.
    const ChildRun run = runThisTest({QStringLiteral("tokensNeverReachAFile")},
                                     {{QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE")},
                                      {QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("4")}});
    // The child's whole report serves as the failure message, since its details are not visible
    // otherwise.
    QVERIFY2(run.finished && run.exitCode == 0, run.output.constData());
    // The exit code is also 0 when a test is skipped, so the report has to show that this very row
    // ran and passed.
    QVERIFY2(run.output.contains(
                 "PASS   : TestSettingsStore::tokensNeverReachAFile(QtKeychain without a session bus)"),
             run.output.constData());
}

void TestSettingsStore::openLoadsTokensFromProtectedStore()
{
    const auto vault = std::make_shared<FakeVault>();
    vault->entries.insert(QStringLiteral("authToken"), QStringLiteral("stored-token"));
    vault->entries.insert(QStringLiteral("mtnAuthToken"), QStringLiteral("stored-mtn"));
    // The delay makes the reads finish later than the call, so the tokens are there only if open()
    // really waits for them.
    vault->readDelay = 20ms;
    reopen(std::make_unique<FakeSecretBackend>(vault));

    QCOMPARE(getAuthToken(), std::optional<QString>(QStringLiteral("stored-token")));
    QVERIFY(checkAuthToken());
    QCOMPARE(getMtnAuthToken(), std::optional<QString>(QStringLiteral("stored-mtn")));
    QVERIFY(SettingsStore::tokensPersist());

    // Opening again asks the protected store nothing more.
    const qsizetype asked = vault->requests.size();
    QCoro::waitFor(SettingsStore::open());
    QCOMPARE(vault->requests.size(), asked);
}

void TestSettingsStore::tokenWritesEndWithLastOperation_data()
{
    // Each step is "save:<value>" or "remove"; writes answer slower than removals, so only
    // one operation at a time per key keeps the protected store in step with the program.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<std::optional<QString>>("stored");

    // If both ran at once, the removal would end immediately and the write would put "a" back 40
    // ms later, leaving a token after sign-out.
    QTest::newRow("save then remove")
        << QStringList{QStringLiteral("save:a"), QStringLiteral("remove")} << std::optional<QString>();
    QTest::newRow("remove then save") << QStringList{QStringLiteral("remove"), QStringLiteral("save:b")}
                                      << std::optional<QString>(QStringLiteral("b"));
    QTest::newRow("saves in a row") << QStringList{QStringLiteral("save:a"), QStringLiteral("save:b"),
                                                   QStringLiteral("save:c")}
                                    << std::optional<QString>(QStringLiteral("c"));
    QTest::newRow("save, remove, save")
        << QStringList{QStringLiteral("save:a"), QStringLiteral("remove"), QStringLiteral("save:d")}
        << std::optional<QString>(QStringLiteral("d"));
}

void TestSettingsStore::tokenWritesEndWithLastOperation()
{
    QFETCH(QStringList, steps);
    QFETCH(std::optional<QString>, stored);

    const auto vault = std::make_shared<FakeVault>();
    // An older token is in the vault from the start, so a removal that never arrives is noticed
    // too.
    vault->entries.insert(QStringLiteral("authToken"), QStringLiteral("old"));
    vault->writeDelay = 40ms;
    reopen(std::make_unique<FakeSecretBackend>(vault));
    QCOMPARE(getAuthToken(), std::optional<QString>(QStringLiteral("old")));

    for (const QString &step : steps) {
        if (step == QLatin1String("remove")) {
            removeAuthToken();
        } else {
            // Cuts off the five characters of "save:", so "save:b" stores "b".
            saveAuthToken(step.mid(5));
        }
    }
    // The view in memory follows each step at once, while the vault may still be busy with the
    // first.
    QCOMPARE(getAuthToken(), stored);

    QCoro::waitFor(SettingsStore::flushed());
    // flushed() must not return while an operation is still on its way.
    QCOMPARE(vault->writesUnderWay, 0);
    QCOMPARE(vault->entries.contains(QStringLiteral("authToken")), stored.has_value());
    if (stored) {
        QCOMPARE(vault->entries.value(QStringLiteral("authToken")), *stored);
    }
    QVERIFY(SettingsStore::tokensPersist());
    QCOMPARE(getAuthToken(), stored);
}

void TestSettingsStore::openIsBoundedWhenProtectedStoreHangs()
{
    const auto vault = std::make_shared<FakeVault>();
    vault->entries.insert(QStringLiteral("authToken"), QStringLiteral("late-token"));
    vault->holdReads = true;
    // The reads are held and would never answer, so only the bound of 50 ms lets open() return.
    reopen(std::make_unique<FakeSecretBackend>(vault), 50ms);

    // open() came back although neither read has answered.
    QCOMPARE(vault->readsFinished, 0);
    QVERIFY(!checkAuthToken());
    QVERIFY(!getMtnAuthToken().has_value());

    // An answer after the bound does not change what the program already decided on.
    Q_EMIT vault->releaseReads();
    // Runs the event loop until both reads, one for each token, have ended; checking earlier would
    // prove nothing about late answers.
    QTRY_COMPARE(vault->readsFinished, 2);
    QVERIFY(!checkAuthToken());
}

void TestSettingsStore::tokenSavedWhileOpeningWins()
{
    const auto vault = std::make_shared<FakeVault>();
    vault->entries.insert(QStringLiteral("authToken"), QStringLiteral("old"));
    vault->entries.insert(QStringLiteral("mtnAuthToken"), QStringLiteral("old-mtn"));
    // The reads answer with the old token before the new one reaches the protected store.
    vault->readDelay = 30ms;
    vault->writeDelay = 150ms;
    // Uses resetForTests() and not reopen(), because the test has to act between the start and the
    // end of open().
    SettingsStore::resetForTests(std::make_unique<FakeSecretBackend>(vault));

    // A QCoro task runs at once up to its first suspension, so opening is already under way when
    // the next line saves a token.
    QCoro::Task<> opening = SettingsStore::open();
    saveAuthToken(QStringLiteral("new"));
    QCoro::waitFor(opening);

    // The reads answer after 30 ms with "old", and the write lands only after 150 ms. The late
    // answer must therefore not replace the newer token in memory.
    QCOMPARE(getAuthToken(), std::optional<QString>(QStringLiteral("new")));
    // The save concerned one key only, so the other token is still loaded as usual.
    QCOMPARE(getMtnAuthToken(), std::optional<QString>(QStringLiteral("old-mtn")));
}

void TestSettingsStore::signOutRemovesTheToken_data()
{
    QTest::addColumn<bool>("keyringHoldsIt");
    QTest::addColumn<bool>("refuseRemovals");
    // The result expected from signOut(): true when no token is left behind in the keyring.
    QTest::addColumn<bool>("complete");
    QTest::newRow("removed from the keyring") << true << false << true;
    QTest::newRow("the keyring refuses to remove it") << true << true << false;
    // Never stored there (no keyring in this session): nothing is left behind to report.
    QTest::newRow("only ever in memory") << false << true << true;
}

void TestSettingsStore::signOutRemovesTheToken()
{
    QFETCH(bool, keyringHoldsIt);
    QFETCH(bool, refuseRemovals);
    QFETCH(bool, complete);
    const auto vault = std::make_shared<FakeVault>();
    if (keyringHoldsIt) {
        vault->entries.insert(QStringLiteral("authToken"), QStringLiteral("tok"));
    }
    vault->refuseRemovals = refuseRemovals;
    reopen(std::make_unique<FakeSecretBackend>(vault));
    if (!keyringHoldsIt) {
        // Signed in this run while the keyring takes nothing.
        reopen(std::make_unique<UnavailableSecretBackend>());
        // With nothing to keep it, this token lives only in memory; the flush after it lets the
        // failing write end before the sign-out.
        saveAuthToken(QStringLiteral("tok"));
        QCoro::waitFor(SettingsStore::flushed());
    }
    QVERIFY(checkAuthToken());
    QCOMPARE(QCoro::waitFor(SettingsStore::signOut()), complete);
    // Signed out for the rest of this run in every case.
    QVERIFY(!checkAuthToken());
}

void TestSettingsStore::signOutTheKeyringRefusedEndsAtTheNextStart()
{
    const auto vault = std::make_shared<FakeVault>();
    vault->entries.insert(QStringLiteral("authToken"), QStringLiteral("tok"));
    vault->refuseRemovals = true;
    reopen(std::make_unique<FakeSecretBackend>(vault));
    // The refusal is reported to the caller, and the vault still holds the token just as it did
    // while the user was signed in.
    QVERIFY(!QCoro::waitFor(SettingsStore::signOut()));
    QVERIFY(vault->entries.contains(QStringLiteral("authToken")));

    // Next start, the keyring still refuses: the token it holds signs nobody in.
    reopen(std::make_unique<FakeSecretBackend>(vault));
    // The vault alone cannot tell that a sign-out took place, so the store has to remember it
    // elsewhere and leave the token unused.
    QVERIFY(!checkAuthToken());
    // Lets a removal tried during this start end while the vault still refuses, before the refusal
    // is lifted.
    QCoro::waitFor(SettingsStore::flushed());

    // The start after that, the keyring works again: the token goes for good.
    vault->refuseRemovals = false;
    reopen(std::make_unique<FakeSecretBackend>(vault));
    QVERIFY(!checkAuthToken());
    QCoro::waitFor(SettingsStore::flushed());
    // No test step asked for this removal: opening the store is enough to finish the earlier
    // sign-out.
    QVERIFY(!vault->entries.contains(QStringLiteral("authToken")));

    // Nothing is dropped any more once it is gone: a later sign-in keeps the student signed in.
    saveAuthToken(QStringLiteral("later"));
    QCoro::waitFor(SettingsStore::flushed());
    reopen(std::make_unique<FakeSecretBackend>(vault));
    QCOMPARE(getAuthToken(), std::optional<QString>(QStringLiteral("later")));
}

void TestSettingsStore::signInAfterAnUnfinishedSignOutStays()
{
    const auto vault = std::make_shared<FakeVault>();
    vault->entries.insert(QStringLiteral("authToken"), QStringLiteral("tok"));
    vault->refuseRemovals = true;
    reopen(std::make_unique<FakeSecretBackend>(vault));
    QVERIFY(!QCoro::waitFor(SettingsStore::signOut()));
    // The vault refuses removals but accepts writes, so the new token replaces the old one. The
    // unfinished sign-out must end here, or the next start would treat "new" as the token to be
    // dropped.
    saveAuthToken(QStringLiteral("new"));
    QCoro::waitFor(SettingsStore::flushed());
    reopen(std::make_unique<FakeSecretBackend>(vault));
    QCOMPARE(getAuthToken(), std::optional<QString>(QStringLiteral("new")));
}

void TestSettingsStore::realSecretService()
{
    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (session.isEmpty() || daemon.isEmpty()) {
        QSKIP("dbus-run-session or gnome-keyring-daemon is not installed");
    }
    // The wrapper starts a private session bus and runs this executable on it. The variable tells
    // the child's main() to keep that bus address and the test to run instead of skipping.
    const ChildRun run =
        runThisTest({QStringLiteral("realSecretServiceInSession")},
                    {{QString::fromLatin1(kInSessionVariable), QStringLiteral("1")}}, session);
    // Looked at before the exit code, because a skipped child also ends with 0; the skip is passed
    // on as one of this test.
    if (run.output.contains("SKIP   : TestSettingsStore::realSecretServiceInSession")) {
        QSKIP("the Secret Service did not start in a private session");
    }
    QVERIFY2(run.finished && run.exitCode == 0, run.output.constData());
    QVERIFY2(run.output.contains("PASS   : TestSettingsStore::realSecretServiceInSession"),
             run.output.constData());
}

void TestSettingsStore::realSecretServiceInSession()
{
    if (qEnvironmentVariableIsEmpty(kInSessionVariable)) {
        QSKIP("runs only inside the private session that realSecretService starts");
    }
    // A login keyring of our own, in this run's temporary data directory, unlocked for the test.
    QProcess daemon;
    daemon.setStandardOutputFile(QProcess::nullDevice());
    daemon.setStandardErrorFile(QProcess::nullDevice());
    daemon.start(QStringLiteral("gnome-keyring-daemon"),
                 {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!daemon.waitForStarted()) {
        QSKIP("gnome-keyring-daemon did not start");
    }
    // With --unlock the daemon reads the password from its standard input up to the end and
    // creates the login keyring if there is none. Closing the channel is what marks that end.
    daemon.write("test-keyring-password");
    daemon.closeWriteChannel();
    // The process started here ends once the keyring service runs in the background, so a normal
    // exit within 20 seconds means that the service can be used.
    if (!daemon.waitForFinished(20000) || daemon.exitCode() != 0) {
        QSKIP("gnome-keyring-daemon did not unlock a keyring");
    }

    const QString token = QStringLiteral("tok-9c2e5a7b1d-keyring");
    reopen(std::make_unique<KeychainSecretBackend>());
    QVERIFY(!checkAuthToken());
    saveAuthToken(token);
    saveLang(QStringLiteral("en"));
    QCoro::waitFor(SettingsStore::flushed());
    QVERIFY(SettingsStore::tokensPersist());
    // The keyring file is encrypted: the token is in no file in the clear.
    QCOMPARE(filesContaining(m_root, token), QStringList());

    // A new backend and a new store: the token can come back only from the keyring.
    reopen(std::make_unique<KeychainSecretBackend>());
    QCOMPARE(getAuthToken(), std::optional<QString>(token));

    removeAuthToken();
    QCoro::waitFor(SettingsStore::flushed());
    // A removal the keyring has carried out counts as kept too, so the store must not report a
    // problem here.
    QVERIFY(SettingsStore::tokensPersist());
    reopen(std::make_unique<KeychainSecretBackend>());
    QVERIFY(!checkAuthToken());
    // The language lies in the settings file and is not affected by what happens to the token.
    QCOMPARE(getLang(), std::optional<QString>(QStringLiteral("en")));
}

int main(int argc, char *argv[])
{
    // Everything per user, the protected store's own files included, lands in a directory of
    // this run, so the tests can search it and the developer's own settings stay untouched.
    QTemporaryDir root;
    if (!root.isValid()) {
        return 2;
    }
    const QString base = root.path();
    const auto place = [&base](const char *variable, const QString &name) {
        const QString dir = base + QLatin1Char('/') + name;
        QDir().mkpath(dir);
        // Only the owner may enter. A runtime folder has to be that way, as programs may refuse
        // one that others can open.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(variable, QFile::encodeName(dir));
    };
    place("HOME", QStringLiteral("home"));
    place("XDG_CONFIG_HOME", QStringLiteral("config"));
    place("XDG_DATA_HOME", QStringLiteral("data"));
    place("XDG_CACHE_HOME", QStringLiteral("cache"));
    place("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    // In the private session the address set by dbus-run-session has to stay, or the test could
    // not reach the keyring started there.
    if (qEnvironmentVariableIsEmpty(kInSessionVariable)) {
        // No Secret Service, KWallet or anything else answers on a bus that does not exist.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                QFile::encodeName(QStringLiteral("unix:path=") + base + QStringLiteral("/no-bus")));
    }

    // Created only now, so that Qt and the libraries below it find the changed environment when
    // they first look.
    QCoreApplication app(argc, argv);
    TestSettingsStore test(base);
    // The arguments are passed on, so function names on the command line choose the tests to run;
    // runThisTest() relies on it.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsstore.moc"
