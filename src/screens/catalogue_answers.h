#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

namespace qiro {

// One course's details, from a details answer's "data".
struct CourseDetails
{
    std::optional<QString> courseImage;
    QString courseName;
    QString className;
    QString pathName;
    QString details;
    QString teacherName;
    QString teacherImage;
    int sectionCount = 0;
    int sectionContentCount = 0;
    int worksheetSectionCount = 0;
    int worksheetContentCount = 0;
    bool userSubscribed = false;
    QJsonValue enrolmentMethods;  // "courseEnrolmentMethods", unread: for the subscription chooser
    QJsonValue userEnrolmentInfo; // "userEnrolmentInfo", unread: for the subscription chooser
};

// The details in an answer's "data", or nothing when the answer is not course details: a member
// of the wrong type, or a count that is not a whole number from 0 up, refuses the whole answer.
[[nodiscard]] std::optional<CourseDetails> readCourseDetails(const QJsonValue &answer);

} // namespace qiro
