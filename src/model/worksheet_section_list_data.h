#pragma once

#include "model/fill_result.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace qiro {

// One worksheet section of a course.
struct WorksheetSectionListData
{
    std::optional<int> identifier;      // "identifier", the section id
    std::optional<QString> sectionName; // "sectionName"
    std::optional<int> sectionContent;  // "sectionContent", the number of worksheets in the section

    // Replaces the list with the sections of a worksheet-sections answer's "data" array.
    [[nodiscard]] static FillResult sectionData(QList<WorksheetSectionListData> &sectionList,
                                                const QJsonValue &json);

    friend bool operator==(const WorksheetSectionListData &, const WorksheetSectionListData &) = default;
};

} // namespace qiro
