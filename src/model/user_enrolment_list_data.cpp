/*
 * Fills the list of the user's enrolments from the "data" array, emptying it before the shape is
 * checked, so old entries do not outlast a failed fill.
 */
#include "model/user_enrolment_list_data.h"

using namespace Qt::StringLiterals;

namespace qiro {

FillResult UserEnrolmentListData::userEnrolmentData(QList<UserEnrolmentListData> &userEnrolmentList,
                                                    const QJsonValue &json)
{
    userEnrolmentList.clear();
    QJsonArray data;
    if (FillResult found = fill::dataArray(json, data); !found)
        return found;
    return fill::appendRecords(userEnrolmentList, data,
                               [](fill::ElementReader &in, UserEnrolmentListData &entry) {
                                   in.read("enrolmentType"_L1, entry.enrolmentType);
                                   // Needs a JSON true or false; a 1 fails the fill at this
                                   // element, and the enrolments before it stay.
                                   in.read("isEnrolled"_L1, entry.isEnrolled);
                                   in.read("courseId"_L1, entry.courseId);
                                   in.read("enrolmentId"_L1, entry.enrolmentId);
                                   in.read("status"_L1, entry.status);
                               });
}

} // namespace qiro
