#pragma once

#include "model/fill_result.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace qiro {

// One video section of a course.
struct CourseSectionListData
{
    std::optional<int> identifier;      // "identifier", the section id
    std::optional<QString> sectionName; // "sectionName"
    std::optional<int> sectionContent;  // "sectionContent", the number of items in the section

    // Replaces the list with the sections of a course-sections answer's "data" array.
    [[nodiscard]] static FillResult sectionData(QList<CourseSectionListData> &sectionList,
                                                const QJsonValue &json);

    friend bool operator==(const CourseSectionListData &, const CourseSectionListData &) = default;
};

} // namespace qiro
