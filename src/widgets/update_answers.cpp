#include "widgets/update_answers.h"

#include "services/networking.h"
#include "utilities/json_number.h"

#include <QJsonObject>
#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace qiro::update {

namespace {

bool isReservedDeviceName(const QString &name)
{
    // Windows opens a device, not a file, for these names, whatever the extension.
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList fixed = {QStringLiteral("CON"),    QStringLiteral("PRN"),
                                      QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                      QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (fixed.contains(stem))
        return true;
    if (stem.size() == 4 &&
        (stem.startsWith(QStringLiteral("COM")) || stem.startsWith(QStringLiteral("LPT"))))
        return stem.at(3) >= QLatin1Char('1') && stem.at(3) <= QLatin1Char('9');
    return false;
}

} // namespace

UpdateRecord UpdateRecord::read(const QJsonValue &answer)
{
    const QJsonObject data = answer.toObject().value("data"_L1).toObject();
    UpdateRecord record;
    const QJsonValue version = data.value("App_Version"_L1);
    if (version.isDouble())
        record.version = version.toDouble();
    record.description = data.value("Version_Description"_L1).toString();
    record.appPath = data.value("App_Path"_L1).toString();
    // A size that is no whole number of bytes announces nothing; the download then fails on it.
    record.appSize = wholeNumber<qint64>(data.value("App_Size"_L1)).value_or(0);
    return record;
}

QString installerFileName(const QString &appPath)
{
    const QUrl url(appPath, QUrl::StrictMode);
    if (!network::isFetchableUrl(url))
        return {};
    const QString name = appPath.mid(appPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return {};
    // The characters Windows refuses in a file name are refused on every system, so that the
    // installer saved here is the one a Windows student would get.
    static const QString refused = QStringLiteral("/\\:?*<>|\"");
    for (const QChar c : name) {
        if (refused.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
    }
    // Windows drops a trailing dot or blank: the file would not be the one named.
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return {};
    if (isReservedDeviceName(name))
        return {};
    return name;
}

} // namespace qiro::update
