#include "model/course_list_data.h"

using namespace Qt::StringLiterals;

namespace qiro {

FillResult CourseListData::courseData(QList<CourseListData> &courseList, const QJsonValue &json)
{
    courseList.clear();
    QJsonArray data;
    if (FillResult found = fill::dataArray(json, data); !found)
        return found;
    return fill::appendRecords(courseList, data, [](fill::ElementReader &in, CourseListData &course) {
        in.read("identifier"_L1, course.identifier);
        in.read("studyClassId"_L1, course.studyClassId);
        in.read("courseImage"_L1, course.courseImage);
        in.read("courseName"_L1, course.courseName);
        in.read("class"_L1, "name"_L1, course.className);
        in.read("teacherData"_L1, "name"_L1, course.teacherName);
        in.read("teacherImage"_L1, course.teacherImage);
        in.read("isUserSubscribe"_L1, course.isUserSubscribe);
    });
}

} // namespace qiro
