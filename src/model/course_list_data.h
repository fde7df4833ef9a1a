#pragma once

#include "model/fill_result.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace qiro {

// One course of the catalogue.
struct CourseListData
{
    std::optional<int> identifier;       // "identifier", the course id
    std::optional<int> studyClassId;     // "studyClassId"
    std::optional<QString> courseImage;  // "courseImage", an image URL
    std::optional<QString> courseName;   // "courseName"
    std::optional<QString> className;    // "class" → "name"
    std::optional<QString> teacherName;  // "teacherData" → "name"
    std::optional<QString> teacherImage; // "teacherImage", an image URL
    std::optional<bool> isUserSubscribe; // "isUserSubscribe": the signed-in user is enrolled

    // Replaces the list with the courses of a course-list answer's "data" array (all courses, by
    // name, by path, by path and class). The list is cleared even when the answer has no array.
    [[nodiscard]] static FillResult courseData(QList<CourseListData> &courseList, const QJsonValue &json);

    friend bool operator==(const CourseListData &, const CourseListData &) = default;
};

} // namespace qiro
