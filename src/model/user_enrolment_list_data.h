#pragma once

#include "model/fill_result.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace qiro {

// One enrolment of the signed-in user.
struct UserEnrolmentListData
{
    std::optional<QString> enrolmentType; // "enrolmentType", the channel: "spay", "zain", "mtn", …
    std::optional<bool> isEnrolled;       // "isEnrolled"
    std::optional<int> courseId;          // "courseId"
    std::optional<int> enrolmentId;       // "enrolmentId", the method id of the un-subscribe paths
    std::optional<int> status;            // "status"

    // Replaces the list with the enrolments of the user record's "userEnrolment" object ("data" array).
    [[nodiscard]] static FillResult userEnrolmentData(QList<UserEnrolmentListData> &userEnrolmentList,
                                                      const QJsonValue &json);

    friend bool operator==(const UserEnrolmentListData &, const UserEnrolmentListData &) = default;
};

} // namespace qiro
