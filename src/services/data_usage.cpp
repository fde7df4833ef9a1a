#include "services/data_usage.h"

#include "language/translations.h"
#include "utilities/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <utility>

namespace qiro {

namespace {

// The tally of one services object (a program's, or a test case's), made on first use.
struct UsageState
{
    std::shared_ptr<DataUsage> usage;
};

UsageState &usageState()
{
    return Services::current().get<UsageState>();
}

// The largest tally a file may claim: anything beyond is not a count this program wrote.
constexpr qint64 kMaxPlausibleBytes = qint64(1) << 50;

qint64 readCount(const QJsonObject &object, const char *key)
{
    const double value = object.value(QLatin1String(key)).toDouble(-1);
    if (!(value >= 0) || value > double(kMaxPlausibleBytes))
        return 0;
    return qint64(value);
}

} // namespace

DataUsage::DataUsage(QString filePath, Clock clock, QObject *parent)
    : QObject(parent), m_filePath(std::move(filePath)), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
    load();
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(kWriteIntervalMs);
    connect(&m_writeTimer, &QTimer::timeout, this, [this] { save(); });
}

DataUsage::~DataUsage()
{
    bool dirty = false;
    {
        const std::lock_guard lock(m_mutex);
        dirty = m_dirty;
    }
    if (dirty)
        save();
}

DataUsage &DataUsage::current()
{
    return *currentShared();
}

std::shared_ptr<DataUsage> DataUsage::currentShared()
{
    UsageState &state = usageState();
    if (!state.usage)
        state.usage = std::make_shared<DataUsage>(defaultFilePath());
    return state.usage;
}

void DataUsage::replaceCurrent(std::shared_ptr<DataUsage> usage)
{
    usageState().usage = std::move(usage);
}

QString DataUsage::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/data_usage.json");
}

QString DataUsage::monthOf(const QDateTime &time) const
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM"));
}

void DataUsage::load()
{
    QFile file(m_filePath);
    Tally tally;
    tally.month = monthOf(m_clock());
    // A file that cannot be read, or is not ours, counts as an empty tally: the counter is
    // information, and a broken file must not stop the program.
    if (file.open(QIODevice::ReadOnly) && file.size() < 64 * 1024) {
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        const QString month = object.value(QLatin1String("month")).toString();
        if (month == tally.month) {
            tally.video = readCount(object, "videoBytes");
            tally.http = readCount(object, "httpBytes");
        }
    }
    m_tally = std::move(tally);
}

void DataUsage::rollOver() const
{
    const QString now = monthOf(m_clock());
    if (now == m_tally.month)
        return;
    m_tally = Tally{now, 0, 0};
    m_dirty = true;
}

void DataUsage::add(Kind kind, qint64 bytes)
{
    if (bytes <= 0)
        return;
    {
        const std::lock_guard lock(m_mutex);
        rollOver();
        qint64 &counter = kind == Kind::Video ? m_tally.video : m_tally.http;
        counter = std::min(counter + bytes, kMaxPlausibleBytes);
        m_dirty = true;
    }
    // The write is planned on the object's own thread, whichever thread counted.
    if (QThread::currentThread() == thread()) {
        if (!m_writeTimer.isActive())
            m_writeTimer.start();
        Q_EMIT changed();
    } else {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_writeTimer.isActive())
                    m_writeTimer.start();
                Q_EMIT changed();
            },
            Qt::QueuedConnection);
    }
}

qint64 DataUsage::monthBytes() const
{
    const std::lock_guard lock(m_mutex);
    rollOver();
    return m_tally.video + m_tally.http;
}

qint64 DataUsage::bytesOf(Kind kind) const
{
    const std::lock_guard lock(m_mutex);
    rollOver();
    return kind == Kind::Video ? m_tally.video : m_tally.http;
}

QString DataUsage::month() const
{
    const std::lock_guard lock(m_mutex);
    rollOver();
    return m_tally.month;
}

bool DataUsage::save()
{
    Tally tally;
    {
        const std::lock_guard lock(m_mutex);
        rollOver();
        tally = m_tally;
        m_dirty = false;
    }
    m_writeTimer.stop();
    const QFileInfo info(m_filePath);
    QDir().mkpath(info.absolutePath());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        const std::lock_guard lock(m_mutex);
        m_dirty = true;
        return false;
    }
    const QJsonObject object{{QStringLiteral("month"), tally.month},
                             {QStringLiteral("videoBytes"), double(tally.video)},
                             {QStringLiteral("httpBytes"), double(tally.http)}};
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        const std::lock_guard lock(m_mutex);
        m_dirty = true;
        return false;
    }
    return true;
}

void DataUsage::count(QNetworkReply *reply, Kind kind, const std::weak_ptr<DataUsage> &usage)
{
    if (!reply)
        return;
    auto counted = std::make_shared<qint64>(0);
    // downloadProgress runs on the reply's own thread; the counter takes bytes from any.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, kind, usage, counted](qint64 received, qint64) {
                         // A picture shown from the disk cache cost nothing.
                         if (reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool())
                             return;
                         const qint64 fresh = received - *counted;
                         if (fresh <= 0)
                             return;
                         *counted = received;
                         if (const std::shared_ptr<DataUsage> target = usage.lock())
                             target->add(kind, fresh);
                     });
}

void DataUsage::countAnswer(QNetworkReply *reply, const QNetworkRequest &request)
{
    const QVariant kind = request.attribute(kKindAttribute);
    const Kind counted = kind.isValid() && kind.toInt() == int(Kind::Video) ? Kind::Video : Kind::Http;
    count(reply, counted, currentShared());
}

QString formatDataSize(qint64 bytes)
{
    const double megabytes = double(std::max<qint64>(bytes, 0)) / 1e6;
    // Below a thousand megabytes one decimal is as exact as anyone reads a bill; beyond, GB.
    if (megabytes < 999.95)
        return Translations::text(QStringLiteral("data_size_mb")).arg(QString::number(megabytes, 'f', 1));
    return Translations::text(QStringLiteral("data_size_gb")).arg(QString::number(megabytes / 1000, 'f', 2));
}

} // namespace qiro
