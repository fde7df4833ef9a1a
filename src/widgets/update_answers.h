#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// What the update check reads of the service's update record.
namespace qiro::update {

// The update record in an answer's "data".
struct UpdateRecord
{
    std::optional<double> version; // "App_Version", when a number
    QString description;           // "Version_Description"; "" when it is not text
    QString appPath;               // "App_Path", the installer's address; "" when it is not text
    qint64 appSize = 0;            // "App_Size" in bytes; 0 when it is no whole number of bytes

    // Whether the record offers a version newer than `installed`.
    [[nodiscard]] bool isNewerThan(int installed) const { return version && *version > installed; }

    // Any value at all: anything but an object with a "data" object is a record of nothing.
    [[nodiscard]] static UpdateRecord read(const QJsonValue &answer);
};

// The installer's file name: everything after the last "/" of the address. Empty when the
// address is not https or the name could reach outside the documents folder, name a device, or
// could not be created on Windows (a query after that "/" makes it such a name).
[[nodiscard]] QString installerFileName(const QString &appPath);

} // namespace qiro::update
