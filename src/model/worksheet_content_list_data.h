#pragma once

#include "model/fill_result.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace qiro {

// One worksheet.
struct WorksheetContentListData
{
    std::optional<int> courseId;           // "courseId"
    std::optional<int> worksheetSectionId; // "worksheetSectionId"
    std::optional<int> identifier;         // "identifier", the worksheet id
    std::optional<QString> sectionName;    // "sectionName", the worksheet's title
    std::optional<QString> details;        // "details"
    std::optional<QString> file;           // "File", the URL of the worksheet's PDF document

    // Replaces the list with the worksheets of a worksheet-contents answer's "data" array.
    [[nodiscard]] static FillResult contentData(QList<WorksheetContentListData> &contentList,
                                                const QJsonValue &json);

    friend bool operator==(const WorksheetContentListData &, const WorksheetContentListData &) = default;
};

} // namespace qiro
